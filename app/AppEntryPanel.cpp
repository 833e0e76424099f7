#include "app/AppEntryPanel.h"

#include "app/AppController.h"
#include "app/AppLogHost.h"
#include "app/MainWindow.h"
#include "app/PreferencesController.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/EntryPanelView.h"
#include "log/entry/LookupController.h"
#include "platform/DebugLog.h"
#include "reference/QBDXCCController.h"

#include <QApplication>
#include <QTabWidget>

AppEntryPanel::AppEntryPanel(AppController &app)
    : m_app(app)
    , m_settings(std::make_unique<EntryPanelSettings>())
    , m_controller(std::make_unique<LookupController>(
          LookupController::Services{this, app.qsoDataSource(), m_settings.get(), nullptr, nullptr}))
{
    m_view = new EntryPanelView(m_controller.get(), m_settings.get());
    app.mainWindow()->mainTabView()->insertTab(0, m_view, QStringLiteral("Log"));
}

AppEntryPanel::~AppEntryPanel()
{
    // The view lives in the main window, which may outlive the controller.
    delete m_view;
    m_controller.reset();
}

void AppEntryPanel::startLookupController()
{
    debugLog(QStringLiteral("LookupController:startLookupController"));
    m_controller->focusOnCallSign();
}

void AppEntryPanel::logIt(const QString &caller) { m_controller->logIt(caller); }
QString AppEntryPanel::activeCallSign() const { return m_controller->activeCallSign(); }
QDateTime AppEntryPanel::lastQSO() const { return m_controller->lastQSO(); }
QString AppEntryPanel::panelBand() const { return m_controller->currentBand(); }
QString AppEntryPanel::panelRadioMode() const { return m_controller->currentRadioMode(); }
void AppEntryPanel::manualFrequencyChange(const QString &megahertz, const QString &mode)
{
    m_controller->manualFrequencyChange(megahertz, mode);
}
void AppEntryPanel::modeHasChanged(const QString &mode) { m_controller->modeHasChanged(mode); }
double AppEntryPanel::latitude_to_log() const { return m_controller->latitude_to_log(); }
double AppEntryPanel::longitude_to_log() const { return m_controller->longitude_to_log(); }
bool AppEntryPanel::radioConnected() const { return m_app.radioConnected(); }
double AppEntryPanel::getRxFrequency() const { return m_app.getRxFrequency(); }
double AppEntryPanel::getTxFrequency() const { return m_app.getTxFrequency(); }

void AppEntryPanel::shutDown()
{
    debugLog(QStringLiteral("LookupController:shutDown"));
}

bool AppEntryPanel::fillInMyStationDetails(QSOObject *qso)
{
    return m_app.fillInMyStationDetails(qso);
}

void AppEntryPanel::databaseChanged(const QString &caller)
{
    m_app.databaseChanged(caller);
}

double AppEntryPanel::vfoLoggingOffset() const
{
    return m_app.vfoLoggingOffset();
}

QString AppEntryPanel::currentRadioMode() const
{
    return m_controller->currentRadioMode();
}

void AppEntryPanel::setModeMappingCommand(const QString &radioMode, const QString &loggedMode)
{
    // No mode mapping table in the program yet: the wish is only logged.
    debugLog(QStringLiteral("setModeMappingCommand:radio mode:[%1] logged as:[%2] (no mode mapping)")
                 .arg(radioMode, loggedMode));
}

void AppEntryPanel::beep()
{
    QApplication::beep();
}

void AppEntryPanel::playLogSound()
{
    QApplication::beep();
}

int AppEntryPanel::systemSoundIndex(const QString &) const
{
    return -1;
}

void AppEntryPanel::playSystemSound(int)
{
    QApplication::beep();
}

QString AppEntryPanel::thumbnailImageForQSO(const QSOObject &)
{
    return QString();
}

void AppEntryPanel::showNotificationWithTitle(const QString &title, const QString &informativeText,
                                              const QString &imagePath)
{
    m_app.showNotificationWithTitle(title, informativeText, imagePath);
}

QString AppEntryPanel::logPath() const
{
    return m_app.logHost()->logPath();
}

DxccPtr AppEntryPanel::station_dxcc() const
{
    QBDXCCController *dxcc = m_app.dxccController();
    const QString call = m_app.preferences()->station().callSign;
    return dxcc && !call.isEmpty() ? dxcc->getDXCCFromCombinedCall(call) : nullptr;
}

DxccPrefixTablesPtr AppEntryPanel::publishedDxccTable() const
{
    QBDXCCController *dxcc = m_app.dxccController();
    return dxcc ? dxcc->dxccSnapshot() : nullptr;
}

QString AppEntryPanel::frequencyToBand(double megahertz) const
{
    return m_app.frequencyToBand(megahertz);
}

DxccPtr AppEntryPanel::getDXCCFromCombinedCall(const QString &call)
{
    QBDXCCController *dxcc = m_app.dxccController();
    return dxcc ? dxcc->getDXCCFromCombinedCall(call) : nullptr;
}

qsizetype AppEntryPanel::getDXCCByName(const QString &name)
{
    QBDXCCController *dxcc = m_app.dxccController();
    return dxcc ? dxcc->getDXCCByName(name) : qsizetype(1) << 40;
}

QString AppEntryPanel::getDXCCName(qint32 number)
{
    QBDXCCController *dxcc = m_app.dxccController();
    return dxcc ? dxcc->getDXCCName(number) : unknownDxccName;
}

bool AppEntryPanel::fillInQSOBandAndFrequency(QSOObject *qso)
{
    return m_app.fillInQSOBandAndFrequency(qso);
}
