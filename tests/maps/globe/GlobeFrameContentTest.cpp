/*
 * Checks what GlobeFrameContent puts into its slots for one frame of the globe: which contacts and
 * spots get in, where they sit, how old they count as and which labels show. The helpers build
 * spots, contacts and inputs around one fixed present time, and each test changes just the input
 * it is about. selectContacts and selectSpots are tried on their own first; the last test goes
 * through selectFrame, which skips the choice when its sources are unchanged. Slots belong to the
 * content object and are filled anew by the next choice, so pointers to them are used only before
 * that.
 */
#include "maps/globe/GlobeFrameContent.h"
#include "records/DXSpotObject.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>
#include <gtest/gtest.h>

namespace {

// A fixed present, in seconds since the epoch, so that ages come out the same on every run.
constexpr qint64 frameContentNow = 1'800'000'000;

// The index gives each spot its own call and square, so spots with different indexes never compete
// for either. The age counts back from frameContentNow.
std::shared_ptr<DXSpotObject> frameContentSpot(int index, double latitude, double longitude, qint64 ageSecs = 60)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->combinedCallsign = QStringLiteral("K%1AB").arg(index);
    spot->grid = QStringLiteral("G%1").arg(index);
    spot->locator = 8;
    spot->latitude = latitude;
    spot->longitude = longitude;
    spot->timestamp = QDateTime::fromSecsSinceEpoch(frameContentNow - ageSecs, Qt::UTC);
    return spot;
}

// Latitude and longitude 0, 0 with an empty grid makes a contact without a place.
QSORecord frameContentContact(const QString &call, double latitude, double longitude, const QString &grid = {})
{
    QSOObject qso;
    qso.setCall(call);
    qso.setGrid(grid);
    qso.setLatitude(latitude);
    qso.setLongitude(longitude);
    return makeQSORecord(std::move(qso));
}

// Everything is switched on with room for 100 of each kind, so a test that expects nothing to be
// drawn has to switch something off itself.
GlobeFrameContent::Inputs frameContentInputs()
{
    GlobeFrameContent::Inputs in;
    in.spotsWanted = 100;
    in.logSpotsWanted = 100;
    in.showSpots = in.showSpotLabels = in.showLog = in.showLogLabels = true;
    in.nowSecs = frameContentNow;
    return in;
}

} // namespace

// Contacts without a place are never drawn; one with only a grid sits at
// its square's centre for the frame while the shared record stays as it was.
TEST(GlobeFrameContent, contactsArePlacedByPositionOrGrid)
{
    // Four contacts, of which NOWHERE drops out; the others keep the order of the log, so GRIDONLY
    // comes first.
    QSOList log{frameContentContact(QStringLiteral("NOWHERE"), 0, 0),
                frameContentContact(QStringLiteral("GRIDONLY"), 0, 0, QStringLiteral("fn31")),
                frameContentContact(QString(), 10, 20), frameContentContact(QStringLiteral("LAST"), 5, 6)};
    GlobeFrameContent content;
    GlobeFrameContent::Inputs in = frameContentInputs();
    content.selectContacts(&log, in);
    ASSERT_EQ(content.numLogSpots(), 3);
    EXPECT_EQ(content.logSpot(0).call, QByteArray("GRIDONLY"));
    // Square fn31 starts at 40 + 1 = 41 north and -80 + 3 * 2 = -74 east; half a square more, 0.5
    // and 1 degree, gives 41.5 and -73. Lower case letters must work as well.
    EXPECT_NEAR(content.logSpot(0).latitude, 41.5, 1e-9);
    EXPECT_NEAR(content.logSpot(0).longitude, -73.0, 1e-9);
    EXPECT_EQ(log[1]->latitude(), 0.0);
    // A contact without a call is still drawn, with asterisks in place of the call.
    EXPECT_EQ(content.logSpot(1).call, QByteArray("****"));

    in.logSpotsWanted = 2;
    content.selectContacts(&log, in);
    EXPECT_EQ(content.numLogSpots(), 2);
    // The plus sign turns each lambda into a plain function pointer; without it the four would
    // have different types and could not share one list.
    for (auto change : {+[](GlobeFrameContent::Inputs &i) { i.rotating = true; },
                        +[](GlobeFrameContent::Inputs &i) { i.logUsable = false; },
                        +[](GlobeFrameContent::Inputs &i) { i.showLog = i.showLogLabels = false; },
                        +[](GlobeFrameContent::Inputs &i) { i.logSpotsWanted = -3; }}) {
        // Fresh inputs each time, so that each change has to empty the selection by itself. The
        // first one meets the two contacts chosen above and so also shows that old slots are given
        // up.
        GlobeFrameContent::Inputs off = frameContentInputs();
        change(off);
        content.selectContacts(&log, off);
        EXPECT_EQ(content.numLogSpots(), 0);
    }
}

TEST(GlobeFrameContent, spotCountIsHeldToTheSlots)
{
    SpotsArray spots;
    for (int i = 0; i < 4200; ++i)
        spots.append(frameContentSpot(i, (i % 160) - 80.0, (i % 360) - 180.0, i));
    GlobeFrameContent content;
    GlobeFrameContent::Inputs in = frameContentInputs();
    // More than the 4200 spots on offer, so neither the wish nor the list sets the limit, only the
    // 4096 slots.
    in.spotsWanted = 5000;
    content.selectSpots(&spots, nullptr, in);
    EXPECT_EQ(content.numSpots(), 4096);
    // A negative number counts as none and also clears the 4096 spots chosen before.
    in.spotsWanted = -1;
    content.selectSpots(&spots, nullptr, in);
    EXPECT_EQ(content.numSpots(), 0);
    content.selectSpots(nullptr, nullptr, frameContentInputs());
    EXPECT_EQ(content.numSpots(), 0);
}

// The shown spot takes slot 0 (age 9); a spot whose label would overlap a
// placed one keeps its circle but hides its label; ages by time stamp.
TEST(GlobeFrameContent, slotZeroAgesAndLabelOverlap)
{
    // The last spot is also in the list, yet the count below stays at four: it must not be given a
    // second slot.
    auto last = frameContentSpot(0, 50.0, 10.0);
    const SpotsArray spots{last,
                           frameContentSpot(1, 50.5, 13.0, 200),   // overlaps the last spot
                           frameContentSpot(2, 50.8, 10.0, 1000),  // 0.8 degrees north: clear
                           frameContentSpot(3, -20.0, 100.0, 4000)};
    GlobeFrameContent content;
    content.selectSpots(&spots, last, frameContentInputs());
    ASSERT_EQ(content.numSpots(), 4);
    EXPECT_EQ(content.spot(0).age, 9);
    EXPECT_TRUE(content.spot(0).labelVisible);
    // The order of the slots after the first is not what is tested here, so they are found by
    // their calls.
    std::map<QByteArray, const GlobeFrameContent::SpotSlot *> byCall;
    for (int i = 1; i < 4; ++i)
        byCall[content.spot(i).call] = &content.spot(i);
    EXPECT_FALSE(byCall.at("K1AB")->labelVisible);
    // Ages are steps, not seconds: 200 s gives 6, 1000 s gives 7 and 4000 s gives 8. The last spot
    // has 9 although it is just 60 s old, because of its slot.
    EXPECT_EQ(byCall.at("K1AB")->age, 6);
    EXPECT_TRUE(byCall.at("K2AB")->labelVisible);
    EXPECT_EQ(byCall.at("K2AB")->age, 7);
    EXPECT_EQ(byCall.at("K3AB")->age, 8);

    // While the globe turns, only the label in slot 0 stays; the other spots keep their slots and
    // lose just their labels.
    GlobeFrameContent::Inputs rotating = frameContentInputs();
    rotating.rotating = true;
    content.selectSpots(&spots, last, rotating);
    EXPECT_TRUE(content.spot(0).labelVisible);
    for (int i = 1; i < content.numSpots(); ++i)
        EXPECT_FALSE(content.spot(i).labelVisible);
}

// A label shows when it overlaps no label shown before it, however the
// spots lie: crowded, on cell edges, at exactly the box's distance, far out
// of range or not numbers at all.
TEST(GlobeFrameContent, labelOverlapAgreesWithThePairwiseRule)
{
    SpotsArray spots;
    int index = 0;
    for (int i = 0; i < 1500; ++i) {
        // The 1500 spots are folded into a field 12 degrees high and 40 wide, far too small for
        // all their labels. For i = 33, 12.21 wraps to 0.21, which gives latitude -5.79.
        const double latitude = std::fmod(i * 0.37, 12.0) - 6.0;
        const double longitude = std::fmod(i * 2.9, 40.0) - 20.0;
        // The index runs on into the second loop, so the edge spots get calls and squares of their
        // own too.
        spots.append(frameContentSpot(index++, latitude, longitude, i));
    }
    // Pairs such as 0.75 and 0.7499 or 3.5 and 3.4999 lie on either side of a limit, where a
    // search by cells and a direct comparison would most easily disagree.
    const double edges[][2] = {{0.0, 3.5},       {0.0, 7.0},     {0.75, 0.0},   {1.5, 0.0},    {-0.75, -3.5},
                               {0.7499, 3.4999}, {0.8, 3.6},     {-0.8, -3.6},  {89.9, 179.9}, {-89.9, -179.9},
                               {1e6, 1e6},       {1e6, 1e6 + 1}, {999.9, 999.9}, {1000.2, 1001.5}, {qQNaN(), 0.0},
                               {0.0, qInf()}};
    for (const auto &edge : edges)
        spots.append(frameContentSpot(index++, edge[0], edge[1]));
    GlobeFrameContent content;
    GlobeFrameContent::Inputs in = frameContentInputs();
    in.spotsWanted = 4096;
    content.selectSpots(&spots, nullptr, in);
    // The test leaves open how many of the 16 edge spots get a slot, as some have no usable
    // position.
    ASSERT_GE(content.numSpots(), 1500);
    std::vector<const GlobeFrameContent::SpotSlot *> shown;
    int hidden = 0;
    for (int i = 0; i < content.numSpots(); ++i) {
        const GlobeFrameContent::SpotSlot &slot = content.spot(i);
        // Only labels that are shown count. A hidden label blocks nothing, so a spot overlapping
        // just hidden ones must show its own, and the slots have to be checked in order.
        const bool overlaps = std::any_of(shown.begin(), shown.end(), [&](const GlobeFrameContent::SpotSlot *other) {
            return GlobeFrameContent::overlapping(other->latitude, other->longitude, slot.latitude, slot.longitude);
        });
        EXPECT_EQ(slot.labelVisible, !overlaps) << i << " at " << slot.latitude << ", " << slot.longitude;
        if (slot.labelVisible)
            shown.push_back(&slot);
        else
            ++hidden;
    }
    // Makes sure that the field really was crowded; with few overlaps the comparison above would
    // prove little.
    EXPECT_GT(hidden, 1000);
}

TEST(GlobeFrameContent, callsAreCutAtACharacterBoundary)
{
    EXPECT_EQ(GlobeFrameContent::slotCall(QString()), QByteArray("****"));
    EXPECT_EQ(GlobeFrameContent::slotCall(QString(70, QLatin1Char('A'))).size(), 63);
    // Each of these letters takes two bytes in UTF-8. A cut at 63 bytes would split the 32nd
    // letter, so the call ends after 31 whole ones, at 62 bytes.
    const QByteArray cut = GlobeFrameContent::slotCall(QString(40, QChar(0x00E9)));
    EXPECT_EQ(cut.size(), 62);
    EXPECT_EQ(QString::fromUtf8(cut), QString(31, QChar(0x00E9)));
}

// Paths by the propagation pop-up; the mean reporter distance of those drawn.
TEST(GlobeFrameContent, propagationPathsByBand)
{
    // Title "Current" compares the spot with the current band, while a band as title wins over the
    // current band. Case does not matter: "40M" matches "40m".
    const struct
    {
        int index;
        const char *title;
        const char *currentBand;
        const char *spotBand;
        bool shown;
    } cases[] = {{0, "", "20m", "20m", false},  {1, "All", "", "40m", true},
                 {2, "Current", "20m", "20m", true}, {2, "Current", "20m", "40m", false},
                 {2, "40M", "20m", "40m", true},     {3, "40M", "", "40m", true},
                 {3, "20M", "", "40m", false}};
    for (const auto &c : cases) {
        auto spot = frameContentSpot(5, 1, 1);
        spot->band = QString::fromLatin1(c.spotBand);
        GlobeFrameContent::Inputs in = frameContentInputs();
        in.propagationIndex = c.index;
        in.propagationTitle = QString::fromLatin1(c.title);
        in.currentBand = QString::fromLatin1(c.currentBand);
        // The index is tested beside bandTest, so what bandTest itself answers for index 0 is left
        // open.
        EXPECT_EQ(GlobeFrameContent::bandTest(*spot, in) && c.index != 0, c.shown) << c.index << c.spotBand;
    }

    auto near = frameContentSpot(1, 10, 10);
    near->origin = DXSpotObject::OriginTelnet;
    near->reportingDistance = 1000;
    auto far = frameContentSpot(2, 40, 40);
    far->origin = DXSpotObject::OriginWSJTX;
    far->reportingDistance = 3000;
    far->reportingLatitude = 45;
    // A looked-up spot has no path and must stay out of the mean: (1000 + 3000) / 2 is 2000,
    // whereas counting it with distance 0 would give about 1333.
    auto lookup = frameContentSpot(3, -40, 40);
    lookup->origin = DXSpotObject::OriginLookup;
    const SpotsArray spots{near, far, lookup};
    GlobeFrameContent content;
    GlobeFrameContent::Inputs in = frameContentInputs();
    in.propagationIndex = 1;
    content.selectSpots(&spots, nullptr, in);
    EXPECT_DOUBLE_EQ(content.meanPropagationDistance(), 2000.0);
}

// A frame chooses again only when something the walks read has changed: the
// same inputs, log, last spot and spot objects keep the slots as they are,
// even with the list copied anew (as the delegate hands it over each frame).
TEST(GlobeFrameContent, frameChoosesAgainOnlyWhenItsSourcesChange)
{
    const auto log = std::make_shared<const QSOList>(QSOList{frameContentContact(QStringLiteral("W1AW"), 41, -72)});
    const SpotsArray spots{frameContentSpot(1, 10, 10), frameContentSpot(2, 20, 20)};
    const auto lastSpot = frameContentSpot(3, 30, 30);
    const GlobeFrameContent::Inputs in = frameContentInputs();

    // One step between two frames. apply may alter copies of the sources or the content itself,
    // and choosesAgain is what the second selectFrame should then return.
    struct Change
    {
        const char *what;
        std::function<void(std::shared_ptr<const QSOList> &, SpotsArray &, std::shared_ptr<const DXSpotObject> &,
                           GlobeFrameContent::Inputs &, GlobeFrameContent &)>
            apply;
        bool choosesAgain;
    };
    // Objects are compared by identity, not by what they hold: a new log with the same contacts or
    // a new spot with the same values forces a new choice, while a new list of the same spot
    // objects does not.
    const std::vector<Change> changes{
        {"nothing, list copied", [](auto &, auto &s, auto &, auto &, auto &) { s = SpotsArray(s.cbegin(), s.cend()); },
         false},
        {"a second later", [](auto &, auto &, auto &, auto &i, auto &) { ++i.nowSecs; }, true},
        {"band", [](auto &, auto &, auto &, auto &i, auto &) { i.currentBand = QStringLiteral("40M"); }, true},
        {"rotating", [](auto &, auto &, auto &, auto &i, auto &) { i.rotating = true; }, true},
        {"new log snapshot", [](auto &l, auto &, auto &, auto &, auto &) { l = std::make_shared<const QSOList>(*l); },
         true},
        {"other last spot", [](auto &, auto &, auto &last, auto &, auto &) { last = nullptr; }, true},
        {"spot replaced", [](auto &, auto &s, auto &, auto &, auto &) { s[1] = frameContentSpot(2, 20, 20); }, true},
        {"spots reordered", [](auto &, auto &s, auto &, auto &, auto &) { s.swapItemsAt(0, 1); }, true},
        {"spot dropped", [](auto &, auto &s, auto &, auto &, auto &) { s.removeLast(); }, true},
        {"selection forgotten", [](auto &, auto &, auto &, auto &, auto &c) { c.forgetSelection(); }, true},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        // A new content object has nothing chosen yet, so its first frame must report a choice;
        // without that the second answer would mean nothing.
        GlobeFrameContent content;
        ASSERT_TRUE(content.selectFrame(log, spots, lastSpot, in));
        auto nextLog = log;
        auto nextSpots = spots;
        std::shared_ptr<const DXSpotObject> nextLast = lastSpot;
        auto nextIn = in;
        change.apply(nextLog, nextSpots, nextLast, nextIn, content);
        EXPECT_EQ(content.selectFrame(nextLog, nextSpots, nextLast, nextIn), change.choosesAgain);
        // What a frame shows is what a fresh choice shows.
        GlobeFrameContent fresh;
        // An object without a past has to choose, so its slots show what is right for the changed
        // sources. A frame wrongly kept would differ from it, for example in a spot's age.
        fresh.selectFrame(nextLog, nextSpots, nextLast, nextIn);
        ASSERT_EQ(content.numSpots(), fresh.numSpots());
        ASSERT_EQ(content.numLogSpots(), fresh.numLogSpots());
        for (int i = 0; i < fresh.numSpots(); ++i) {
            EXPECT_EQ(content.spot(i).call, fresh.spot(i).call);
            EXPECT_EQ(content.spot(i).age, fresh.spot(i).age);
            EXPECT_EQ(content.spot(i).labelVisible, fresh.spot(i).labelVisible);
        }
    }
}
