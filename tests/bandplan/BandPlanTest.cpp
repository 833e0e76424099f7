/*
 * Checks the band plan from its text file up to the table that edits it. The file reader turns
 * tab-separated lines of hertz into segments in MHz; the controller loads them by plan name, falls
 * back to a shipped copy, answers frequency queries and saves edits as a custom plan; the table
 * model edits and draws the controller's rows. The fixture gives each test cleared preferences, a
 * temporary folder tree and a fake host whose paths and modes can be changed at any moment. Alerts
 * arrive through the main dispatch queue, so they are read only after it has been drained.
 */
#include "core/Bands.h"
#include "core/Setting.h"
#include "core/UserAlert.h"
#include "bandplan/BandPlanController.h"
#include "bandplan/BandPlanTableModel.h"
#include "bandplan/BandPlanFile.h"
#include "bandplan/BandPlanHost.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The order matters: both lines cover 14.000 to 14.070 MHz, and a query takes the last match, so
// the CW line has to follow the whole-band line.
const QByteArray twentyMetres = "014000000\t014350000\tUSB\t20\t20M\tHAM BAND\n"
                                "014000000\t014070000\tCW\t20\t20M\n";

// Lines of n segments on distinct bands of the code table, 20M first.
QByteArray planOf(int segments)
{
    static const char *const lines[] = {
        "014000000\t014350000\tUSB\t20\t20M\tHAM BAND", "014000000\t014070000\tCW\t20\t20M",
        "007000000\t007300000\tLSB\t40\t40M\tHAM BAND", "007000000\t007125000\tCW\t40\t40M",
        "003500000\t004000000\tLSB\t80\t80M\tHAM BAND", "021000000\t021450000\tUSB\t15\t15M\tHAM BAND",
        "028000000\t029700000\tUSB\t10\t10M\tHAM BAND", "029500000\t029700000\tFM\t10\t10M",
        "050000000\t054000000\tUSB\t6\t6M\tHAM BAND",   "144000000\t148000000\tFM\t2\t2M\tHAM BAND",
        "2300000000\t2450000000\tFM\t113\t13CM\tHAM BAND", "10000000000\t10500000000\tUSB\t103\t3CM\tHAM BAND",
        "018068000\t018168000\tUSB\t17\t17M\tHAM BAND"};
    QByteArray text = "--------------------- a header ---------------------\n";
    for (int i = 0; i < segments; ++i)
        text += QByteArray(lines[i]) + '\n';
    return text;
}

class PlanSettings : public SettingsGroup
{
public:
    Setting<QString> popupName{*this, "band_plan_popup_name", QStringLiteral("USA")};
    Setting<QString> customPath{*this, "custom_band_plan_path", QString()};
};

// The members are public so that a test can change a path or the radio's modes after the
// controller was built; beeps and notices only accumulate, so tests compare with an earlier count
// or clear the list.
class FakeBandPlanHost : public BandPlanHost
{
public:
    QString bandPlansPath() const override { return plans; }
    QString shippedDataFilesPath() const override { return shipped; }
    QString logPath() const override { return log; }
    void beep() override { ++beeps; }
    bool radioHasModeString(const QString &mode) const override { return radioModes.contains(mode); }
    QColor defaultTableTextColor() const override { return QColor(Qt::darkBlue); }
    void shippedPlanInUse(const QString &fileName, const QString &reason) override
    {
        shippedNotices.append(fileName + " | " + reason);
    }
    QString plans, shipped, log;
    QStringList radioModes;
    QStringList shippedNotices;
    int beeps = 0;
};

// Creates the parent folders first, so a plan can be put in a sub-folder or in a shipped folder
// that SetUp did not make. A failed ASSERT_TRUE leaves only this helper, and the calling test goes
// on.
void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class BandPlanFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stored preferences outlive a test, so they are cleared before the settings and
        // controller are built; otherwise a plan name or custom path saved earlier would replace
        // the defaults.
        clearPreferences();
        folder = TestEnvironment::makeTempDir(QStringLiteral("bandplan"));
        host.plans = folder + QStringLiteral("/band_plans");
        host.shipped = folder + QStringLiteral("/data_files");
        host.log = folder + QStringLiteral("/log");
        QDir().mkpath(host.plans);
        QDir().mkpath(host.log);
        settings = std::make_unique<PlanSettings>();
        plan = std::make_unique<BandPlanController>(host, settings->popupName, settings->customPath);
        // The presenter captures this fixture, so it must be removed before the fixture is
        // destroyed.
        UserAlertPresenter::setPresenter(
            [this](const UserAlert &alert) { alerts.append(alert.message + " | " + alert.informativeText); });
    }
    void TearDown() override
    {
        // Alerts still queued are delivered while the presenter and the alerts list exist; only
        // then is the presenter removed and the controller destroyed.
        DispatchQueue::main()->drain(TestWait::limit);
        UserAlertPresenter::setPresenter(nullptr);
        plan.reset();
        clearPreferences();
    }
    static void clearPreferences()
    {
        QSettings stored(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application));
        stored.clear();
        stored.sync();
    }
    // Returns the alerts gathered since SetUp, not just the new ones, so a later check in the same
    // test counts the earlier alerts too.
    QStringList alertsShown()
    {
        DispatchQueue::main()->drain(TestWait::limit);
        return alerts;
    }
    // Goes through bandPlanChanged, which also stores the name as the chosen plan, whereas tests
    // that call loadBandPlan directly only load.
    void load(const QString &name, const QByteArray &text)
    {
        writeFile(host.plans + "/" + name + ".dat", text);
        plan->bandPlanChanged(name);
    }

    QString folder;
    FakeBandPlanHost host;
    std::unique_ptr<PlanSettings> settings;
    std::unique_ptr<BandPlanController> plan;
    QStringList alerts;
};

TEST(BandPlanFileTest, ReadsSegmentsAndTheirFields)
{
    const auto read = BandPlanFile::read(twentyMetres);
    ASSERT_EQ(read.segments.size(), 2);
    const BandPlan &band = read.segments.at(0);
    EXPECT_DOUBLE_EQ(band.lowerLimit, 14.0);
    EXPECT_DOUBLE_EQ(band.upperLimit, 14.35);
    // The code 20 in the file is not the band's number: it is looked up and gives 12.
    EXPECT_EQ(band.band, 12);
    EXPECT_EQ(band.modeStr, "USB");
    EXPECT_EQ(band.bandStr, "20M");
    EXPECT_EQ(band.comment, "HAM BAND");
    EXPECT_TRUE(read.segments.at(1).comment.isEmpty());
}

TEST(BandPlanFileTest, BadLinesAreSkippedOrShifted)
{
    const auto read = BandPlanFile::read(
        "-- comment\r\n"
        "not a number\t1\tCW\t20\t20M\n"
        "000000000\t014350000\tUSB\t20\t20M\n"
        "014000000\t\t014350000\tUSB\t20\t20M\r\n" // two TABs: the fields move up
        "-014000000\t014350000\tUSB\t20\t20M\n"    // negative edge: refused
        "014000000\t-5\tUSB\t20\t20M\n"
        "003500000\t004000000\tLSB\t999\t80M\tHAM BAND\r\n"
        + QByteArray(1 << 20, 'x') + "\n");
    // Of the eight lines, only the one with the doubled tab and the one with code 999 become
    // segments. An unknown code costs a segment its band number, not its place in the plan. The
    // last line is a megabyte of text without a tab, which must be passed over like any other bad
    // line.
    ASSERT_EQ(read.segments.size(), 2);
    EXPECT_DOUBLE_EQ(read.segments.at(0).upperLimit, 14.35);
    EXPECT_EQ(read.segments.at(0).modeStr, "USB");
    EXPECT_EQ(read.segments.at(0).band, 12);
    EXPECT_EQ(read.segments.at(1).band, 0); // an unknown code
    EXPECT_EQ(read.segments.at(1).comment, "HAM BAND");
    // Six lines yield no segment but only two entries are recorded, so most bad lines are dropped
    // without being reported.
    EXPECT_EQ(read.refused.size(), 2);
}

// 10 GHz and up once overflowed 32-bit hertz when written.
TEST(BandPlanFileTest, WrittenPlanReadsBackWithCentimetreBands)
{
    QList<BandPlan> segments = BandPlanFile::read(planOf(12)).segments;
    const QByteArray text = BandPlanFile::write(segments, QDateTime::currentDateTime());
    // The leading newline pins the start of the number: 10000000000 has eleven digits, more than
    // 32 bits can hold, and must be neither cut nor padded.
    EXPECT_TRUE(text.contains("\n10000000000\t10500000000\tUSB\t103\t3CM\tHAM BAND\n"));
    EXPECT_TRUE(text.contains("2300000000\t2450000000\tFM\t113\t13CM\tHAM BAND\n"));
    // Hertz below nine digits are filled with zeros on the left, so 7 MHz is written as 007000000.
    EXPECT_TRUE(text.contains("007000000\t007125000\tCW\t40\t40M\n"));
    EXPECT_TRUE(text.endsWith(BandPlanFile::endLine() + '\n'));
    // Equality also shows that the header and end line written around the segments are not read as
    // segments, and that MHz to hertz and back loses nothing.
    EXPECT_EQ(BandPlanFile::read(text).segments, segments);
    EXPECT_EQ(BandPlanFile::codeForBandName("1.25M"), "125");
    EXPECT_EQ(BandPlanFile::codeForBandName("70CM"), "70");
    // The code is not simply the digits of the name: 11CM gives 110, while 1.25M only loses its
    // point and 70CM keeps its number.
    EXPECT_EQ(BandPlanFile::codeForBandName("11CM"), "110");
}

TEST_F(BandPlanFixture, QueriesAnswerFromTheLastMatchingSegment)
{
    load("USA", twentyMetres + planOf(12));
    EXPECT_EQ(plan->frequencyToMode(14.030), "CW");
    EXPECT_EQ(plan->frequencyToMode(14.200), "USB");
    EXPECT_EQ(plan->frequencyToBand(14.35), "20M");
    EXPECT_EQ(plan->frequencyToBandNumeric(14.2), 12);
    EXPECT_EQ(plan->frequencyToBand(14.36), "???");
    EXPECT_EQ(plan->frequencyToMode(14.36), "???");
    EXPECT_EQ(plan->frequencyToBandNumeric(14.36), 0);
    EXPECT_EQ(plan->frequencyToBand(10368.1), "3CM");
    QString band, mode;
    // Both output pointers are required; a null one makes the call return false even though 14.2
    // MHz is in the plan.
    EXPECT_FALSE(plan->frequencyToBandAndMode(14.2, &band, nullptr));
    EXPECT_TRUE(plan->frequencyToBandAndMode(14.01, &band, &mode));
    EXPECT_EQ(band + mode, "20MCW");
    EXPECT_FALSE(plan->frequencyToBandAndMode(1.0, &band, &mode));
    EXPECT_EQ(band + mode, "??????");
    EXPECT_DOUBLE_EQ(plan->getBandLowerLimit("20M"), 14.0);
    EXPECT_DOUBLE_EQ(plan->getBandUpperLimit("20M"), 14.35);
    EXPECT_DOUBLE_EQ(plan->getBandCWUpperBoundary("40M"), 7.125);
    EXPECT_DOUBLE_EQ(plan->getBandFMLowerBoundary("10M"), 29.5);
    // The start value of 1 shows that the call writes zeros. Its true result therefore does not
    // mean that the band was found; a caller has to look at the limits.
    double lower = 1, upper = 1;
    EXPECT_TRUE(plan->getBandLimits("30M", &lower, &upper)); // no HAM BAND line for 30M
    EXPECT_EQ(lower + upper, 0.0);
    EXPECT_FALSE(plan->getBandLimits("20M", &lower, nullptr));
    EXPECT_TRUE(alertsShown().isEmpty());
}

TEST_F(BandPlanFixture, ElevenSegmentsAreNoPlanTwelveAre)
{
    load("Short", planOf(11));
    EXPECT_EQ(plan->planText(), "Invalid Band Plan");
    EXPECT_EQ(alertsShown(), QStringList{"Unable to read band plan | Please choose a different band plan"});
    load("Twelve", planOf(12));
    EXPECT_EQ(plan->planText(), "Twelve");
    // Still one alert, the one from the short plan, so loading twelve segments raised none.
    EXPECT_EQ(alertsShown().size(), 1);
}

TEST_F(BandPlanFixture, MissingPlanFallsBackToTheProgramsCopyThenAlerts)
{
    writeFile(host.shipped + "/USA.dat", planOf(12));
    LogCapture log;
    plan->loadBandPlan("USA");
    // The band-plan folder is tried first and its failure logged, even though the shipped copy
    // then serves and no alert is shown.
    EXPECT_TRUE(log.contains("LookupController:Failed to load Band Plan at:[" + host.plans + "/USA.dat]"));
    EXPECT_EQ(plan->bandPlanArray().size(), 12);
    EXPECT_TRUE(alertsShown().isEmpty());
    plan->loadBandPlan("Nowhere");
    EXPECT_TRUE(plan->bandPlanArray().isEmpty());
    EXPECT_EQ(plan->frequencyToBand(14.2), "???");
    EXPECT_EQ(alertsShown().size(), 1);
}

// An empty, cut or junk plan in the band-plan folder is never used as it is
// (junk once gave hundreds of zero-width segments): the program's own copy
// serves and the operator is told; without one the plan is invalid as before.
TEST_F(BandPlanFixture, DamagedPlanGivesWayToTheProgramsCopy)
{
    // Thirteen segments, so that the size checked below can come only from this copy: the cut file
    // keeps just the first few segments, and the other two hold no usable plan.
    writeFile(host.shipped + "/USA.dat", planOf(13));
    QByteArray junk;
    for (int i = 1; i <= 334; ++i)
        junk += QByteArray::number(i) + "\x01\xfe junk\n";
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"empty", QByteArray()},
        {"cut", planOf(13).left(planOf(13).size() / 3)},
        {"junk", junk},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The host lives through all three rounds, so the notices are cleared to let each round
        // expect exactly one.
        host.shippedNotices.clear();
        LogCapture log;
        load("USA", c.text);
        EXPECT_EQ(plan->bandPlanArray().size(), 13);
        EXPECT_EQ(plan->frequencyToBand(14.2), "20M");
        for (const BandPlan &segment : plan->bandPlanArray())
            EXPECT_GT(segment.upperLimit, segment.lowerLimit);
        // Has to be an ASSERT: first() on an empty list is not allowed, so the test must stop here
        // if no notice came.
        ASSERT_EQ(host.shippedNotices.size(), 1);
        EXPECT_TRUE(host.shippedNotices.first().startsWith("USA.dat | ")) << qPrintable(host.shippedNotices.first());
        EXPECT_TRUE(log.contains("LookupController:loadBandPlan:USA.dat of the band-plan folder refused ("));
    }
    EXPECT_TRUE(alertsShown().isEmpty());
}

TEST_F(BandPlanFixture, NoShippedFolderLeavesTheAlertToTheProgramsOwnCheck)
{
    // With an empty shipped path the plan is still marked invalid, but the controller stays
    // silent, unlike a path that is set and lacks the file.
    host.shipped.clear();
    plan->loadBandPlan("USA");
    EXPECT_EQ(plan->planText(), "Invalid Band Plan");
    EXPECT_TRUE(alertsShown().isEmpty());
}

TEST_F(BandPlanFixture, PopupListsPlansOfSubFoldersAndKeepsTheStoredChoice)
{
    writeFile(host.plans + "/USA.dat", planOf(12));
    writeFile(host.plans + "/region/iaru1.dat", planOf(12));
    writeFile(host.plans + "/notes.txt", "x");
    plan->loadBandPlanPopup();
    // Titles drop the folder and the .dat ending, and files of other kinds are left out. iaru1
    // comes before USA, which a bytewise sort would reverse, and Custom stands last although no
    // such file exists.
    EXPECT_EQ(plan->popupTitles(), (QStringList{"iaru1", "USA", "Custom"}));
    EXPECT_EQ(plan->bandPlan(), "USA");
    // The title alone is enough to find the file in its sub-folder, as the twelve segments at the
    // end show.
    plan->bandPlanChanged("iaru1");
    EXPECT_EQ(settings->popupName.value(), "iaru1");
    // Cancelling the custom panel keeps the plan chosen before.
    plan->customBandPlanCancelled();
    EXPECT_EQ(plan->selectedTitle(), "iaru1");
    EXPECT_EQ(plan->bandPlanArray().size(), 12);
}

TEST_F(BandPlanFixture, EditedPlanIsSavedAsTheCustomPlanAndReadBack)
{
    load("USA", planOf(12));
    // The row is searched for by band, so the test does not depend on where the controller places
    // 15M.
    const int row = int(std::find_if(plan->bandPlanArray().cbegin(), plan->bandPlanArray().cend(),
                                     [](const BandPlan &s) { return s.bandStr == "15M"; })
                        - plan->bandPlanArray().cbegin());
    ASSERT_TRUE(plan->canAddSubBand(row));
    plan->addSubBandButtonPressed(row);
    EXPECT_TRUE(plan->saveEnabled());
    // The new sub-band covers 21.2 MHz together with the 15M band line and wins, so the answer is
    // its placeholder mode instead of USB.
    EXPECT_EQ(plan->frequencyToMode(21.2), "Radio Mode?"); // edits answer at once
    plan->saveBandPlanButtonPressed();
    EXPECT_EQ(plan->bandPlan(), "Custom");
    // No custom path was stored, so the file goes to the log folder under a fixed name, and that
    // path is then kept in the settings.
    EXPECT_EQ(plan->custom_band_plan_path(), host.log + "/custom_band_plan.dat");
    EXPECT_EQ(settings->customPath.value(), host.log + "/custom_band_plan.dat");
    EXPECT_EQ(plan->bandPlanArray().size(), 13);
    EXPECT_FALSE(plan->saveEnabled());
    EXPECT_EQ(plan->frequencyToMode(21.2), "Radio Mode?");
    // 10100 MHz is above what 32-bit hertz can hold, so this answer shows that the 3CM edges
    // survived being saved.
    EXPECT_EQ(plan->frequencyToBand(10100.0), "3CM");
}

TEST_F(BandPlanFixture, UnwritableCustomPathChangesNothing)
{
    load("USA", planOf(12));
    // The controller asks the host for the log folder when it saves, so the change takes effect
    // now; the folder is never created, and opening the file must fail.
    host.log = folder + "/no/such/folder";
    plan->addSubBandButtonPressed(0);
    LogCapture log;
    plan->saveBandPlanButtonPressed();
    EXPECT_TRUE(log.hasLineStartingWith("saveCustomBandPlan: Failed to open file, Error:"));
    EXPECT_EQ(plan->bandPlan(), "USA");
    // The unsaved thirteenth row and the enabled save button both remain, so the operator's edit
    // is not lost and saving can be tried again.
    EXPECT_EQ(plan->bandPlanArray().size(), 13);
    EXPECT_TRUE(plan->saveEnabled());
    EXPECT_FALSE(settings->customPath.isStored());
}

TEST_F(BandPlanFixture, ProgramsOwnUsPlanIsAValidPlan)
{
    host.shipped = TestEnvironment::sourceDir() + "/data_files";
    // The temporary band-plan folder has no USA.dat, so this loads the copy from the source tree.
    plan->loadBandPlan("USA");
    EXPECT_GE(plan->bandPlanArray().size(), 12);
    EXPECT_TRUE(alertsShown().isEmpty());
    EXPECT_EQ(plan->frequencyToBand(14.074), "20M");
    EXPECT_EQ(plan->frequencyToMode(7.030), "CW");
    EXPECT_EQ(plan->frequencyToBandNumeric(10368.2), 31);
    EXPECT_EQ(plan->frequencyToBand(2400.0), "13CM");
}

// Queries once read the containers while a reload emptied and refilled them.
TEST_F(BandPlanFixture, QueriesDuringReloadsSeeAWholePlan)
{
    load("USA", planOf(12));
    writeFile(host.plans + "/Other.dat", planOf(13));
    // Makes the free function frequencyToBand answer from this controller, so the reader thread
    // exercises both ways of asking.
    BandPlanLookup::install(plan.get());
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> asked{0};
    std::thread reader([&] {
        while (!stop.load()) {
            // Both plans give these same two answers, so any other result means that the reader
            // saw a plan half replaced.
            if (frequencyToBand(14.2) != "20M" || plan->frequencyToMode(14.03) != "CW")
                ++wrong;
            ++asked;
        }
    });
    for (int round = 0; round < 40; ++round)
        plan->loadBandPlan(round % 2 ? "USA" : "Other");
    // Makes sure the reader asked at least once, since otherwise zero wrong answers would prove
    // nothing. It must stay an EXPECT: leaving the test before join() would destroy a running
    // std::thread and end the program.
    EXPECT_TRUE(TestWait::until([&] { return asked.load() > 0; }));
    stop = true;
    reader.join();
    // Comes after join(), because the reader uses the installed lookup until it stops.
    BandPlanLookup::install(nullptr);
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace

namespace {

// The row of the band's segment with the comment ("HAM BAND" or "" for a sub-band).
int rowOf(const BandPlanController &plan, const QString &band, const QString &comment)
{
    const QList<BandPlan> &rows = plan.bandPlanArray();
    // The first match wins; -1 means no such row and must not be passed on as an index.
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).bandStr == band && rows.at(row).comment == comment)
            return row;
    }
    return -1;
}

TEST_F(BandPlanFixture, TableEditsKeepSubBandsInsideTheirBand)
{
    // The added 11M line has no comment and no HAM BAND line of its own, which the last step
    // needs.
    load("USA", planOf(12) + "029000000\t029100000\tUSB\t99\t11M\n");
    BandPlanTableModel model(plan.get());
    const int cw = rowOf(*plan, "20M", "");
    ASSERT_GE(cw, 0);
    // An upper edge above the band's is stored as the band's edge.
    EXPECT_TRUE(model.setData(model.index(cw, 1), QStringLiteral("14.5"), Qt::EditRole));
    EXPECT_DOUBLE_EQ(plan->bandPlanArray().at(rowOf(*plan, "20M", "")).upperLimit, 14.35);
    EXPECT_TRUE(plan->saveEnabled());

    // A lower edge above the upper one beeps and keeps both.
    const int before = host.beeps;
    // 14.4 is above the stored upper edge of 14.35, so the edit is refused as a whole, not clamped
    // as the upper edge was.
    EXPECT_FALSE(model.setData(model.index(rowOf(*plan, "20M", ""), 0), QStringLiteral("14.4"), Qt::EditRole));
    EXPECT_EQ(host.beeps, before + 1);
    EXPECT_DOUBLE_EQ(plan->bandPlanArray().at(rowOf(*plan, "20M", "")).lowerLimit, 14.0);
    EXPECT_FALSE(model.setData(model.index(rowOf(*plan, "20M", ""), 0), QStringLiteral("abc"), Qt::EditRole));
    EXPECT_EQ(host.beeps, before + 2) << "an edge that is no number";

    // Narrowing the band pulls its sub-bands inside and moves the band's edges.
    const int band = rowOf(*plan, "20M", "HAM BAND");
    // The sub-band starts as 14.0 to 14.35. Raising the band's lower edge to 14.02 and dropping
    // its upper edge to 14.05 must move both of its edges without touching its row.
    EXPECT_TRUE(model.setData(model.index(band, 0), QStringLiteral("14.02"), Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(rowOf(*plan, "20M", "HAM BAND"), 1), QStringLiteral("14.05"), Qt::EditRole));
    const BandPlan &sub = plan->bandPlanArray().at(rowOf(*plan, "20M", ""));
    EXPECT_DOUBLE_EQ(sub.lowerLimit, 14.02);
    EXPECT_DOUBLE_EQ(sub.upperLimit, 14.05);
    double lower = 0, upper = 0;
    ASSERT_TRUE(plan->getBandLimits("20M", &lower, &upper));
    EXPECT_DOUBLE_EQ(lower, 14.02);
    EXPECT_DOUBLE_EQ(upper, 14.05);

    // A sub-band whose band has no "HAM BAND" row keeps its edges.
    EXPECT_TRUE(model.setData(model.index(rowOf(*plan, "11M", ""), 1), QStringLiteral("29.2"), Qt::EditRole));
    EXPECT_DOUBLE_EQ(plan->bandPlanArray().at(rowOf(*plan, "11M", "")).upperLimit, 29.2);
}

// The table's looks: edges to five decimals, the radio's modes bold, others
// grey, broadcast rows grey throughout.
TEST_F(BandPlanFixture, TableDrawsRadioModesBoldOtherModesAndBroadcastRowsGrey)
{
    // Three segments are fewer than a valid plan needs, but their rows stay in the array, and the
    // rows are all this test uses.
    load("USA", twentyMetres + "009400000\t009900000\tAM\t0\t31M\tBROADCAST\n");
    host.radioModes = QStringList{QStringLiteral("CW"), QStringLiteral("USB"), QStringLiteral("AM")};
    BandPlanTableModel model(plan.get());
    const int band = rowOf(*plan, "20M", "HAM BAND");
    const int broadcast = rowOf(*plan, "31M", "BROADCAST");
    ASSERT_GE(broadcast, 0);
    const QColor grey(Qt::gray);
    const QColor normal(Qt::darkBlue);

    EXPECT_EQ(model.data(model.index(band, 0), Qt::DisplayRole).toString(), QStringLiteral("14.00000"));
    // Editing gets six decimals, one more than the display.
    EXPECT_EQ(model.data(model.index(band, 1), Qt::EditRole).toString(), QStringLiteral("14.350000"));
    EXPECT_TRUE(model.data(model.index(band, 3), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model.data(model.index(band, 3), Qt::ForegroundRole).value<QColor>(), normal);
    EXPECT_EQ(model.data(model.index(band, 4), Qt::ForegroundRole).value<QColor>(), normal);
    EXPECT_FALSE(model.data(model.index(band, 4), Qt::FontRole).isValid()) << "only the mode column changes font";

    // The model was not told of this change: it asks the host again whenever a cell is drawn. Only
    // the mode cell turns grey; the edges keep the normal colour.
    host.radioModes = QStringList{QStringLiteral("CW")};
    EXPECT_FALSE(model.data(model.index(band, 3), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model.data(model.index(band, 3), Qt::ForegroundRole).value<QColor>(), grey);
    EXPECT_EQ(model.data(model.index(band, 0), Qt::ForegroundRole).value<QColor>(), normal);

    host.radioModes = QStringList{QStringLiteral("AM")};
    for (int column = 0; column < model.columnCount(); ++column)
        EXPECT_EQ(model.data(model.index(broadcast, column), Qt::ForegroundRole).value<QColor>(), grey) << column;
    // Bold depends only on the radio having the mode, so a broadcast row can be grey and bold at
    // once.
    EXPECT_TRUE(model.data(model.index(broadcast, 3), Qt::FontRole).value<QFont>().bold());
}

} // namespace
