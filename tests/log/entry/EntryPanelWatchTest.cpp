// The duplicate light, the time-on warning, the rate and contest counters,
// the contest list and the contest fields' visibility.

#include "tests/log/entry/EntryTestSupport.h"

#include "log/entry/ContestList.h"
#include "log/entry/DuplicateLight.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/LookupControllerResources.h"
#include "platform/Clock.h"
#include "tests/support/LogCapture.h"

#include <QFile>
#include <QTimeZone>

namespace {

using Bulb = DuplicateLight::Bulb;
using Field = EntryField;
using Switch = EntryPanelSettings::Switch;
using Text = EntryPanelSettings::Text;

// Noon UTC is the fixed present for the tests with a manual clock; the times written in them are
// measured from it.
const QDateTime kNow(QDate(2025, 6, 1), QTime(12, 0, 0), QTimeZone::utc());

// Truncating lets a test write the same path again with shorter content. ASSERT_TRUE needs a
// function that returns void, and on failure it leaves this helper, not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class EntryPanelWatchTest : public EntryPanelFixture
{
protected:
    // The base SetUp has to come first, because the next line already uses the controller. Waking
    // the panel here means that the tests below can reach its duplicate light.
    void SetUp() override
    {
        EntryPanelFixture::SetUp();
        controller->awakeFromNib(QStringLiteral("1"));
    }
    // Dereferences without a check, so it may be used only while the controller has a duplicate
    // light, that is after awakeFromNib.
    DuplicateLight &light() { return *controller->duplicateLight(); }
};


TEST_F(EntryPanelWatchTest, TimeOnOlderThanFiveMinutesIsMarkedAtTheNextCheck)
{
    ManualClock clock(kNow);
    struct Case
    {
        QString timeOn;
        QString mark;
    };
    // The order of the rows matters, as all of them run on one controller. The rows at 11:55:00
    // and 12:00:00 each follow a marked one and so also prove that a recent time lifts the mark.
    // The unreadable time follows an unmarked row and shows that it sets none.
    const Case cases[] = {
        {QStringLiteral("2025-06-01 11:54:59"), QStringLiteral("!")}, // 301 s ago
        {QStringLiteral("2025-06-01 11:55:00"), QString()},           // exactly 300 s
        {QStringLiteral("2025-06-01 11:40:00"), QStringLiteral("!")},
        {QStringLiteral("2025-06-01 12:00:00"), QString()},
        {QStringLiteral("not a time"), QString()}, // nothing to measure from
    };
    for (const Case &c : cases) {
        controller->setText(Field::utcTextField, c.timeOn);
        controller->checkTimeOn();
        EXPECT_EQ(controller->timeOnWarning(), c.mark) << c.timeOn.toStdString();
        EXPECT_EQ(controller->timeOnWarningToolTip(),
                  c.mark.isEmpty() ? QString() : QStringLiteral("Time On is older than 5.0 minutes"));
    }

    // The mark stays while the field is empty, until a time is entered again.
    controller->setText(Field::utcTextField, QStringLiteral("2025-06-01 11:00:00"));
    controller->checkTimeOn();
    controller->setText(Field::utcTextField, QString());
    controller->checkTimeOn();
    EXPECT_EQ(controller->timeOnWarning(), QStringLiteral("!"));
    controller->setText(Field::utcTextField, QStringLiteral("2025-06-01 11:59:00"));
    controller->checkTimeOn();
    EXPECT_EQ(controller->timeOnWarning(), QString());
}

TEST_F(EntryPanelWatchTest, RateIsThePlainCountInTheFirstMinuteThenPerMinute)
{
    // Both counter times are compared with kNow below, which works because the clock is set before
    // resetCounters reads it.
    ManualClock clock(kNow);
    controller->resetCounters();
    EXPECT_EQ(controller->totalLoggedQSOs(), 0.0);
    EXPECT_EQ(controller->firstQSO(), kNow);
    EXPECT_EQ(controller->lastQSO(), kNow);

    for (int count = 0; count < 3; ++count) {
        controller->setText(Field::callSignTextField, QStringLiteral("K1ABC"));
        controller->logIt(QStringLiteral("Log"));
    }
    // Contacts finish asynchronously, so the clock is moved only after all three have been
    // counted.
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 3; }));
    clock.advanceSeconds(30);
    // Three contacts in 30 seconds would be 6 a minute if divided by the time; within the first
    // minute the count itself, 3, is given.
    EXPECT_DOUBLE_EQ(controller->qsosPerMinute(), 3.0);

    for (int count = 3; count < 20; ++count) {
        controller->setText(Field::callSignTextField, QStringLiteral("K1ABC"));
        controller->logIt(QStringLiteral("Log"));
    }
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 20; }));
    clock.set(kNow.addSecs(600));
    // 600 seconds are 10 minutes, and 20 contacts over 10 minutes make 2 a minute.
    EXPECT_DOUBLE_EQ(controller->qsosPerMinute(), 2.0);
}

TEST_F(EntryPanelWatchTest, LeadingZerosRewriteTheSentNumber)
{
    struct Case
    {
        const char *typed;
        bool on;
        const char *shown;
    };
    // Switching on pads to three digits and leaves longer numbers alone, so "12" becomes "012" and
    // "1234" stays. Switching off writes the plain number, so "007" becomes "7". Empty or
    // unreadable text counts as zero, giving "000" when on and "0" when off.
    const Case cases[] = {{"12", true, "012"}, {"012", false, "12"}, {"1234", true, "1234"},
                          {"007", false, "7"}, {"", true, "000"},    {"x9", false, "0"}};
    for (const Case &c : cases) {
        controller->setText(Field::contestStxTextField, QString::fromLatin1(c.typed));
        controller->leadingZerosChanged(c.on);
        EXPECT_EQ(controller->text(Field::contestStxTextField), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(settings->isOn(Switch::leadingZerosButton), c.on);
    }
}

TEST_F(EntryPanelWatchTest, DuplicateLightFlashesGreenOrRedWithGreyOncePerStep)
{
    ASSERT_TRUE(controller->duplicateLight());
    EXPECT_FALSE(controller->duplicateLightOn()) << "the light starts off";
    EXPECT_FALSE(light().duplicateTimer());

    // The light starts green in both rounds. Whether the duplicate is confirmed shows from the
    // second step on, when the lit colour is green for a confirmed one and red otherwise.
    for (const bool confirmed : {true, false}) {
        controller->setDupConfirmed(confirmed);
        controller->setDuplicateLight(true);
        ASSERT_TRUE(light().duplicateTimer());
        // The timer's own steps are held back: the steps below are counted by hand.
        light().duplicateTimer()->cancel();
        EXPECT_EQ(light().bulb(), Bulb::green);
        QList<Bulb> seen;
        QList<bool> red;
        for (int step = 0; step < 4; ++step) {
            controller->oneSecondTimer();
            seen.append(light().bulb());
            // Taken at the same step as the bulb, so the two lists can be compared entry by entry:
            // the call turns red at the grey steps 1 and 3.
            red.append(controller->contestCallColor() == host.tableRed());
        }
        const Bulb lit = confirmed ? Bulb::green : Bulb::red;
        EXPECT_EQ(seen, (QList<Bulb>{Bulb::gray, lit, Bulb::gray, lit}));
        EXPECT_EQ(red, (QList<bool>{true, false, true, false})) << "the contest call is red while the bulb is dark";
    }

    controller->clearLogFields();
    EXPECT_FALSE(controller->duplicateLightOn()) << "clearing the panel puts the light out";
    EXPECT_EQ(light().bulb(), Bulb::gray);
    EXPECT_FALSE(light().duplicateTimer());
    // The step is called directly, as a timer step arriving after the light went out would do, and
    // it must leave the bulb grey.
    controller->oneSecondTimer();
    EXPECT_EQ(light().bulb(), Bulb::gray) << "no flash while the light is off";
}

TEST_F(EntryPanelWatchTest, LightingTwiceKeepsOneTimerAndItFlashesOnTheMainQueue)
{
    controller->setDuplicateLight(true);
    // Holding the pointer keeps the first timer reachable after the light has replaced it, so its
    // cancellation can be checked.
    const DispatchTimerPtr first = light().duplicateTimer();
    controller->setDuplicateLight(true);
    const DispatchTimerPtr second = light().duplicateTimer();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isCancelled()) << "the first timer no longer flashes";
    EXPECT_FALSE(second->isCancelled());
    // The interval is one second and the leeway a tenth of a second, both in nanoseconds.
    EXPECT_EQ(second->intervalNs(), 1000000000ULL);
    EXPECT_EQ(second->leewayNs(), 100000000ULL);
    EXPECT_EQ(second->queue(), controller->resources().queue(LookupQueue::lookup_dup));
    // The timer's steps reach the light through the main queue.
    int changes = 0;
    // Counting starts after both lightings, so the two changes awaited next come from the running
    // timer and not from the calls above.
    QObject::connect(&light(), &DuplicateLight::changed, [&] { ++changes; });
    ASSERT_TRUE(waitUntil([&] { return changes >= 2; }));
    controller->setDuplicateLight(false);
    EXPECT_TRUE(second->isCancelled());
}

TEST_F(EntryPanelWatchTest, BeepOnDuplicatePlaysTheChosenAlarmSound)
{
    settings->setAlarmSoundTitle(QStringLiteral("Glass"));
    // Lit once with the box off, so that the sound found at the end cannot come from the setting
    // of the title alone.
    controller->setDuplicateLight(true);
    EXPECT_TRUE(host.sounds.isEmpty()) << "no sound while the box is off";
    controller->beepOnDupButtonChanged(true);
    EXPECT_TRUE(settings->isOn(Switch::beepOnDup));
    controller->setDuplicateLight(true);
    controller->setDuplicateLight(false);
    // Ticking the box, lighting again and putting the light out give one sound in total. The host
    // receives "4" for the title "Glass".
    EXPECT_EQ(host.sounds, QStringList{QStringLiteral("4")});
}

TEST_F(EntryPanelWatchTest, LogFolderListHidesTheDataFolderList)
{
    const QString data = TestEnvironment::makeTempDir(QStringLiteral("contest-data"));
    const QString shipped = TestEnvironment::makeTempDir(QStringLiteral("contest-shipped"));
    writeFile(data + QStringLiteral("/contest_id.dat"), "DATA-1\tData\nDATA-2\n");
    writeFile(shipped + QStringLiteral("/contest_id.dat"), "SHIPPED\n");
    // The folders are tried in this order and the first usable list is taken whole, without
    // merging. The log folder has no list yet, so the data folder answers first; once LOG-1 is
    // written, the names DATA-1 and DATA-2 disappear.
    const QStringList folders{folder, data, shipped};
    EXPECT_EQ(ContestList::load(folders), (QStringList{QStringLiteral("DATA-1"), QStringLiteral("DATA-2")}));
    writeFile(folder + QStringLiteral("/contest_id.dat"), "LOG-1\tMine\n");
    EXPECT_EQ(ContestList::load(folders), QStringList{QStringLiteral("LOG-1")});
    // An empty folder name and a folder that does not exist are both skipped, and the search goes
    // on to the next one.
    EXPECT_EQ(ContestList::load({QString(), QStringLiteral("/nonexistent"), shipped}),
              QStringList{QStringLiteral("SHIPPED")});
    EXPECT_TRUE(ContestList::load({QStringLiteral("/nonexistent")}).isEmpty());

    // A damaged list is passed over: junk never becomes contest names.
    for (const QByteArray &damaged : {QByteArray(), QByteArray("\n\r\n"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                                      QByteArray("\xff\xfe\xfa junk\tx\n")}) {
        SCOPED_TRACE(damaged.toHex().toStdString());
        writeFile(data + QStringLiteral("/contest_id.dat"), damaged);
        QString used;
        EXPECT_EQ(ContestList::load({data, shipped}, &used), QStringList{QStringLiteral("SHIPPED")});
        // The path handed back has to be that of the list actually read, not of the damaged one
        // that was tried before it.
        EXPECT_EQ(used, shipped + QStringLiteral("/contest_id.dat"));
    }
}

TEST(ContestList, LinesGiveTheirNameBeforeTheTab)
{
    QByteArray longLine(1024 * 1024, 'A');
    // Nine lines go in and seven names come out: the empty line and the one holding just a tab
    // give none. The length 9 keeps the bytes after the NUL, and the last line has no line end, to
    // show that it still counts.
    const QByteArray text = QByteArray("CQ-WW-CW\tCQ WW (CW)\r\n") + "// comment line\n" + "\n" + "\t\n"
        + "\x01\x02LEADING\n" + QByteArray("NUL\0IN\tx\n", 9) + "\xC3\xA9T\xC3\xA9\n" + longLine + "\nLAST";
    const QStringList names = ContestList::parse(text);
    ASSERT_EQ(names.size(), 7);
    EXPECT_EQ(names.at(0), QStringLiteral("CQ-WW-CW")) << "the CR of a CRLF line is dropped";
    EXPECT_EQ(names.at(1), QStringLiteral("// comment line")) << "a // line is a name like any other";
    // The control characters in front of the name are dropped, and the rest of the line is kept.
    EXPECT_EQ(names.at(2), QStringLiteral("LEADING"));
    EXPECT_EQ(names.at(3), QStringLiteral("NULIN")) << "a NUL inside is removed";
    EXPECT_EQ(names.at(4), QString::fromUtf8("\xC3\xA9T\xC3\xA9"));
    EXPECT_EQ(names.at(5).size(), ContestList::maxNameLength) << "a megabyte line is cut";
    EXPECT_EQ(names.at(6), QStringLiteral("LAST"));
}

TEST_F(EntryPanelWatchTest, ContestChoiceIsStoredAndStartsTheCountersAfresh)
{
    writeFile(folder + QStringLiteral("/contest_id.dat"), "ARRL-10\nCQ-WW-CW\tCQ WW\n");
    controller->loadContests();
    // Index 0 is the "None" entry that loadContests puts in front of the names from the file.
    EXPECT_EQ(controller->selectedContestIndex(), 0) << "without a stored contest None is selected";
    settings->setText(Text::contestIdEnum, QStringLiteral("CQ-WW-CW"));
    controller->loadContests();
    EXPECT_EQ(controller->contestNames(),
              (QStringList{QStringLiteral("None"), QStringLiteral("ARRL-10"), QStringLiteral("CQ-WW-CW")}));
    // With "None" at 0 and ARRL-10 at 1, the stored CQ-WW-CW is found at 2.
    EXPECT_EQ(controller->selectedContestIndex(), 2);
    EXPECT_EQ(controller->text(Field::contestIDTextField), QStringLiteral("CQ-WW-CW"));

    struct Case
    {
        int index;
        QString typed;
        QString stored;
    };
    // Index -1 stands for a name typed by the operator that is not picked from the list, and the
    // typed text is then stored. Index 0 is "None" and stores an empty text. The repeated row
    // shows that choosing the same contest again also resets the counters.
    const Case cases[] = {{1, QString(), QStringLiteral("ARRL-10")},
                          {1, QString(), QStringLiteral("ARRL-10")}, // the same contest again
                          {-1, QStringLiteral("MY-PARTY"), QStringLiteral("MY-PARTY")},
                          {0, QString(), QString()}};
    for (const Case &c : cases) {
        // Both sent fields are filled before each choice, so that every row proves its own reset
        // to "0" and to an empty text.
        controller->setText(Field::contestStxTextField, QStringLiteral("42"));
        controller->setText(Field::contestStxStringTextField, QStringLiteral("A09"));
        controller->contestIDInPrefsComboBoxChanged(c.index, c.typed);
        EXPECT_EQ(settings->text(Text::contestIdEnum), c.stored);
        EXPECT_EQ(controller->text(Field::contestIDTextField), c.stored);
        EXPECT_EQ(controller->text(Field::contestStxTextField), QStringLiteral("0"));
        EXPECT_EQ(controller->text(Field::contestStxStringTextField), QString());
    }
}

// A damaged list in the log folder is passed over, and the operator is told
// (the debug log and the host's notice on the status line).
TEST_F(EntryPanelWatchTest, ADamagedContestListIsToldAndPassedOver)
{
    LogCapture log;
    const QString path = folder + QStringLiteral("/contest_id.dat");
    // The length 9 covers the seven letters of the name, the NUL and the line end. One NUL is
    // enough to refuse the whole file, although ContestList::parse by itself would remove it.
    writeFile(path, QByteArray("ARRL-10\0\n", 9));
    controller->loadContests();
    EXPECT_EQ(controller->contestNames(), QStringList{QStringLiteral("None")});
    // The host's notice carries the path and the reason, and the debug log repeats both, so the
    // two texts have to change together.
    EXPECT_EQ(host.refusedLists, QStringList{QStringLiteral("%1 (it holds NUL bytes)").arg(path)});
    EXPECT_TRUE(log.contains(QStringLiteral("loadContests:%1 refused (it holds NUL bytes), the next list is used").arg(path)));
}

TEST_F(EntryPanelWatchTest, ShowBoxesHideTheirContestFields)
{
    int applied = 0;
    QObject::connect(controller.get(), &LookupController::contestFieldsVisibilityChanged, [&] { ++applied; });
    // Turns each box on first, so that the fields found hidden later are hidden by the grid box
    // alone.
    for (int which = 0; which < EntryPanelSettings::contestShowCount; ++which)
        controller->showHideContestFields(which, true);
    EXPECT_TRUE(controller->contestFieldVisible(Field::contestPowTextField));
    controller->showHideContestFields(int(EntryPanelSettings::ContestShow::grid), false);
    EXPECT_FALSE(controller->contestFieldVisible(Field::contestGridTextField));
    EXPECT_FALSE(controller->contestFieldVisible(Field::contestPowTextField)) << "power hides with the grid";
    EXPECT_TRUE(controller->contestFieldVisible(Field::contestNotesTextField));
    EXPECT_TRUE(controller->contestFieldVisible(Field::contestCallSignTextField)) << "the call is always shown";
    EXPECT_FALSE(settings->isShown(EntryPanelSettings::ContestShow::grid)) << "the box is stored";
    // Each call must announce the change at least once: one for each box in the loop and one for
    // hiding the grid. More signals are allowed.
    EXPECT_GE(applied, EntryPanelSettings::contestShowCount + 1);
}

TEST_F(EntryPanelWatchTest, FurnitureAnswersFromTheDelegate)
{
    QStringList calls;
    // Overrides two calls of the fake host, so the test can see what the panel passes on and
    // choose what it gets back.
    struct Host : FakeLookupHost
    {
        QStringList *calls = nullptr;
        void showPreviousContacts(const QString &call) override { calls->append(call); }
        QString iotaName(const QString &reference) const override
        {
            return reference == QLatin1String("EU-005") ? QStringLiteral("Great Britain") : QString();
        }
    };
    Host delegate;
    delegate.calls = &calls;
    // A panel of its own is needed to use this delegate, while the other services come from the
    // fixture. It is declared after the delegate and is therefore destroyed before it.
    LookupController panel(LookupController::Services{&delegate, store.get(), settings.get(), &uploads, &broadcaster});
    EXPECT_EQ(panel.iotaIdToName(QStringLiteral("EU-005")), QStringLiteral("Great Britain"));
    EXPECT_EQ(panel.iotaIdToName(QStringLiteral("XX-999")), QString());
    panel.setText(Field::callSignTextField, QStringLiteral(" k1abc "));
    // The call is trimmed and upper-cased on its way to the delegate, so " k1abc " arrives as
    // "K1ABC".
    panel.dupButtonPressed();
    EXPECT_EQ(calls, QStringList{QStringLiteral("K1ABC")});

    int stops = 0;
    QObject::connect(&panel, &LookupController::progressAnimationStopped, [&] { ++stops; });
    panel.stopProgressAnimation();
    EXPECT_EQ(stops, 1);
    // The block refers to the local panel, so the test has to wait for its effect before it goes
    // on.
    DispatchQueue::global()->async([&panel] { panel.stopProgressAnimation(); });
    ASSERT_TRUE(waitUntil([&] { return stops == 2; })) << "from a worker it reaches the main thread";

    QList<QColor> links;
    QObject::connect(&panel, &LookupController::linkColorChanged, [&](const QColor &c) { links.append(c); });
    panel.darkWindowsChanged(true);
    EXPECT_TRUE(panel.darkAppearance());
    // The exact list shows that one change of appearance sends the link colour once.
    EXPECT_EQ(links, QList<QColor>{QColor(Qt::blue)});
    EXPECT_EQ(panel.bandDupes(), false);
    // The panel reads both duplicate options through its settings, so switching them on shows at
    // once without a reload.
    settings->setOn(Switch::bandDupesButton, true);
    settings->setOn(Switch::modeDupesButton, true);
    EXPECT_TRUE(panel.bandDupes());
    EXPECT_TRUE(panel.modeDupes());
}

} // namespace
