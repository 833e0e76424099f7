// The system's DNS-SD discovery: a publish is answered from the event loop,
// never inside the call, whether or not a daemon runs (CI has none: the
// answer is then a failure).

#include "platform/DnsSdServiceDiscovery.h"
#include "tests/support/TestWait.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

struct AnswerRecorder : ServiceDiscoveryListener
{
    int published = 0;
    int failed = 0;
    void servicePublished(const QString &) override { ++published; }
    void servicePublishFailed(int, const QString &) override { ++failed; }
    void serviceFound(const DiscoveredService &, bool) override {}
    void serviceLost(const DiscoveredService &, bool) override {}
    void serviceResolved(const DiscoveredService &, const QString &, quint16) override {}
    void serviceResolveFailed(const DiscoveredService &, int) override {}
};

TEST(DnsSdServiceDiscovery, APublishIsAnsweredFromTheEventLoopWithOrWithoutADaemon)
{
    DnsSdServiceDiscovery discovery;
    AnswerRecorder answers;
    discovery.setListener(&answers);
    ASSERT_TRUE(discovery.publish(QString(), QStringLiteral("_vlmrtest._tcp."), QStringLiteral("Vellumar test"), 40123));
    EXPECT_EQ(answers.published + answers.failed, 0) << "nothing is answered inside the call";
    ASSERT_TRUE(TestWait::until([&] { return answers.published + answers.failed > 0; }));
    discovery.browse(QStringLiteral("_vlmrtest._tcp."), QStringLiteral("local."));
    discovery.stopBrowsing();
    discovery.stopPublishing();
    // A second publish after a stop is answered again.
    const int before = answers.published + answers.failed;
    ASSERT_TRUE(discovery.publish(QString(), QStringLiteral("_vlmrtest._tcp."), QString(), 40124));
    ASSERT_TRUE(TestWait::until([&] { return answers.published + answers.failed > before; }));
}

// The peer server's own type, published for real: where an avahi-daemon
// runs it must take it; without one the publish fails from the event loop.
TEST(DnsSdServiceDiscovery, ThePeerServersTypeIsPublishedWhereADaemonRuns)
{
    DnsSdServiceDiscovery discovery;
    AnswerRecorder answers;
    discovery.setListener(&answers);
    ASSERT_TRUE(discovery.publish(QString(), QStringLiteral("_VLMR_PROT._tcp."), QStringLiteral("Vellumar test"), 40125));
    ASSERT_TRUE(TestWait::until([&] { return answers.published + answers.failed > 0; }));
    const bool daemonRuns = QFileInfo::exists(QStringLiteral("/run/avahi-daemon/socket")) ||
                            QFileInfo::exists(QStringLiteral("/var/run/avahi-daemon/socket"));
    if (daemonRuns)
        EXPECT_EQ(answers.published, 1) << "avahi-daemon runs but did not take _VLMR_PROT._tcp.";
    else
        EXPECT_EQ(answers.failed, 1);
    discovery.stopPublishing();
}

} // namespace
