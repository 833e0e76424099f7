/*
 * Connects what reaches the program from outside (scripts, vlmr: addresses, opened files and
 * desktop notifications) to the application controller. Four helper objects interpret the input
 * and call back through the host methods here, most of which pass straight on to the controller.
 * The rest reach the rig, entry panel, main window or log themselves, and those parts may not
 * exist yet, so they are looked up on each call and a request for an absent one is dropped or
 * refused.
 */
#include "app/AppIntegration.h"

#include "log/commands/AdifFileCommands.h"
#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppLogCommands.h"
#include "app/AppRunFlags.h"
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "app/Waking.h"
#include "core/UserAlert.h"
#include "integration/DistributedNotifications.h"
#include "integration/OpenedDocuments.h"
#include "integration/ScriptingCommands.h"
#include "integration/UrlEventHandler.h"
#include "log/entry/LookupController.h"
#include "log/exchange/AdifImport.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"
#include "rig/core/NullRigControl.h"

#include <QDBusConnection>
#include <QTabWidget>
#include <QUrl>

namespace {
// When the controller has no rig, a null rig takes its place, so callers can use the reference
// without a test.
RigControl &integrationRig(AppController &app) { return orNull<NullRigControl>(app.controllers().rig); }

// Looked up on each call and not kept, because the entry panel may not be there; callers must test
// for null.
LookupController *integrationPanel(const AppController &app)
{
    AppEntryPanel *panel = app.entryPanel();
    return panel ? panel->lookupController() : nullptr;
}
} // namespace

// Each helper gets this object as its host while it is still being built, so a helper may keep the
// reference but must not call back from its constructor. Addresses are handled on the program's
// background queue; if there is none yet, a serial queue is made for them.
AppIntegration::AppIntegration(AppController &app)
    : m_app(app)
    , m_scripting(std::make_unique<ScriptingCommands>(*this))
    , m_urls(std::make_unique<UrlEventHandler>(*this, app.queues().background
                                                          ? app.queues().background
                                                          : DispatchQueue::createSerial(QStringLiteral(
                                                                "com.quenbrysoftware.vlmr_app_controller_background_queue"))))
    , m_documents(std::make_unique<OpenedDocuments>(*this))
    , m_notifications(std::make_unique<DistributedNotifications>(*this))
{
}

AppIntegration::~AppIntegration() = default;

// The setting for satellite messages is read here, at the moment of registering, so settings must
// be loaded before this is called.
void AppIntegration::registerDistributedNotifications()
{
    m_notifications->registerDistributedNotifications(QDBusConnection::sessionBus(),
                                                      m_app.settings().general.satChangedMessages.value());
}

// Sorts one command-line argument: an address in the program's own scheme goes to the address
// handler, anything else is treated as a file to open.
void AppIntegration::openArgument(const QString &argument)
{
    // Case is ignored, as in address schemes generally, so "VLMR:" works too. This test has to
    // come first, or the address would be tried as a file path.
    if (argument.startsWith(QLatin1String("vlmr:"), Qt::CaseInsensitive)) {
        m_urls->handleURLEvent(argument);
        return;
    }
    const QUrl url(argument);
    const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
    if (!m_documents->openFile(path))
        debugLog(QStringLiteral("application:openFile:[%1] refused").arg(path));
}

// ---- ScriptingCommandHost ----

bool AppIntegration::logQSO() { return m_app.logQSO(); }
bool AppIntegration::reloadLog() { return m_app.reloadLog(); }
bool AppIntegration::lookupQSO(const QString &call) { return m_app.lookupQSO(call); }
void AppIntegration::setModeMappingCommand(const QString &radioMode, const QString &logMode)
{
    m_app.setModeMappingCommand(radioMode, logMode);
}
// A false result can come with its reason in refusal, which the controller fills in for the
// script.
bool AppIntegration::ExportADIFCommand(const QString &path, const QDateTime &startDate, const QDateTime &endDate,
                                       bool stampQSLSent, QString *refusal)
{
    return m_app.ExportADIFCommand(path, startDate, endDate, stampQSLSent, refusal);
}
bool AppIntegration::confirmAdif(const QString &path, QString *refusal) { return m_app.confirmAdif(path, refusal); }
void AppIntegration::queueFrequencyAndModeString(double megahertz, const QString &mode)
{
    m_app.queueFrequencyAndModeString(megahertz, mode);
}
void AppIntegration::queueSplitkHz(double kilohertz) { m_app.queueSplitkHz(kilohertz); }
void AppIntegration::setLogTimeOn(const QDateTime &date) { m_app.setLogTimeOn(date); }
void AppIntegration::setLogTimeOff(const QDateTime &date) { m_app.setLogTimeOff(date); }
void AppIntegration::SetVFOLoggingOffsetCommand(const QString &offset) { m_app.SetVFOLoggingOffsetCommand(offset); }
void AppIntegration::setPTTQueued(const QString &state) { m_app.setPTTQueued(state); }
void AppIntegration::sendCWMacro(const QString &macro) { m_app.sendCWMacro(macro); }
void AppIntegration::setRadioVolume(double volume) { m_app.setRadioVolume(volume); }
void AppIntegration::setRstSent(const QString &text) { m_app.setRstSent(text); }
void AppIntegration::setRstReceived(const QString &text) { m_app.setRstReceived(text); }
void AppIntegration::setRCVD(const QString &text) { m_app.setRCVD(text); }
void AppIntegration::setGRID(const QString &text) { m_app.setGRID(text); }
void AppIntegration::setNOTE(const QString &text) { m_app.setNOTE(text); }
void AppIntegration::setPOWER(const QString &text) { m_app.setPOWER(text); }
void AppIntegration::setLogFrequency(const QString &megahertz) { m_app.setLogFrequency(megahertz); }
void AppIntegration::setLogMode(const QString &mode) { m_app.setLogMode(mode); }
void AppIntegration::processExternalClusterLine(const QVariantMap &line) { m_app.processExternalClusterLine(line); }
bool AppIntegration::logString(const QString &line) { return m_app.logString(line); }
bool AppIntegration::importOneADIFRecord(const QString &record, bool sortAndReload, bool withAddress)
{
    return m_app.importOneADIFRecord(record, sortAndReload, withAddress);
}
void AppIntegration::lotwConfirmations() { m_app.lotwConfirmations(); }
void AppIntegration::eqslConfirmations() { m_app.eqslConfirmations(); }

// ---- UrlEventHost ----

void AppIntegration::lookupThisCall(const QString &call) { m_app.lookupThisCall(call); }
void AppIntegration::addCallToDxpedions(const QString &call) { m_app.addCallToDxpedions(call); }
bool AppIntegration::radioConnected() const { return m_app.radioConnected(); }
// Read from the settings on each call, so a change takes effect at once. setPTT below does not
// look at it, so the question has to be asked before keying.
bool AppIntegration::urlPttAllowed() const { return m_app.settings().general.allowUrlPtt.value(); }
void AppIntegration::setPTT(const QString &state) { m_app.setPTT(state); }
QString AppIntegration::frequencyToMode(double megahertz) const { return m_app.frequencyToMode(megahertz); }
QString AppIntegration::frequencyToBand(double megahertz) const { return m_app.frequencyToBand(megahertz); }
// Both are needed: the controllers must have been started and the poll thread must be running.
bool AppIntegration::readyForRadio() const { return m_app.controllersStarted() && m_app.pollThreadRunning(); }
// Either sign is enough: the controller's own shutdown state or the gone mark in the run flags.
bool AppIntegration::shuttingDown() const { return m_app.shuttingDown() || m_app.runFlags()->gone; }
double AppIntegration::getSplitKhz() const { return m_app.getSplitKhz(); }

// Without a main window the text is dropped, not kept for later.
void AppIntegration::setStatusText(const QString &text)
{
    if (MainWindow *window = m_app.mainWindow())
        window->setStatusText(text);
}

// Shows a new frequency and mode on the rig's display and in the entry panel. The band argument is
// left unnamed because the panel works the band out itself. The rig's part is done even when there
// is no panel.
void AppIntegration::displayFrequencyAndMode(double megahertz, const QString &frequencyText, const QString &,
                                             const QString &mode)
{
    RigControl &rig = integrationRig(m_app);
    // The rig takes the number in megahertz, while the panel below takes the text, so both
    // arguments must describe the same frequency.
    rig.displayFrequency(megahertz);
    rig.selectModeItem(mode);
    if (LookupController *panel = integrationPanel(m_app)) {
        // The panel fills the band fields from the frequency text.
        panel->setLogFrequency(frequencyText);
        panel->setLogMode(mode);
    }
}

void AppIntegration::displayPower(const QString &power) { integrationRig(m_app).displayPower(power); }

// ---- OpenedDocumentHost ----

void AppIntegration::importADIFFromFinder(const QString &path)
{
    if (AppLogCommands *commands = m_app.logCommands())
        commands->adif().adifImport().importADIFFromFinder(path);
}

// With no log data source no file can be checked, so the answer is false, the same as for a file
// that is not a log.
bool AppIntegration::validLogFile(const QString &path)
{
    QSODataSource *log = m_app.qsoDataSource();
    return log && log->validLogFile(path);
}

// The caller supplies the explanation; title and origin are fixed, so such alerts can be told
// apart by their source.
void AppIntegration::alertLogFileError(const QString &text)
{
    UserAlert alert;
    alert.message = QStringLiteral("Log File Error");
    alert.informativeText = text;
    alert.origin = QStringLiteral("application:openFile");
    UserAlertPresenter::present(alert);
}

bool AppIntegration::logWindowDetached() const { return m_app.detachedLogActive(); }

// The index is the tab's position, counted from zero. The request is logged even when there is no
// window or tab view to carry it out.
void AppIntegration::setMainTab(int index)
{
    debugLog(QStringLiteral("setMainTab:row_index:%1").arg(index));
    if (MainWindow *window = m_app.mainWindow())
        if (QTabWidget *tabs = window->mainTabView())
            tabs->setCurrentIndex(index);
}

// Returns nothing, so a caller cannot tell an absent log from an opened one; validLogFile gives
// false in that case and can be asked first.
void AppIntegration::openDB(const QString &path)
{
    if (QSODataSource *log = m_app.qsoDataSource())
        log->openDB(path);
}

// ---- DistributedNotificationHost ----

void AppIntegration::qbsdrRequestedUpdate() { m_app.qbsdrRequestedUpdate(); }
void AppIntegration::processExternalClusterSpot(const QVariantMap &spot) { m_app.processExternalClusterSpot(spot); }
// Unlike importOneADIFRecord, which answers only yes or no, this hands back the record itself for
// the notification's side to use.
QSORecord AppIntegration::importADIFRecordToLog(const QString &record, bool sortAndReload, bool withAddress)
{
    return m_app.importADIFRecordToLog(record, sortAndReload, withAddress);
}
void AppIntegration::processIncomingLoggedQSO(const QSORecord &qso) { m_app.processIncomingLoggedQSO(qso); }
