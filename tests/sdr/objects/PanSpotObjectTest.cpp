/*
 * Checks how spots are compared, ordered, copied and archived. Likeness needs the same call and a
 * close frequency, and the call is optional, so an absent one differs from an empty one. A copy
 * and a trip through the archive must keep the same fields.
 */
#include "sdr/objects/PanSpotObject.h"

#include <QCborValue>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

PanSpotObject spotOf(const QString &call, double megahertz)
{
    PanSpotObject spot;
    spot.combinedCallsign = call;
    spot.megahertz = megahertz;
    return spot;
}

} // namespace

TEST(PanSpotObjectTest, SimilarSpotsShareTheCallAndLieWithin100Hz)
{
    struct Case
    {
        const char *otherCall;
        double a;
        double b;
        bool similar;
    };
    // Offsets are in megahertz: 0.00009 is 90 Hz and similar, 0.00011 is 110 Hz and not. Two cases
    // lie nominally 100 Hz apart and still differ, because rounding in the doubles decides at the
    // limit itself. Calls compare by exact case, and NaN is near nothing.
    for (const Case &c : {Case{"DL1ABC", 14.025, 14.02509, true}, Case{"DL1ABC", 14.025, 14.02511, false},
                          Case{"DL1ABC", 14.025, 14.0251, true}, Case{"DL1ABC", 0.0, 0.0001, false},
                          Case{"dl1abc", 14.025, 14.025, false},
                          Case{"DL1ABC", 14.025, std::numeric_limits<double>::quiet_NaN(), false}}) {
        EXPECT_EQ(spotOf(QStringLiteral("DL1ABC"), c.a).similarSpot(spotOf(QString::fromLatin1(c.otherCall), c.b)),
                  c.similar)
            << c.otherCall << " " << c.a << " " << c.b;
    }
    EXPECT_TRUE(PanSpotObject().duplicatesCall(PanSpotObject())) << "two new records share the empty call";
}

TEST(PanSpotObjectTest, FrequencyOrderRunsFromTheHighestDown)
{
    const PanSpotObject twenty = spotOf(QStringLiteral("A"), 14.025);
    const PanSpotObject forty = spotOf(QStringLiteral("B"), 7.010);
    // A negative result puts the higher frequency first in a sort.
    EXPECT_EQ(twenty.compareFrequency(forty), -1);
    EXPECT_EQ(forty.compareFrequency(twenty), 1);
    EXPECT_EQ(twenty.compareFrequency(twenty), 0);
    // NaN is neither above nor below, so 0 here does not mean equal frequencies.
    EXPECT_EQ(twenty.compareFrequency(spotOf(QStringLiteral("C"), std::nan(""))), 0);
}

TEST(PanSpotObjectTest, CopiesAndArchivesKeepTheSpotButNotTheRadiosNumber)
{
    PanSpotObject spot = spotOf(QStringLiteral("JA1XYZ"), 21.074);
    spot.spotIndex = 12;
    spot.dxde = QStringLiteral("W1AW");
    spot.timestamp = QDateTime(QDate(2026, 3, 1), QTime(12, 30), Qt::UTC);
    spot.qsx_megahertz = 21.076;
    spot.mode = QStringLiteral("FT8");
    spot.comments = QStringLiteral("up 2");
    spot.trigger_action = QStringLiteral("tune");
    spot.background_color = QColor(QStringLiteral("red"));
    // Both routes go through the same checks, so a field added to one must be added to the other.
    // The index returns to 0, and action and colour come back unset.
    for (const PanSpotObject &kept : {spot.copy(), *PanSpotObject::fromArchivedData(spot.archivedData())}) {
        EXPECT_EQ(kept.combinedCallsign, spot.combinedCallsign);
        EXPECT_EQ(kept.dxde, spot.dxde);
        EXPECT_EQ(kept.timestamp, spot.timestamp);
        EXPECT_EQ(kept.megahertz, spot.megahertz);
        EXPECT_EQ(kept.qsx_megahertz, spot.qsx_megahertz);
        EXPECT_EQ(kept.mode, spot.mode);
        EXPECT_EQ(kept.comments, spot.comments);
        EXPECT_EQ(kept.spotIndex, 0);
        EXPECT_FALSE(kept.trigger_action || kept.background_color);
    }

    QCborMap withoutCall = spot.toArchive();
    withoutCall.remove(QStringLiteral("pan_spot_combined"));
    // A missing call is accepted and leaves the field unset, whereas a time of the wrong type
    // below rejects the whole archive.
    const std::optional<PanSpotObject> callless = PanSpotObject::fromArchive(withoutCall);
    ASSERT_TRUE(callless);
    EXPECT_FALSE(callless->combinedCallsign.has_value());
    EXPECT_FALSE(callless->duplicatesCall(*callless)) << "no call is nobody's call";

    QCborMap textTime = spot.toArchive();
    textTime.insert(QStringLiteral("time_stamp"), QStringLiteral("yesterday"));
    EXPECT_FALSE(PanSpotObject::fromArchive(textTime));
}
