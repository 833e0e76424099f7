/*
 * Drives the online logbook menu from its items down to the first check each service's client
 * makes. A case sets credentials in the fake host and the selection in the fixture, then opens the
 * menu or chooses an item. What comes of it is read back from the recorded alerts, from the tabs
 * and dates the fake host noted, or from the client itself. The enabled state is read after the
 * menu's aboutToShow signal, so a changed setting counts from the next opening.
 */
#include "log/online/AllConfirmations.h"
#include "log/online/ClubLogClient.h"
#include "log/online/EqslClient.h"
#include "log/online/HrdLogClient.h"
#include "log/online/LotwClient.h"
#include "log/online/OnlineLogbookCommands.h"
#include "log/online/OnlineLogbookSettings.h"
#include "log/online/OnlineLogbooks.h"
#include "log/online/QrzLogbookClient.h"
#include "platform/Clock.h"
#include "tests/log/online/FakeOnlineLogbookHost.h"
#include "tests/log/store/QSODataSourceFixture.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QMenu>
#include <QTimeZone>
#include <set>

namespace {

// The commands on a menu of their own over the real clients, whose program
// around them is the fake host; no request leaves, as every case stops at a
// check before the network.
class OnlineLogbookCommandsTest : public QSODataSourceFixture
{
protected:
    // Builds from the bottom up. The base fixture goes first because it provides source, which
    // logbooks is made from; the clients are then made from logbooks, and commands from all of
    // them.
    void SetUp() override
    {
        QSODataSourceFixture::SetUp();
        logbooks = std::make_unique<OnlineLogbooks>(fake, *source);
        qrz = std::make_unique<QrzLogbookClient>(*logbooks, settings, QrzLogbookClient::Transport{});
        clubLog = std::make_unique<ClubLogClient>(*logbooks, settings, ClubLogClient::Transport{});
        eqsl = std::make_unique<EqslClient>(*logbooks, settings, EqslClient::Transport{});
        hrdLog = std::make_unique<HrdLogClient>(*logbooks, settings, HrdLogClient::Transport{});
        lotw = std::make_unique<LotwClient>(*logbooks, settings, LotwClient::Transport{});
        AllConfirmations::Waits waits;
        // One millisecond for all four waits lets a whole All Confirmations run end well inside a
        // test's time limit.
        waits.beforeFirst = waits.pollStep = waits.afterService = waits.beforeDone = std::chrono::milliseconds(1);
        std::vector<AllConfirmations::Service> services;
        // LoTW is the sole service listed, and its empty lambda does no work. The address of the
        // running flag is taken through logbooks, so logbooks has to outlive allConfirmations.
        services.push_back({QStringLiteral("downloadLoTWReport"), [this] { return lotw->lotwInUse(); }, [] {},
                            &logbooks->lotwConfirmationsRunning(), true});
        allConfirmations = std::make_unique<AllConfirmations>(*logbooks, std::move(services), waits);
        // The lambda reads selection when it is called and returns a copy, so a test can assign
        // selection after SetUp and the commands still see the new contacts.
        commands = std::make_unique<OnlineLogbookCommands>(
            OnlineLogbookCommands::Clients{*logbooks, *qrz, *clubLog, *eqsl, *hrdLog, *lotw, *allConfirmations},
            [this] { return selection; });
        commands->addMenuItems(&menu);
    }

    // Takes everything down in the reverse order of SetUp, so that nothing outlives an object it
    // was made from. Left to the member destructors, this would happen only after the base
    // TearDown had already run.
    void TearDown() override
    {
        commands.reset();
        allConfirmations.reset();
        lotw.reset();
        hrdLog.reset();
        eqsl.reset();
        clubLog.reset();
        qrz.reset();
        logbooks.reset();
        QSODataSourceFixture::TearDown();
    }

    // Looks among the menu's child objects, so an action is found only if the menu is its parent;
    // an unknown name gives null.
    QAction *item(const QString &name) const { return menu.findChild<QAction *>(name); }

    // The object names of the enabled items, as the menu shows them on opening.
    std::set<QString> enabledItems()
    {
        // Stands in for opening the menu. Without it the items would be read in the state they had
        // before the test changed a setting or the selection.
        emit menu.aboutToShow();
        std::set<QString> names;
        // Separators are actions too and are enabled by default; left in, they would add an empty
        // name to the set.
        for (QAction *action : menu.actions())
            if (!action->isSeparator() && action->isEnabled())
                names.insert(action->objectName());
        return names;
    }

    // Chooses an item as if it had been enabled when the menu opened.
    void choose(const QString &name) const
    {
        QAction *action = item(name);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
        // checks still run afterwards.
        ASSERT_TRUE(action) << name.toStdString();
        // QAction ignores trigger() while it is disabled. Forcing it on lets a test reach the
        // client's own check in a state where the menu would grey the item out.
        action->setEnabled(true);
        action->trigger();
        // Runs what the choice put on the main queue, so that its alerts and stored dates are
        // there when the test looks.
        DispatchQueue::main()->drain(TestWait::limit);
    }

    // Its initial values put every service in use; tests clear single members to take a service
    // out.
    FakeOnlineLogbookHost fake;
    OnlineLogbookSettings settings;
    std::unique_ptr<OnlineLogbooks> logbooks;
    std::unique_ptr<QrzLogbookClient> qrz;
    std::unique_ptr<ClubLogClient> clubLog;
    std::unique_ptr<EqslClient> eqsl;
    std::unique_ptr<HrdLogClient> hrdLog;
    std::unique_ptr<LotwClient> lotw;
    std::unique_ptr<AllConfirmations> allConfirmations;
    std::unique_ptr<OnlineLogbookCommands> commands;
    QMenu menu;
    // Empty at the start of each test, which stands for no contact selected.
    QSOList selection;
};

// The items keep their titles, names and order; a separator stands before
// each of eQSL, HRDLOG and LoTW.
TEST_F(OnlineLogbookCommandsTest, LogMenuCarriesTheItemsInTheirOrder)
{
    // Pairs of title and object name in menu order; a pair of empty strings stands for a
    // separator. All Confirmations follows the LoTW items without one of its own.
    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("Upload Selected QSOs to QRZ Logbook"), QStringLiteral("uploadeQRZMenuItem")},
        {QStringLiteral("Update Selected QSOs in QRZ Logbook"), QStringLiteral("updateQRZMenuItem")},
        {QStringLiteral("QRZ Logbook Confirmations"), QStringLiteral("QRZConfirmationsMenuItem")},
        {QStringLiteral("Reset QRZ Logbook Last Report..."), QStringLiteral("qrzResetLastReportMenuItem")},
        {QStringLiteral("Upload Selected QSOs to Club Log"), QStringLiteral("uploadClubLogMenuItem")},
        {QStringLiteral("Update Selected QSOs in Club Log"), QStringLiteral("updateClubLogMenuItem")},
        {QStringLiteral("Delete Selected QSOs from Club Log"), QStringLiteral("deleteClubLogMenuItem")},
        {QString(), QString()},
        {QStringLiteral("Upload Selected QSOs to eQSL"), QStringLiteral("uploadeQSLMenuItem")},
        {QStringLiteral("eQSL Confirmations"), QStringLiteral("confirmeQSLMenuItem")},
        {QStringLiteral("Reset eQSL Last Report..."), QStringLiteral("eqslResetLastReportMenuItem")},
        {QString(), QString()},
        {QStringLiteral("Upload Selected QSOs to HRDLOG"), QStringLiteral("uploadeHRDLOGMenuItem")},
        {QStringLiteral("Update Selected QSOs in HRDLOG"), QStringLiteral("updateHRDLOGMenuItem")},
        {QStringLiteral("Delete Selected QSOs from HRDLOG"), QStringLiteral("deleteHRDLOGMenuItem")},
        {QStringLiteral("Report On Air to HRDLOG"), QStringLiteral("reportOnAirHRDLOGMenuItem")},
        {QString(), QString()},
        {QStringLiteral("Upload Selected QSOs to LoTW"), QStringLiteral("uploadLoTWMenuItem")},
        {QStringLiteral("LoTW Confirmations"), QStringLiteral("confirmLoTWMenuItem")},
        {QStringLiteral("Reset LoTW Last Report..."), QStringLiteral("lotwResetLastReportMenuItem")},
        {QStringLiteral("All Confirmations"), QStringLiteral("allConfirmationsMenuItem")},
    };
    const QList<QAction *> actions = menu.actions();
    // Has to stop the test, as the loop uses the menu's index on expected and a longer menu would
    // read past its end.
    ASSERT_EQ(actions.size(), expected.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->isSeparator(), expected[i].first.isEmpty()) << i;
        EXPECT_EQ(actions[i]->text(), expected[i].first) << i;
        EXPECT_EQ(actions[i]->objectName(), expected[i].second) << i;
    }
    // Compares pointers: the accessors must hand out the very actions on the menu, not others that
    // look alike.
    EXPECT_EQ(commands->uploadQRZAction(), item(QStringLiteral("uploadeQRZMenuItem")));
    EXPECT_EQ(commands->qrzResetAction(), item(QStringLiteral("qrzResetLastReportMenuItem")));
}

// An item is enabled while its service is in use and, when it acts on
// contacts, while some are selected; the resets and All Confirmations always.
TEST_F(OnlineLogbookCommandsTest, ItemsAreEnabledByTheServicesInUseAndTheSelection)
{
    // The three sets share no name and together cover the menu's 18 items: 4 here, 4 that need
    // only their service, and 10 that also need a contact.
    const std::set<QString> always = {QStringLiteral("qrzResetLastReportMenuItem"),
                                      QStringLiteral("eqslResetLastReportMenuItem"),
                                      QStringLiteral("lotwResetLastReportMenuItem"),
                                      QStringLiteral("allConfirmationsMenuItem")};
    const std::set<QString> withoutSelection = {QStringLiteral("QRZConfirmationsMenuItem"),
                                                QStringLiteral("confirmeQSLMenuItem"),
                                                QStringLiteral("reportOnAirHRDLOGMenuItem"),
                                                QStringLiteral("confirmLoTWMenuItem")};
    const std::set<QString> onSelection = {
        QStringLiteral("uploadeQRZMenuItem"),    QStringLiteral("updateQRZMenuItem"),
        QStringLiteral("uploadClubLogMenuItem"), QStringLiteral("updateClubLogMenuItem"),
        QStringLiteral("deleteClubLogMenuItem"), QStringLiteral("uploadeQSLMenuItem"),
        QStringLiteral("uploadeHRDLOGMenuItem"), QStringLiteral("updateHRDLOGMenuItem"),
        QStringLiteral("deleteHRDLOGMenuItem"),  QStringLiteral("uploadLoTWMenuItem")};
    // Merges the sets into one; as std::set sorts its names, the comparisons below do not depend
    // on menu order.
    auto unite = [](std::initializer_list<std::set<QString>> sets) {
        std::set<QString> all;
        for (const std::set<QString> &one : sets)
            all.insert(one.begin(), one.end());
        return all;
    };

    // Nothing is selected yet, so 4 + 4 = 8 items are expected; the one contact selected next
    // brings in the other 10.
    EXPECT_EQ(enabledItems(), unite({always, withoutSelection}));
    selection = {contact(QStringLiteral("K1AB"))};
    EXPECT_EQ(enabledItems(), unite({always, withoutSelection, onSelection}));

    // Without the station call only the QRZ Logbook, which asks for its key
    // alone, stays in use.
    fake.station.clear();
    // The contact is still selected, so QRZ keeps its upload and update as well as its
    // confirmations: 4 + 3 = 7 items.
    EXPECT_EQ(enabledItems(),
              unite({always, {QStringLiteral("QRZConfirmationsMenuItem"), QStringLiteral("uploadeQRZMenuItem"),
                              QStringLiteral("updateQRZMenuItem")}}));

    // Each service's own credential takes it out of use.
    fake.station = QStringLiteral("W1AW");
    // With the station call back and the contact still selected, only the cleared credentials can
    // account for the items that drop out.
    fake.key.clear();
    fake.clubEmail.clear();
    fake.eqslPassword.clear();
    fake.hrdLogCode.clear();
    fake.lotwUser.clear();
    EXPECT_EQ(enabledItems(), always);
}

// The items on contacts hand the selection to their client, which tells that
// nothing is selected before it asks for anything else.
TEST_F(OnlineLogbookCommandsTest, ItemsOnContactsTellWhenNothingIsSelected)
{
    // Has to exist before the first choice, as it collects the alerts that the tests count.
    RecordingAlertPresenter alerts;
    const QStringList items = {
        QStringLiteral("uploadeQRZMenuItem"),    QStringLiteral("updateQRZMenuItem"),
        QStringLiteral("uploadClubLogMenuItem"), QStringLiteral("updateClubLogMenuItem"),
        QStringLiteral("deleteClubLogMenuItem"), QStringLiteral("uploadeQSLMenuItem"),
        QStringLiteral("uploadeHRDLOGMenuItem"), QStringLiteral("updateHRDLOGMenuItem"),
        QStringLiteral("deleteHRDLOGMenuItem"),  QStringLiteral("uploadLoTWMenuItem")};
    for (const QString &name : items) {
        // Counting from here requires exactly one alert per item, so a client that went on to
        // complain about a setting as well would fail. The ASSERT also keeps last() from being
        // called on an empty list.
        const qsizetype before = alerts.alerts().size();
        choose(name);
        ASSERT_EQ(alerts.alerts().size(), before + 1) << name.toStdString();
        EXPECT_EQ(alerts.alerts().last().message, QStringLiteral("Nothing Selected")) << name.toStdString();
    }
}

// The confirmations and the on-air report check their settings first and
// point the user at what is missing.
TEST_F(OnlineLogbookCommandsTest, ConfirmationsAndOnAirCheckTheirSettingsFirst)
{
    RecordingAlertPresenter alerts;
    // Present but 18 characters long with its dashes, so the length is what gets refused, not an
    // empty key.
    fake.key = QStringLiteral("ABCD-1234-EFGH-567"); // one character short
    choose(QStringLiteral("QRZConfirmationsMenuItem"));
    ASSERT_EQ(alerts.alerts().size(), 1);
    EXPECT_EQ(alerts.alerts().last().message, QStringLiteral("QRZ Logbook API Key Missing or wrong length"));
    EXPECT_EQ(fake.prefsTabs.size(), 1);
    // The check must turn the request down before the client marks a download as running.
    EXPECT_FALSE(qrz->downloadRunning());

    fake.station.clear();
    choose(QStringLiteral("reportOnAirHRDLOGMenuItem"));
    // The recorder keeps the earlier QRZ alert, so the second one makes two.
    ASSERT_EQ(alerts.alerts().size(), 2);
    EXPECT_EQ(alerts.alerts().last().message, QStringLiteral("Call Sign Missing"));
    // Tab 0 is the whole list, so the QRZ case before it opened no main tab.
    EXPECT_EQ(fake.mainTabs, QList<int>{0});
}

// Each reset proposes thirty days back once the user agrees; the QRZ
// Logbook's date is shown but not stored, and its last log id read starts
// over; the eQSL and LoTW dates are stored.
TEST_F(OnlineLogbookCommandsTest, ResetsProposeThirtyDaysBack)
{
    // A fixed day keeps the expected dates constant: 31 May less thirty days is 1 May.
    const QDateTime now = QDateTime(QDate(2026, 5, 31), QTime(12, 0), QTimeZone::utc());
    ManualClock clock(now);
    RecordingAlertPresenter alerts(0);

    // Starts from a value other than 0, so that the 0 read afterwards can only come from the
    // reset.
    qrz->setLastQRZLogIDRead(9);
    choose(QStringLiteral("qrzResetLastReportMenuItem"));
    EXPECT_EQ(qrz->lastQRZLogIDRead(), 0);
    EXPECT_EQ(fake.lastReport, QStringLiteral("2026-05-01"));
    EXPECT_TRUE(fake.storedReports.isEmpty());

    choose(QStringLiteral("eqslResetLastReportMenuItem"));
    ASSERT_EQ(fake.storedEqslReports.size(), 1);
    // Only the day is compared, as the eQSL form has no dashes and may go on with a time.
    EXPECT_TRUE(fake.storedEqslReports.first().startsWith(QStringLiteral("20260501")))
        << fake.storedEqslReports.first().toStdString();

    choose(QStringLiteral("lotwResetLastReportMenuItem"));
    ASSERT_EQ(fake.storedLotwReports.size(), 1);
    // The same day in the LoTW form, which has dashes.
    EXPECT_TRUE(fake.storedLotwReports.first().startsWith(QStringLiteral("2026-05-01")))
        << fake.storedLotwReports.first().toStdString();
    // Three resets bring three alerts, so the QRZ reset raises its own although it stores no date.
    EXPECT_EQ(alerts.alerts().size(), 3);
}

// All Confirmations with no download service set up ends by itself.
TEST_F(OnlineLogbookCommandsTest, AllConfirmationsEndsByItselfWithNothingSetUp)
{
    // LoTW is the one service in the fixture's list, so this leaves nothing to download.
    fake.lotwWebPassword.clear();
    // Triggered directly, because choose() drains the main queue and the short run could be over
    // before running() is looked at. The item is enabled whatever the settings, so it needs no
    // forcing.
    item(QStringLiteral("allConfirmationsMenuItem"))->trigger();
    EXPECT_TRUE(allConfirmations->running());
    ASSERT_TRUE(TestWait::until([&] { return !allConfirmations->running(); }));
}

} // namespace
