/*
 * Runs the online logbook services for the program: it makes a client for each service, gives them
 * their settings, credentials and program state as their host, and passes single contacts on to
 * them for upload. start() has to come first, since it sets the lookup controller and makes the
 * logbooks and clients. Until then, or when there is no log, the checks answer false and the
 * uploads do nothing. Status texts and report dates go through m_statusFields, and passwords are
 * read from the controller's preferences each time they are asked for.
 */
#include "app/AppOnlineLogbooks.h"

#include "log/commands/AdifFileCommands.h"
#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppLogCommands.h"
#include "log/window/LogTablePanel.h"
#include "app/MainWindow.h"
#include "app/PrefsWindowController.h"
#include "log/online/WebErrorWindow.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupControllerResources.h"
#include "log/exchange/AdifConfirmation.h"
#include "log/online/AllConfirmations.h"
#include "log/online/ClubLogClient.h"
#include "log/online/EqslClient.h"
#include "log/online/HrdLogClient.h"
#include "log/online/LotwClient.h"
#include "log/online/OnlineLogbookCommands.h"
#include "log/online/OnlineLogbookSettings.h"
#include "log/online/OnlineLogbooks.h"
#include "log/online/QrzLogbookClient.h"
#include "log/store/QSODataSource.h"

#include <QFileDialog>
#include <QGuiApplication>

using Switch = EntryPanelSettings::Switch;
using Text = EntryPanelSettings::Text;
using Report = OnlineLogbookStatusFields::Report;

namespace {

// These are the names under which the secrets are looked up in the lookup controller's
// preferences. Changing one would lose touch with what is already stored under it.
const QString qrzApiKeyPreference = QStringLiteral("lookupservice_qrzapikey");
const QString clubLogPasswordPreference = QStringLiteral("lookupservice_clublogpassword");
const QString eqslPasswordPreference = QStringLiteral("lookupservice_eqslpassword");
const QString hrdLogUploadKeyPreference = QStringLiteral("lookupservice_hrdlog_uploadkey");
// LoTW has two separate secrets: this one answers lotwPasswordField(), the next one
// lotwWebPasswordField().
const QString lotwPasswordPreference = QStringLiteral("lookupservice_lotw_password");
const QString lotwWebPasswordPreference = QStringLiteral("lookupservice_lotw_web_password");
// The page of the lookup preferences that holds every online logbook's
// credentials (the checks name the tab of the service's own settings).
constexpr int onlineLogbooksPrefsPage = 1;

QList<QSslCertificate> &extraCaCertificatesForTests()
{
    // A local static is built on first use, so it does not depend on the order in which global
    // objects are set up. One list serves every instance.
    static QList<QSslCertificate> authorities;
    return authorities;
}

} // namespace

// Has to be called before start(), which hands the list to each client as it is made; clients that
// already exist do not see a later change.
void AppOnlineLogbooks::setExtraCaCertificatesForTests(const QList<QSslCertificate> &authorities)
{
    extraCaCertificatesForTests() = authorities;
}

// Only the settings are made here. The logbooks and clients need the lookup controller's sessions
// and queues, so they wait for start().
AppOnlineLogbooks::AppOnlineLogbooks(AppController &app, EntryPanelSettings &settings)
    : m_app(app)
    , m_panelSettings(settings)
    , m_settings(std::make_unique<OnlineLogbookSettings>())
{
}

AppOnlineLogbooks::~AppOnlineLogbooks() = default;

void AppOnlineLogbooks::start(LookupController &controller, QWidget *prefsPage)
{
    m_controller = &controller;
    // Done before the log is checked, so the status lines and report dates are connected even when
    // no client can be made.
    findStatusFields(prefsPage);
    QSODataSource *log = m_app.qsoDataSource();
    // Without a log the clients stay null and no menu items are added. The methods below test for
    // that, so they can still be called.
    if (!log)
        return;
    // Made before the clients, because each of them takes *m_logbooks.
    m_logbooks = std::make_unique<OnlineLogbooks>(*this, *log);
    LookupControllerResources &resources = controller.resources();
    QrzLogbookClient::Transport transport;
    // Uploads get the medium timeout and downloads the long one. Each direction has its own queue,
    // so a long report download does not keep uploads waiting in the same queue.
    transport.uploadSession = &resources.qb_medium_timeout_session();
    transport.downloadSession = &resources.qb_long_timeout_session();
    transport.uploadQueue = resources.queue(LookupQueue::upload_to_qrz);
    transport.downloadQueue = resources.queue(LookupQueue::download_from_qrz);
    transport.extraCaCertificates = extraCaCertificatesForTests();
    m_qrz = std::make_unique<QrzLogbookClient>(*m_logbooks, *m_settings, transport);
    ClubLogClient::Transport clubLog;
    // File uploads and real-time uploads differ in their session, but share one queue.
    clubLog.fileSession = &resources.qb_session();
    clubLog.realTimeSession = &resources.qb_medium_timeout_session();
    clubLog.queue = resources.queue(LookupQueue::lookup_upload_to_clublog);
    clubLog.extraCaCertificates = extraCaCertificatesForTests();
    m_clubLog = std::make_unique<ClubLogClient>(*m_logbooks, *m_settings, clubLog);
    EqslClient::Transport eqsl;
    // Both directions share the long-timeout session here, yet keep separate queues.
    eqsl.session = &resources.qb_long_timeout_session();
    eqsl.uploadQueue = resources.queue(LookupQueue::lookup_upload_to_eqsl);
    eqsl.downloadQueue = resources.queue(LookupQueue::lookup_download_from_eqsl);
    eqsl.extraCaCertificates = extraCaCertificatesForTests();
    m_eqsl = std::make_unique<EqslClient>(*m_logbooks, *m_settings, eqsl);
    HrdLogClient::Transport hrdLog;
    // This service has a single session and a single queue for all its work.
    hrdLog.session = &resources.qb_long_timeout_session();
    hrdLog.queue = resources.queue(LookupQueue::upload_to_hrdlog);
    hrdLog.extraCaCertificates = extraCaCertificatesForTests();
    m_hrdLog = std::make_unique<HrdLogClient>(*m_logbooks, *m_settings, hrdLog);
    LotwClient::Transport lotw;
    lotw.session = &resources.qb_long_timeout_session();
    lotw.uploadQueue = resources.queue(LookupQueue::upload_to_lotw);
    lotw.downloadQueue = resources.queue(LookupQueue::download_from_lotw);
    lotw.extraCaCertificates = extraCaCertificatesForTests();
    m_lotw = std::make_unique<LotwClient>(*m_logbooks, *m_settings, lotw);
    // Each service takes part when it is in use and its check passes with
    // batch 12 (gaps told by notifications, not alerts).
    std::vector<AllConfirmations::Service> services;
    // The use test comes first, so the settings check, which can notify the user, is not run for a
    // service that is not in use. The functions run later and use the clients without a null test,
    // which holds because all clients were made above. The address points at a running flag
    // reached through m_logbooks, so the logbooks have to outlive m_allConfirmations.
    services.push_back({QStringLiteral("downloadLoTWReport"),
                        [this] { return m_lotw->lotwInUse() && m_lotw->lotwPrefsHaveBeenSet(12); },
                        [this] { m_lotw->downloadLoTWReport(); }, &m_logbooks->lotwConfirmationsRunning(), true});
    services.push_back({QStringLiteral("downloadeQSLReport"),
                        [this] { return m_logbooks->eqslInUse() && m_logbooks->eQSLPrefsHaveBeenSet(12); },
                        [this] { m_eqsl->downloadeQSLReport(); }, &m_logbooks->eqslConfirmationsRunning(), true});
    services.push_back({QStringLiteral("downloadQRZReport"),
                        [this] { return m_logbooks->qrzLogInUse() && m_logbooks->qrzPrefsHaveBeenSet(12); },
                        [this] { m_qrz->downloadQRZReport(); }, &m_logbooks->qrzlConfirmationsRunning(), false});
    m_allConfirmations = std::make_unique<AllConfirmations>(*m_logbooks, std::move(services));
    // Comes last because the commands take references to every client and to m_allConfirmations.
    addMenuCommands();
}

void AppOnlineLogbooks::findStatusFields(QWidget *prefsPage)
{
    m_statusFields.findStatusLines(prefsPage);
    // Ties one report field to its stored setting: the field starts with the saved text, and a new
    // date is written back under the same setting. The inner function captures by value because it
    // is kept after this method returns.
    auto attach = [this, prefsPage](Report report, Text text) {
        m_statusFields.attachReport(report, prefsPage, EntryPanelSettings::key(text), m_panelSettings.text(text),
                                    [this, text](const QString &date) { m_panelSettings.setText(text, date); });
    };
    attach(Report::qrz, Text::qrzLastReport);
    attach(Report::eqsl, Text::eQSLLastReport);
    attach(Report::lotw, Text::lotwLastReport);
}

void AppOnlineLogbooks::addMenuCommands()
{
    // Every pointer is dereferenced here, so this may run only after start() has made them all.
    OnlineLogbookCommands::Clients clients{*m_logbooks, *m_qrz,  *m_clubLog,          *m_eqsl,
                                           *m_hrdLog,   *m_lotw, *m_allConfirmations};
    // The selection is fetched when a command asks for it, not now, so it is the one current at
    // that time.
    m_commands = std::make_unique<OnlineLogbookCommands>(clients, [this] { return selectedQSOs(); });
    // Without a main window the commands exist, but have no menu items.
    if (MainWindow *window = m_app.mainWindow())
        m_commands->addMenuItems(window->logMenu());
}

void AppOnlineLogbooks::enableLogMenuItems()
{
    // May be called before start(), when there are no commands yet.
    if (m_commands)
        m_commands->enableLogMenuItems();
}

QSOList AppOnlineLogbooks::selectedQSOs() const
{
    // Either the commands or their table may be absent; both cases count as nothing selected.
    AppLogCommands *commands = m_app.logCommands();
    return commands && commands->table() ? commands->table()->selectedQSOs() : QSOList();
}

WebErrorWindow *AppOnlineLogbooks::webErrorWindow()
{
    // The window is made at the first error and reused for later ones. The connection is therefore
    // made only once, and closing is reported once per close.
    if (!m_webErrorWindow) {
        m_webErrorWindow = std::make_unique<WebErrorWindow>();
        QObject::connect(m_webErrorWindow.get(), &WebErrorWindow::closed, m_webErrorWindow.get(), [this] {
            // The controller is looked up when the window closes, not when the connection is made.
            if (m_controller)
                m_controller->windowWillClose(LookupController::ClosingWindow::webError);
        });
    }
    return m_webErrorWindow.get();
}

// ---- OnlineLogbookHost ----

bool AppOnlineLogbooks::soundsOn() const { return m_panelSettings.isOn(Switch::soundsButton); }
bool AppOnlineLogbooks::supressUploadAlerts() const { return m_panelSettings.isOn(Switch::unattendedLoggingCheckbox); }
bool AppOnlineLogbooks::qrzUploadComments() const { return m_panelSettings.isOn(Switch::qrzUploadCommentsButton); }

QString AppOnlineLogbooks::qrzUploadAPIKeyField() const
{
    // The preferences are read only after the controller is awake. Before that the key is empty,
    // so an empty answer does not prove that the user left it blank. The other secrets below
    // follow the same rule.
    return m_controller && m_controller->isAwake() ? m_controller->prefs().secret(qrzApiKeyPreference) : QString();
}

QString AppOnlineLogbooks::stationCallSign() const { return m_app.stationCallSign(); }
bool AppOnlineLogbooks::clubLogComments() const { return m_panelSettings.isOn(Switch::clubLogCommentsButton); }
bool AppOnlineLogbooks::clubLogMarkQSL() const { return m_panelSettings.isOn(Switch::clubLogMarkQSLButton); }
QString AppOnlineLogbooks::clubLogEmailField() const { return m_panelSettings.text(Text::clubLogEmail); }

QString AppOnlineLogbooks::clubLogPasswordField() const
{
    return m_controller && m_controller->isAwake() ? m_controller->prefs().secret(clubLogPasswordPreference)
                                                   : QString();
}

// These answers are false until start() has made the logbooks, so callers need no test of their
// own.
bool AppOnlineLogbooks::clubLogInUse() const { return m_logbooks && m_logbooks->clubLogInUse(); }
bool AppOnlineLogbooks::eqslInUse() const { return m_logbooks && m_logbooks->eqslInUse(); }
bool AppOnlineLogbooks::hrdLogInUse() const { return m_logbooks && m_logbooks->hrdLogInUse(); }
bool AppOnlineLogbooks::qrzLogInUse() const { return m_logbooks && m_logbooks->qrzLogInUse(); }
// LoTW is the exception: its client answers, not m_logbooks, and so does its settings check below.
bool AppOnlineLogbooks::lotwInUse() const { return m_lotw && m_lotw->lotwInUse(); }

// Reads the status field, not the panel's settings, so a date set without storing it is seen here
// too.
QString AppOnlineLogbooks::qrzLastReport() const { return m_statusFields.report(Report::qrz); }

void AppOnlineLogbooks::setQrzLastReport(const QString &text, bool store)
{
    // The store flag goes along to the status fields, which hold the function that writes the date
    // to the settings.
    m_statusFields.setReport(Report::qrz, text, store);
}

bool AppOnlineLogbooks::eQSLComments() const { return m_panelSettings.isOn(Switch::eQSLCommentsButton); }
QString AppOnlineLogbooks::eQSLUsernameField() const { return m_panelSettings.text(Text::eQSLUsername); }
QString AppOnlineLogbooks::eQSLNickNameField() const { return m_panelSettings.text(Text::eQSLNickname); }

QString AppOnlineLogbooks::eQSLPasswordField() const
{
    return m_controller && m_controller->isAwake() ? m_controller->prefs().secret(eqslPasswordPreference) : QString();
}

QString AppOnlineLogbooks::eqslLastReport() const { return m_statusFields.report(Report::eqsl); }

void AppOnlineLogbooks::setEqslLastReport(const QString &text, bool store)
{
    m_statusFields.setReport(Report::eqsl, text, store);
}

bool AppOnlineLogbooks::hrdLogMarkQSL() const { return m_panelSettings.isOn(Switch::HRDLOG_MarkQSLButton); }

QString AppOnlineLogbooks::hrdLogUploadKeyField() const
{
    return m_controller && m_controller->isAwake() ? m_controller->prefs().secret(hrdLogUploadKeyPreference)
                                                   : QString();
}

bool AppOnlineLogbooks::lotwComments() const { return m_panelSettings.isOn(Switch::lotwUploadCommentsButton); }
QString AppOnlineLogbooks::lotwWebUsernameField() const { return m_panelSettings.text(Text::lotwWebUsername); }
QString AppOnlineLogbooks::lotwLocationField() const { return m_panelSettings.text(Text::lotwLocation); }
QString AppOnlineLogbooks::lotwAppLocation() const { return m_panelSettings.text(Text::lotwAppLocation); }
void AppOnlineLogbooks::setLotwAppLocation(const QString &path) { m_panelSettings.setText(Text::lotwAppLocation, path); }

QString AppOnlineLogbooks::lotwWebPasswordField() const
{
    return m_controller && m_controller->isAwake() ? m_controller->prefs().secret(lotwWebPasswordPreference)
                                                   : QString();
}

QString AppOnlineLogbooks::lotwPasswordField() const
{
    return m_controller && m_controller->isAwake() ? m_controller->prefs().secret(lotwPasswordPreference) : QString();
}

std::optional<QString> AppOnlineLogbooks::tqslCommandLineSwitches() const
{
    // Nothing stored and a stored empty text are different answers: the first gives no value, the
    // second an empty string, so the caller can apply its own default only in the first case.
    if (!m_settings->tqslCommandLineSwitches.isStored())
        return std::nullopt;
    return m_settings->tqslCommandLineSwitches.value();
}

QString AppOnlineLogbooks::chooseTqslProgram()
{
    // The dialog is modal: exec() runs its own event loop, and this call returns only when the
    // user has finished.
    QFileDialog panel(nullptr, QStringLiteral("Where is your tqsl app ?"));
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Select \"tqsl\" app"));
    // Cancelling gives an empty path. A chosen path is only returned; setLotwAppLocation() is what
    // stores it.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return QString();
    return panel.selectedFiles().constFirst();
}

QString AppOnlineLogbooks::lotwLastReport() const { return m_statusFields.report(Report::lotw); }

void AppOnlineLogbooks::setLotwLastReport(const QString &text, bool store)
{
    m_statusFields.setReport(Report::lotw, text, store);
}

OnAirStation AppOnlineLogbooks::onAirStation() const
{
    // A copy of the radio and station values at this moment; later tuning does not change it.
    OnAirStation station;
    station.receiveMegahertz = m_app.currentRxMhz();
    station.mode = m_app.currentRadioMode();
    station.radio = m_app.radioDriverName();
    station.latitude = m_app.stationLatitude();
    station.longitude = m_app.stationLongitude();
    return station;
}

void AppOnlineLogbooks::setServiceStatus(OnlineLogbookField field, const QString &text)
{
    m_statusFields.setStatus(field, text);
}

void AppOnlineLogbooks::playUploadSound(bool ok)
{
    if (AppEntryPanel *panel = m_app.entryPanel())
        panel->playSound(ok ? QStringLiteral("clublogok") : QStringLiteral("clublogerror"));
}

void AppOnlineLogbooks::playDingSound()
{
    if (AppEntryPanel *panel = m_app.entryPanel())
        panel->playSound(QStringLiteral("ding"));
}

void AppOnlineLogbooks::showNotification(const QString &title, const QString &text, const QString &imagePath)
{
    m_app.showNotificationWithTitle(title, text, imagePath);
}

QString AppOnlineLogbooks::thumbnailImageForQSO(const QSOObject &qso)
{
    AppEntryPanel *panel = m_app.entryPanel();
    // An empty path means no picture, also when there is no entry panel.
    return panel ? panel->thumbnailImageForQSO(qso) : QString();
}

// The tab number passed in is not used, since one page holds the settings of all the services.
void AppOnlineLogbooks::openLookupPreferences(int)
{
    if (PrefsWindowController *prefs = m_app.prefsWindow())
        prefs->showLookupPrefsPane(onlineLogbooksPrefsPage);
}

void AppOnlineLogbooks::selectMainTab(int tab)
{
    m_app.setMainTab(tab);
}

void AppOnlineLogbooks::showHtmlErrorWindow(const QString &html, const QString &baseUrl, const QString &title)
{
    // The window is created here if needed. The controller is told after the page has been handed
    // over, and hears of the closing through the connection made in webErrorWindow().
    webErrorWindow()->showHtmlErrorWindow(html, baseUrl, title);
    if (m_controller)
        m_controller->setWebErrorViewLoaded(true);
}

void AppOnlineLogbooks::prepareConfirmationDownload()
{
    // With the log in its own window the main window's tab is left alone. The search and selection
    // are cleared in both cases.
    if (!m_app.detachedLogActive())
        m_app.setMainTab(0);
    m_app.cancelSearchAndDeselect();
}

bool AppOnlineLogbooks::optionKeyDown() const
{
    // queryKeyboardModifiers() asks the window system for the keys held now; keyboardModifiers()
    // would give the state as of the last event received.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

bool AppOnlineLogbooks::confirmAdif(const QString &path, std::function<void(bool applied)> finished)
{
    AppLogCommands *commands = m_app.logCommands();
    // Without log commands this returns false and finished is never called, so a caller must not
    // wait for it after a false answer. The function is moved, and is not usable here afterwards.
    return commands && commands->adif().adifConfirmation().confirmAdif(path, std::move(finished));
}

bool AppOnlineLogbooks::confirmWithAdifRunning() const
{
    AppLogCommands *commands = m_app.logCommands();
    return commands && commands->adif().adifConfirmation().confirmWithAdifRunning();
}

bool AppOnlineLogbooks::bandMapCalculationRunning() const { return m_app.bandMapCalculationRunning(); }
QString AppOnlineLogbooks::adifReportsPath() const { return m_app.paths().adifReportsPath; }
QString AppOnlineLogbooks::debugPath() const { return m_app.paths().debugPath; }
RecordCompletionHost *AppOnlineLogbooks::adifHost()
{
    AppEntryPanel *panel = m_app.entryPanel();
    // Null without an entry panel; callers have to test for it.
    return panel ? panel->adifHost() : nullptr;
}

// ---- OnlineLogbookUploads ----

bool AppOnlineLogbooks::qrzPrefsHaveBeenSet(int qsoCount)
{
    // False before start(), the same answer as for incomplete settings. The check takes the number
    // of contacts because the logbooks decide from it how to tell the user about gaps.
    return m_logbooks && m_logbooks->qrzPrefsHaveBeenSet(qsoCount);
}

void AppOnlineLogbooks::postToQrzRealTime(const QSORecord &qso, bool update, bool notification, int qsosInBatch)
{
    // Without a client the contact is dropped silently; there is no result that would tell the
    // caller.
    if (m_qrz)
        m_qrz->postToQrzRealTime(qso, update, notification, qsosInBatch);
}

bool AppOnlineLogbooks::clubLogPrefsHaveBeenSet(int qsoCount)
{
    return m_logbooks && m_logbooks->clubLogPrefsHaveBeenSet(qsoCount);
}

void AppOnlineLogbooks::postOneQSOToClubLog(const QSORecord &qso, bool updating, bool notification, int qsosInBatch)
{
    if (m_clubLog)
        m_clubLog->postOneQSOToClubLog(qso, updating, notification, qsosInBatch);
}

bool AppOnlineLogbooks::eQSLPrefsHaveBeenSet(int qsoCount)
{
    return m_logbooks && m_logbooks->eQSLPrefsHaveBeenSet(qsoCount);
}

void AppOnlineLogbooks::postNewQSOToeQSLRealTime(const QSORecord &qso, bool update, bool notification,
                                                 int qsosInBatch)
{
    if (m_eqsl)
        m_eqsl->postNewQSOToeQSLRealTime(qso, update, notification, qsosInBatch);
}

bool AppOnlineLogbooks::HRDLOGPrefsHaveBeenSet(int qsoCount)
{
    return m_logbooks && m_logbooks->HRDLOGPrefsHaveBeenSet(qsoCount);
}

void AppOnlineLogbooks::postToHRDLOG(const QSORecord &qso, int command, bool notification, int qsosInBatch)
{
    // This service takes a command number in place of the update flag of the others, and it is
    // passed on unchanged.
    if (m_hrdLog)
        m_hrdLog->postToHRDLOG(qso, command, notification, qsosInBatch);
}

bool AppOnlineLogbooks::lotwPrefsHaveBeenSet(int qsoCount)
{
    return m_lotw && m_lotw->lotwPrefsHaveBeenSet(qsoCount);
}

void AppOnlineLogbooks::postNewQSOToLoTWRealTime(const QSORecord &qso, bool notification, int qsosInBatch)
{
    // There is no update flag for LoTW, so the client cannot tell a changed contact from a new one
    // by this call.
    if (m_lotw)
        m_lotw->postNewQSOToLoTWRealTime(qso, notification, qsosInBatch);
}

void AppOnlineLogbooks::shareQSO(const QSORecord &qso)
{
    // Sharing goes to the lookup controller and not to a logbook client, so after start() it works
    // even when there is no log.
    if (m_controller)
        m_controller->shareQSO(qso);
}
