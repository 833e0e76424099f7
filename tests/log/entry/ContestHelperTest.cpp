/*
 * Runs a LogCompletionDataSource against a fake host and a small log, and checks the rows, labels
 * and timer state it reports. The fixture hands the source a ready snapshot, so the tests that use
 * it search synchronously; the last two build a fresh source with a real ContestHelperWindow.
 * Visibility comes before searching or ticking, because a hidden helper does neither. Preferences
 * live in a CompletionSettings object shared by the fixture's source and the fresh ones, and times
 * are offsets from one fixed contest start.
 */
#include "tests/log/entry/EntryTestSupport.h"

#include "log/entry/CompletionSettings.h"
#include "log/entry/ContestHelperWindow.h"
#include "log/entry/LogCompletionDataSource.h"
#include "log/entry/LogCompletionHost.h"
#include "platform/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

// UTC keeps the expected texts independent of the machine's time zone: an offset of 600 seconds
// reads 18:10:00 wherever the test runs.
const QDateTime contestStart(QDate(2026, 6, 27), QTime(18, 0), QTimeZone::utc());

class FakeHelperHost : public LogCompletionHost
{
public:
    QString currentBand() const override { return band; }
    QDateTime lastQSO() const override { return last; }
    QDateTime lastBandChange() const override { return bandChange; }
    double qsosPerMinute() const override { return rate; }
    // W1AW is the one call with a number; for other calls the helper shows the bare "SKCC" label.
    std::optional<QString> skccNumber(const QString &call) override
    {
        return call == QLatin1String("W1AW") ? std::optional<QString>(QStringLiteral("1234T")) : std::nullopt;
    }
    void showContactOnPanel(const QSORecord &qso) override { shown.append(qso->call()); }
    std::optional<QSOList> fullLogSnapshot() override
    {
        ++snapshotsTaken;
        return log;
    }

    QString band = QStringLiteral("20M");
    QDateTime last, bandChange;
    double rate = 0.0;
    QStringList shown;
    QSOList log;
    // Atomic because the snapshot may be taken on a worker thread while the test reads the count
    // on its own.
    std::atomic<int> snapshotsTaken{0};
};

// The band goes into band_rx, and the mode is fixed to CW, so contacts differ by call, band and
// start alone.
QSORecord contact(const char *call, const char *band, const QDateTime &start)
{
    QSOObject qso;
    qso.setCall(QString::fromLatin1(call));
    qso.setBand_rx(QString::fromLatin1(band));
    qso.setMode(QStringLiteral("CW"));
    qso.setQso_start(start);
    return makeQSORecord(std::move(qso));
}

class ContestHelperTest : public EntryPanelFixture
{
protected:
    void SetUp() override
    {
        EntryPanelFixture::SetUp();
        settings = std::make_unique<CompletionSettings>();
        // Out of call order, so a sorted list differs from the log. W1AA begins 60 seconds before
        // the start, W1AB is the one 40M contact, and K1AB matches "*1" but not "W1A".
        helperHost.log = {contact("W1AZ", "20M", contestStart.addSecs(600)), contact("W1AB", "40M", contestStart.addSecs(60)),
                    contact("W1AA", "20M", contestStart.addSecs(-60)), contact("K1AB", "20M", contestStart.addSecs(90)),
                    contact("W1AC", "20M", contestStart.addSecs(30))};
        helper = std::make_unique<LogCompletionDataSource>(helperHost, *settings);
        helper->setSnapshot(LogCompletionDataSource::makeSnapshot(helperHost.log));
        helper->dupesPrefsChanged(true, contestStart, LogCompletionDataSource::anyBandItem);
    }
    void TearDown() override
    {
        // The helper was built on helperHost and *settings, so it goes while both still exist.
        helper.reset();
        EntryPanelFixture::TearDown();
    }
    // Reads column 0 through the model in row order, so a comparison checks the filter and the
    // sorting together.
    QStringList listed() const
    {
        QStringList calls;
        for (int row = 0; row < helper->rowCount(); ++row)
            calls.append(helper->data(helper->index(row, 0), Qt::DisplayRole).toString());
        return calls;
    }

    FakeHelperHost helperHost;
    std::unique_ptr<CompletionSettings> settings;
    std::unique_ptr<LogCompletionDataSource> helper;
};

TEST_F(ContestHelperTest, ListsMatchingContactsSinceTheStartOnTheChosenBandSortedByCall)
{
    helper->setWindowVisible(true);
    // The helper's own call field: choices made in the window search it again.
    helper->setCallText(QStringLiteral("W1A"));
    helper->callChanged(QStringLiteral("W1A"));
    EXPECT_EQ(listed(), (QStringList{"W1AB", "W1AC", "W1AZ"})) << "the contact before the start is left out";
    EXPECT_EQ(helper->skccText(), QStringLiteral("SKCC"));

    // No call is passed here: the search runs again with the text set above. currentBandItem takes
    // its band from the host's currentBand().
    helper->dupesPrefsChanged(true, contestStart, LogCompletionDataSource::currentBandItem);
    EXPECT_EQ(listed(), (QStringList{"W1AC", "W1AZ"})) << "the radio is on 20M";
    // Band items are numbered by their place in bandTitles(), and that number is what the settings
    // keep.
    helper->dupesPrefsChanged(true, contestStart, int(LogCompletionDataSource::bandTitles().indexOf("40M")));
    EXPECT_EQ(listed(), QStringList{"W1AB"});
    EXPECT_EQ(settings->contestHelperBand.value(), LogCompletionDataSource::bandTitles().indexOf("40M"));

    helper->callChanged(QStringLiteral("W"));
    EXPECT_EQ(listed(), QStringList{"W1AB"}) << "one character keeps the list";
    // Item 0 sets no band limit: the "*1" search below lists 20M and 40M contacts together.
    helper->dupesPrefsChanged(true, contestStart, 0);
    helper->callChanged(QStringLiteral("W1AW"));
    EXPECT_EQ(helper->skccText(), QStringLiteral("SKCC 1234T"));

    // The order is chosen before the search and holds for its result. Column 3 is the start time,
    // so descending gives offsets 600, 90, 60 and 30: W1AZ, K1AB, W1AB, W1AC.
    helper->sort(3, Qt::DescendingOrder);
    helper->callChanged(QStringLiteral("*1"));
    EXPECT_EQ(listed(), (QStringList{"W1AZ", "K1AB", "W1AB", "W1AC"}));
    EXPECT_EQ(helper->data(helper->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("2026-06-27 18:10:00"));
    EXPECT_EQ(helper->data(helper->index(0, 1), Qt::ToolTipRole).toString(), QStringLiteral("Band staion worked on"));

    {
        // One hour after the start lies beyond the latest contact, at 600 seconds, so a start set
        // to this moment leaves none.
        ManualClock clock(contestStart.addSecs(3600));
        helper->setCallText(QStringLiteral("*1"));
        helper->nowButtonPushed();
    }
    EXPECT_TRUE(listed().isEmpty()) << "Now hides every earlier contact";

    helper->setWindowVisible(false);
    // With the start moved back, a search for W1A would list three rows; an empty list therefore
    // shows that none ran.
    helper->dupesPrefsChanged(true, contestStart, 0);
    helper->callChanged(QStringLiteral("W1A"));
    EXPECT_TRUE(listed().isEmpty()) << "a hidden window does not search";
}

TEST_F(ContestHelperTest, DoubleClickShowsTheListedContactAndSwitchingOffHidesRows)
{
    helper->setWindowVisible(true);
    helper->callChanged(QStringLiteral("K1"));
    // "K1" lists one contact, so row 3 does not exist and the double click must show nothing.
    helper->setSelectedRow(3);
    helper->doubleClick();
    EXPECT_TRUE(helperHost.shown.isEmpty());
    helper->setSelectedRow(0);
    helper->doubleClick();
    EXPECT_EQ(helperHost.shown, QStringList{"K1AB"});
    helper->dupesPrefsChanged(false, contestStart, 0);
    EXPECT_EQ(helper->rowCount(), 0);
    EXPECT_EQ(helper->listedCount(), 1) << "switching off keeps the result";
}

TEST_F(ContestHelperTest, ClocksAndRateAreShownEachTickWhileVisible)
{
    // The hour part appears only when needed: 75 is 1 minute 15, while 3725 is 3600 + 120 + 5.
    // 90000 seconds are 25 full hours.
    EXPECT_EQ(LogCompletionDataSource::elapsedText(75), QStringLiteral("01:15"));
    EXPECT_EQ(LogCompletionDataSource::elapsedText(3725), QStringLiteral("01:02:05"));
    EXPECT_EQ(LogCompletionDataSource::elapsedText(90000), QStringLiteral("25:00:00")) << "hours not folded into days";

    ManualClock clock(contestStart.addSecs(7200));
    // The offsets are those of the elapsedText checks above, so the labels must read 01:15 and
    // 01:02:05.
    helperHost.last = clock.now().addSecs(-75);
    helperHost.bandChange = clock.now().addSecs(-3725);
    helperHost.rate = 30.0 / 10.0;
    EXPECT_FALSE(helper->timerRunning());
    // The tick is called by hand, so the test does not wait for the real timer.
    helper->contestHelperTimer();
    EXPECT_TRUE(helper->lastQSOText().isEmpty()) << "a tick while hidden does nothing";

    helper->setWindowVisible(true);
    EXPECT_TRUE(helper->timerRunning());
    helper->contestHelperTimer();
    EXPECT_EQ(helper->lastQSOText(), QStringLiteral("01:15"));
    EXPECT_EQ(helper->lastBandChangeText(), QStringLiteral("01:02:05"));
    EXPECT_EQ(helper->rateText(), QStringLiteral("3.0"));
    EXPECT_EQ(helper->bandText(), QStringLiteral("20M"));
    helper->setWindowVisible(false);
    EXPECT_FALSE(helper->timerRunning());
}

TEST_F(ContestHelperTest, SearchReadsASnapshotTakenOffTheMainThreadNotTheLiveLog)
{
    // Starts without a snapshot, unlike the fixture's helper; showing the window is what makes it
    // ask the host for one.
    LogCompletionDataSource fresh(helperHost, *settings);
    ContestHelperWindow window(&fresh);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return fresh.hasSnapshot(); }));
    EXPECT_GE(helperHost.snapshotsTaken.load(), 1);
    QTest::keyClicks(window.callTextField(), QStringLiteral("w1a"));
    EXPECT_EQ(window.callTextField()->text(), QStringLiteral("W1A"));
    EXPECT_EQ(fresh.listedCount(), 3);

    // A contact added to the log afterwards is seen only with the next snapshot.
    helperHost.log.append(contact("W1AD", "20M", contestStart.addSecs(120)));
    fresh.callChanged(QStringLiteral("W1A"));
    EXPECT_EQ(fresh.listedCount(), 3);
    fresh.refreshSnapshot();
    // No call is entered again: the arrival of the new snapshot repeats the search, which raises
    // the count from 3 to 4.
    ASSERT_TRUE(waitUntil([&] { return fresh.listedCount() == 4; }));
    EXPECT_EQ(window.logCompletionTable()->model()->rowCount(), 4);
    window.hide();
    EXPECT_FALSE(fresh.timerRunning());
}

// Before any start is set the helper counts from the beginning of time,
// which the window calls "never", not the clock's first second.
TEST_F(ContestHelperTest, SinceReadsNeverUntilAStartIsSet)
{
    // Emptied before the source is built, because SetUp has already passed a start to a helper on
    // these same settings.
    settings->contestHelperDate.set(QString());
    LogCompletionDataSource fresh(helperHost, *settings);
    ContestHelperWindow window(&fresh);
    EXPECT_EQ(window.datePicker()->text(), QStringLiteral("never"));

    ManualClock clock(contestStart);
    fresh.nowButtonPushed();
    EXPECT_EQ(window.datePicker()->text(), contestStart.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

} // namespace
