#pragma once

#include "log/entry/OnlineLogbookUploads.h"
#include "log/online/OnlineLogbookHost.h"
#include "log/online/OnlineLogbookStatusFields.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <memory>

class AllConfirmations;
class AppController;
class ClubLogClient;
class EntryPanelSettings;
class EqslClient;
class HrdLogClient;
class LookupController;
class LotwClient;
class OnlineLogbookCommands;
class OnlineLogbookSettings;
class OnlineLogbooks;
class QrzLogbookClient;
class WebErrorWindow;
class QWidget;

// The online logbooks in the running program: the QRZ Logbook, eQSL, HRDLOG,
// Club Log and LoTW clients on the entry panel's queues and sessions, the
// after-log uploads, the Log menu's commands on the Logbook table's selection,
// the panel's status fields and the HTML error window. Answers the clients'
// questions from the panel's settings and secrets and from the delegate.
// Main thread.
//
// The services whose clients have not arrived answer that they are not set
// up, so the after-log actions start nothing for them.
class AppOnlineLogbooks : public OnlineLogbookHost, public OnlineLogbookUploads
{
public:
    AppOnlineLogbooks(AppController &app, EntryPanelSettings &settings);
    ~AppOnlineLogbooks() override;

    // Authorities the clients trust besides the system's. The program never
    // sets them; a test that points the services at its own TLS stand-ins
    // sets them before the clients are made (and clears them after).
    static void setExtraCaCertificatesForTests(const QList<QSslCertificate> &authorities);

    // Once the panel has woken: the client, the status fields of its
    // preferences page and the menu commands.
    void start(LookupController &controller, QWidget *prefsPage);

    OnlineLogbookSettings &settings() const { return *m_settings; }
    OnlineLogbooks *logbooks() const { return m_logbooks.get(); }
    QrzLogbookClient *qrzClient() const { return m_qrz.get(); }
    ClubLogClient *clubLogClient() const { return m_clubLog.get(); }
    EqslClient *eqslClient() const { return m_eqsl.get(); }
    HrdLogClient *hrdLogClient() const { return m_hrdLog.get(); }
    LotwClient *lotwClient() const { return m_lotw.get(); }
    AllConfirmations *allConfirmations() const { return m_allConfirmations.get(); }
    WebErrorWindow *webErrorWindow();
    // Null until the clients have arrived.
    OnlineLogbookCommands *commands() const { return m_commands.get(); }
    // Asked by the log window's menu validation.
    bool clubLogInUse() const;
    bool eqslInUse() const;
    bool hrdLogInUse() const;
    bool qrzLogInUse() const;
    bool lotwInUse() const;
    // Enables the online-logbook items by the selection and the credentials.
    void enableLogMenuItems();

    // OnlineLogbookHost
    bool soundsOn() const override;
    bool supressUploadAlerts() const override;
    bool qrzUploadComments() const override;
    QString qrzUploadAPIKeyField() const override;
    QString stationCallSign() const override;
    bool clubLogComments() const override;
    bool clubLogMarkQSL() const override;
    QString clubLogEmailField() const override;
    QString clubLogPasswordField() const override;
    QString qrzLastReport() const override;
    void setQrzLastReport(const QString &text, bool store) override;
    bool eQSLComments() const override;
    QString eQSLUsernameField() const override;
    QString eQSLPasswordField() const override;
    QString eQSLNickNameField() const override;
    QString eqslLastReport() const override;
    void setEqslLastReport(const QString &text, bool store) override;
    bool hrdLogMarkQSL() const override;
    QString hrdLogUploadKeyField() const override;
    OnAirStation onAirStation() const override;
    bool lotwComments() const override;
    QString lotwWebUsernameField() const override;
    QString lotwWebPasswordField() const override;
    QString lotwPasswordField() const override;
    QString lotwLocationField() const override;
    QString lotwAppLocation() const override;
    void setLotwAppLocation(const QString &path) override;
    std::optional<QString> tqslCommandLineSwitches() const override;
    QString chooseTqslProgram() override;
    QString lotwLastReport() const override;
    void setLotwLastReport(const QString &text, bool store) override;
    void setServiceStatus(OnlineLogbookField field, const QString &text) override;
    void playUploadSound(bool ok) override;
    void playDingSound() override;
    void showNotification(const QString &title, const QString &text, const QString &imagePath) override;
    QString thumbnailImageForQSO(const QSOObject &qso) override;
    void openLookupPreferences(int tab) override;
    void selectMainTab(int tab) override;
    void showHtmlErrorWindow(const QString &html, const QString &baseUrl, const QString &title) override;
    void prepareConfirmationDownload() override;
    bool optionKeyDown() const override;
    bool confirmAdif(const QString &path, std::function<void(bool applied)> finished) override;
    bool confirmWithAdifRunning() const override;
    bool bandMapCalculationRunning() const override;
    QString adifReportsPath() const override;
    QString debugPath() const override;
    RecordCompletionHost *adifHost() override;

    // OnlineLogbookUploads
    bool clubLogPrefsHaveBeenSet(int qsoCount) override;
    bool eQSLPrefsHaveBeenSet(int qsoCount) override;
    bool qrzPrefsHaveBeenSet(int qsoCount) override;
    bool lotwPrefsHaveBeenSet(int qsoCount) override;
    bool HRDLOGPrefsHaveBeenSet(int qsoCount) override;
    void postOneQSOToClubLog(const QSORecord &qso, bool updating, bool notification, int qsosInBatch) override;
    void postNewQSOToeQSLRealTime(const QSORecord &qso, bool update, bool notification, int qsosInBatch) override;
    void postToQrzRealTime(const QSORecord &qso, bool update, bool notification, int qsosInBatch) override;
    void postNewQSOToLoTWRealTime(const QSORecord &qso, bool notification, int qsosInBatch) override;
    void postToHRDLOG(const QSORecord &qso, int command, bool notification, int qsosInBatch) override;
    // The panel's share of a logged contact (only its debug-log line).
    void shareQSO(const QSORecord &qso) override;

private:
    void findStatusFields(QWidget *prefsPage);
    void addMenuCommands();
    QSOList selectedQSOs() const;

    AppController &m_app;
    EntryPanelSettings &m_panelSettings;
    LookupController *m_controller = nullptr;
    std::unique_ptr<OnlineLogbookSettings> m_settings;
    std::unique_ptr<OnlineLogbooks> m_logbooks;
    std::unique_ptr<QrzLogbookClient> m_qrz;
    std::unique_ptr<ClubLogClient> m_clubLog;
    std::unique_ptr<EqslClient> m_eqsl;
    std::unique_ptr<HrdLogClient> m_hrdLog;
    std::unique_ptr<LotwClient> m_lotw;
    std::unique_ptr<AllConfirmations> m_allConfirmations;
    std::unique_ptr<WebErrorWindow> m_webErrorWindow;
    OnlineLogbookStatusFields m_statusFields;
    // Last, as its items reach the clients above.
    std::unique_ptr<OnlineLogbookCommands> m_commands;
};
