#pragma once

#include <QObject>
#include <functional>
#include <memory>

class AdifFileCommands;
class AdifFilePanels;
class KmlExport;
class QAction;
class QMenu;
class QSODataSource;

// The File menu's commands of the other exchange formats that are not ADIF
// files: the KML export. They take the steps of the ADIF commands (the log
// must be open and idle; an export takes the selected contacts, or all the
// table shows, and keeps an active search) and use the ADIF commands as
// their jobs' host.
class ExchangeFileCommands : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        // The own call of the active location and the KML icon's address,
        // asked at each export.
        std::function<QString()> stationCallSign;
        std::function<QString()> kmlIconAddress;
    };

    // The ADIF commands and the panels are borrowed and must outlive these.
    ExchangeFileCommands(QSODataSource &dataSource, AdifFileCommands &adif, AdifFilePanels &panels,
                         Services services, QObject *parent = nullptr);
    ~ExchangeFileCommands() override;

    void addMenuItems(QMenu *fileMenu);

    // The menu commands.
    void exportKML();

    KmlExport &kmlExport() const { return *m_kml; }
    QAction *kmlExportAction() const { return m_kmlExportAction; }

private:
    QSODataSource &m_dataSource;
    AdifFileCommands &m_adif;
    AdifFilePanels &m_panels;
    Services m_services;
    std::unique_ptr<KmlExport> m_kml;
    QAction *m_kmlExportAction = nullptr;
};
