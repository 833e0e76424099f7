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
