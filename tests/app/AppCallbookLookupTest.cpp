// A call typed into the entry panel is looked up in the chosen callbook and
// fills the panel: HamCall and Tarnlic against their local stand-ins.

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/PrefsWindowController.h"
#include "core/ModeAndBandTables.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelView.h"
#include "log/entry/LookupControllerResources.h"
#include "log/entry/LookupController.h"
#include "lookup/LookupService.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "reference/QBDXCCController.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestWait.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The desktop's opener for web addresses while it lives.
class CallbookPageCatcher : public QObject
{
    Q_OBJECT

public:
    // Qt calls the handler by the slot name "open", so the class needs Q_OBJECT and the slot must
    // keep that name. Only https addresses are caught. The destructor must remove the handler, or
    // Qt would keep pointing at a destroyed object.
    CallbookPageCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~CallbookPageCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QStringList opened;

public slots:
    // The fully encoded form makes the recorded text independent of how QUrl would prettify the
    // address for display.
    void open(const QUrl &url) { opened.append(url.toString(QUrl::FullyEncoded)); }
};

// Runs the whole program against one local server that answers for both callbooks. SetUp returns
// only when the prefix list can resolve a call, so the tests can type calls at once.
struct AppCallbookLookupTest : ::testing::Test
{
    StandardErrorGuard keepStandardError;
    std::unique_ptr<PythonTestServer> server;
    std::unique_ptr<AppController> controller;

    void SetUp() override
    {
        // Clearing must come before the two hosts are stored, and the hosts before the controller
        // is built, or the lookups would not go to the local server.
        clearPreferenceStore();
        buildModeAndBandTables();
        server = std::make_unique<PythonTestServer>(QStringLiteral("lookup/fake_hamcall_tarnlic_server.py"));
        ASSERT_TRUE(server->isRunning());
        const QString site = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
        Preferences().setString(QStringLiteral("lookupservice_hamcall_host"), site);
        Preferences().setString(QStringLiteral("lookupservice_tarnlic_host"), site);
        controller = std::make_unique<AppController>();
        // An empty handler keeps a request to quit from ending the test process.
        controller->setTerminateHandler([](int) {});
        controller->setMachineDiagnosticsEnabled(false);
        ASSERT_TRUE(controller->start());
        // The controllers start once the feature switches are fetched; this
        // test starts them at once, reference data included.
        controller->startControllers();
        // The prefix list loads in the background: a call resolves once it is in.
        ASSERT_TRUE(TestWait::until(
            [&] {
                // The controller pointer is tested first because the condition is polled while the
                // program is still loading.
                QBDXCCController *dxcc = controller->dxccController();
                return dxcc && dxcc->getDXCCFromCombinedCall(QStringLiteral("W1AW")) != nullptr;
            }));
    }

    void TearDown() override
    {
        // Work still queued for the main thread runs while the controller it may refer to exists.
        // The controller then goes before the server, so it never outlives the peer it talks to.
        DispatchQueue::main()->drain();
        controller.reset();
        server.reset();
        clearPreferenceStore();
    }

    LookupController &panel() const { return *controller->entryPanel()->lookupController(); }
    void typeCall(const QString &call) const
    {
        // QLineEdit::setText emits neither textEdited nor editingFinished, as both belong to the
        // user's own typing. The helper emits them by hand in the order a user would cause them:
        // the edit, then leaving the field.
        QLineEdit *field = controller->entryPanel()->view()->lineEdit(EntryField::callSignTextField);
        field->setText(call);
        emit field->textEdited(call);
        emit field->editingFinished();
    }
    QString hamCallStatus() const
    {
        // A missing label gives a text that matches no expected status, so a wait on it runs out
        // instead of dereferencing null.
        auto *line = controller->prefsWindow()->window()->findChild<QLabel *>(QStringLiteral("hamCallErrorTextField"));
        return line ? line->text() : QStringLiteral("(no line)");
    }
};

TEST_F(AppCallbookLookupTest, ATypedCallFillsThePanelFromTarnlic)
{
    // The callbook is chosen before the call is typed, because finishing the edit is what sets off
    // the lookup.
    panel().prefs().selectPrimaryLookupService(int(LookupService::Tarnlic));
    typeCall(QStringLiteral("W1AW"));
    ASSERT_TRUE(TestWait::until(
        [&] { return panel().text(EntryField::firstNameTextField) == QLatin1String("ARRL HQ"); }));
    EXPECT_EQ(panel().text(EntryField::cityTextField), QStringLiteral("Newington"));
}

TEST_F(AppCallbookLookupTest, ATypedCallFillsThePanelFromHamCallWithTheStoredAccount)
{
    panel().prefs().selectPrimaryLookupService(int(LookupService::HamCall));
    // The first attempt has to fail with the wrong password, and the status line shows when it
    // has. The same call typed again then succeeds in the same run, which shows that the changed
    // secret is used without a restart and that the failure does not block a new attempt.
    panel().prefs().setSecret(QStringLiteral("lookupservice_hamcallpassword"), QStringLiteral("wrong"));
    typeCall(QStringLiteral("K1ABC"));
    ASSERT_TRUE(TestWait::until([&] { return hamCallStatus() == QLatin1String("K1ABC NOT found"); }));

    panel().prefs().setSecret(QStringLiteral("lookupservice_hamcallpassword"), QStringLiteral("secret"));
    typeCall(QStringLiteral("K1ABC"));
    ASSERT_TRUE(TestWait::until([&] { return panel().text(EntryField::firstNameTextField) == QLatin1String("ANN"); }));
}

TEST_F(AppCallbookLookupTest, ThePanelShowsTheHitRateAndItsPageButtonsOpenTheCallsPage)
{
    EntryPanelView *view = controller->entryPanel()->view();
    auto *rate = view->findChild<QLabel *>(QStringLiteral("cacheHitRateTextField"));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->text(), QStringLiteral("Cache Rate: 100.0%"));
    panel().prefs().selectPrimaryLookupService(int(LookupService::Tarnlic));
    typeCall(QStringLiteral("W1AW"));
    ASSERT_TRUE(TestWait::until(
        [&] { return panel().text(EntryField::firstNameTextField) == QLatin1String("ARRL HQ"); }));
    // The heart beat's five-second step.
    controller->entryPanel()->cacheStatisticsTimer();
    LookupCounters &counters = panel().resources().lookupCounters();
    // Makes sure at least one lookup was counted, so the next check is not met merely by the text
    // shown before any lookup.
    ASSERT_GT(counters.internetLookups + counters.cachedLookups, 0u);
    // The expected text is worked out from the live counters with one decimal place, as the test
    // does not fix how many lookups came from the cache.
    EXPECT_EQ(rate->text(), QString::asprintf("Cache Rate: %0.1f%%",
                                              LookupCounters::hitRate(counters.internetLookups, counters.cachedLookups)));

    CallbookPageCatcher catcher;
    auto *tarnlic = view->findChild<QPushButton *>(QStringLiteral("lookupWWW_Tarnlic"));
    ASSERT_NE(tarnlic, nullptr);
    // The page's address takes its call from the panel, so the W1AW typed above must still be
    // there when the button is pressed.
    tarnlic->click();
    ASSERT_TRUE(TestWait::until([&] { return !catcher.opened.isEmpty(); }));
    EXPECT_EQ(catcher.opened,
              QStringList{QStringLiteral("https://www.tarnlic.com/perl/ulsquery.pl?callsign=W1AW&detailed=yes")});
}

} // namespace

#include "AppCallbookLookupTest.moc"
