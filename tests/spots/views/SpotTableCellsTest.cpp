/*
 * Checks the text, style, colour and tool tip that SpotTableCells gives for one spot, without a
 * window or queues. A fake host supplies notes, mode mappings, zones, place marks and the palette,
 * and counts some of the lookups. The fixture keeps one spot and one SpotTableRowData, and the
 * helpers pass both to the cells. What one call works out for the row is therefore there for the
 * next call, while the spot itself must stay as it was.
 */
#include "core/widgets/WindowHelpers.h"
#include "platform/Clock.h"
#include "records/DXSpotObject.h"
#include "spots/views/SpotTableCells.h"
#include "tests/spots/views/FakeSpotTableCellHost.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// 14 December 2026 is a Monday, which is where the "Mon" in the expected times comes from.
const QDateTime kCellsNow{QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc()};

class SpotTableCellsTest : public ::testing::Test
{
protected:
    SpotTableCellsTest()
        : cells(host)
    {
        spot.combinedCallsign = spot.baseCall = QStringLiteral("K1ABC");
        spot.origin = DXSpotObject::OriginTelnet;
        // The state test needs this number: with 230 in its place the state turns grey.
        spot.dxcc_id = 291;
        spot.timestamp = kCellsNow;
    }
    SpotTableCell value(const QString &column, bool selected = false)
    {
        return cells.value(spot, column, selected, row);
    }
    std::optional<QColor> colour(const QString &column, bool selected = false)
    {
        // The near-skimmer test places its spotter at 100, below the 500.0 passed here.
        return cells.textColour(spot, column, selected, 500.0, row);
    }

    ManualClock clock{kCellsNow};
    // Declared before cells, because members are built in this order and the constructor hands the
    // host to cells.
    FakeSpotTableCellHost host;
    SpotTableCells cells;
    DXSpotObject spot;
    SpotTableRowData row;
};

TEST_F(SpotTableCellsTest, TimeStampTakesTheDateFormPastOneWeekEitherWay)
{
    struct Case { qint64 offset; QString expected; };
    // A week is 604800 seconds, and exactly a week still gives the weekday form. One second more
    // in the past is 11:59:59 on 7 December, shown as 11:59 because the seconds are cut off and
    // not rounded.
    for (const Case &c : {Case{-604800, "Mon 12:00:00"}, Case{-604801, "2026-12-07 11:59"},
                          Case{604801, "2026-12-21 12:00"}, Case{0, "Mon 12:00:00"}}) {
        spot.timestamp = kCellsNow.addSecs(c.offset);
        EXPECT_EQ(value("timestamp").text.text, c.expected) << c.offset;
    }
    spot.timestamp = QDateTime();
    EXPECT_TRUE(value("timestamp").text.text.isEmpty());
}

TEST_F(SpotTableCellsTest, WorkedBandsAreColouredPerBandAndJoinedInGrey)
{
    const QRgb worked = 0xff0000ff, confirmed = 0xff00ff00;
    // Bits 0 and 5 are worked, which are 160M and 20M, and only bit 5 is confirmed. The runs are
    // start, length and colour: "160M" takes 0 to 3, the grey separator 4 and 5, and "20M" 6 to 8.
    const ColouredText text = SpotTableCells::bandMapToColouredText(1u | 1u << 5, 1u << 5, worked, confirmed);
    EXPECT_EQ(text.text, "160M, 20M");
    ASSERT_EQ(text.runs.size(), 3);
    EXPECT_EQ(text.runs[0], (ColouredText::Run{0, 4, worked}));
    EXPECT_EQ(text.runs[1], (ColouredText::Run{4, 2, QColor(Qt::gray).rgba()}));
    EXPECT_EQ(text.runs[2], (ColouredText::Run{6, 3, confirmed}));
    // Satellite and above never show; a confirmed band not worked is ignored.
    EXPECT_TRUE(SpotTableCells::bandMapToColouredText(1u << 17, 1u << 17, worked, confirmed).text.isEmpty());
    // Bit 0 is confirmed here but not worked, so 160M is left out and bit 13 alone gives the text.
    EXPECT_EQ(SpotTableCells::bandMapToColouredText(1u << 13, 1u, worked, confirmed).text, "70cm");
}

TEST_F(SpotTableCellsTest, CallShowsItsNoteMarkerAndFellowUsersInBoldItalics)
{
    host.notes.insert("K1ABC");
    EXPECT_EQ(value("call").text.text, "K1ABC∙");
    EXPECT_FALSE(value("call").bold);
    EXPECT_EQ(cells.toolTip(spot, "call"), "Note file available for K1ABC");
    // The style changes with this flag, but the text and its note marker stay the same.
    spot.vlmr_customer = true;
    EXPECT_TRUE(value("call").bold && value("call").italic);
    EXPECT_EQ(value("call").text.text, "K1ABC∙");
}

TEST_F(SpotTableCellsTest, ModeAndFrequencyShowMappingSplitAndTuning)
{
    spot.mode = "FT8";
    spot.origin = DXSpotObject::OriginWSJTX;
    // A WSJT-X spot keeps its own mode name in spite of the mapping, while a Telnet spot shows the
    // mapped one.
    host.mapped.insert("FT8", "MFSK");
    EXPECT_EQ(value("mode").text.text, "FT8");
    EXPECT_TRUE(value("mode").italic);
    spot.origin = DXSpotObject::OriginTelnet;
    EXPECT_EQ(value("mode").text.text, "MFSK");
    EXPECT_TRUE(value("mode").italic);
    // A mode mapped to itself is no change, so the italics go away.
    host.mapped.insert("FT8", "FT8");
    EXPECT_FALSE(value("mode").italic);

    spot.megahertz = 14.025;
    EXPECT_FALSE(value("frequency").alignment.has_value());
    // With a second frequency to listen on, the cell gets right alignment, which it left unset
    // before, and the tool tip gives that frequency with five decimals.
    spot.qsx_megahertz = 14.027;
    host.tunedMhz = 14.025;
    const SpotTableCell frequency = value("frequency");
    EXPECT_TRUE(frequency.bold && frequency.italic);
    EXPECT_EQ(frequency.alignment, Qt::AlignRight);
    EXPECT_EQ(cells.toolTip(spot, "frequency"), "QSX: 14.02700 MHz");
}

TEST_F(SpotTableCellsTest, BearingToolTipGivesTheLongPath)
{
    // The long path is the opposite direction within the circle: 350 + 180 = 530, less 360 gives
    // 170.
    spot.spotBearing = 350;
    EXPECT_EQ(cells.toolTip(spot, "bearing"), "Bearing (Longpath: 170°)");
    EXPECT_EQ(value("bearing").text.text, "350°");
    spot.spotBearing = 0;
    EXPECT_EQ(cells.toolTip(spot, "bearing"), "Bearing (Longpath: 180°)");
}

TEST_F(SpotTableCellsTest, GridToolTipTellsTheSquaresVuccStanding)
{
    // Squares are looked up by the first four characters, so "FN42ab" finds "FN42". A grid of
    // three characters, as further down, gives no tool tip.
    spot.grid = "FN42ab";
    spot.locator = 8;
    EXPECT_EQ(cells.toolTip(spot, "grid"), "FN42 (Grid) not worked on any band");
    host.squares.insert("FN42", SpotTableVuccSquare{3, 1, "2M 6M", "6M"});
    EXPECT_EQ(cells.toolTip(spot, "grid"), "FN42 (Grid) worked on 2M 6M\nconfirmed on 6M");
    // A busy table is not waited for.
    host.vuccBusy = true;
    EXPECT_EQ(cells.toolTip(spot, "grid"), "FN42 (Grid) not worked on any band");
    spot.grid = "FN4";
    EXPECT_TRUE(cells.toolTip(spot, "grid").isEmpty());
    EXPECT_EQ(SpotTableCells::positionSourceName(18), "None");
}

TEST_F(SpotTableCellsTest, InvalidZonesAreNewWithoutAskingTheAwardTable)
{
    // CQ zones run from 1 to 40, so 41 is out of range, and "05a" is not a number. Both get the
    // unconfirmed colour without a lookup.
    for (const QString zone : {"41", "05a"}) {
        spot.cq_zone = zone;
        EXPECT_EQ(colour("cq_zone"), host.palette.unConfirmed) << zone.toStdString();
    }
    EXPECT_EQ(host.zoneLookups, 0);
    // The leading zero is dropped when the zone is read, so "05" finds entry 5.
    spot.cq_zone = "05";
    host.zones.insert(5, SpotTableCqZone{2, 1, 0});
    EXPECT_EQ(colour("cq_zone"), host.palette.worked);
}

TEST_F(SpotTableCellsTest, SuggestedZoneStaysInTheTablesRowData)
{
    host.suggest = true;
    host.suggestion = "05";
    EXPECT_EQ(value("cq_zone").text.text, "05");
    // The suggestion is kept in the row data and not in the spot, which the store shares.
    EXPECT_TRUE(spot.cq_zone.isEmpty());
    EXPECT_EQ(row.suggestedCqZone, "05");
}

// A spot without a state takes the one its stored place mark gives, in the
// table's own row data; the place mark is read once per row.
TEST_F(SpotTableCellsTest, StateFromAStoredPlacemarkStaysInTheRowData)
{
    host.placemarkStates.insert("K1ABC", "CT");
    host.stateStatuses.insert("CT", 2);
    EXPECT_EQ(value("state").text.text, "CT");
    EXPECT_EQ(colour("state"), host.palette.confirmed);
    EXPECT_EQ(colour("state", true), brighterColor(host.palette.confirmed, 0.25));
    EXPECT_TRUE(spot.state.isEmpty() && spot.postal_state.isEmpty()) << "the stored spot is not written";
    EXPECT_EQ(host.placemarkReads, 1);

    // Outside the four entities with states the state is grey; no place
    // mark leaves the cell empty and grey.
    spot.dxcc_id = 230;
    EXPECT_EQ(colour("state"), QColor(Qt::lightGray));
    // New row data for another spot. The fixture's row already holds "CT" and would pass it on to
    // W1XYZ.
    SpotTableRowData fresh;
    DXSpotObject unplaced = spot;
    unplaced.combinedCallsign = "W1XYZ";
    unplaced.dxcc_id = 291;
    EXPECT_TRUE(cells.value(unplaced, "state", false, fresh).text.text.isEmpty());
    EXPECT_EQ(cells.textColour(unplaced, "state", false, 500.0, fresh), QColor(Qt::lightGray));
    // A place mark that is not there counts as read too: value() and textColour() on the new row
    // cost one read between them.
    EXPECT_EQ(host.placemarkReads, 2);
}

TEST_F(SpotTableCellsTest, StatusColoursFollowTheOwnStationSpotterAndSelection)
{
    spot.callStatus = 2;
    EXPECT_EQ(colour("call"), host.palette.confirmed);
    EXPECT_EQ(colour("call", true), brighterColor(host.palette.confirmed, 0.25));
    // The status is still 2, but a spot of the user's own call falls back to the default colour.
    host.ownCall = "K1ABC";
    EXPECT_EQ(colour("name"), host.palette.defaultText);

    // Spots of this origin show the spotter, its distance and the source in the link colour, and
    // selecting the row brightens it like the status colours.
    spot.origin = DXSpotObject::OriginDXdeLookup;
    for (const char *column : {"dxde", "dxde_distance", "source"}) {
        EXPECT_EQ(colour(column), host.palette.links) << column;
        EXPECT_EQ(colour(column, true), brighterColor(host.palette.links, 0.25)) << column;
    }
    // A near skimmer: the spotter is grey, its distance in the default colour.
    spot.origin = DXSpotObject::OriginTelnet;
    spot.dxde_skimmer = true;
    spot.reportersDistanceFromMe = 100;
    EXPECT_EQ(colour("dxde"), QColor(Qt::darkGray));
    EXPECT_EQ(colour("dxde_distance"), host.palette.defaultText);
    // No value means the cell states no colour of its own, which differs from returning the
    // default colour.
    EXPECT_FALSE(colour("iota").has_value());
}

TEST_F(SpotTableCellsTest, UnknownColumnsAndEmptyIdentifiersShowNothing)
{
    for (const QString column : {"itu_zone", ""}) {
        EXPECT_TRUE(value(column).text.text.isEmpty());
        EXPECT_TRUE(cells.toolTip(spot, column).isEmpty());
    }
}

} // namespace
