/*
 * Checks the rules that decide whether a spot appears in the table, one group of filters at a
 * time. A test sets fields of the fixture's filter state, and the helper recomputes the shortcuts
 * and asks a new filter about a single spot. Most cases start from a plain spot that passes and
 * change one thing, so the changed field explains the result. The worked-today log is handed in as
 * a function, so no real log is needed.
 */
#include "core/ModeAndBandTables.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"
#include "spots/views/SpotFilter.h"
#include "spots/views/SpotFilterState.h"

#include <gtest/gtest.h>

namespace {

class SpotFilterTest : public ::testing::Test
{
protected:
    void SetUp() override { buildModeAndBandTables(); }

    // Builds a spot that passes while the filters are open. It is returned by value, so a test can
    // alter its copy freely. The class is derived from the mode, so the two agree unless a test
    // breaks that on purpose.
    static DXSpotObject spot(const QString &call, const QString &band = QStringLiteral("20M"),
                             const QString &mode = QStringLiteral("CW"))
    {
        DXSpotObject s;
        s.loadSpotWithCall(call);
        s.origin = DXSpotObject::OriginTelnet;
        s.band = band;
        s.mode = mode;
        s.mode_type = quint32(mappedModeType(mode));
        s.megahertz = 14.025;
        s.dxde = QStringLiteral("W1AW");
        s.dxcc_id = 291;
        return s;
    }
    // The shortcuts are flags worked out from the other fields, so they are recomputed before each
    // question. With stale ones, allSpotsQualify could still be true after a box was switched off
    // and every spot would pass.
    bool qualifies(const DXSpotObject &s, const QSOList &today = {})
    {
        state.computeShortcuts();
        return SpotFilter(state, [today] { return today; }).spotQualifiesForTable(s);
    }

    SpotFilterState state;
};

// No date is set on the record; it counts as today's contact because the filter receives it
// through the worked-today function.
QSORecord loggedToday(const QString &call, const QString &band, const QString &mode, const QString &pota)
{
    QSOObject qso;
    qso.setCall(call);
    qso.setBand_rx(band);
    qso.setMode(mode);
    qso.setPota(pota);
    return makeQSORecord(std::move(qso));
}

} // namespace

TEST_F(SpotFilterTest, AllFiltersOpenLetEverySpotPass)
{
    // While everything is open, even a spot with an unnumbered band and no mode passes. One
    // narrowing filter, such as onlyCq, is enough to take the shortcut away.
    state.computeShortcuts();
    EXPECT_TRUE(state.allSpotsQualify);
    EXPECT_TRUE(qualifies(spot(QStringLiteral("K1ABC"), QStringLiteral("SAT"), QString())));
    state.onlyCq = true;
    state.computeShortcuts();
    EXPECT_FALSE(state.allSpotsQualify);
}

// 1.25M shows under 2M, the microwave bands under 70cm; a band with no
// number (SAT, EME) hides as soon as any band box is off.
TEST_F(SpotFilterTest, BandBoxesCoverTheirNeighbours)
{
    state.bands.fill(false);
    state.bands[SpotFilterState::band2M] = true;
    state.bands[SpotFilterState::band70cm] = true;
    struct Case { const char *band; bool shown; };
    for (const Case &c : {Case{"1.25M", true}, Case{"2M", true}, Case{"23CM", true}, Case{"13CM", true},
                          Case{"11CM", true}, Case{"3CM", true}, Case{"70CM", true}, Case{"SAT", false},
                          Case{"EME", false}, Case{"20M", false}, Case{"", false}}) {
        EXPECT_EQ(qualifies(spot(QStringLiteral("K1ABC"), QString::fromLatin1(c.band))), c.shown) << c.band;
    }
    // Only 160M is off now. SAT belongs to no box, so it is hidden although nobody switched it
    // off, while 20M still has its own box on.
    state.bands.fill(true);
    state.bands[SpotFilterState::band160M] = false;
    EXPECT_FALSE(qualifies(spot(QStringLiteral("K1ABC"), QStringLiteral("SAT"))));
    EXPECT_TRUE(qualifies(spot(QStringLiteral("K1ABC"), QStringLiteral("20M"))));
}

// A spot whose class was never set is judged by its mode, and the shared
// record is left as it was.
TEST_F(SpotFilterTest, ModeBoxesJudgeUnclassedSpotsWithoutWritingThem)
{
    // With phone and CW off, the FT8 spot can pass only if its class is worked out from the mode,
    // because the stored class is 0.
    state.phone = false;
    state.cw = false;
    DXSpotObject ft8 = spot(QStringLiteral("K1ABC"), QStringLiteral("20M"), QStringLiteral("FT8"));
    ft8.mode_type = 0;
    EXPECT_TRUE(qualifies(ft8));
    EXPECT_EQ(ft8.mode_type, 0u);
    EXPECT_FALSE(qualifies(spot(QStringLiteral("K1ABC"), QStringLiteral("20M"), QStringLiteral("SSB"))));
    // A spot without a mode falls into none of the open classes, so it is hidden once some of the
    // boxes are off.
    EXPECT_FALSE(qualifies(spot(QStringLiteral("K1ABC"), QStringLiteral("20M"), QString())));
}

TEST_F(SpotFilterTest, WorkedBoxesHideByTheEntityStatus)
{
    // Status 1 is hidden when worked is off and status 2 when confirmed is off, while status 0
    // stays visible. The last two cases have status 0 but no entity, and such a spot is hidden as
    // soon as either box is off.
    struct Case { bool worked; bool confirmed; quint32 status; qint32 dxcc; bool shown; };
    for (const Case &c : {Case{false, true, 0, 291, true}, Case{false, true, 1, 291, false},
                          Case{true, false, 1, 291, true}, Case{true, false, 2, 291, false},
                          Case{true, false, 0, 0, false}, Case{false, true, 0, 0, false}}) {
        state.worked = c.worked;
        state.confirmed = c.confirmed;
        DXSpotObject s = spot(QStringLiteral("K1ABC"));
        s.dxcc_id = c.dxcc;
        s.dxccBandStatus = c.status;
        EXPECT_EQ(qualifies(s), c.shown) << c.worked << c.confirmed << c.status << c.dxcc;
    }
    // The loop leaves its last case in the state, so for this check worked is off and confirmed is
    // on.
    state.ignoreBand = true;
    DXSpotObject s = spot(QStringLiteral("K1ABC"));
    s.dxccBandStatus = 2;
    s.dxccStatus = 0;
    EXPECT_TRUE(qualifies(s));
}

// A lower-case call, a frequency and an entity, with spaces and empty
// pieces: the call or spotter, the entity and 5 kHz above the frequency hide.
TEST_F(SpotFilterTest, RejectedCallsHideCallsSpottersEntitiesAndFrequencies)
{
    // The list is parsed by reloadRejectedCalls, not by the filter, so that call must follow a
    // change of the text. It trims the pieces, drops empty ones, puts numbers with the frequencies
    // and upper-cases the rest.
    state.rejectCalls = true;
    state.rejectedCallsString = QStringLiteral(" k1abc , 14.025 ,, ITALY , ");
    state.reloadRejectedCalls();
    EXPECT_EQ(state.rejectedCalls, (QSet<QString>{QStringLiteral("K1ABC"), QStringLiteral("ITALY")}));
    EXPECT_EQ(state.rejectedFreqs, QList<double>{14.025});

    const auto at = [](const QString &call, double megahertz) {
        DXSpotObject s = spot(call);
        s.megahertz = megahertz;
        return s;
    };
    EXPECT_FALSE(qualifies(at(QStringLiteral("K1ABC"), 7.0)));
    EXPECT_FALSE(qualifies(at(QStringLiteral("W2XYZ"), 14.025)));
    // The upper edge belongs to the rejected range: 14.025 plus 5 kHz is 14.030 and is hidden,
    // while 14.0301 is shown.
    EXPECT_FALSE(qualifies(at(QStringLiteral("W2XYZ"), 14.030)));
    EXPECT_TRUE(qualifies(at(QStringLiteral("W2XYZ"), 14.0301)));
    DXSpotObject bySpotter = at(QString(), 7.0);
    bySpotter.dxde = QStringLiteral("K1ABC");
    EXPECT_FALSE(qualifies(bySpotter));
    // Call and spotter are both blank, so the entity is the only thing left that can match. Italy
    // meets the stored ITALY because case is ignored.
    DXSpotObject italian = at(QString(), 7.0);
    italian.dxde.clear();
    italian.dxcc_country = QStringLiteral("Italy");
    EXPECT_FALSE(qualifies(italian));

    // Commas and blanks leave both lists empty. Although rejectCalls is still on, there is nothing
    // to reject, so the shortcut holds again.
    state.rejectedCallsString = QStringLiteral(" , ,");
    state.reloadRejectedCalls();
    state.computeShortcuts();
    EXPECT_TRUE(state.allCallsQualify);
}

TEST_F(SpotFilterTest, WorkedTodayComparesBandAndOnRequestModeAndPark)
{
    state.rejectCallsOnBandToday = true;
    state.workedTodayFilterPota = true;
    const QSOList atParkX{loggedToday(QStringLiteral("K1ABC"), QStringLiteral("20M"), QStringLiteral("SSB"),
                                      QStringLiteral("K-0001"))};
    // Call and park are in lower case here and in upper case in the log, and must still count as
    // the same.
    DXSpotObject s = spot(QStringLiteral("k1abc"), QStringLiteral("20M"), QStringLiteral("SSB"));
    s.pota = QStringLiteral("k-0001");
    EXPECT_FALSE(qualifies(s, atParkX));
    s.pota = QStringLiteral("K-0002");
    EXPECT_TRUE(qualifies(s, atParkX));
    // The contact was made with a park and this spot names none, so it is not treated as the same
    // activation and stays visible.
    s.pota.clear();
    EXPECT_TRUE(qualifies(s, atParkX));
    // A contact without a park hides the spot on that band. The modes differ, CW in the log and
    // SSB on the spot, but that does not matter until workedTodayFilterMode is set.
    const QSOList noPark{loggedToday(QStringLiteral("K1ABC"), QStringLiteral("20M"), QStringLiteral("CW"), QString())};
    EXPECT_FALSE(qualifies(s, noPark));
    state.workedTodayFilterMode = true;
    EXPECT_TRUE(qualifies(s, noPark)); // a CW contact, an SSB spot
    EXPECT_TRUE(qualifies(spot(QStringLiteral("K1ABC"), QStringLiteral("40M")), noPark));
}

TEST_F(SpotFilterTest, SearchCategoriesMatchTheirField)
{
    state.searchCallCategory = 7;
    state.callSearchString = QStringLiteral("fn4");
    // A grid search compares from the beginning: fn4 finds FN42, but not AFN4, where it comes
    // later. Case does not matter.
    DXSpotObject s = spot(QStringLiteral("K1ABC"));
    s.grid = QStringLiteral("FN42");
    EXPECT_TRUE(qualifies(s));
    s.grid = QStringLiteral("AFN4");
    EXPECT_FALSE(qualifies(s));

    state.searchCallCategory = 6;
    // In this category the word is a command and not text to look for. It picks spots with a state
    // whose status is 0. Changing the status to 1 hides the spot, and so does moving it to entity
    // 1 with the status back at 0.
    state.callSearchString = QStringLiteral("unconfirmed");
    s.state = QStringLiteral("MA");
    EXPECT_TRUE(qualifies(s));
    s.stateStatus = 1;
    EXPECT_FALSE(qualifies(s));
    s.stateStatus = 0;
    s.dxcc_id = 1;
    EXPECT_FALSE(qualifies(s));

    state.searchCallCategory = 1;
    // The call category, unlike the grid, finds the text anywhere: 1ab is inside K1ABC.
    state.callSearchString = QStringLiteral("1ab");
    EXPECT_TRUE(qualifies(s));
    // A category that does not exist hides nothing, so a bad stored number cannot empty the table.
    state.searchCallCategory = 99;
    state.callSearchString = QStringLiteral("anything");
    EXPECT_TRUE(qualifies(s));
    EXPECT_EQ(SpotFilter::searchCategoryTitle(12), QStringLiteral("Alarms"));
}

TEST_F(SpotFilterTest, OnlyCqHidesDecodesAnsweringOthers)
{
    state.onlyCq = true;
    struct Case { const char *message; bool shown; };
    // An opening CQ, DXS, QRZ or DE counts as a call to anyone. W2XYZ K1ABC -12 is an answer to
    // one station and is hidden, and so is a decode with no message.
    for (const Case &c : {Case{"CQ DX K1ABC FN42", true}, Case{"DXS K1ABC", true}, Case{"QRZ K1ABC", true},
                          Case{"DE K1ABC", true}, Case{"W2XYZ K1ABC -12", false}, Case{"", false}}) {
        DXSpotObject decode = spot(QStringLiteral("K1ABC"), QStringLiteral("20M"), QStringLiteral("FT8"));
        decode.origin = DXSpotObject::OriginWSJTX;
        decode.comments = QString::fromLatin1(c.message);
        EXPECT_EQ(qualifies(decode), c.shown) << c.message;
    }
    // On a telnet spot the text is a person's remark and not a decoded message, so the same kind
    // of wording does not hide it.
    DXSpotObject telnet = spot(QStringLiteral("K1ABC"));
    telnet.comments = QStringLiteral("W2XYZ K1ABC");
    EXPECT_TRUE(qualifies(telnet));
}

// A looked-up call and a logged contact are shown whatever the filters say.
TEST_F(SpotFilterTest, LookupsAndLoggedContactsAlwaysShow)
{
    state.bands.fill(false);
    state.computeShortcuts();
    // Built directly and not through the helper, because both of its questions are asked here;
    // that is why the shortcuts were computed by hand above. No worked-today function is given,
    // and that filter is off.
    const SpotFilter filter(state, {});
    for (const qint16 origin : {DXSpotObject::OriginLookup, DXSpotObject::OriginLoggedContact}) {
        DXSpotObject s = spot(QStringLiteral("K1ABC"));
        s.origin = origin;
        // The two answers differ: the filters refuse the spot with all bands off, and the display
        // rule then admits it because of its origin. The telnet spot after the loop gets no such
        // exception.
        EXPECT_FALSE(filter.spotQualifiesForTable(s));
        EXPECT_TRUE(filter.shouldDisplaySpotInTable(s));
    }
    EXPECT_FALSE(filter.shouldDisplaySpotInTable(spot(QStringLiteral("K1ABC"))));
}

TEST_F(SpotFilterTest, LocalDistanceComparesTheSpotter)
{
    state.local = true;
    state.localDistanceKm = 500.0;
    DXSpotObject s = spot(QStringLiteral("K1ABC"));
    // The limit itself is outside: 499 km shows and 500 km is hidden. A distance of 0 also shows.
    // It is the spotter's distance that counts, not that of the station spotted.
    s.reportersDistanceFromMe = 499.0;
    EXPECT_TRUE(qualifies(s));
    s.reportersDistanceFromMe = 500.0;
    EXPECT_FALSE(qualifies(s));
    s.reportersDistanceFromMe = 0.0;
    EXPECT_TRUE(qualifies(s));
}
