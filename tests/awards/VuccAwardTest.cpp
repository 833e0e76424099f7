/*
 * Checks how contacts turn into counts per four-character grid square, first through the counting
 * functions alone and then through the data source with a fake host. The counting tests build
 * contacts from a struct of fields and pass the log straight in, so neither host nor preferences
 * play a part. The data source tests set preferences and the host's log first, build the source,
 * run a pass and then look at what it shows, stores and reports.
 */
#include "awards/AwardsVUCCDataSource.h"
#include "awards/VuccCounting.h"
#include "core/ModeAndBandTables.h"
#include "platform/Preferences.h"
#include "tests/awards/AwardTestContacts.h"
#include "tests/awards/FakeAwardsHost.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace vucctest {

// Made for designated initialisers, so a test names only the fields it is about; they must be
// named in the order declared here. The defaults describe a contact that passes the VUCC-only
// rules but has no grid, and so counts nowhere until one is given.
struct VuccContactFields
{
    QString grid{};
    double megahertz = 144.2;
    QDateTime start{}; // absent: in 2020
    QString received{};
    qint32 confirmedBits = 0;
    QString myGrid{};
    QString call = QStringLiteral("W1AW");
    // Needed because an invalid start is replaced by the 2020 default; this flag is the way to get
    // a contact with no start at all.
    bool withoutStart = false;
};

QSORecord vuccContact(const VuccContactFields &fields)
{
    // The band stays 2M whatever frequency is given, so a test that changes the frequency changes
    // nothing else.
    AwardTestContact contact(fields.call, 291, QStringLiteral("2M"));
    contact.qso.setGrid(fields.grid);
    contact.qso.setRx_frequency(fields.megahertz);
    if (!fields.withoutStart)
        contact.qso.setQso_start(fields.start.isValid() ? fields.start
                                                        : QDateTime(QDate(2020, 6, 1), QTime(12, 0), QTimeZone::utc()));
    else
        contact.qso.setQso_start(QDateTime());
    contact.qso.setConfirmed_by(fields.confirmedBits);
    contact.qso.setMy_grid(fields.myGrid);
    return contact.confirmedBy(fields.received).record();
}

// The pointer leads into the table, so callers keep the table in a local variable while they use
// it.
const vucc_award *square(const VuccTable &table, const char *grid) { return table.find(QString::fromLatin1(grid)); }

class VuccAwardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildModeAndBandTables();
        Preferences prefs;
        // Tests below leave the distance option on or store counts, and a source built later would
        // pick these up.
        for (const char *key : {"awards_vucc_worked", "awards_vucc_confirmed", "awards_vucc_only",
                                "awards_vucc_check_grids"})
            prefs.remove(QString::fromLatin1(key));
    }
    // Counts without a data source. The inputs hold only the VUCC-only choice, so no distance
    // limit applies and nothing cuts the count short.
    static VuccTable counted(const QSOList &log, bool vuccOnly = true)
    {
        VuccCounting::Inputs inputs;
        inputs.vuccOnly = vuccOnly;
        return VuccCounting::count(&log, inputs).table;
    }
    void pass(AwardsVUCCDataSource &source)
    {
        // Handles events queued by the pass before the test looks at the results.
        source.fillInVUCCStats(nullptr);
        QCoreApplication::processEvents();
    }

    FakeAwardsHost host;
};

TEST_F(VuccAwardTest, GridPiecesCountInEachValidFourCharacterSquare)
{
    // The first contact counts in two squares. The second is cut to FN42, and the third adds only
    // FN42 again, since its other pieces are too short or have letters beyond R, the last field
    // letter. The remaining two give nothing, which leaves three rows with FN42 at 2.
    const VuccTable table = counted({vuccContact({.grid = QStringLiteral("fn31,FN32")}),
                                     vuccContact({.grid = QStringLiteral("FN42ab")}),
                                     vuccContact({.grid = QStringLiteral(" fn42 , xx99, FN4, ZZ00,")}),
                                     vuccContact({.grid = QStringLiteral("FN4")}), vuccContact({})});
    ASSERT_EQ(table.rows.size(), 3);
    EXPECT_EQ(square(table, "FN31")->worked, 1);
    EXPECT_EQ(square(table, "FN32")->worked, 1);
    EXPECT_EQ(square(table, "FN42")->worked, 2);
    // Sorted by grid, each at its square's centre.
    EXPECT_EQ(table.rows.at(0).grid, QStringLiteral("FN31"));
    // F is the sixth letter, so longitude is -180 + 5 × 20 + 4 × 2 + 1 = -71; N is the fourteenth,
    // so latitude is -90 + 13 × 10 + 2 + 0.5 = 42.5.
    EXPECT_DOUBLE_EQ(square(table, "FN42")->latitude, 42.5);
    EXPECT_DOUBLE_EQ(square(table, "FN42")->longitude, -71.0);
    // The list keeps the order and the repeat of the text: JO31 comes back twice, with case,
    // spaces and extra characters dealt with.
    EXPECT_EQ(VuccCounting::squaresOf(QStringLiteral("jo31,  io91xx,jo31")),
              (QStringList{QStringLiteral("JO31"), QStringLiteral("IO91"), QStringLiteral("JO31")}));
}

TEST_F(VuccAwardTest, VuccOnlyKeepsContactsAfter1983OnFiftyMegahertzAndUp)
{
    const QDateTime epoch(QDate(1983, 1, 1), QTime(0, 0), QTimeZone::utc());
    // Each of the first three fails one rule only: too low a frequency, no start, a start exactly
    // at the epoch. The fourth shows where the limits lie: 50.0 MHz itself is enough, but the
    // start must be later than the epoch, here by one second.
    const QSOList log = {vuccContact({.grid = QStringLiteral("FN31"), .megahertz = 28.4}),
                         vuccContact({.grid = QStringLiteral("FN32"), .withoutStart = true}),
                         vuccContact({.grid = QStringLiteral("FN33"), .start = epoch}),
                         vuccContact({.grid = QStringLiteral("FN34"), .megahertz = 50.0, .start = epoch.addSecs(1)})};
    const VuccTable vuccOnly = counted(log, true);
    ASSERT_EQ(vuccOnly.rows.size(), 1);
    EXPECT_EQ(vuccOnly.rows.at(0).grid, QStringLiteral("FN34"));
    EXPECT_EQ(counted(log, false).rows.size(), 4);
}

TEST_F(VuccAwardTest, EveryContactCountsOnceAndACutStopsAfterTheContactInHand)
{
    // Lengths around the contacts a pass reads ahead, with and without the
    // option (every contact here counts either way).
    const QStringList squares{QStringLiteral("FN30"), QStringLiteral("FN31"), QStringLiteral("FN32")};
    // Squares repeat every three contacts and each call sign carries its index, so a skipped,
    // doubled or reordered contact shows up in a row's calls.
    const auto logOf = [&squares](int length) {
        QSOList log;
        for (int index = 0; index < length; ++index)
            log.append(vuccContact({.grid = squares.at(index % 3), .call = QStringLiteral("K%1X").arg(index)}));
        return log;
    };
    for (const bool vuccOnly : {false, true}) {
        for (const int length : {0, 1, 4, 5, 6, 8, 9, 17, 40}) {
            SCOPED_TRACE(testing::Message() << "vuccOnly " << vuccOnly << ", length " << length);
            const VuccTable table = counted(logOf(length), vuccOnly);
            // A log shorter than three contacts reaches only that many squares; an empty one gives
            // no rows.
            ASSERT_EQ(table.rows.size(), std::min(length, 3));
            for (const vucc_award &row : table.rows) {
                const int first = int(squares.indexOf(row.grid));
                QStringList calls;
                // Rebuilds the expected calls from the index. With length 8, FN31 has first = 1
                // and so K1X, K4X and K7X, in log order.
                for (int index = first; index < length; index += 3)
                    calls.append(QStringLiteral("K%1X").arg(index));
                EXPECT_EQ(row.worked, calls.size());
                EXPECT_EQ(row.calls, calls);
            }
        }
        const QSOList log = logOf(40);
        // The last value equals the length of the log: a stop asked for at the final contact is
        // still reported as a cut, although everything has been counted.
        for (const int polls : {1, 5, 6, 9, 40}) {
            SCOPED_TRACE(testing::Message() << "vuccOnly " << vuccOnly << ", cut at poll " << polls);
            VuccCounting::Inputs inputs;
            inputs.vuccOnly = vuccOnly;
            int polled = 0;
            // Asks to stop on the given poll and on any later one. The check is made once per
            // contact, and the contact being handled is still counted, so a cut at poll 5 leaves 5
            // worked.
            inputs.cutShort = [&polled, polls] { return ++polled >= polls; };
            const VuccCounting::Result result = VuccCounting::count(&log, inputs);
            EXPECT_TRUE(result.cutShort);
            int worked = 0;
            for (const vucc_award &row : result.table.rows)
                worked += row.worked;
            EXPECT_EQ(worked, polls);
        }
    }
}

TEST_F(VuccAwardTest, ConfirmationWordsOfEveryCountedContactAndBandsOfEach)
{
    const VuccTable table =
        counted({vuccContact({.grid = QStringLiteral("FN42"),
                              .confirmedBits = QSOObject::ConfirmedByLotw | QSOObject::ConfirmedByCard}),
                 vuccContact({.grid = QStringLiteral("FN42"),
                              .received = QStringLiteral("Y"),
                              .confirmedBits = QSOObject::ConfirmedByEqsl,
                              .call = QStringLiteral("K1ABC")})});
    const vucc_award *fn42 = square(table, "FN42");
    ASSERT_TRUE(fn42);
    EXPECT_EQ(fn42->worked, 2);
    // Only the second contact has "Y" as received; confirmation bits alone do not make a contact
    // confirmed.
    EXPECT_EQ(fn42->received, 1);
    // The first contact is not confirmed, yet its words count.
    EXPECT_EQ(fn42->confirmed_by, QStringLiteral("LoTW, CardC, eQSL"));
    EXPECT_EQ(fn42->calls, (QStringList{QStringLiteral("W1AW"), QStringLiteral("K1ABC")})) << "in the order counted";
    EXPECT_EQ(VuccCounting::callsText(*fn42), QStringLiteral("K1ABC, W1AW")) << "and in order where shown";
    EXPECT_FALSE(fn42->bands_worked.isEmpty());
    EXPECT_EQ(fn42->bands_confirmed, fn42->bands_worked); // both on the contacts' 2M band
}

TEST_F(VuccAwardTest, LocationOptionCountsOnlyContactsMadeWithin200Kilometres)
{
    host.latitude = 42.5; // FN42's centre
    host.longitude = -71.0;
    Preferences().setBool(QStringLiteral("awards_vucc_check_grids"), true);
    // The station's own grid decides, not the square worked. A missing grid, the invalid ZZ99 and
    // the distant EM12 are left out; FN43's centre lies one degree north of the host, about 111
    // km, so only the last contact counts.
    host.log = {vuccContact({.grid = QStringLiteral("FN31")}),
                vuccContact({.grid = QStringLiteral("FN32"), .myGrid = QStringLiteral("ZZ99")}),
                vuccContact({.grid = QStringLiteral("FN33"), .myGrid = QStringLiteral("EM12")}),
                vuccContact({.grid = QStringLiteral("FN34"), .myGrid = QStringLiteral("fn43")})};
    AwardsVUCCDataSource source(host);
    pass(source);
    const std::shared_ptr<const VuccTable> table = source.table();
    ASSERT_EQ(table->rows.size(), 1);
    EXPECT_EQ(table->rows.at(0).grid, QStringLiteral("FN34"));
}

TEST_F(VuccAwardTest, PassShowsTotalsAnswersReadersAndRedrawsTheMap)
{
    // Declared before the source so that it is destroyed after it; the host holds just a plain
    // pointer to it.
    NamedLock lock(QStringLiteral("com.quenbrysoftware.vlmr_vucc_lock"));
    host.vuccTableLock = &lock;
    host.log = {vuccContact({.grid = QStringLiteral("FN42")}), vuccContact({.grid = QStringLiteral("fn42")}),
                vuccContact({.grid = QStringLiteral("FN31"), .received = QStringLiteral("Y")})};
    AwardsVUCCDataSource source(host);
    EXPECT_TRUE(source.idle()); // no list to wait for
    EXPECT_TRUE(source.vuccOnly());
    QString shown;
    QObject::connect(&source, &AwardTableController::passShown, [&shown](const QString &text) { shown = text; });
    pass(source);
    EXPECT_EQ(shown, QStringLiteral("2 unique grid squares worked, 1 confirmed."));
    EXPECT_EQ(host.summaries.value(4), QStringLiteral("VUCC: 002/001"));
    EXPECT_EQ(host.mapRedraws, 1);
    // The values are states, not row positions: 1 for a square that is only worked, 2 for a
    // confirmed one. FN31 has the value 2 although it is row 0 of the array below.
    EXPECT_EQ(source.vucc_award_dictionary(),
              (QHash<QString, quint32>{{QStringLiteral("FN42"), 1}, {QStringLiteral("FN31"), 2}}));
    ASSERT_EQ(source.vucc_award_array().size(), 2);
    EXPECT_EQ(source.vucc_award_array().at(0).grid, QStringLiteral("FN31"));
    // The lookup cuts a longer grid to its square and ignores case; a square without contacts
    // gives an empty optional.
    const std::optional<VuccGridAward> fn42 = source.vuccSquare(QStringLiteral("fn42xx"));
    ASSERT_TRUE(fn42);
    EXPECT_EQ(fn42->worked, 2);
    EXPECT_FALSE(source.vuccSquare(QStringLiteral("JO31")));
    ASSERT_EQ(source.shownRowCount(), 2);
    EXPECT_EQ(source.objectValue(QStringLiteral("grid"), 1), QStringLiteral("FN42"));
    EXPECT_EQ(source.objectValue(QStringLiteral("worked"), 1), QStringLiteral("2"));
    // Row 0 is FN31, the confirmed square.
    EXPECT_EQ(source.textColor(QStringLiteral("grid"), 0, false), QColor(Qt::green));

    // Descending by worked count puts FN42 with 2 ahead of FN31 with 1, the reverse of the order
    // by grid.
    source.sortDescriptorsDidChange(QStringLiteral("worked"), false);
    EXPECT_EQ(source.objectValue(QStringLiteral("grid"), 0), QStringLiteral("FN42"));
}

TEST_F(VuccAwardTest, GainsAreReportedOnlyWithVuccOnlyOn)
{
    Preferences prefs;
    // Stored zeros are the baseline that a gain is measured against.
    prefs.setInt(QStringLiteral("awards_vucc_worked"), 0);
    prefs.setInt(QStringLiteral("awards_vucc_confirmed"), 0);
    prefs.setBool(QStringLiteral("awards_vucc_only"), false);
    host.log = {vuccContact({.grid = QStringLiteral("FN42")})};
    AwardsVUCCDataSource source(host);
    EXPECT_FALSE(source.vuccOnly());
    pass(source);
    EXPECT_TRUE(host.notifications.isEmpty());
    // The fallback of -1 tells a stored 0 from a key that is missing.
    EXPECT_EQ(prefs.intValue(QStringLiteral("awards_vucc_worked"), -1), 0); // nothing stored

    // The change of option starts the recount itself. Only the worked count rises, from 0 to 1,
    // while confirmed stays at 0, hence a single notification.
    source.optionChanged(AwardsVUCCDataSource::vuccOnlyOption, true);
    QCoreApplication::processEvents();
    ASSERT_EQ(host.notifications.size(), 1);
    EXPECT_EQ(host.notifications.at(0),
              std::make_pair(QStringLiteral("VUCC Worked"),
                             QStringLiteral("Congratulations! your VUCC worked count has increased from 0 to 1")));
    EXPECT_EQ(prefs.intValue(QStringLiteral("awards_vucc_worked"), -1), 1);
}

} // namespace vucctest
