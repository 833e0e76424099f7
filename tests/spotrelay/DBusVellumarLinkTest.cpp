// spotrelay's link to a main program on a private session bus. Runs only
// inside run-with-session-bus.sh (see CMakeLists.txt).

#include "platform/DispatchQueue.h"
#include "spotrelay/DBusVellumarLink.h"
#include "spotrelay/VellumarHandOff.h"
#include "tests/support/TestWait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include "tests/spotrelay/SignalRecorder.h"

#include <gtest/gtest.h>

namespace {

const QString fakeConnection = QStringLiteral("fake-vellumar");

// A main program of a given version: its scripting object answers the
// version and takes processSpot; it hears the two notifications.
class FakeVellumar : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quenbrysoftware.Vellumar.Scripting")
    Q_PROPERTY(QString version READ version)

public:
    explicit FakeVellumar(const QString &version)
        : m_version(version)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, fakeConnection))
    {
        m_bus.registerObject(DBusVellumarLink::scriptingPath, this,
                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
        m_bus.registerService(DBusVellumarLink::serviceName);
        m_bus.connect(QString(), QString(), DBusVellumarLink::notificationInterface, QStringLiteral("spotrelay_line"),
                      this, SLOT(lineReceived(QVariantMap)));
    }
    ~FakeVellumar() override
    {
        m_bus.unregisterService(DBusVellumarLink::serviceName);
        QDBusConnection::disconnectFromBus(fakeConnection);
    }

    QString version() const { return m_version; }
    QStringList lines;
    QStringList scripted;

public slots:
    Q_SCRIPTABLE void processSpot(const QDBusVariant &direct) { scripted.append(direct.variant().toString()); }
    void lineReceived(const QVariantMap &userInfo) { lines.append(userInfo.value(QStringLiteral("line")).toString()); }

private:
    QString m_version;
    QDBusConnection m_bus;
};

bool onPrivateBus() { return qEnvironmentVariable("VELLUMAR_SESSION_BUS") == QLatin1String("private"); }

// The hand-off runs on its own queue, as in the program, so the main thread
// stays free to answer for the fake.
void handOver(VellumarHandOff &handOff, const QString &line)
{
    auto queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.spotrelay_queue"));
    bool done = false;
    queue->async([&] {
        handOff.sendSpotLineToVellumar(line, QStringLiteral("node.example.net"));
        DispatchQueue::main()->async([&] { done = true; });
    });
    ASSERT_TRUE(TestWait::until([&] { return done; }));
}

const QString quotedSpotLine = QStringLiteral("DX de W3LPL:     14025.0  K1ABC        \"up\" 2                       1200Z");

} // namespace

TEST(DBusVellumarLink, ANewerMainProgramHearsTheLineAnOlderOneGetsTheScript)
{
    if (!onPrivateBus())
        GTEST_SKIP() << "needs the private session bus of run-with-session-bus.sh";
    DBusVellumarLink link;
    VellumarHandOff handOff(link);
    {
        QString version;
        EXPECT_FALSE(link.appIsRunning(&version));
    }
    {
        FakeVellumar newer(QStringLiteral("6.5"));
        handOver(handOff, quotedSpotLine);
        ASSERT_TRUE(TestWait::until([&] { return !newer.lines.isEmpty(); }));
        EXPECT_EQ(newer.lines.at(0), quotedSpotLine);
        EXPECT_TRUE(newer.scripted.isEmpty());
    }
    {
        // A version below the first with the receivers: the scripting command.
        FakeVellumar older(QStringLiteral("0.0.10"));
        handOver(handOff, quotedSpotLine);
        ASSERT_TRUE(TestWait::until([&] { return !older.scripted.isEmpty(); }));
        EXPECT_EQ(older.scripted.at(0), QString(quotedSpotLine).replace(QLatin1Char('"'), QLatin1Char('.')));
        EXPECT_TRUE(older.lines.isEmpty());
    }
}

#include "DBusVellumarLinkTest.moc"
