/*
 * Checks the band map from label placing to mouse hits and lamps. Helpers build columns and spots
 * with round numbers, so that expected positions can be worked out by hand.
 * BandMapLabelLayout::layOut turns them into one label per spot, in the order given, each with an
 * anchor, a visible flag for crowding and a drawn flag. The geometry and lamp tests feed on those
 * labels, while the hit tests make their own and the style tests need none. The crowding rule is
 * checked twice, by small cases and against a slow comparison of every pair.
 */
#include "records/DXSpotObject.h"
#include "spots/views/BandMapHitTest.h"
#include "spots/views/BandMapLabelGeometry.h"
#include "spots/views/BandMapLabelLayout.h"
#include "spots/views/BandMapPainter.h"
#include "spots/views/BandMapLabelStyle.h"
#include "spots/views/BandMapLamps.h"

#include <QRandomGenerator>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Spot times are whole seconds after this moment; the 12:00 expected in the details text comes
// from it too.
const QDateTime bandMapLayoutEpoch = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// Every column 400 points high, 20M spanning 14.0 to 14.386 MHz so that
// 1 kHz is one point (the knob leaves 14 points unused).
BandMapColumns bandMapLayoutColumns()
{
    BandMapColumns columns;
    for (int band = 0; band < BandMapBands::count; ++band) {
        columns[band].shown = true;
        // Frames start 70 points apart and are 20 wide, running from y 100 to y 500. Column 5 thus
        // has its left edge at 12 + 5 * 70 = 362.
        columns[band].frame = QRectF(12 + band * 70, 100, 20, 400);
        columns[band].minimum = BandMapBands::all()[band].layoutLower;
        columns[band].maximum = BandMapBands::all()[band].layoutUpper;
    }
    // 386 kHz over the 386 usable points puts 14.020 MHz at y 120 and 14.023 MHz at y 123. The
    // crowding cases below count on this scale.
    columns[5].minimum = 14.0;
    columns[5].maximum = 14.386;
    return columns;
}

// The band number is not the column index: 20M is number 12 but column 5. Only number 12 gets a
// band name here, so a test that needs another name sets it itself.
std::shared_ptr<DXSpotObject> bandMapLayoutSpot(const QString &call, double megahertz, int secondsAfter,
                                                int bandNumber = 12)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->combinedCallsign = call;
    spot->megahertz = megahertz;
    spot->band_numeric = quint32(bandNumber);
    spot->band = bandNumber == 12 ? QStringLiteral("20M") : QString();
    spot->origin = DXSpotObject::OriginTelnet;
    spot->timestamp = bandMapLayoutEpoch.addSecs(secondsAfter);
    return spot;
}

QStringList bandMapLayoutVisible(const QList<BandMapLabel> &labels)
{
    QStringList calls;
    for (const BandMapLabel &label : labels) {
        if (label.visible)
            calls << label.spot->combinedCallsign;
    }
    return calls;
}

// The pairwise rule the sweep must give the same answer as.
QList<bool> bandMapLayoutPairwise(const QList<BandMapLabel> &labels, double clearance)
{
    // Labels that are not candidates stay true, as nothing below can hide them. No check is made
    // for a label already hidden, since such a label must still hide others.
    QList<bool> visible(labels.size(), true);
    for (qsizetype a = 0; a < labels.size(); ++a) {
        for (qsizetype b = a + 1; b < labels.size(); ++b) {
            const DXSpotObject &A = *labels[a].spot;
            const DXSpotObject &B = *labels[b].spot;
            // Labels crowd only within one band, and a gap equal to the clearance is already wide
            // enough.
            if (!BandMapLabelLayout::isCandidate(A, true) || !BandMapLabelLayout::isCandidate(B, true)
                || A.band_numeric != B.band_numeric
                || std::abs(labels[a].anchor.y() - labels[b].anchor.y()) >= clearance)
                continue;
            // Index a comes before b, so the equal sign makes the earlier one in the list lose
            // when the times are the same.
            if (A.timestamp <= B.timestamp)
                visible[a] = false;
            else
                visible[b] = false;
        }
    }
    return visible;
}

} // namespace

// Labels closer than the clearance: the older goes, on equal times the one
// earlier in the list; a hidden label still hides; far labels both stay.
TEST(BandMapLabelLayout, HidesTheOlderOfCrowdedLabels)
{
    const BandMapColumns columns = bandMapLayoutColumns();
    struct Case
    {
        const char *name;
        SpotsArray spots;
        QStringList visible;
    };
    // With a clearance of 9, spots at 14.020 and 14.023 are 3 points apart and crowd each other,
    // while 14.040 lies 20 points from 14.020 and does not. The list order is swapped between the
    // first two cases to show that time decides, not position.
    const QList<Case> cases{
        {"older first", {bandMapLayoutSpot("OLD", 14.020, 0), bandMapLayoutSpot("NEW", 14.023, 5)}, {"NEW"}},
        {"older last", {bandMapLayoutSpot("NEW", 14.020, 5), bandMapLayoutSpot("OLD", 14.023, 0)}, {"NEW"}},
        {"equal times", {bandMapLayoutSpot("FIRST", 14.020, 0), bandMapLayoutSpot("SECOND", 14.023, 0)}, {"SECOND"}},
        {"far apart", {bandMapLayoutSpot("LOW", 14.020, 0), bandMapLayoutSpot("HIGH", 14.040, 5)}, {"LOW", "HIGH"}},
        {"other bands", {bandMapLayoutSpot("K20", 14.020, 0), bandMapLayoutSpot("K40", 7.0, 5, 9)}, {"K20", "K40"}},
        // A (oldest), B within reach of both, C newest: B hides A, C hides B.
        {"chain",
         {bandMapLayoutSpot("A", 14.020, 0), bandMapLayoutSpot("B", 14.028, 5), bandMapLayoutSpot("C", 14.036, 9)},
         {"C"}},
    };
    // In the chain the labels stand at y 120, 128 and 136, so neighbours are 8 apart but A and C
    // are 16 apart. A can only be hidden by B, which C hides in turn; a layout that passed over
    // hidden labels would wrongly leave A showing.
    for (const Case &c : cases) {
        const QList<BandMapLabel> labels = BandMapLabelLayout::layOut(c.spots, columns, true, 9.0);
        EXPECT_EQ(bandMapLayoutVisible(labels), c.visible) << c.name;
    }
}

// The sweep gives what comparing every pair gives, on a crowded band.
TEST(BandMapLabelLayout, SweepMatchesEveryPair)
{
    QRandomGenerator random(90);
    SpotsArray spots;
    for (int i = 0; i < 600; ++i) {
        // 600 spots share 300 frequencies and 40 times, so close neighbours and equal times are
        // common. About a third go to band 9, where they must not hide band 12 labels at a similar
        // height.
        auto spot = bandMapLayoutSpot(QStringLiteral("S%1").arg(i), 14.0 + random.bounded(300) / 1000.0,
                                      random.bounded(40), random.bounded(3) == 0 ? 9 : 12);
        // Skimmer spots are switched on in both calculations, so these count like the others.
        spot->dxde_skimmer = random.bounded(5) == 0;
        spots << spot;
    }
    const QList<BandMapLabel> labels = BandMapLabelLayout::layOut(spots, bandMapLayoutColumns(), true, 9.0);
    // The comparison uses the anchors layOut produced, so this test covers which labels are
    // hidden, not where they are placed.
    const QList<bool> expected = bandMapLayoutPairwise(labels, 9.0);
    for (qsizetype i = 0; i < labels.size(); ++i)
        ASSERT_EQ(labels[i].visible, expected[i]) << i;
}

// Hidden skimmer spots take no part; spots off the fourteen bands, of other
// origins or on hidden bands are never drawn; the stored spots keep their
// own label fields.
TEST(BandMapLabelLayout, CandidatesAndDrawnLabels)
{
    BandMapColumns columns = bandMapLayoutColumns();
    // One point from PLAIN and nine seconds newer, so it hides PLAIN whenever skimmer spots take
    // part.
    auto skimmer = bandMapLayoutSpot("SKIM", 14.021, 9);
    skimmer->dxde_skimmer = true;
    auto plain = bandMapLayoutSpot("PLAIN", 14.020, 0);
    auto offBand = bandMapLayoutSpot("OFF", 1.0, 0, 0);
    auto lookup = bandMapLayoutSpot("LOOK", 14.100, 0);
    lookup->origin = DXSpotObject::OriginLookup;
    // Spots that cannot be drawn still get a label, which keeps each index in step with the spot
    // list.
    const QList<BandMapLabel> hidden = BandMapLabelLayout::layOut({skimmer, plain, offBand, lookup}, columns, false, 9);
    EXPECT_FALSE(hidden[0].drawn);
    EXPECT_TRUE(hidden[1].visible && hidden[1].drawn);
    // A spot without a column is parked at this point outside the map.
    EXPECT_EQ(hidden[2].anchor, QPointF(-40, -40));
    EXPECT_FALSE(hidden[2].drawn);
    EXPECT_FALSE(hidden[3].drawn);
    // The results belong in the labels. The same spot objects are laid out again below, so traces
    // left on them could carry over from one layout to the next.
    EXPECT_TRUE(plain->bandsLabelVisible);
    EXPECT_EQ(plain->bandPosition, QPointF());

    // The same pair with skimmer spots switched on: now SKIM hides PLAIN.
    const QList<BandMapLabel> shown = BandMapLabelLayout::layOut({skimmer, plain}, columns, true, 9);
    EXPECT_TRUE(shown[0].drawn);
    EXPECT_FALSE(shown[1].visible);
    // A hidden label keeps its true anchor: x is the column's left edge 362, its width 20 and 4
    // more, and y is 100 + 20 for 14.020 MHz.
    EXPECT_EQ(shown[1].anchor, QPointF(12 + 5 * 70 + 24, 120));
    // PLAIN alone would be drawn, so only the hidden column can stop it here.
    columns[5].shown = false;
    EXPECT_FALSE(BandMapLabelLayout::layOut({plain}, columns, true, 9)[0].drawn);
}

TEST(BandMapLabelStyle, AgeColoursMarksAndCutCalls)
{
    using Age = BandMapLabelStyle::Age;
    // The pairs stand on either side of the limits: 10 is still first and 11 is second, 300 is
    // still second and 301 is third. A negative age, from a spot dated ahead, counts as second and
    // not as first.
    const QList<QPair<double, Age>> ages{{10, Age::first},  {11, Age::second}, {300, Age::second},
                                         {301, Age::third}, {1801, Age::grey}, {-20, Age::second}};
    for (const auto &[seconds, age] : ages)
        EXPECT_EQ(BandMapLabelStyle::ageOf(seconds), age) << seconds;

    // An alarm outranks the call status, and below a worked call outranks the skimmer mark.
    DXSpotObject alarm;
    alarm.alarm_raised = true;
    alarm.callStatus = 2;
    EXPECT_EQ(BandMapLabelStyle::markText(BandMapLabelStyle::markOf(alarm)), QStringLiteral("*"));
    DXSpotObject workedSkimmer;
    workedSkimmer.callStatus = 1;
    workedSkimmer.dxde_skimmer = true;
    EXPECT_EQ(BandMapLabelStyle::markOf(workedSkimmer), BandMapLabelStyle::Mark::worked);
    EXPECT_EQ(BandMapLabelStyle::markText(BandMapLabelStyle::markOf(workedSkimmer)), QStringLiteral("√"));

    // A fixed width per character keeps the cuts independent of installed fonts. In a width of 30
    // three characters fit, or two when the flag is true.
    const auto tenPerChar = [](const QString &text) { return 10.0 * text.size(); };
    EXPECT_EQ(BandMapLabelStyle::cutToColumn("DL1ABCD", false, 30, tenPerChar).text, QStringLiteral("DL1"));
    EXPECT_EQ(BandMapLabelStyle::cutToColumn("DL1ABCD", true, 30, tenPerChar).text, QStringLiteral("DL"));
    // At 50 points a character not even one fits into 21, yet one is kept so that the label is
    // never empty.
    EXPECT_EQ(BandMapLabelStyle::cutToColumn("DL1ABCD", false, 21, [](const QString &t) { return 50.0 * t.size(); })
                  .text,
              QStringLiteral("D"));
    // At a width of 20 the call comes back whole, although it measures 70.
    EXPECT_EQ(BandMapLabelStyle::cutToColumn("DL1ABCD", false, 20, tenPerChar).text, QStringLiteral("DL1ABCD"));
}

// A crowded 20 m and 40 m on the Bands page of a 1280 pixel wide window (about
// 1050 pixels, thirteen columns, the default fonts): no drawn label touches
// another or the next column's scale, marks and shadows included; a scale
// mark gives way only to a label over it; a common call stays whole.
TEST(BandMapLabelGeometry, CrowdedLabelsClearEachOtherAndTheScales)
{
    const BandMapTextStyles styles;
    const BandMapLabelGeometry geometry(styles.labelFont, styles.smallFont);
    // 1053 / 13 is 81, less 2 gives a column step of 79 points.
    const double columnWidth = 1053.0 / 13 - 2;
    BandMapColumns columns;
    double x = 12;
    for (int band = 0; band < BandMapBands::count; ++band) {
        BandMapColumn &column = columns[band];
        column.shown = band != 11; // 4 m is hidden by default
        column.frame = QRectF(x, 60, 20, 500);
        column.minimum = BandMapBands::all()[band].layoutLower;
        column.maximum = BandMapBands::all()[band].layoutUpper;
        // Only a shown column moves x on, so the hidden one leaves no gap and shares its left edge
        // with the column after it.
        if (column.shown)
            x += columnWidth;
    }
    const QStringList calls = {"DL1ABC", "G4XYZ",  "F5KLM",  "EA3BCD", "I2QRS",       "SP9ABC", "OK1DEF", "HA5GHI",
                               "YO3JKL", "LZ2MNO", "OH2PQR", "SM5STU", "VP2V/W1ABCD", "OZ1YZA", "ON4BCD", "PA2BTK",
                               "JA1ABC", "K1ABC",  "W2DEF",  "VE3GHI", "VK2JKL",      "ZL1MNO", "PY2PQR", "LU1STU"};
    SpotsArray snapshot;
    // Each call is added on 20M and then on 40M, so even indexes are 20M and odd ones 40M. Later
    // calls are newer and higher in frequency, so where two crowd, the later one stays.
    for (int i = 0; i < calls.size(); ++i) {
        snapshot.append(bandMapLayoutSpot(calls[i], 14.005 + i * 0.0115, i));
        snapshot.append(bandMapLayoutSpot(calls[i], 7.005 + i * 0.0105, i, 9));
    }
    // Marks widen a label, so each kind is put on some spot: index 2 is G4XYZ on 20M, 5 is F5KLM
    // on 40M, 7 is EA3BCD on 40M and 8 is I2QRS on 20M.
    snapshot[2]->alarm_raised = true;
    snapshot[5]->callStatus = 1;
    snapshot[7]->callStatus = 2;
    snapshot[8]->dxde_skimmer = true;

    const double room = BandMapLabelGeometry::labelRoom(columnWidth);
    std::array<QList<QRectF>, BandMapBands::count> boundsOfBand;
    QList<QRectF> drawn;
    QStringList texts;
    // The clearance comes from the real fonts here, not from the round 9 of the layout tests,
    // because the bounds checked below depend on it.
    for (const BandMapLabel &label : BandMapLabelLayout::layOut(snapshot, columns, true, geometry.clearance())) {
        if (!label.drawn)
            continue;
        const BandMapLabelGeometry::PlacedLabel placed = geometry.place(label, room);
        boundsOfBand[BandMapBands::indexOfNumber(int(label.spot->band_numeric))].append(placed.bounds);
        drawn.append(placed.bounds);
        texts.append(placed.text);
    }
    // With too few labels the overlap checks below would pass without testing much.
    ASSERT_GE(drawn.size(), 10);
    EXPECT_TRUE(texts.contains(QStringLiteral("DL1ABC"))) << texts.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("VP2V/W1ABCD")));
    // Pairs are compared across bands as well, so a label reaching into the next column's labels
    // is caught.
    for (qsizetype a = 0; a < drawn.size(); ++a) {
        for (qsizetype b = a + 1; b < drawn.size(); ++b)
            EXPECT_FALSE(drawn[a].intersects(drawn[b])) << texts[a].toStdString() << " on " << texts[b].toStdString();
    }
    for (int band = 0; band < BandMapBands::count; ++band) {
        if (!columns[band].shown)
            continue;
        const QList<QRectF> &own = boundsOfBand[band];
        const QList<BandMapLabelGeometry::ScaleMark> uncovered = geometry.uncoveredScaleMarks(band, columns[band], own);
        for (const BandMapLabelGeometry::ScaleMark &mark : BandMapLabelGeometry::scaleMarks(band, columns[band])) {
            const QRectF markBounds = geometry.scaleMarkBounds(columns[band], mark);
            // Worked out here from the bounds alone, so uncoveredScaleMarks is checked against a
            // separate answer.
            const bool covered = std::any_of(own.begin(), own.end(),
                                             [&](const QRectF &label) { return label.intersects(markBounds); });
            // Marks are matched by text, which relies on no two marks of one band having the same
            // text.
            const bool shown = std::any_of(uncovered.begin(), uncovered.end(),
                                           [&](const auto &m) { return m.text == mark.text; });
            // Exactly one must hold: a covered mark that is still shown fails, and so does a free
            // mark that was dropped.
            EXPECT_NE(covered, shown) << mark.text.toStdString();
        }
        for (int other = 0; other < BandMapBands::count; ++other) {
            // The hidden column has the left edge of the one after it, so including it would set
            // that column's labels against a scale at their own place.
            if (other == band || !columns[other].shown)
                continue;
            const QRectF strip = geometry.scaleStrip(other, columns[other]);
            for (const QRectF &label : own)
                EXPECT_FALSE(label.intersects(strip))
                    << BandMapBands::all()[band].name << " label on the scale of " << BandMapBands::all()[other].name;
        }
    }
}

// The nearest drawn anchor under 40 points; the earlier on a tie.
TEST(BandMapHitTest, NearestDrawnLabelWithinForty)
{
    // The spot's frequency plays no part, since the anchor is given directly. Only the drawn flag
    // varies.
    auto label = [](const char *call, QPointF anchor, bool drawn = true) {
        return BandMapLabel{bandMapLayoutSpot(call, 14.0, 0), anchor, true, drawn};
    };
    const QPointF click(100, 100);
    // In turn: 30 points beats 35; two anchors 30 away tie and the first wins; exactly 40 is
    // already out of reach; an undrawn label 1 point away is passed over, and the result still
    // counts it, giving index 1. With nothing to hit the answer is -1.
    EXPECT_EQ(BandMapHitTest::findHitSpot({label("FAR", {135, 100}), label("NEAR", {100, 130})}, click), 1);
    EXPECT_EQ(BandMapHitTest::findHitSpot({label("A", {130, 100}), label("B", {100, 70})}, click), 0);
    EXPECT_EQ(BandMapHitTest::findHitSpot({label("OUT", {140, 100})}, click), -1);
    EXPECT_EQ(BandMapHitTest::findHitSpot({label("HID", {101, 100}, false), label("OK", {120, 100})}, click), 1);
    EXPECT_EQ(BandMapHitTest::findHitSpot({}, click), -1);
}

TEST(BandMapHitTest, DetailsText)
{
    // Country and spotter are empty at first, and the text then leaves out their parts, caption
    // included. A spot with nothing filled in gives an empty text.
    auto spot = bandMapLayoutSpot("K1ABC", 14.0255, 0);
    EXPECT_EQ(BandMapHitTest::displaySpotText(*spot), QStringLiteral("Call: K1ABC, 20M, 14.02550 MHz, 12:00"));
    spot->dxcc_country = QStringLiteral("United States");
    spot->dxde = QStringLiteral("DL1XX");
    EXPECT_EQ(BandMapHitTest::displaySpotText(*spot),
              QStringLiteral("Call: K1ABC United States, DX de: DL1XX, 20M, 14.02550 MHz, 12:00"));
    EXPECT_EQ(BandMapHitTest::displaySpotText(DXSpotObject()), QString());
}

// By band spots a lamp is lit when every drawn spot of its band was worked
// there; a 70 cm spot not worked on 70 cm darkens only that lamp.
TEST(BandMapLamps, ByBandSpotsAndByCall)
{
    // Bits follow the column index, so 5 is 20M and 9 is 10M. Only a spot's bit for its own band
    // counts towards a lamp: bit 12 on the 70 cm spot lights nothing, and lamp 9 is lit by the 10M
    // spot.
    auto worked20 = bandMapLayoutSpot("W20", 14.02, 0);
    worked20->bandWorkedMap = 1u << 5;
    auto uhf = bandMapLayoutSpot("U70", 432.1, 0, 26);
    uhf->band = QStringLiteral("70cm");
    uhf->bandWorkedMap = (1u << 9) | (1u << 12);
    auto ten = bandMapLayoutSpot("W10", 28.1, 0, 20);
    ten->band = QStringLiteral("10M");
    ten->bandWorkedMap = 1u << 9;
    const QList<BandMapLabel> labels =
        BandMapLabelLayout::layOut({worked20, uhf, ten}, bandMapLayoutColumns(), true, 9);
    EXPECT_EQ(BandMapLamps::byBandSpots(labels), (1u << 5) | (1u << 9));
    // Without spots no lamp is lit, so an empty band does not pass as one where every spot was
    // worked.
    EXPECT_EQ(BandMapLamps::byBandSpots({}), 0u);

    // For a single call the spot's own map is returned as it is, except that a scheduled spot or
    // no spot at all gives zero.
    EXPECT_EQ(BandMapLamps::byCall(uhf.get()), uhf->bandWorkedMap);
    uhf->origin = DXSpotObject::OriginSchedule;
    EXPECT_EQ(BandMapLamps::byCall(uhf.get()), 0u);
    EXPECT_EQ(BandMapLamps::byCall(nullptr), 0u);
}
