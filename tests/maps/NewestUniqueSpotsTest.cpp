/*
 * Checks which spots NewestUniqueSpots picks and how far it looks to find them. plainSelection
 * works out the answer the slow way, by sorting the whole list, and the random rounds hold the
 * walk to it both in one go with rest() and in slices with take(). The other tests use lists whose
 * outcome can be worked out by hand, and count calls to the filter to see that the walk stops
 * early. Whole selections are compared by spot pointer and by order, so an equal copy of a spot
 * would not pass.
 */
#include "maps/NewestUniqueSpots.h"
#include "records/DXSpotObject.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QDateTime noon(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());

// The rule in its plainest form: the filter's spots, sorted newest first
// with equal times in list order, then one per call and one per square.
SpotsArray plainSelection(const SpotsArray &spots, bool includeSkimmers, const NewestUniqueSpots::Filter &filter)
{
    SpotsArray newestFirst;
    for (const DXSpotPtr &spot : spots) {
        if (filter(*spot))
            newestFirst.append(spot);
    }
    // An invalid time compares as earlier than a valid one, so spots without a time come last. The
    // sort must be stable, or equal times would lose their list order.
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const DXSpotPtr &a, const DXSpotPtr &b) { return a->timestamp > b->timestamp; });
    QSet<QString> calls;
    QSet<QString> grids;
    SpotsArray chosen;
    for (const DXSpotPtr &spot : newestFirst) {
        // A spot refused here leaves its call free, so an older spot of the same call that has a
        // position can still be chosen.
        if (spot->locator == 0 || (spot->dxde_skimmer && !includeSkimmers) || spot->combinedCallsign.isEmpty()
            || calls.contains(spot->combinedCallsign))
            continue;
        // The call is used up before the square is looked at: if the newest K1AB lies in a taken
        // square, an older K1AB in a free square is dropped too.
        calls.insert(spot->combinedCallsign);
        if (spot->grid.isEmpty() || grids.contains(spot->grid))
            continue;
        grids.insert(spot->grid);
        chosen.append(spot);
    }
    return chosen;
}

// Few calls, squares and times, so that calls, squares and times repeat;
// now and then no time, no square, no position or a skimmer.
SpotsArray randomSpots(QRandomGenerator &random, int count)
{
    SpotsArray spots;
    for (int i = 0; i < count; ++i) {
        auto spot = std::make_shared<DXSpotObject>();
        spot->combinedCallsign = QStringLiteral("K%1AB").arg(random.bounded(40));
        spot->grid = random.bounded(10) == 0 ? QString() : QStringLiteral("FN%1").arg(random.bounded(25));
        spot->locator = qint16(random.bounded(8) == 0 ? 0 : 1);
        spot->dxde_skimmer = random.bounded(3) != 0;
        // One spot in twenty keeps its unset time; the rest share 15 minute marks, 12:00 to 12:14,
        // so long lists are full of ties.
        if (random.bounded(20) != 0)
            spot->timestamp = noon.addSecs(60 * random.bounded(15));
        spots.append(spot);
    }
    return spots;
}

DXSpotPtr spotOf(const char *call, const char *grid, int minutesAgo, int locator = 1, bool skimmer = false)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->combinedCallsign = QString::fromLatin1(call);
    spot->grid = QString::fromLatin1(grid);
    spot->locator = qint16(locator);
    spot->dxde_skimmer = skimmer;
    spot->timestamp = noon.addSecs(-60 * minutesAgo);
    return spot;
}

// Sorted, so a test can name the expected calls without knowing the order of selection; a call
// chosen twice would still show up twice.
QStringList callsOf(const SpotsArray &spots)
{
    QStringList calls;
    for (const DXSpotPtr &spot : spots)
        calls.append(spot->combinedCallsign);
    calls.sort();
    return calls;
}

} // namespace

TEST(NewestUniqueSpots, OneSpotPerCallAndPerGridSquare)
{
    // Kept in a variable because both K1ABC spots have the same call, and only the pointer tells
    // which of them was chosen.
    const DXSpotPtr newer = spotOf("K1ABC", "FN42", 1);
    const SpotsArray spots{spotOf("K1ABC", "FN31", 5), newer, spotOf("W1XYZ", "FN42", 2), spotOf("G3AAA", "IO91", 3),
                           spotOf("NOPOS", "JO01", 1, 0), spotOf("NOGRID", "", 1), spotOf("SKIM", "KP20", 1, 1, true)};
    const SpotsArray unique = NewestUniqueSpots(spots, false).rest();
    // The newer K1ABC wins its call, and FN42 over W1XYZ; no position, no
    // grid and the skimmer drop out.
    EXPECT_EQ(callsOf(unique), (QStringList{QStringLiteral("G3AAA"), QStringLiteral("K1ABC")}));
    EXPECT_TRUE(unique.contains(newer));
    EXPECT_TRUE(callsOf(NewestUniqueSpots(spots, true).rest()).contains(QStringLiteral("SKIM")));
    EXPECT_TRUE(NewestUniqueSpots({}, true).rest().isEmpty());
}

TEST(NewestUniqueSpots, ChoosesAsTheWholeSortedListWouldInEveryOrder)
{
    // The fixed seed gives the same lists on every run, so a failing round can be repeated.
    QRandomGenerator random(148);
    // The second filter refuses 13 of the 40 calls: 3, 13, 23 and 30 to 39. A refused spot must
    // claim neither its call nor its square.
    const NewestUniqueSpots::Filter filters[] = {
        [](const DXSpotObject &) { return true; },
        [](const DXSpotObject &spot) { return !spot.combinedCallsign.contains(u'3'); },
    };
    for (int round = 0; round < 60; ++round) {
        SpotsArray spots = randomSpots(random, 1 + random.bounded(300));
        // Oldest first, as the store appends; newest first; any order.
        if (round % 3 == 0)
            std::stable_sort(spots.begin(), spots.end(),
                             [](const DXSpotPtr &a, const DXSpotPtr &b) { return a->timestamp < b->timestamp; });
        else if (round % 3 == 1)
            std::stable_sort(spots.begin(), spots.end(),
                             [](const DXSpotPtr &a, const DXSpotPtr &b) { return a->timestamp > b->timestamp; });
        for (const auto &filter : filters) {
            for (bool skimmers : {false, true}) {
                const SpotsArray expected = plainSelection(spots, skimmers, filter);
                EXPECT_EQ(NewestUniqueSpots(spots, skimmers, filter).rest(), expected)
                    << "round " << round << " skimmers " << skimmers;
                // Taken in slices of a few spots looked at, the same spots.
                NewestUniqueSpots sliced(spots, skimmers, filter);
                SpotsArray taken;
                // take() adds to the list it is given and returns true once the walk is over, so
                // the loop needs no body. The slice is 1 to 7 spots, depending on the round.
                while (!sliced.take(1 + round % 7, taken)) {
                }
                EXPECT_EQ(taken, expected) << "round " << round << " skimmers " << skimmers << " in slices";
            }
        }
    }
}

TEST(NewestUniqueSpots, AsksTheFilterOnlyAsFarAsTheWalkGoes)
{
    SpotsArray spots;
    for (int i = 0; i < 10000; ++i) {
        auto spot = std::make_shared<DXSpotObject>();
        spot->combinedCallsign = QStringLiteral("W%1X").arg(i);
        spot->grid = QStringLiteral("EM%1").arg(i);
        spot->locator = 1;
        spot->timestamp = noon.addSecs(i);
        spots.append(spot);
    }
    int asked = 0;
    // Every second question is answered yes. The walk starts at the newest spot, the last one:
    // 9999 is refused, 9998 taken, 9997 refused, 9996 taken, which makes four questions for two
    // results.
    NewestUniqueSpots walk(spots, false, [&asked](const DXSpotObject &) { return ++asked % 2 == 0; });
    EXPECT_EQ(walk.next(), spots.at(9998));
    EXPECT_EQ(walk.next(), spots.at(9996));
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(NewestUniqueSpots({}, true).next(), nullptr);

    // A slice looks at no more spots than it is given.
    asked = 0;
    NewestUniqueSpots sliced(spots, false, [&asked](const DXSpotObject &) { return ++asked > 0; });
    SpotsArray taken;
    // False because 8000 spots are still to be looked at. Calls and squares are all different
    // here, so each spot looked at is also taken.
    EXPECT_FALSE(sliced.take(2000, taken));
    EXPECT_EQ(asked, 2000);
    EXPECT_EQ(taken.size(), 2000);
    EXPECT_EQ(taken.constFirst(), spots.constLast());
    SpotsArray none;
    EXPECT_TRUE(NewestUniqueSpots({}, true).take(2000, none));
    EXPECT_TRUE(none.isEmpty());
}
