// Splitting combined calls into the spot's parts, with the entity from the
// whole-call resolution.

#include "spots/intake/CombinedCallSplit.h"
#include "records/DXSpotObject.h"
#include "spots/intake/WholeCallResolver.h"
#include "tests/support/LogCapture.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Zones are text, as in the spot's own fields; fields not set here keep the record's defaults.
DxccPtr entity(qint32 number, const char *name, const char *continent, const char *cq, const char *itu)
{
    auto record = std::make_shared<dxcc>();
    record->dxcc_numeric = number;
    record->dxccEntity = QString::fromLatin1(name);
    record->continent = QString::fromLatin1(continent);
    record->cqZone = QString::fromLatin1(cq);
    record->ituZone = QString::fromLatin1(itu);
    return record;
}

// The resolution answers from a table of whole calls; the test says which
// parts are prefixes and which calls the exception list holds.
class TableResolver : public WholeCallResolver
{
public:
    DxccPtr getDXCCFromCombinedCall(const QString &call) override
    {
        // Noted before the lookup, so tests can tell which call was resolved, or that none was. A
        // call absent from the table gives a null record.
        asked.append(call);
        return wholeCalls.value(call);
    }
    DxccPtr getDXCCException(const QString &call) override { return exceptions.value(call); }
    bool validDXCCPrefix(const QString &part) override { return prefixes.contains(part); }
    bool suggestCqZone() const override { return cq; }
    bool suggestItuZone() const override { return itu; }

    QHash<QString, DxccPtr> wholeCalls;
    QHash<QString, DxccPtr> exceptions;
    QSet<QString> prefixes;
    QStringList asked;
    // Both zone suggestions are on unless a test turns one off.
    bool cq = true;
    bool itu = true;
};

const DxccPtr usa = entity(291, "United States", "NA", "5", "8");
const DxccPtr canaries = entity(29, "Canary Islands", "AF", "33", "36");
const DxccPtr glorioso = entity(99, "Glorioso Islands", "AF", "39", "53");

} // namespace

TEST(CombinedCallSplit, RulesDecideTheSpotsPartsAndTheResolutionItsEntity)
{
    TableResolver resolver;
    // Neither 3 nor P is listed as a prefix, which is what makes /3 a numeric suffix and /P a mark
    // without an entity.
    resolver.prefixes = {QStringLiteral("EA8"), QStringLiteral("G"), QStringLiteral("MM"), QStringLiteral("AM")};
    // The calls ending in /MM and /AM are left out, so the lookup itself yields null for them.
    resolver.wholeCalls = {{QStringLiteral("K1ABC"), usa},
                           {QStringLiteral("EA8/K1ABC/P"), canaries},
                           {QStringLiteral("FR5AB/G"), glorioso},
                           {QStringLiteral("K1ABC/3"), usa},
                           {QStringLiteral("K1ABC/P"), usa}};
    constexpr qint64 none = DXSpotObject::noNumericSuffix;
    // One row per call with the parts expected from the split. A null record means that no entity
    // is expected, and the entity fields are then not compared.
    const struct Case
    {
        const char *call;
        DxccPtr record;
        const char *baseCall;
        const char *prefixCall;
        bool portable;
        qint64 numericSuffix;
    } cases[] = {
        {"K1ABC", usa, "K1ABC", "", false, none},
        {"EA8/K1ABC/P", canaries, "K1ABC", "EA8", true, none},
        // A country suffix of the base call: no longer a prefix, not portable.
        {"FR5AB/G", glorioso, "FR5AB", "", false, none},
        // A call-area digit that is no prefix.
        {"K1ABC/3", usa, "K1ABC", "", false, 3},
        // At sea or in the air: never portable, no entity.
        {"K1ABC/MM", nullptr, "K1ABC", "MM", false, none},
        {"K1ABC/AM", nullptr, "K1ABC", "AM", false, none},
        // A mark without entity is passed over.
        {"K1ABC/P", usa, "K1ABC", "", false, none},
    };
    for (const Case &c : cases) {
        DXSpotObject spot;
        // Set beforehand so that the rows expecting false prove that the split resets it.
        spot.portable = true;
        const QString call = QString::fromLatin1(c.call);
        EXPECT_EQ(CombinedCallSplit::splitCallAndGetDXCC(spot, call, resolver), c.record) << c.call;
        // The entity is looked up by the whole call as given, not by one of its parts, even for
        // calls that resolve to nothing.
        EXPECT_EQ(resolver.asked.last(), call) << c.call;
        EXPECT_EQ(spot.combinedCallsign, call) << c.call;
        EXPECT_EQ(spot.baseCall, QString::fromLatin1(c.baseCall)) << c.call;
        EXPECT_EQ(spot.prefixCall, QString::fromLatin1(c.prefixCall)) << c.call;
        EXPECT_EQ(spot.portable, c.portable) << c.call;
        EXPECT_EQ(spot.numeric_suffix, c.numericSuffix) << c.call;
        if (c.record) {
            EXPECT_EQ(spot.dxcc_id, c.record->dxcc_numeric) << c.call;
            EXPECT_EQ(spot.dxcc_country, c.record->dxccEntity) << c.call;
            EXPECT_EQ(spot.continent, c.record->continent) << c.call;
            EXPECT_EQ(spot.cq_zone, c.record->cqZone) << c.call;
        }
    }
}

TEST(CombinedCallSplit, ListedWholeCallIsNotPortable)
{
    TableResolver resolver;
    const DxccPtr listed = entity(1, "Canada", "NA", "1", "2");
    // The call is in the exception list as well as in the whole-call table, and its suffix VY0 is
    // a known prefix; the listing is what the portable result is meant to follow.
    resolver.exceptions = {{QStringLiteral("VE2X/VY0"), listed}};
    resolver.wholeCalls = {{QStringLiteral("VE2X/VY0"), listed}};
    resolver.prefixes = {QStringLiteral("VY0")};
    DXSpotObject spot;
    EXPECT_EQ(CombinedCallSplit::splitCallAndGetDXCC(spot, QStringLiteral("VE2X/VY0"), resolver), listed);
    EXPECT_FALSE(spot.portable);
    EXPECT_EQ(spot.dxcc_id, 1);
}

TEST(CombinedCallSplit, ZonesFollowTheSuggestionSwitchesAndUnresolvedCallsKeepTheirEntity)
{
    TableResolver resolver;
    resolver.wholeCalls = {{QStringLiteral("K1ABC"), usa}};
    // With the switch off, the earlier zone 14 must be cleared: neither kept nor replaced by the
    // record's 5.
    resolver.cq = false;
    DXSpotObject spot;
    spot.cq_zone = QStringLiteral("14");
    CombinedCallSplit::splitCallAndGetDXCC(spot, QStringLiteral("K1ABC"), resolver);
    EXPECT_EQ(spot.continent, QStringLiteral("NA"));
    EXPECT_TRUE(spot.cq_zone.isEmpty());
    EXPECT_EQ(spot.itu_zone, QStringLiteral("8"));

    // Nothing resolves: the split parts, cleared zones, the earlier entity.
    spot.dxcc_id = 291;
    spot.dxcc_country = QStringLiteral("United States");
    // The 7 is not a known prefix, yet it stays in prefixCall here, whereas K1ABC/3 above, which
    // resolves, ends with an empty one. Only the digit's numeric value is set in both cases.
    EXPECT_EQ(CombinedCallSplit::splitCallAndGetDXCC(spot, QStringLiteral("ZZ9ZZZ/7"), resolver), nullptr);
    EXPECT_EQ(spot.baseCall, QStringLiteral("ZZ9ZZZ"));
    EXPECT_EQ(spot.numeric_suffix, 7);
    EXPECT_EQ(spot.prefixCall, QStringLiteral("7"));
    EXPECT_TRUE(spot.continent.isEmpty());
    EXPECT_TRUE(spot.itu_zone.isEmpty());
    // The entity number survives although the continent was cleared, so after a failed resolution
    // these fields need not agree.
    EXPECT_EQ(spot.dxcc_id, 291);
}

TEST(CombinedCallSplit, EmptyMarksOnlyAndLoneSlashResolveToNothing)
{
    TableResolver resolver;
    DXSpotObject spot;
    spot.combinedCallsign = QStringLiteral("W1AW");
    EXPECT_EQ(CombinedCallSplit::splitCallAndGetDXCC(spot, QString(), resolver), nullptr);
    // An empty call returns before the spot is touched, so the old callsign remains.
    EXPECT_EQ(spot.combinedCallsign, QStringLiteral("W1AW"));

    // Neither text holds a part that could identify a station, so both are logged and refused.
    for (const char *call : {"LID", "/"}) {
        LogCapture log;
        EXPECT_EQ(CombinedCallSplit::splitCallAndGetDXCC(spot, QString::fromLatin1(call), resolver), nullptr) << call;
        EXPECT_TRUE(log.contains(QStringLiteral("splitCallAndGetDXCC:[%1] non Identifying Prefix").arg(QLatin1String(call))))
            << call;
        // The resolver is shared with the empty call and both rounds, so an empty list shows that
        // none of them reached the whole-call lookup.
        EXPECT_TRUE(resolver.asked.isEmpty()) << call;
    }
}
