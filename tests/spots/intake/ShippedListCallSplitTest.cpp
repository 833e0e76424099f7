// The combined-call split on the prefix list that ships in data_files, with
// the reference data's own whole-call resolution behind it.

#include "reference/QBDXCCController.h"
#include "reference/ReferenceDataHost.h"
#include "spots/intake/CombinedCallSplit.h"
#include "records/DXSpotObject.h"
#include "spots/intake/WholeCallResolver.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class ShippedListHost : public ReferenceDataHost
{
public:
    ShippedListHost()
    {
        const QString root = TestEnvironment::makeTempDir(QStringLiteral("call-split"));
        m_data = root + QStringLiteral("/data_files/");
        m_cache = root + QStringLiteral("/Cached Data/");
        QDir().mkpath(m_data);
        QDir().mkpath(m_cache);
    }
    QString dataPath() const override { return m_data; }
    QString shippedDataFilesPath() const override { return TestEnvironment::sourceDir() + QStringLiteral("/data_files"); }
    QString dataCachePath() const override { return m_cache; }

private:
    QString m_data;
    QString m_cache;
};

// The delegate's side: the reference controller's answers, zones suggested.
class ControllerResolver : public WholeCallResolver
{
public:
    explicit ControllerResolver(QBDXCCController &dxcc) : m_dxcc(dxcc) {}
    DxccPtr getDXCCFromCombinedCall(const QString &call) override { return m_dxcc.getDXCCFromCombinedCall(call); }
    DxccPtr getDXCCException(const QString &call) override { return m_dxcc.getDXCCException(call); }
    bool validDXCCPrefix(const QString &part) override { return m_dxcc.validDXCCPrefix(part); }
    bool suggestCqZone() const override { return true; }
    bool suggestItuZone() const override { return true; }

private:
    QBDXCCController &m_dxcc;
};

} // namespace

TEST(ShippedListCallSplit, MaritimeCountrySuffixAndCallAreaDigit)
{
    ShippedListHost host;
    QBDXCCController dxcc(&host);
    dxcc.loadDxccs();
    for (int i = 0; i < QBDXCCController::loaderQueueCount; ++i)
        ASSERT_TRUE(dxcc.queue(QBDXCCController::LoaderQueue(i))->drain(TestWait::limit));
    ControllerResolver resolver(dxcc);

    // At sea or in the air: no entity and never portable; the same letters
    // before the call name a place (Scotland, Spain), still not portable.
    const struct
    {
        const char *call;
        int entity; // -1: none
    } marks[] = {{"K1ABC/MM", -1}, {"G4ABC/AM", -1}, {"MM/K1ABC", 279}, {"AM/G4ABC", 281}};
    for (const auto &mark : marks) {
        DXSpotObject spot;
        spot.portable = true;
        const DxccPtr record = CombinedCallSplit::splitCallAndGetDXCC(spot, QString::fromLatin1(mark.call), resolver);
        EXPECT_EQ(record ? record->dxcc_numeric : -1, mark.entity) << mark.call;
        EXPECT_FALSE(spot.portable) << mark.call;
    }

    DXSpotObject reunion;
    const DxccPtr glorioso = CombinedCallSplit::splitCallAndGetDXCC(reunion, QStringLiteral("FR5AB/G"), resolver);
    ASSERT_TRUE(glorioso);
    EXPECT_EQ(reunion.dxcc_id, 99);
    EXPECT_EQ(glorioso->dxcc_numeric, dxcc.getDXCCidFromPrefix(QStringLiteral("FR5AB"), QStringLiteral("G"), true)->dxcc_numeric);
    EXPECT_EQ(reunion.baseCall, QStringLiteral("FR5AB"));
    EXPECT_TRUE(reunion.prefixCall.isEmpty());
    EXPECT_FALSE(reunion.portable);

    DXSpotObject moved;
    ASSERT_TRUE(CombinedCallSplit::splitCallAndGetDXCC(moved, QStringLiteral("W1AW/3"), resolver));
    EXPECT_EQ(moved.numeric_suffix, 3);
    EXPECT_EQ(moved.dxcc_id, 291);
    EXPECT_TRUE(moved.prefixCall.isEmpty());
    EXPECT_FALSE(moved.portable);

    DXSpotObject canaries;
    ASSERT_TRUE(CombinedCallSplit::splitCallAndGetDXCC(canaries, QStringLiteral("EA8/DL1ABC/P"), resolver));
    EXPECT_EQ(canaries.prefixCall, QStringLiteral("EA8"));
    EXPECT_TRUE(canaries.portable);
    EXPECT_EQ(canaries.dxcc_id, 29);
    EXPECT_EQ(canaries.continent, QStringLiteral("AF"));
}

// The spotter's entity alone (what the cluster intake keeps of it) is the
// record the whole split names, for every kind of call a node sends.
TEST(ShippedListCallSplit, EntityOfCallIsTheSplitsRecord)
{
    ShippedListHost host;
    QBDXCCController dxcc(&host);
    dxcc.loadDxccs();
    for (int i = 0; i < QBDXCCController::loaderQueueCount; ++i)
        ASSERT_TRUE(dxcc.queue(QBDXCCController::LoaderQueue(i))->drain(TestWait::limit));
    ControllerResolver resolver(dxcc);

    const char *const calls[] = {"K1ABC", "k1abc", "DL1XYZ-#", "F5JWH-2", "W3LPL-1-#", "EA8/DL1ABC", "DL1ABC/EA8",
                                 "FR5AB/G", "K1ABC/3", "UA9ABC/3", "K1ABC/P", "K1ABC/QRP", "P/QRP", "QRP", "P",
                                 "K1ABC/MM", "MM/K1ABC", "KG4AB", "VP2E/W1AW/P", "?", "", "-#", "3Y0J", "W1AW/KH6"};
    for (const char *text : calls) {
        const QString call = QString::fromLatin1(text);
        // A first resolution may give the list's own record where the call
        // cache later gives the entity's: compared once the cache knows the
        // call, and again when the answer may come from the memo of whole calls.
        DXSpotObject first;
        CombinedCallSplit::splitCallAndGetDXCC(first, call, resolver);
        for (int round = 0; round < 2; ++round) {
            DXSpotObject spot;
            const DxccPtr split = CombinedCallSplit::splitCallAndGetDXCC(spot, call, resolver);
            const DxccPtr entity = CombinedCallSplit::entityOfCall(call, resolver);
            EXPECT_EQ(entity.get(), split.get()) << text << " round " << round;
        }
    }
}
