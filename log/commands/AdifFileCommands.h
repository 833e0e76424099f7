#pragma once

#include "log/exchange/AdifJobHost.h"
#include "reference/Summit.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class ADIF_ADX;
class AdifConfirmation;
class RecordCompletionHost;
class AdifExport;
class AdifFilePanels;
class AdifImport;
class AdifSettings;
class LogTablePanel;
class QAction;
class QMenu;
class QSODataSource;
class SotaCsv;
class TabSeparatedLog;

// The File menu's ADIF commands (import, export, confirmations, and the
// import and export of ADX, ADIF as XML, of the tab-separated log file and of
// SOTA CSV) on the Logbook tab's table, and the desktop's ADIF documents. Each command checks
// that the log is usable, asks for a file in its panel and hands the choice
// to the exchange job, whose completion is a plain function of the path and
// the options.
class AdifFileCommands : public QObject, public AdifJobHost
{
    Q_OBJECT

public:
    struct Services
    {
        std::function<bool(const QString &message)> checkForCancelAlert;
        std::function<void()> forgetEarlierEscape;
        std::function<void()> playDingSound;
        std::function<QString()> adifConfirmationsPath;
        std::function<void(const QString &path)> openFileWithViewer;
        // The summit of a SOTA reference, for the position of an imported
        // contact; called on the import queue.
        std::function<SummitPtr(const QString &code)> getSummit;
    };

    // The settings keep the panels' choices, and the completion the records
    // read and written; both must outlive the commands.
    AdifFileCommands(QSODataSource &dataSource, LogTablePanel &table, AdifFilePanels &panels, AdifSettings &settings,
                     RecordCompletionHost &completion, Services services, QObject *parent = nullptr);
    ~AdifFileCommands() override;

    void addMenuItems(QMenu *fileMenu);

    // The menu commands.
    void exportAdif();
    void importAdif();
    void confirmWithAdif();
    void exportAdifXML();
    void importAdifXML();
    void exportOldLog();
    void importOldLog();
    void exportSOTA();
    void importSotaV2();
    // Files the desktop asks the program to open: each ADIF file ("adi",
    // "adif", any case) is offered for import; answers the paths taken.
    QStringList openDocuments(const QStringList &paths);
    // The selected contacts, or all the table shows when none is selected;
    // empty after telling the user that there is nothing to export.
    QSOList contactsToExport();

    AdifImport &adifImport() const { return *m_import; }
    AdifExport &adifExport() const { return *m_export; }
    AdifConfirmation &adifConfirmation() const { return *m_confirmation; }
    ADIF_ADX &adifAdx() const { return *m_adx; }
    TabSeparatedLog &oldLog() const { return *m_oldLog; }
    SotaCsv &sotaCsv() const { return *m_sota; }
    // What the jobs complete records with.
    RecordCompletionHost &recordCompletion() const;
    QAction *importAction() const { return m_importAction; }
    QAction *exportAction() const { return m_exportAction; }
    QAction *confirmAction() const { return m_confirmAction; }
    QAction *adxImportAction() const { return m_adxImportAction; }
    QAction *adxExportAction() const { return m_adxExportAction; }
    QAction *oldLogImportAction() const { return m_oldLogImportAction; }
    QAction *oldLogExportAction() const { return m_oldLogExportAction; }
    QAction *sotaImportAction() const { return m_sotaImportAction; }
    QAction *sotaExportAction() const { return m_sotaExportAction; }

    // AdifJobHost
    bool checkForCancelAlert(const QString &message) override;
    void forgetEarlierEscape() override;
    QString adifConfirmationsPath() const override;
    void beep() override;
    void playDingSound() override;
    void cancelAnySearch() override;
    QSOList shownQSOs() const override;
    QSOList selectedQSOs() const override;
    void selectQSOsInTable(const QSOList &qsos, bool extend) override;
    void deselectAllQSOs() override;
    void openFileWithViewer(const QString &path) override;

private:
    QSODataSource &m_dataSource;
    LogTablePanel &m_table;
    AdifFilePanels &m_panels;
    Services m_services;
    RecordCompletionHost &m_completion;
    std::unique_ptr<AdifImport> m_import;
    std::unique_ptr<AdifExport> m_export;
    std::unique_ptr<AdifConfirmation> m_confirmation;
    std::unique_ptr<ADIF_ADX> m_adx;
    std::unique_ptr<TabSeparatedLog> m_oldLog;
    std::unique_ptr<SotaCsv> m_sota;
    QAction *m_importAction = nullptr;
    QAction *m_exportAction = nullptr;
    QAction *m_confirmAction = nullptr;
    QAction *m_adxImportAction = nullptr;
    QAction *m_adxExportAction = nullptr;
    QAction *m_oldLogImportAction = nullptr;
    QAction *m_oldLogExportAction = nullptr;
    QAction *m_sotaImportAction = nullptr;
    QAction *m_sotaExportAction = nullptr;
};
