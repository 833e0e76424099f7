/*
 * Exercises the speed log, a small form for entering contacts one after another, by driving its
 * controller and then its window. The fixture installs a band plan, opens the speed log and
 * collects two of its signals: whether a write succeeded and which field was asked to take the
 * focus. A test edits fields, leaves them so that the fill-in steps run, presses Log and compares
 * the status line, the stored record, the sounds and the alerts. The write can finish after the
 * press returns, so a press goes through a helper that waits for the finish signal.
 */
#include "tests/log/entry/EntryTestSupport.h"

#include "log/entry/SpeedLogSettings.h"
#include "log/entry/SpeedLogWindow.h"
#include "log/entry/SpeedLogWindowController.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using SpeedField = SpeedLogField;
using Switch = EntryPanelSettings::Switch;

namespace {

// A band plan that also gives modes: CW and SSB on 20 m.
class ModeBandPlan : public BandPlanLookup
{
public:
    QString frequencyToBand(double megahertz) const override
    {
        return megahertz >= 14.0 && megahertz <= 14.35 ? QStringLiteral("20M") : QStringLiteral("???");
    }
    QString frequencyToMode(double megahertz) const override
    {
        // The upper end is left out here and taken in below, so 14.1 itself is SSB and no
        // frequency matches both segments.
        if (megahertz >= 14.0 && megahertz < 14.1)
            return QStringLiteral("CW");
        if (megahertz >= 14.1 && megahertz <= 14.35)
            return QStringLiteral("SSB");
        // The marker must not reach the form: the mode test expects an empty mode field when the
        // plan gives this answer.
        return QStringLiteral("???");
    }
};

class SpeedLogTest : public EntryPanelFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below need the controller. The plan is
        // installed before the speed log opens, and it is a fixture member so that its address
        // stays valid during the test body.
        EntryPanelFixture::SetUp();
        BandPlanLookup::install(&modePlan);
        speed = &controller->startSpeedLog();
        // Adds one entry per finished write, false for a failed one. pressLog() relies on the list
        // growing to know that its own write is over.
        QObject::connect(speed, &SpeedLogWindowController::logFinished,
                         [this](bool written, const QSORecord &) { results.append(written); });
        QObject::connect(speed, &SpeedLogWindowController::focusRequested,
                         [this](SpeedField field) { focused.append(field); });
    }

    // Edits a field and then leaves it. Upper-casing, the entity lookup and the mode fill-in hang
    // on leaving, so a test that wants the raw text kept calls operatorEdited() alone.
    void type(SpeedField field, const QString &text)
    {
        speed->operatorEdited(field, text);
        speed->controlTextDidEndEditing(field);
    }

    // Presses Log and waits for the write; true when the contact was logged.
    bool pressLog()
    {
        // The count is taken before the press, so a finish signal that arrives during the press
        // itself is still recognised as belonging to it.
        const qsizetype before = results.size();
        speed->speedlogItButtonPressed();
        // A press that is refused starts no write and sends no finish signal, so waiting for one
        // would only run into the time limit.
        if (speed->logging()) {
            EXPECT_TRUE(waitUntil([&] { return results.size() > before; }));
        }
        // The size check matters as much as the value: without it, a refused press after an
        // earlier success would report that older true.
        return results.size() > before && results.last();
    }

    // Callers pass ISO text ending in Z, so the instant does not depend on the time zone of the
    // machine running the test.
    static QDateTime utc(const QString &text) { return QDateTime::fromString(text, Qt::ISODate).toUTC(); }

    ModeBandPlan modePlan;
    SpeedLogWindowController *speed = nullptr;
    QList<bool> results;
    QList<SpeedField> focused;
};

// Walks through the refusals: an empty or blank call, a frequency that is empty, not a number or
// zero, and a power that is not a number. Each one shows its own message and sends the focus to
// the field at fault.
TEST_F(SpeedLogTest, AMissingCallFrequencyOrNumberIsRefusedWithItsMessageAndNothingIsLogged)
{
    struct Case
    {
        QString call, megahertz, power, status;
        SpeedField focus;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("14.025"), QString(), QStringLiteral("Call sign is required."), SpeedField::speedCallSign},
        {QStringLiteral("  "), QStringLiteral("14.025"), QString(), QStringLiteral("Call sign is required."),
         SpeedField::speedCallSign},
        {QStringLiteral("K1ABC"), QString(), QString(), QStringLiteral("Frequency is required."), SpeedField::speedMHz},
        {QStringLiteral("K1ABC"), QStringLiteral("abc"), QString(), QStringLiteral("Frequency is required."),
         SpeedField::speedMHz},
        {QStringLiteral("K1ABC"), QStringLiteral("0"), QString(), QStringLiteral("Frequency is required."),
         SpeedField::speedMHz},
        {QStringLiteral("K1ABC"), QStringLiteral("14.025"), QStringLiteral("lots"),
         QStringLiteral("Power must be a number of watts."), SpeedField::speedPower},
    };
    for (const Case &test : cases) {
        // Emptied for each case, so the comparison below also proves that exactly one focus
        // request was made.
        focused.clear();
        // The beep counter runs on through the cases, so the check is for one more than before and
        // not for a fixed number.
        const int beeps = host.beeps;
        // All three fields are rewritten in each round so that nothing carries over from the
        // previous case. They are edited but not left, which is why the blank call must still read
        // as two blanks afterwards.
        speed->operatorEdited(SpeedField::speedCallSign, test.call);
        speed->operatorEdited(SpeedField::speedMHz, test.megahertz);
        speed->operatorEdited(SpeedField::speedPower, test.power);
        EXPECT_FALSE(pressLog());
        EXPECT_EQ(speed->status(), test.status) << test.call.toStdString() << test.megahertz.toStdString();
        EXPECT_EQ(host.beeps, beeps + 1);
        EXPECT_EQ(focused, QList<SpeedField>{test.focus});
        EXPECT_EQ(speed->text(SpeedField::speedCallSign), test.call) << "the typed text stays";
    }
    // Checked once after all the cases: no row was written, and a refusal speaks through the
    // status line and not through an alert.
    EXPECT_TRUE(column(QStringLiteral("call")).isEmpty());
    EXPECT_TRUE(alerts.isEmpty());
}

// The cases sit on both sides of the half minute: 12:34:31 goes up to 12:35 and 12:34:29 down to
// 12:34. 23:59:30 is exactly half, goes up and carries into the next day, 6 March.
TEST_F(SpeedLogTest, TheStartTimeIsThePickersValueRoundedToTheNearestMinute)
{
    struct Case
    {
        QString picked, logged;
    };
    const Case cases[] = {
        {QStringLiteral("2024-03-05T12:34:31Z"), QStringLiteral("2024-03-05T12:35:00Z")},
        {QStringLiteral("2024-03-05T12:34:29Z"), QStringLiteral("2024-03-05T12:34:00Z")},
        {QStringLiteral("2024-03-05T23:59:30Z"), QStringLiteral("2024-03-06T00:00:00Z")},
    };
    type(SpeedField::speedCallSign, QStringLiteral("K1ABC"));
    type(SpeedField::speedMHz, QStringLiteral("14.025"));
    for (const Case &test : cases) {
        // Two values come out of one change: the picker keeps its seconds, while the setting holds
        // the rounded time as ISO text. That text is compared literally, so its format matters
        // too.
        speed->speedLogDateChaned(utc(test.picked));
        EXPECT_EQ(speed->speedDatePicker(), utc(test.picked)) << "the picker keeps its own value";
        EXPECT_EQ(speed->settings().savedDate.value(), test.logged) << "the stored date is rounded";
        ASSERT_TRUE(pressLog());
        // The form has a single time, so start and end of the contact are expected to be the same
        // rounded minute.
        EXPECT_EQ(lastLogged()->qso_start(), utc(test.logged));
        EXPECT_EQ(lastLogged()->qso_done(), utc(test.logged));
    }
    EXPECT_EQ(speed->speedDatePicker(), utc(cases[2].picked)) << "logging does not move the date on";
}

// Only a frequency that the band plan can place gives a mode; any other text empties the mode
// field.
TEST_F(SpeedLogTest, LeavingTheFrequencyFillsTheModeOnlyInsideTheBandPlansRange)
{
    struct Case
    {
        QString megahertz, mode;
    };
    const Case cases[] = {
        {QStringLiteral("14.025"), QStringLiteral("CW")},
        {QStringLiteral("14.200"), QStringLiteral("SSB")},
        {QStringLiteral("0"), QString()},
        {QStringLiteral("12000"), QString()},
        {QStringLiteral("abc"), QString()},
        {QStringLiteral("3.5"), QString()}, // outside every segment
        {QString(), QString()},
    };
    for (const Case &test : cases) {
        // A mode the plan never gives is put in first. An empty field afterwards therefore proves
        // that leaving the frequency cleared it, and CW or SSB that it was replaced.
        speed->setText(SpeedField::speedMode, QStringLiteral("FT8"));
        type(SpeedField::speedMHz, test.megahertz);
        EXPECT_EQ(speed->text(SpeedField::speedMode), test.mode) << test.megahertz.toStdString();
    }
}

// Leaving the call rewrites two fields: the call in upper case and the entity found for it.
TEST_F(SpeedLogTest, LeavingTheCallUpperCasesItAndShowsItsEntity)
{
    type(SpeedField::speedCallSign, QStringLiteral("dl1abc"));
    EXPECT_EQ(speed->text(SpeedField::speedCallSign), QStringLiteral("DL1ABC"));
    EXPECT_EQ(speed->text(SpeedField::speedDXCC), QStringLiteral("Fed. Rep. of Germany"));

    // The entity of the previous call is still in the field at this point, so finding it empty
    // shows that an old name is removed and not left beside a new call.
    type(SpeedField::speedCallSign, QStringLiteral("d"));
    EXPECT_TRUE(speed->text(SpeedField::speedDXCC).isEmpty()) << "one character names no entity";
    type(SpeedField::speedCallSign, QStringLiteral("qq9zz"));
    EXPECT_TRUE(speed->text(SpeedField::speedDXCC).isEmpty()) << "a call of no entity";
}

// Follows one fully filled form into the stored record. Band, mode and entity are not typed:
// 14.025 gives 20M and CW through the band plan, and the call gives the entity.
TEST_F(SpeedLogTest, ALoggedContactTakesTheFieldsAndOnlyTheLogSoundWithoutUploads)
{
    // Sounds are switched on so that the list of played sounds below has something to show; it
    // must hold the log sound and no other.
    settings->setOn(Switch::soundsButton, true);
    speed->speedLogDateChaned(utc(QStringLiteral("2024-03-05T12:00:00Z")));
    // Typed in lower case with a suffix, to show that the whole text is upper-cased and the suffix
    // is kept in the stored call.
    type(SpeedField::speedCallSign, QStringLiteral("dl1abc/p"));
    type(SpeedField::speedMHz, QStringLiteral("14.025"));
    const std::pair<SpeedField, const char *> texts[] = {
        {SpeedField::speedRSTS, "599"},      {SpeedField::speedRSTR, "579"},   {SpeedField::speedQSLSent, "Y"},
        {SpeedField::speedQSLReceived, "N"}, {SpeedField::speedFirstName, "Hans"}, {SpeedField::speedLastName, "Muster"},
        {SpeedField::speedPower, "5"},       {SpeedField::speedState, "BY"},   {SpeedField::speedGrid, "JN58"},
        {SpeedField::speedComments, "paper log"},
    };
    // Each field is left as well as edited, as an operator going through the form would do.
    for (const auto &[field, text] : texts)
        type(field, QString::fromLatin1(text));

    ASSERT_TRUE(pressLog());
    const QSORecord qso = lastLogged();
    EXPECT_EQ(qso->call(), QStringLiteral("DL1ABC/P"));
    // The operator's own call is not typed into the form here, so it has to come from the
    // station's data.
    EXPECT_EQ(qso->my_call(), QStringLiteral("W1AW"));
    EXPECT_DOUBLE_EQ(qso->rx_frequency(), 14.025);
    EXPECT_DOUBLE_EQ(qso->tx_frequency(), 14.025);
    EXPECT_EQ(qso->band_rx(), QStringLiteral("20M"));
    EXPECT_EQ(qso->mode(), QStringLiteral("CW"));
    EXPECT_EQ(qso->dxcc_country(), QStringLiteral("Fed. Rep. of Germany"));
    EXPECT_EQ(qso->dxcc_id(), 230);
    EXPECT_DOUBLE_EQ(qso->power(), 5.0) << "the typed power replaces the station's";
    EXPECT_EQ(qso->rst_sent(), QStringLiteral("599"));
    EXPECT_EQ(qso->qsl_received(), QStringLiteral("N"));
    EXPECT_EQ(qso->last_name(), QStringLiteral("Muster"));
    EXPECT_EQ(qso->state(), QStringLiteral("BY"));
    EXPECT_EQ(qso->grid(), QStringLiteral("JN58"));
    EXPECT_EQ(qso->comments(), QStringLiteral("paper log"));
    EXPECT_DOUBLE_EQ(qso->latitude(), 0.0) << "no position is made up";
    EXPECT_EQ(speed->status(), QStringLiteral("DL1ABC/P Has been logged."));
    EXPECT_EQ(host.sounds, QStringList{QStringLiteral("log")});
    EXPECT_TRUE(host.notificationList().isEmpty()) << "no after-log actions without the upload box";
    EXPECT_EQ(speed->text(SpeedField::speedCallSign), QStringLiteral("DL1ABC/P")) << "the fields stay for the next one";
}

// The counterpart of the previous test: with the upload box on, a logged contact is also posted
// and brings up a notification.
TEST_F(SpeedLogTest, WithTheUploadBoxTheAfterLogActionsRun)
{
    speed->speedLogUploadButtonChanged(true);
    EXPECT_TRUE(speed->settings().upload.value());
    // The upload box does not choose a service. The entry panel's own switch for Club Log is
    // turned on as well, and the post expected below is for that service.
    settings->setOn(Switch::clubLogUploadLoggedQSOs, true);
    uploads.complete = QStringList{QStringLiteral("Club Log")};
    type(SpeedField::speedCallSign, QStringLiteral("K1ABC"));
    type(SpeedField::speedMHz, QStringLiteral("14.2"));
    ASSERT_TRUE(pressLog());
    EXPECT_EQ(uploads.posts, QStringList{QStringLiteral("Club Log K1ABC 001")});
    ASSERT_FALSE(host.notificationList().isEmpty());
    EXPECT_EQ(host.notificationList().first().title, QStringLiteral("K1ABC Logged"));
}

// An unknown entity name does not stop the write. The contact keeps the typed name with number 0,
// and the status line adds a remark after the success message.
TEST_F(SpeedLogTest, AnEntityNameNotInTheListIsLoggedAsTypedWithNumberZeroAndSaidSo)
{
    type(SpeedField::speedCallSign, QStringLiteral("K1ABC"));
    type(SpeedField::speedMHz, QStringLiteral("14.2"));
    // Has to come after the call was left, because leaving the call writes the entity field and
    // would replace the typed name.
    speed->operatorEdited(SpeedField::speedDXCC, QStringLiteral("Atlantis"));
    ASSERT_TRUE(pressLog());
    EXPECT_EQ(lastLogged()->dxcc_country(), QStringLiteral("Atlantis"));
    EXPECT_EQ(lastLogged()->dxcc_id(), 0);
    EXPECT_TRUE(speed->status().startsWith(QStringLiteral("K1ABC Has been logged.")));
    EXPECT_TRUE(speed->status().contains(QStringLiteral("\"Atlantis\" is not in the DXCC list")));
}

// Two failed writes, first with no log open and then with the log locked, followed by a successful
// one using the same untouched fields.
TEST_F(SpeedLogTest, AClosedOrBusyLogIsToldAndTheFieldsStayForAnotherTry)
{
    type(SpeedField::speedCallSign, QStringLiteral("K1ABC"));
    type(SpeedField::speedMHz, QStringLiteral("14.2"));

    store->setDataBaseOpen(false);
    EXPECT_FALSE(pressLog());
    EXPECT_EQ(speed->status(), QStringLiteral("Error logging K1ABC."));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("Error: Could not write to Log | No log is open.")));
    store->setDataBaseOpen(true);

    // Shortens the wait for the lock to 50 ms, so that the busy attempt gives up quickly.
    store->setLockDeadline(std::chrono::milliseconds(50));
    // The test itself holds the lock during the press. The token is needed to release it, and the
    // last press can succeed only after that release.
    const LogBusyToken busy = store->lockDatabase();
    ASSERT_TRUE(busy);
    EXPECT_FALSE(pressLog());
    store->unlockDatabase(busy);
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_TRUE(alerts[1].contains(QStringLiteral("The log is busy")));
    // Neither failed attempt may leave a row behind; otherwise the single K1ABC expected at the
    // end would appear twice.
    EXPECT_TRUE(column(QStringLiteral("call")).isEmpty());

    EXPECT_EQ(speed->text(SpeedField::speedCallSign), QStringLiteral("K1ABC"));
    ASSERT_TRUE(pressLog()) << "the same fields log once the log is free";
    EXPECT_EQ(column(QStringLiteral("call")), QStringList{QStringLiteral("K1ABC")});
}

// Leaving a park or summit reference looks up its place, then fills the grid, gives the reference
// in upper case and appends the name to the comment. A park also fills the state here.
TEST_F(SpeedLogTest, AParkOrSummitFillsGridAndItsNameOnceAndAParkWithoutPositionNothing)
{
    host.park = ReferencePlace{QStringLiteral("Acadia National Park"), QStringLiteral("ME"), QStringLiteral("FN54"),
                               44.3, -68.2, true};
    speed->setText(SpeedField::speedComments, QStringLiteral("nice"));
    type(SpeedField::speedPota, QStringLiteral("k-0001"));
    EXPECT_EQ(speed->text(SpeedField::speedPota), QStringLiteral("K-0001"));
    EXPECT_EQ(speed->text(SpeedField::speedState), QStringLiteral("ME"));
    EXPECT_EQ(speed->text(SpeedField::speedGrid), QStringLiteral("FN54"));
    EXPECT_EQ(speed->text(SpeedField::speedComments), QStringLiteral("nice, Acadia National Park"));
    // Leaving the same reference a second time must not append the name again.
    type(SpeedField::speedPota, QStringLiteral("K-0001"));
    EXPECT_EQ(speed->text(SpeedField::speedComments), QStringLiteral("nice, Acadia National Park"));

    // The summit comes after the park, so its grid FN32 replaces FN54, while its name joins the
    // comment behind the park's.
    host.summit = ReferencePlace{QStringLiteral("Mount Greylock"), QString(), QStringLiteral("FN32"), 42.6, -73.2, true};
    type(SpeedField::speedSota, QStringLiteral("w1/am-001"));
    EXPECT_EQ(speed->text(SpeedField::speedSota), QStringLiteral("W1/AM-001"));
    EXPECT_EQ(speed->text(SpeedField::speedGrid), QStringLiteral("FN32"));
    EXPECT_EQ(speed->text(SpeedField::speedComments), QStringLiteral("nice, Acadia National Park, Mount Greylock"));

    // The form is cleared first so that the empty grid and comment below come from the refused
    // lookup. A park without a valid position changes nothing, and even the typed lower case
    // stays.
    speed->speedLogClearButtonPressed();
    host.park->validGeo = false;
    type(SpeedField::speedPota, QStringLiteral("k-0001"));
    EXPECT_EQ(speed->text(SpeedField::speedPota), QStringLiteral("k-0001"));
    EXPECT_TRUE(speed->text(SpeedField::speedGrid).isEmpty());
    EXPECT_TRUE(speed->text(SpeedField::speedComments).isEmpty());
}

// Date and boxes live in the settings, so a new controller over the same settings must show them
// again.
TEST_F(SpeedLogTest, TheDateAndBoxesSurviveAReopeningAndNowRounds)
{
    // The stored date is the rounded one: 03:04:50 is picked, but after reopening the picker shows
    // 03:05:00.
    speed->speedLogDateChaned(utc(QStringLiteral("2020-01-02T03:04:50Z")));
    speed->speedLogUploadButtonChanged(true);
    speed->floatingSpeedLogCBChanged(true);
    controller->windowWillClose(LookupController::ClosingWindow::speedLog);

    // A new run: a new panel reads the stored choices.
    controller.reset();
    // The old controller is gone before the new one is made. The pointer held by the fixture came
    // from the old one, so everything from here on goes through the new reference.
    controller = std::make_unique<LookupController>(services());
    SpeedLogWindowController &again = controller->startSpeedLog();
    EXPECT_EQ(again.speedDatePicker(), utc(QStringLiteral("2020-01-02T03:05:00Z")));
    EXPECT_TRUE(again.speedLogUploadButton());
    EXPECT_TRUE(again.floatingSpeedLogCB());
    EXPECT_EQ(&controller->startSpeedLog(), &again) << "made once";

    again.speedLogNowButtonPressed();
    const QDateTime now = again.speedDatePicker();
    EXPECT_EQ(now.time().second(), 0);
    // Rounding moves the time by up to 30 seconds in either direction; a limit of 60 leaves room
    // for the time the test itself takes.
    EXPECT_LE(qAbs(now.secsTo(QDateTime::currentDateTimeUtc())), 60);
    EXPECT_EQ(again.settings().savedDate.value(), now.toString(Qt::ISODate));
}

// The window: a UTC date-time editor, typed calls completed on Tab, Return logs.
TEST_F(SpeedLogTest, TheWindowShowsUtcAndReturnLogsWhatWasTyped)
{
    settings->setOn(Switch::soundsButton, false);
    speed->speedLogDateChaned(utc(QStringLiteral("2024-03-05T12:34:31Z")));
    SpeedLogWindow window(speed);
    window.show();
    // Keyboard focus depends on an active window. Without it, Tab might not move the focus out of
    // the call field, and the leave step would not run.
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(window.speedDatePicker()->timeSpec(), Qt::UTC);
    EXPECT_EQ(window.speedDatePicker()->dateTime().toUTC(), utc(QStringLiteral("2024-03-05T12:34:31Z")));
    EXPECT_EQ(window.speedDatePicker()->text(), QStringLiteral("2024-03-05 12:34:31"));

    QLineEdit *call = window.lineEdit(SpeedField::speedCallSign);
    call->setFocus();
    QTest::keyClicks(call, QStringLiteral("dl1abc"));
    // Tab takes the focus away, which does here what controlTextDidEndEditing() does in the
    // controller tests.
    QTest::keyClick(call, Qt::Key_Tab);
    EXPECT_EQ(call->text(), QStringLiteral("DL1ABC"));
    EXPECT_EQ(window.lineEdit(SpeedField::speedDXCC)->text(), QStringLiteral("Fed. Rep. of Germany"));

    QLineEdit *megahertz = window.lineEdit(SpeedField::speedMHz);
    megahertz->setFocus();
    QTest::keyClicks(megahertz, QStringLiteral("14.025"));
    // Return has to finish the edit before it logs: the mode derived from 14.025 is already
    // expected on the next line, without the field having been left.
    QTest::keyClick(megahertz, Qt::Key_Return);
    EXPECT_EQ(window.lineEdit(SpeedField::speedMode)->text(), QStringLiteral("CW"));
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
    EXPECT_TRUE(results.first());
    // The editor shows 12:34:31, but the record holds the rounded 12:35:00, the same rule as
    // without a window.
    EXPECT_EQ(lastLogged()->qso_start(), utc(QStringLiteral("2024-03-05T12:35:00Z")));
    EXPECT_EQ(window.speedStatus()->text(), QStringLiteral("DL1ABC Has been logged."));

    window.speedLogClearButton()->click();
    EXPECT_TRUE(call->text().isEmpty());
    EXPECT_TRUE(megahertz->text().isEmpty());
}

} // namespace
