/*
 * Tests the code that completes a contact's missing fields and a group of application services.
 * The fill-in tests run with a two-band plan installed for the length of the test, and push
 * records with chosen gaps through QSOFillIn, checking the filled fields and the returned change
 * flag. The service tests call static helpers of AppController or build a real controller, and
 * drain the main dispatch queue before reading a window title or counting alerts. Objects that the
 * controller may still use while it is torn down are declared before it, so that they are
 * destroyed after it.
 */
#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "log/entry/LookupController.h"
#include "log/exchange/RecordCompletionHost.h"
#include "tests/app/RecordingControllers.h"
#include "app/EscapeKeyWatcher.h"
#include "app/MainWindow.h"
#include "log/store/QSOFillIn.h"
#include "core/BandPlanLookup.h"
#include "core/Bands.h"
#include "core/ModeAndBandTables.h"
#include "records/QSOObject.h"
#include "platform/DispatchQueue.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestWait.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// A small band plan: 40 m and 20 m only.
class TwoBandPlan : public BandPlanLookup
{
public:
    QString frequencyToBand(double megahertz) const override
    {
        return bandOfFrequencyInSegments({{7.0, 7.3, QStringLiteral("40M")}, {14.0, 14.35, QStringLiteral("20M")}},
                                         megahertz);
    }
};

struct FillInFixture : ::testing::Test
{
    // install() is handed the address of this member. The fixture is destroyed after TearDown, so
    // the plan is still alive when nullptr takes its place.
    TwoBandPlan plan;
    void SetUp() override
    {
        buildModeAndBandTables();
        BandPlanLookup::install(&plan);
    }
    void TearDown() override { BandPlanLookup::install(nullptr); }

    // Passes both conversions in as callables and returns the fill-in's own verdict on whether it
    // changed the record.
    static bool fillBandAndFrequency(QSOObject &qso)
    {
        return QSOFillIn::fillInQSOBandAndFrequency(
            &qso, [](const QString &band) { return bandToFrequency(band); },
            [](double megahertz) { return frequencyToBand(megahertz); });
    }
};

// One row of input and expected result. A zero frequency or an empty band stands for a missing
// value.
struct BandCase
{
    const char *name;
    double rx, tx;
    const char *bandRx, *bandTx;
    double expectRx, expectTx;
    const char *expectBandRx, *expectBandTx;
    // The expected return value: true when at least one field had to be filled.
    bool changed;
};


TEST_F(FillInFixture, BandsAndFrequenciesFillEachOther)
{
    // A side with one value gets its partner first, and a side with nothing copies the other. With
    // band_tx only, 40M gives 7.04 and the receive side takes both. In the split row 7.1 gives
    // 40M, but the transmit band 20M is already there, so the transmit frequency becomes 14.1 and
    // not a copy of 7.1.
    const BandCase cases[] = {
        {"band_rx only", 0, 0, "20M", "", 14.1, 14.1, "20M", "20M", true},
        {"tx frequency only", 0, 7.074, "", "", 7.074, 7.074, "40M", "40M", true},
        {"band_tx only", 0, 0, "", "40M", 7.04, 7.04, "40M", "40M", true},
        {"nothing", 0, 0, "", "", 0, 0, "", "", false},
        {"outside the plan", 50.1, 0, "", "", 50.1, 50.1, "???", "???", true},
        {"all set", 14.2, 14.25, "20M", "20M", 14.2, 14.25, "20M", "20M", false},
        {"split bands kept", 7.1, 0, "", "20M", 7.1, 14.1, "40M", "20M", true},
    };
    for (const BandCase &c : cases) {
        QSOObject qso;
        qso.setRx_frequency(c.rx);
        qso.setTx_frequency(c.tx);
        qso.setBand_rx(QLatin1String(c.bandRx));
        qso.setBand_tx(QLatin1String(c.bandTx));
        // This call changes the record, so it has to come before the getters below. The row's name
        // is added to each message because the loop goes on after a failed check.
        EXPECT_EQ(fillBandAndFrequency(qso), c.changed) << c.name;
        EXPECT_DOUBLE_EQ(qso.rx_frequency(), c.expectRx) << c.name;
        EXPECT_DOUBLE_EQ(qso.tx_frequency(), c.expectTx) << c.name;
        EXPECT_EQ(qso.band_rx(), QLatin1String(c.expectBandRx)) << c.name;
        EXPECT_EQ(qso.band_tx(), QLatin1String(c.expectBandTx)) << c.name;
    }
    // The converters are empty here, so the false for a null record must be reached without
    // calling either of them.
    EXPECT_FALSE(QSOFillIn::fillInQSOBandAndFrequency(nullptr, {}, {}));
}

TEST_F(FillInFixture, OwnStationFillsOnlyEmptyFields)
{
    // County is left unset on purpose, to show that a gap at the station stays a gap in the
    // record.
    QSOFillIn::Station station;
    station.callSign = QStringLiteral("W1AW");
    station.gridSquare = QStringLiteral("FN31pr");
    station.state = QStringLiteral("CT");
    station.radioName = QStringLiteral("Radio");
    station.power = 100;

    QSOObject ownCallSet;
    ownCallSet.setMy_call(QStringLiteral("K1ABC"));
    EXPECT_TRUE(QSOFillIn::fillInMyStationDetails(&ownCallSet, station));
    EXPECT_EQ(ownCallSet.my_call(), QStringLiteral("K1ABC"));
    EXPECT_EQ(ownCallSet.my_grid(), QStringLiteral("FN31pr"));
    EXPECT_EQ(ownCallSet.ext_val_1(), QString()) << "no county at the station";
    // The station's state goes to ext_val_2; ext_val_1 is the place for the county.
    EXPECT_EQ(ownCallSet.ext_val_2(), QStringLiteral("CT"));
    EXPECT_EQ(ownCallSet.my_rig(), QStringLiteral("Radio"));
    EXPECT_DOUBLE_EQ(ownCallSet.power(), 100);

    // With no gap left, the result must be false and FN42 must survive the station's FN31pr. The
    // power equals the station's 100, so this case does not show which of two different powers
    // would win.
    QSOObject complete;
    complete.setMy_call(QStringLiteral("K1ABC"));
    complete.setMy_rig(QStringLiteral("IC-7300"));
    complete.setMy_grid(QStringLiteral("FN42"));
    complete.setExt_val_1(QStringLiteral("Middlesex"));
    complete.setExt_val_2(QStringLiteral("MA"));
    complete.setMy_sota(QStringLiteral("W1/HA-001"));
    complete.setMy_pota(QStringLiteral("K-0001"));
    complete.setMy_wwff(QStringLiteral("KFF-0001"));
    complete.setPower(100);
    EXPECT_FALSE(QSOFillIn::fillInMyStationDetails(&complete, station));
    EXPECT_EQ(complete.my_grid(), QStringLiteral("FN42"));

    // An empty own call and a zero power report a change even with nothing to put in.
    QSOFillIn::Station bare;
    QSOObject empty;
    EXPECT_TRUE(QSOFillIn::fillInMyStationDetails(&empty, bare));
    EXPECT_EQ(empty.my_call(), QString());
    EXPECT_FALSE(QSOFillIn::fillInMyStationDetails(nullptr, station));
}

// The records the file jobs complete and the contacts the panel logs both
// take the radio in the controllers' slot when they are filled, even one
// handed in after the panel was made.
TEST(AppServices, ARecordWithNoRigGetsTheGenericRadioName)
{
    // Declared ahead of the controller, so it is destroyed later and still in force while the
    // controller's destructor runs.
    StandardErrorGuard keepStandardError;
    AppController controller;
    // Both objects are fetched once and used again after the rig is exchanged. Fetching them anew
    // would not show whether they follow the slot or hold on to an earlier radio.
    RecordCompletionHost &completion = *controller.entryPanel()->adifHost();
    const LookupController &panel = *controller.entryPanel()->lookupController();
    QSOObject qso;
    // An empty call or a zero power reports a change by itself, so both are set here to make the
    // true result depend on another field.
    qso.setMy_call(QStringLiteral("K1ABC"));
    qso.setPower(5);
    // With rig control off the program's rig controller names no model (the
    // list's first while nothing is chosen): the generic name is logged.
    EXPECT_TRUE(completion.fillInMyStationDetails(&qso));
    EXPECT_EQ(qso.my_rig(), QStringLiteral("Radio"));
    QSOObject logged;
    EXPECT_TRUE(panel.fillInMyStationDetails(&logged));
    EXPECT_EQ(logged.my_rig(), QStringLiteral("Radio"));
    CallRecorder calls;
    RecordingRigControl rig(calls);
    rig.radioNameToLogAnswer = QStringLiteral("FT-991A");
    rig.stationPowerAnswer = 50.0;
    // The slot holds a plain pointer to the local fake, and assigning through controllers()
    // changes the controller's own set.
    controller.controllers().rig = &rig;
    QSOObject next;
    EXPECT_TRUE(completion.fillInMyStationDetails(&next));
    EXPECT_EQ(next.my_rig(), QStringLiteral("FT-991A"));
    EXPECT_DOUBLE_EQ(next.power(), 50.0);
    QSOObject nextLogged;
    EXPECT_TRUE(panel.fillInMyStationDetails(&nextLogged));
    EXPECT_EQ(nextLogged.my_rig(), QStringLiteral("FT-991A"));
    EXPECT_DOUBLE_EQ(nextLogged.power(), 50.0);
    // The fake is destroyed before the controller, being declared after it. Clearing the slot here
    // keeps the controller from holding a dangling pointer during its own destruction.
    controller.controllers().rig = nullptr;
}

TEST(AppServices, MainWindowTitleNamesClusterAndCallbooks)
{
    // "None" as the first callbook with an empty second one gives the text "No Call Book".
    EXPECT_EQ(AppController::mainWindowTitle(QString(), false, QStringLiteral("None"), QString()),
              QStringLiteral("Vellumar:No DXCluster:No Call Book"));
    // When connected, the call is shown in upper case in place of the cluster notice, and the two
    // callbook names are joined with a comma.
    EXPECT_EQ(AppController::mainWindowTitle(QStringLiteral("k1abc"), true, QStringLiteral("QRZ.com"),
                                             QStringLiteral("HamQTH")),
              QStringLiteral("Vellumar:K1ABC:QRZ.com, HamQTH"));
    // Without a connection the call is not shown even though one is given. An empty first name
    // with "None" as the second drops the callbook part altogether.
    EXPECT_EQ(AppController::mainWindowTitle(QStringLiteral("k1abc"), false, QString(), QStringLiteral("None")),
              QStringLiteral("Vellumar:No DXCluster"));

    StandardErrorGuard keepStandardError;
    AppController controller;
    controller.updateMainWindowTitle();
    // Lets title work waiting on the main queue finish before the title is read.
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_EQ(controller.mainWindow()->windowTitle(), QStringLiteral("Vellumar:No DXCluster:No Call Book"));
}

TEST(AppServices, EscapeStopsTheNextCheckOnceWithAnAlert)
{
    StandardErrorGuard keepStandardError;
    RecordingAlertPresenter alerts;
    AppController controller;
    EXPECT_FALSE(controller.checkForCancelAlert(QString()));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the next check can already see the press.
    QCoreApplication::sendEvent(controller.mainWindow(), &escape);
    EXPECT_TRUE(controller.checkForCancelAlert(QString()));
    EXPECT_FALSE(controller.checkForCancelAlert(QString())) << "one press stops one loop";
    // A job starting forgets a press made before it, not one made after.
    QCoreApplication::sendEvent(controller.mainWindow(), &escape);
    controller.forgetEarlierEscape();
    EXPECT_FALSE(controller.checkForCancelAlert(QString()));
    QCoreApplication::sendEvent(controller.mainWindow(), &escape);
    EXPECT_TRUE(controller.checkForCancelAlert(QString()));
    DispatchQueue::main()->drain(TestWait::limit);
    // Two alerts come from three presses: the first and the last are each met by a check, the
    // middle one is forgotten. The checks that return false add none. The assertion also keeps
    // first() from being called on an empty list.
    ASSERT_EQ(alerts.alerts().size(), 2);
    EXPECT_EQ(alerts.alerts().first().message, QStringLiteral("Operation Cancelled"));
    EXPECT_EQ(alerts.alerts().first().informativeText, QStringLiteral("Operation interrupted by escape key"));
}

TEST(AppServices, MissingFontsFallBackToTheSystemFontOfTheSize)
{
    // The size is compared and not the family, because the system font differs between machines.
    const QFont font = AppController::myFontFamily(QStringLiteral("No Such Font Family 12345"), 0, 5, 17);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 17.0);
    EXPECT_DOUBLE_EQ(AppController::myCourier(11).pointSizeF(), 11.0);
}

TEST(AppServices, SearchTemplateHoldsClearSeparatorTitleAndRecents)
{
    QLineEdit field;
    AppController::addSearchTemplate(&field, QStringLiteral("Log Band Search"));
    AppController::addSearchTemplate(&field, QStringLiteral("Log Band Search"));
    QMenu *menu = AppController::searchTemplate(&field);
    ASSERT_NE(menu, nullptr);
    // The menu is found among the field's children, so it is deleted together with the field.
    EXPECT_EQ(field.findChildren<QMenu *>().size(), 1) << "a second call replaces the template";
    EXPECT_EQ(menu->title(), QStringLiteral("Log Band Search"));
    const QList<QAction *> items = menu->actions();
    // Asserted, since the at() calls below need all four entries to exist.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("Clear"));
    EXPECT_EQ(items.at(0)->data().toInt(), 1002);
    EXPECT_TRUE(items.at(1)->isSeparator());
    EXPECT_EQ(items.at(1)->data().toInt(), 1000);
    EXPECT_EQ(items.at(2)->text(), QStringLiteral("Recent Searches"));
    EXPECT_EQ(items.at(2)->data().toInt(), 1000);
    EXPECT_EQ(items.at(3)->text(), QStringLiteral("Recents"));
    EXPECT_EQ(items.at(3)->data().toInt(), 1001);
}

TEST(AppServices, ThisYearMeansTheCurrentLocalYear)
{
    StandardErrorGuard keepStandardError;
    AppController controller;
    QSOObject now;
    // The start is stored in UTC but has to be judged by the local year, which can differ from the
    // UTC year for some hours around New Year.
    now.setQso_start(QDateTime::currentDateTimeUtc());
    QSOObject longAgo;
    // Midday in June keeps the date inside 2001 in whatever zone the machine uses.
    longAgo.setQso_start(QDateTime(QDate(2001, 6, 1), QTime(12, 0), QTimeZone::utc()));
    EXPECT_TRUE(controller.qsoIsThisYear(&now));
    EXPECT_FALSE(controller.qsoIsThisYear(&longAgo));
    EXPECT_FALSE(controller.qsoIsThisYear(nullptr));
}

} // namespace
