/*
 * Checks the way of a contact from the entry panel's fields into the log: building the record,
 * validating it, writing it on a queue, and then updating counters, serials, focus and reports.
 * The tests fill fields, start logging and compare the newest record, the stored columns and the
 * recorded alerts. Since the write finishes later than the call that starts it, tests that use the
 * controller directly wait or drain the main queue before they judge the result. Frequency and
 * band get the most cases, because the value may be typed, reported by a radio or left over from
 * an earlier contact. Refused contacts must leave the log and the serials unchanged.
 */
#include "tests/log/entry/EntryTestSupport.h"

#include "core/DateTimeHelpers.h"
#include "log/entry/AfterLogActions.h"
#include "platform/Clock.h"
#include "tests/log/store/HeldLock.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

using Field = EntryField;
using Switch = EntryPanelSettings::Switch;

namespace {

class LoggingTest : public EntryPanelFixture
{
};

// Follows one contact from the DX tab through the record, the stored column, the time fields and
// the announcements.
TEST_F(LoggingTest, DXTabCleansTheCallAndLogsTheLoggingTimeIntoTheFileAndTheFields)
{
    set(Field::callSignTextField, QStringLiteral(" k1abc/"));
    set(Field::megahertzTextField, QStringLiteral("14.074"));
    set(Field::bandTextField, QStringLiteral("20M"));
    set(Field::modeTextField, QStringLiteral("FT8"));
    set(Field::powTextField, QStringLiteral("50"));
    set(Field::dxccNumericTextField, QStringLiteral("not a number"));
    set(Field::postalStateTextField, QStringLiteral("CT"));
    set(Field::notesTextField, QStringLiteral("nice signal"));
    // One second early and, in the check below, cut to the whole second, so the comparison holds
    // even if the record keeps no milliseconds.
    const QDateTime before = Clock::nowUtc().addSecs(-1);

    ASSERT_TRUE(logIt());

    const QSORecord qso = lastLogged();
    ASSERT_TRUE(qso);
    // The typed " k1abc/" loses its blank and the trailing slash and is put in upper case.
    EXPECT_EQ(qso->call(), QStringLiteral("K1ABC"));
    EXPECT_EQ(column(QStringLiteral("call")), QStringList{QStringLiteral("K1ABC")});
    EXPECT_EQ(qso->my_call(), QStringLiteral("W1AW"));
    EXPECT_DOUBLE_EQ(qso->rx_frequency(), 14.074);
    // A single typed frequency serves for both receiving and sending.
    EXPECT_DOUBLE_EQ(qso->tx_frequency(), 14.074);
    EXPECT_EQ(qso->band_rx(), QStringLiteral("20M"));
    EXPECT_DOUBLE_EQ(qso->power(), 50.0) << "the tab's power overrides the station's";
    // Text that is no number becomes 0 and does not stop the contact from being logged.
    EXPECT_EQ(qso->dxcc_id(), 0);
    // The state has no column of its own name here; it travels in ext_val_3.
    EXPECT_EQ(qso->ext_val_3(), QStringLiteral("CT"));
    EXPECT_EQ(qso->comments(), QStringLiteral("nice signal"));

    // Both empty time fields now show the logging time, which the record carries.
    ASSERT_TRUE(qso->qso_start().isValid());
    EXPECT_GE(qso->qso_start(), before.addMSecs(-before.time().msec()));
    EXPECT_EQ(controller->text(Field::utcTextField), DateTimeHelpers::adifDateSeconds(qso->qso_start()));
    EXPECT_EQ(controller->text(Field::utcEndTextField), DateTimeHelpers::adifDateSeconds(qso->qso_done()));
    // With both time fields empty, one logging time serves as start and end.
    EXPECT_EQ(qso->qso_start(), qso->qso_done());

    EXPECT_EQ(controller->totalLoggedQSOs(), 1.0);
    // The change is announced through the store, as every job of the log does.
    EXPECT_EQ(storeChanges, QStringList{QStringLiteral("logIt")});
    // The store has announced the change already, so the host must not be told a second time.
    EXPECT_TRUE(host.changes.isEmpty());
    // The focus goes back to the tab that logged: 0 here, 1 in the contest test.
    EXPECT_EQ(focusRequests, QList<int>{0});
    EXPECT_EQ(broadcaster.reports, QStringList{QStringLiteral("K1ABC")});
    EXPECT_TRUE(alerts.isEmpty());
}

// The record must carry the serials as sent, and only afterwards may the fields move on for the
// next contact.
TEST_F(LoggingTest, ContestTabAdvancesSerialsAfterTheWriteAndKeepsTheCallAsTyped)
{
    struct Case
    {
        bool leadingZeros;
        QString stxAfter;
    };
    // From "7" the next serial is 8, shown as "008" with leading zeros switched on and as "8"
    // without.
    for (const Case &test : {Case{true, QStringLiteral("008")}, Case{false, QStringLiteral("8")}}) {
        SCOPED_TRACE(test.leadingZeros);
        settings->setOn(Switch::autoIncrementSTXButton, true);
        settings->setOn(Switch::autoIncrementSTX_STRINGButton, true);
        settings->setOn(Switch::leadingZerosButton, test.leadingZeros);
        controller->selectTab(1);
        set(Field::contestCallSignTextField, QStringLiteral("k1abc"));
        set(Field::contestIDTextField, QStringLiteral("CQ-WW-CW"));
        set(Field::contestStxTextField, QStringLiteral("7"));
        set(Field::contestStxStringTextField, QStringLiteral("A12"));
        set(Field::contestSrxTextField, QStringLiteral("0042"));

        ASSERT_TRUE(logIt());

        const QSORecord qso = lastLogged();
        // Unlike the DX tab, the contest tab leaves the call in the case it was typed.
        EXPECT_EQ(qso->call(), QStringLiteral("k1abc"));
        EXPECT_EQ(qso->contest_id(), QStringLiteral("CQ-WW-CW"));
        // The serial before the increment: 7 is logged while the field already shows 8.
        EXPECT_EQ(qso->stx_numeric(), 7);
        EXPECT_EQ(qso->stx(), QStringLiteral("A12"));
        // Received "0042" is stored as a number, so its zeros are lost.
        EXPECT_EQ(qso->srx_numeric(), 42);
        EXPECT_TRUE(qso->qso_start().isValid());
        EXPECT_EQ(controller->text(Field::contestStxTextField), test.stxAfter);
        EXPECT_EQ(controller->text(Field::contestStxStringTextField), QStringLiteral("A13"));
        EXPECT_EQ(focusRequests.last(), 1);
    }
    // Both rounds set the field back to "7" before logging, so both stored contacts carry 7 and
    // neither carries the advanced value.
    EXPECT_EQ(column(QStringLiteral("stx_numeric")), (QStringList{QStringLiteral("7"), QStringLiteral("7")}));
}

TEST(AutoIncrementStringField, MovesTheTrailingNumberOnOrLeavesTheText)
{
    // Text with letters and digits returns as the letters followed by the number plus one. So
    // "12AB" becomes "AB13", and "A009" becomes "A10" because 9 + 1 is written without padding.
    // Text with only letters, only digits or nothing comes back unchanged.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("A12"), QStringLiteral("A13")},  {QStringLiteral("12AB"), QStringLiteral("AB13")},
        {QStringLiteral("A009"), QStringLiteral("A10")}, {QStringLiteral("ABC"), QStringLiteral("ABC")},
        {QStringLiteral("123"), QStringLiteral("123")},  {QString(), QString()},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(LookupController::autoIncrementStringField(text), expected) << text.toStdString();
}

TEST_F(LoggingTest, WebAddressIsStoredUnlessItIsACallbookLookupRequest)
{
    // The first address is a request to the callbook service and is dropped. The last one shares
    // its "/xml/current/" path but not its host, and must be kept, so the path alone does not
    // decide.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("https://xmldata.qrz.com/xml/current/?s=abc123;callsign=K1ABC"), QString()},
        {QStringLiteral("https://example.org/k1abc"), QStringLiteral("https://example.org/k1abc")},
        {QStringLiteral("https://example.org/xml/current/page"), QStringLiteral("https://example.org/xml/current/page")},
    };
    for (const auto &[url, stored] : cases) {
        set(Field::callSignTextField, QStringLiteral("K1ABC"));
        set(Field::urlTextField, url);
        ASSERT_TRUE(logIt());
        EXPECT_EQ(lastLogged()->url(), stored) << url.toStdString();
    }
}

TEST_F(LoggingTest, ConnectedRadioLogsItsFrequencyPlusTheOffsetAndThatBand)
{
    radio.open = true;
    radio.rx = 28.1;
    radio.tx = 28.1;
    // 28.1 + 116.0 = 144.1 MHz, as with a transverter. The logged band has to follow the sum, 2M,
    // and not the 10M that the radio report shows.
    station->vfoLoggingOffset.set(116.0);
    set(Field::callSignTextField, QStringLiteral("K1ABC"));
    controller->showRadioFrequency(28.1, QStringLiteral("10M"), QString());
    ASSERT_TRUE(logIt());
    // Compared with a tolerance, because the sum of two binary fractions need not equal 144.1
    // exactly.
    EXPECT_NEAR(lastLogged()->rx_frequency(), 144.1, 1e-9);
    EXPECT_NEAR(lastLogged()->tx_frequency(), 144.1, 1e-9);
    EXPECT_EQ(lastLogged()->band_rx(), QStringLiteral("2M"));
    EXPECT_EQ(lastLogged()->band_tx(), QStringLiteral("2M"));

    // A frequency outside every band keeps no band rather than "???".
    station->vfoLoggingOffset.set(0.0);
    radio.rx = radio.tx = 3.0;
    controller->showRadioFrequency(3.0, QStringLiteral("???"), QString());
    // logIt leaves the call in its field, so this second contact needs no new one. A radio
    // frequency outside the bands is still logged, only without a band, whereas a typed one is
    // refused.
    ASSERT_TRUE(logIt());
    EXPECT_EQ(lastLogged()->band_rx(), QString());
    EXPECT_EQ(column(QStringLiteral("band_rx")).last(), QString());
}

// A band the operator left empty comes from the typed frequency through the
// band plan, and every band is stored in the plan's spelling.
TEST_F(LoggingTest, TypedFrequencyGivesTheBandInTheBandPlansSpelling)
{
    // Pairs the band as found in the field with the band that must be stored. All three rows end
    // as "20M": from 14.074 alone, from the lower-case form, and from the plan's own spelling.
    struct Case
    {
        const char *band;
        const char *stored;
    } const cases[] = {{"", "20M"}, {"20m", "20M"}, {"20M", "20M"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.band);
        // Each tab has its own call, frequency, mode and band fields, so every row is run on both
        // tabs.
        for (int tab : {0, 1}) {
            controller->selectTab(tab);
            const bool dx = tab == 0;
            set(dx ? Field::callSignTextField : Field::contestCallSignTextField, QStringLiteral("K1ABC"));
            set(dx ? Field::megahertzTextField : Field::contestMegahertzTextField, QStringLiteral("14.074"));
            set(dx ? Field::modeTextField : Field::contestModeTextField, QStringLiteral("FT8"));
            set(dx ? Field::bandTextField : Field::contestBandTextField, QString::fromLatin1(c.band));
            ASSERT_TRUE(logIt());
            EXPECT_EQ(lastLogged()->band_rx(), QString::fromLatin1(c.stored)) << "tab " << tab;
            EXPECT_EQ(lastLogged()->band_tx(), QString::fromLatin1(c.stored)) << "tab " << tab;
            EXPECT_EQ(column(QStringLiteral("band_rx")).last(), QString::fromLatin1(c.stored)) << "tab " << tab;
        }
    }
}

// The operator's frequency arrives as the view reports it: keystrokes or a
// paste, then the end of the edit.
void typeFrequency(LookupController &controller, EntryField field, const QString &text)
{
    controller.operatorEdited(field, text);
    controller.controlTextDidChange(field, text);
    // Leaving the field with Tab ends the edit.
    controller.controlTextDidEndEditing(field, LookupController::tabMovement);
}

TEST(PanelFrequencyText, ReadsTheGroupedFormAndAPlainNumber)
{
    // In the grouped form the second dot only separates digits: "14.074.50" reads as 14.07450,
    // which is 14 MHz, 74 kHz and 500 Hz. Blanks at the ends are ignored. Empty text, letters and
    // a third dot all give 0.0, so 0 stands for "no frequency".
    const std::pair<const char *, double> cases[] = {
        {"14.074.00", 14.074}, {"14.07400", 14.074}, {"14.074.50", 14.0745}, {" 7.025 ", 7.025},
        {"14", 14.0},          {"", 0.0},            {"abc", 0.0},          {"1.2.3.4", 0.0},
    };
    for (const auto &[text, megahertz] : cases)
        EXPECT_NEAR(LookupController::megahertzOf(QString::fromLatin1(text)), megahertz, 1e-9) << text;
}

// Every change of the MHz field sets the band, on both tabs; a band left
// behind by an earlier frequency is never stored with a later one.
TEST_F(LoggingTest, BandFollowsEveryChangeOfTheFrequencyAndTheStoredBandHoldsIt)
{
    // Typing on the DX tab also fills the contest tab's frequency and band, so a change of tab
    // does not bring back older values.
    typeFrequency(*controller, Field::megahertzTextField, QStringLiteral("14.074"));
    EXPECT_EQ(controller->text(Field::bandTextField), QStringLiteral("20M"));
    EXPECT_EQ(controller->text(Field::contestBandTextField), QStringLiteral("20M"));
    EXPECT_EQ(controller->text(Field::contestMegahertzTextField), QStringLiteral("14.074"));

    // The band field already holds "20M" here, so this shows that a filled band is replaced and
    // not only an empty one filled.
    typeFrequency(*controller, Field::megahertzTextField, QStringLiteral("7.025"));
    EXPECT_EQ(controller->text(Field::bandTextField), QStringLiteral("40M"));

    // The staleBand is what the band field holds when the contact is logged; the last column is
    // the band that must be stored for the frequency. For example, 7.025 with "20M" left in the
    // field is stored as "40M".
    struct Case
    {
        const char *megahertz;
        const char *staleBand;
        double logged;
        const char *band;
    } const cases[] = {
        {"7.025", "20M", 7.025, "40M"},          // a lookup left the band of the last frequency
        {"14.025.00", "", 14.025, "20M"},        // pasted in the form the field shows
        {"14.074.50", "40M", 14.0745, "20M"},    // the Hz group is read, not dropped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.megahertz);
        set(Field::callSignTextField, QStringLiteral("DL1ABC"));
        set(Field::modeTextField, QStringLiteral("RTTY"));
        // Typed before the stale band is set, because typing sets the band itself and would wipe
        // out the mismatch the case needs.
        typeFrequency(*controller, Field::megahertzTextField, QString::fromLatin1(c.megahertz));
        set(Field::bandTextField, QString::fromLatin1(c.staleBand));
        ASSERT_TRUE(logIt());
        EXPECT_NEAR(lastLogged()->rx_frequency(), c.logged, 1e-9);
        // The stored column is read, so the correction must reach the log and not just the panel.
        EXPECT_EQ(column(QStringLiteral("band_rx")).last(), QString::fromLatin1(c.band));
        EXPECT_EQ(column(QStringLiteral("band_tx")).last(), QString::fromLatin1(c.band));
    }
}

// With a radio the field shows the radio's reports and the radio's frequency
// is logged; a typed frequency is what the field shows, so it is logged until
// the radio reports a change of its own.
TEST_F(LoggingTest, TypedFrequencyIsLoggedWithARadioUntilTheRadioReportsAChange)
{
    radio.open = true;
    radio.rx = radio.tx = 50.3145;
    controller->showRadioFrequency(50.3145, QStringLiteral("6M"), QString());
    set(Field::callSignTextField, QStringLiteral("K1ABC"));
    // The radio stays on 50.3145 while 7.025 is typed, so the logged value tells which of the two
    // was used.
    typeFrequency(*controller, Field::megahertzTextField, QStringLiteral("7.025"));
    ASSERT_TRUE(logIt());
    EXPECT_NEAR(lastLogged()->rx_frequency(), 7.025, 1e-9);
    EXPECT_NEAR(lastLogged()->tx_frequency(), 7.025, 1e-9);
    EXPECT_EQ(lastLogged()->band_rx(), QStringLiteral("40M"));

    // The report differs from the last one, 50.3145, and so ends the typed state; from here the
    // radio's frequency counts again.
    radio.rx = radio.tx = 7.030;
    controller->showRadioFrequency(7.030, QStringLiteral("40M"), QString());
    EXPECT_FALSE(controller->frequencyTyped());
    ASSERT_TRUE(logIt());
    EXPECT_NEAR(lastLogged()->rx_frequency(), 7.030, 1e-9);

    // A spot the radio is being tuned to is shown, not typed: the radio's
    // frequency is logged, as the radio's report will show.
    controller->setText(Field::megahertzTextField, QStringLiteral("14.025.00"));
    // The field shows 14.025 but the radio is still on 7.030. As setText is no operator edit,
    // 7.030 is logged.
    ASSERT_TRUE(logIt());
    EXPECT_NEAR(lastLogged()->rx_frequency(), 7.030, 1e-9);
}

// A frequency outside every band is refused where it is typed and where it
// would be logged; nothing is stored and the panel keeps what was typed.
TEST_F(LoggingTest, FrequencyOutsideEveryBandIsRefusedAndThePanelKept)
{
    LogCapture log;
    // 15.5 MHz lies between the 20M and 17M bands. Ending the edit already beeps and puts the
    // reason in the status line, before any attempt to log.
    typeFrequency(*controller, Field::megahertzTextField, QStringLiteral("15.5"));
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(controller->mainStatus(), QStringLiteral("15.5 MHz is outside every band of the band plan"));

    set(Field::callSignTextField, QStringLiteral("K1ABC"));
    controller->logAndClear();
    // Runs what logging left on the main queue, so that the alert and the empty log are checked
    // after the work and not before it.
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Error: Invalid Frequency | 15.5 MHz is outside every band of the band plan.")});
    EXPECT_TRUE(column(QStringLiteral("call")).isEmpty());
    // logAndClear empties the panel only for a contact it accepts; after a refusal the operator
    // can correct the frequency and try again.
    EXPECT_EQ(controller->text(Field::callSignTextField), QStringLiteral("K1ABC"));
    EXPECT_EQ(controller->text(Field::megahertzTextField), QStringLiteral("15.5"));
    EXPECT_TRUE(log.contains(QStringLiteral("logIt:frequency outside every band:[15.5]")));
}

// Everything that follows a successful write has to be skipped when the write fails, or the panel
// would show a contact and a serial the log does not have.
TEST_F(LoggingTest, RefusedWriteAlertsAndLeavesCountersSerialsAndAfterLogActionsAlone)
{
    settings->setOn(Switch::autoIncrementSTXButton, true);
    settings->setOn(Switch::autoIncrementSTX_STRINGButton, true);
    controller->selectTab(1);
    set(Field::contestCallSignTextField, QStringLiteral("K1ABC"));
    set(Field::contestStxTextField, QStringLiteral("7"));
    set(Field::contestStxStringTextField, QStringLiteral("A12"));
    // Without a main database the insert has nowhere to go, which makes a valid contact fail at
    // the write and not at validation.
    store->setMainDatabase(nullptr, QString());
    LogCapture log;

    EXPECT_FALSE(logIt());

    EXPECT_EQ(alerts, QStringList{QStringLiteral("Error: Could not write to Log | Check Log File Permissions.")});
    EXPECT_TRUE(log.contains(QStringLiteral("logIt:Error: Could not write to Log")));
    EXPECT_EQ(controller->totalLoggedQSOs(), 0.0);
    // Both automatic increments are switched on, so unchanged serials show that they advance only
    // after a successful write.
    EXPECT_EQ(controller->text(Field::contestStxTextField), QStringLiteral("7"));
    EXPECT_EQ(controller->text(Field::contestStxStringTextField), QStringLiteral("A12"));
    EXPECT_TRUE(host.notificationList().isEmpty());
    // A contact that was not stored must not be reported to others either.
    EXPECT_TRUE(broadcaster.reports.isEmpty());
    EXPECT_TRUE(host.changes.isEmpty());
    EXPECT_TRUE(focusRequests.isEmpty());
}

// Two kinds of refusal: an empty call gives a beep and a log line but no alert, while an invalid
// record gives an alert.
TEST_F(LoggingTest, BadInputIsRefusedWithItsMessageAndNothingIsWritten)
{
    LogCapture log;
    const QDateTime before = Clock::nowUtc();
    controller->logIt(QString());
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(log.count(QStringLiteral("logIt:callSignTextField:length is 0")), 1);
    // The time of the last contact is set even for this refused attempt.
    EXPECT_GE(controller->lastQSO(), before);
    EXPECT_TRUE(alerts.isEmpty());

    settings->setOn(Switch::autoIncrementSTXButton, true);
    struct Case
    {
        int tab;
        QString call;
        QString timeOn;
    };
    // One reason for refusal per row: a character no call contains, a time that cannot be read,
    // and a call starting with Q, a letter not used for call prefixes. All three give the same
    // message, even the bad time with its valid call.
    const Case cases[] = {
        {0, QStringLiteral("K1#ABC"), QString()},
        {0, QStringLiteral("K1ABC"), QStringLiteral("yesterday")},
        {1, QStringLiteral("Q1ABC"), QString()},
    };
    for (const Case &test : cases) {
        alerts.clear();
        controller->selectTab(test.tab);
        set(Field::callSignTextField, test.call);
        set(Field::contestCallSignTextField, test.call);
        set(Field::contestStxTextField, QStringLiteral("7"));
        set(Field::utcTextField, test.timeOn);
        set(Field::utcEndTextField, test.timeOn);
        EXPECT_FALSE(logIt());
        EXPECT_EQ(alerts, QStringList{QStringLiteral("Error: Invalid QSO | Cannot log a QSO with an invalid call sign.")});
        EXPECT_EQ(controller->text(Field::contestStxTextField), QStringLiteral("7")) << "a refused contact keeps the serial";
    }
    // Lets queued work finish first; otherwise an insert still waiting could be missed by the
    // checks for an empty log.
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_TRUE(log.contains(QStringLiteral("logIt:!validQSORecord")));
    EXPECT_TRUE(column(QStringLiteral("call")).isEmpty());
    EXPECT_EQ(controller->totalLoggedQSOs(), 0.0);
}

// The field is empty as soon as logAndClear returns, while the write may still be running. The
// record must therefore have taken its values before the clearing, which the logged call shows
// once the write is done.
TEST_F(LoggingTest, LogAndClearClearsThePanelButKeepsRadioDataAndReports)
{
    set(Field::callSignTextField, QStringLiteral("K1ABC"));
    set(Field::megahertzTextField, QStringLiteral("14.074"));
    set(Field::rstsTextField, QStringLiteral("599"));
    controller->logAndClear();
    EXPECT_TRUE(controller->text(Field::callSignTextField).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_TRUE(finished.first());
    EXPECT_EQ(lastLogged()->call(), QStringLiteral("K1ABC"));
    // Frequency and report stay for the next contact, as they often do not change between two
    // calls.
    EXPECT_EQ(controller->text(Field::megahertzTextField), QStringLiteral("14.074"));
    EXPECT_EQ(controller->text(Field::rstsTextField), QStringLiteral("599"));
}

// The insert waits for the log's locks on the panel's queue: logIt returns
// while another job holds them, and the contact is logged once they are free.
TEST_F(LoggingTest, LogItReturnsWhileAnotherThreadHoldsTheLogLocks)
{
    set(Field::callSignTextField, QStringLiteral("K1ABC"));
    {
        // The inner block limits how long the locks are held: the database is released by hand,
        // the other two at the closing brace.
        HeldLock sets(store->log_sets_lock());
        HeldLock array(store->qso_array_lock());
        const LogBusyToken busy = store->lockDatabase();
        // If the database lock were not obtained, the insert would not have to wait and the test
        // would prove nothing.
        ASSERT_TRUE(busy);
        // If logIt waited for the locks on this thread, the unlock below would never be reached
        // and the test would hang.
        controller->logIt(QStringLiteral("Log"));
        // Neither the finish notice nor the counter may run ahead of the insert, which is still
        // blocked at this point.
        EXPECT_TRUE(finished.isEmpty());
        EXPECT_EQ(controller->totalLoggedQSOs(), 0.0);
        store->unlockDatabase(busy);
    }
    // Polls with all three locks free, because the insert completes on another queue at an unknown
    // moment.
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_TRUE(finished.first());
    EXPECT_EQ(column(QStringLiteral("call")), QStringList{QStringLiteral("K1ABC")});
    EXPECT_EQ(controller->totalLoggedQSOs(), 1.0);
}

} // namespace
