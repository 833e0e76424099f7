#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "spots/cluster/ClusterSpotHandOff.h"
#include "spots/cluster/NullClusterControl.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/intake/QBClusterParser.h"
#include "tests/spots/intake/FakeClusterParserHost.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

class RecordingStore : public NullSpotStoreControl
{
public:
    void addSpotToList(const std::shared_ptr<DXSpotObject> &spot, bool display) override
    {
        stored.append(spot);
        displayed = display;
    }
    QList<std::shared_ptr<DXSpotObject>> stored;
    bool displayed = false;
};

class FakeSession : public NullClusterControl
{
public:
    QString telnetCallSign() const override { return node; }
    void flashClusterActivityBulb() override { ++flashes; }
    QString node;
    int flashes = 0;
};

// A spot line in the columns clusters send: kHz right-aligned to column 24,
// the call from 26, the comment from 39, the time from 70.
QString spotLine()
{
    QString line(80, u' ');
    const auto put = [&line](qsizetype column, const QString &text) { line.replace(column, text.size(), text); };
    put(0, QStringLiteral("DX de W3LPL:"));
    put(18, QStringLiteral("14025.0"));
    put(26, QStringLiteral("K1ABC"));
    put(39, QStringLiteral("CQ"));
    put(70, QStringLiteral("1234Z"));
    put(76, QStringLiteral("FN20"));
    return line;
}
const QString kSpotLine = spotLine();

class ClusterSpotHandOffTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { buildModeAndBandTables(); }

    bool offer(const QString &line)
    {
        ClusterDisplayLine display;
        bool dropped = true;
        const bool taken = handOff.handleSpotString(line, display, dropped);
        EXPECT_FALSE(dropped);
        return taken;
    }

    ManualClock clock{QDateTime(QDate(2026, 12, 14), QTime(12, 40), QTimeZone::utc())};
    FakeClusterParserHost host;
    QBClusterParser parser{host};
    RecordingStore store;
    FakeSession session;
    ClusterSpotHandOff handOff{parser, [this] { return &store; }, session};
};

TEST_F(ClusterSpotHandOffTest, ParsedSpotGoesToTheStoreWithTheNodeAsSource)
{
    ASSERT_TRUE(offer(kSpotLine));
    ASSERT_EQ(store.stored.size(), 1);
    EXPECT_EQ(store.stored.first()->combinedCallsign, QStringLiteral("K1ABC"));
    EXPECT_EQ(store.stored.first()->source, QStringLiteral("telnet")) << "no node logged in yet";
    EXPECT_TRUE(store.displayed);
    EXPECT_EQ(session.flashes, 1);

    session.node = QStringLiteral("FAKE-1");
    handOff.sessionLoggedIn();
    ASSERT_TRUE(offer(kSpotLine));
    EXPECT_EQ(store.stored.last()->source, QStringLiteral("FAKE-1"));
}

TEST_F(ClusterSpotHandOffTest, RefusedLineOrMissingStoreStoresNothing)
{
    EXPECT_FALSE(offer(kSpotLine.left(74)));
    EXPECT_TRUE(store.stored.isEmpty());
    EXPECT_EQ(session.flashes, 0);

    ClusterSpotHandOff withoutStore{parser, [] { return nullptr; }, session};
    ClusterDisplayLine display;
    bool dropped = false;
    EXPECT_TRUE(withoutStore.handleSpotString(kSpotLine, display, dropped)) << "still a spot line";
    EXPECT_TRUE(store.stored.isEmpty());
}

} // namespace
