// The running program's side of WSJT-X: a logged contact reaches the log
// file from a datagram, and a changed DX call reaches the cluster
// controller's entry for spots from other programs.

#include "app/AppController.h"
#include "app/AppWsjtIntake.h"
#include "app/AppWsjtListener.h"
#include "app/ControllerSet.h"
#include "app/PrefsWindowController.h"
#include "integration/wsjtx/ListenersController.h"
#include "integration/wsjtx/WsjtIntake.h"
#include "log/store/QSODataSource.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "records/QSOObject.h"
#include "spots/cluster/NullClusterControl.h"
#include "tests/integration/wsjtx/WsjtDatagramBuilder.h"
#include "tests/log/store/SqliteCli.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Stands in for the cluster controller and keeps the spots handed to it. The mutex guards the
// list, so a spot may be delivered on one thread while the test polls taken() on another.
struct AppWsjtIntakeTestCluster : NullClusterControl
{
    void processExternalClusterSpot(const QVariantMap &spot) override
    {
        std::lock_guard lock(mutex);
        spots.append(spot);
    }
    QList<QVariantMap> taken()
    {
        // Returns a copy made under the lock, so the caller can look through it while further
        // spots come in.
        std::lock_guard lock(mutex);
        return spots;
    }
    std::mutex mutex;
    QList<QVariantMap> spots;
};

// A QSO Logged datagram (type 5). The fields have no names on the wire, so their order is the
// contract: end time first, then the DX station, the frequency in hertz, mode and reports, start
// time, and the own station. Day 2461102 is the Julian day of 2 March 2026, and the milliseconds
// count from midnight: 43,200,000 is 12:00, and 60,000 more makes the end 12:01. Empty strings
// must stay in, since leaving one out would shift the fields behind it.
QByteArray appWsjtIntakeTestLogged()
{
    WsjtDatagramBuilder b = WsjtDatagramBuilder::header(5);
    b.dateTime(2461102, 12 * 3600 * 1000 + 60000);
    b.string("K1ABC").string("FN42").u64(14074000).string("FT8").string("-10").string("-12").string("50");
    b.string("").string("");
    b.dateTime(2461102, 12 * 3600 * 1000);
    b.string("").string("W1AW").string("FN31").string("").string("").string("");
    return b.bytes();
}

// Gives the first record with this call, or a null record when there is none, which lets the test
// poll until the contact turns up.
QSORecord appWsjtIntakeTestFind(QSODataSource &log, const QString &call)
{
    for (const QSORecord &qso : log.getFullLogArrayPointer())
        if (qso->call() == call)
            return qso;
    return {};
}

} // namespace

TEST(AppWsjtIntake, LoggedContactEntersTheLogAndDxCallsBecomeSpots)
{
    StandardErrorGuard keepStandardError;
    // The box is switched with click(), which toggles it. A listening setting left by an earlier
    // test would turn the first click into "off".
    clearPreferenceStore();
    QUdpSocket wsjtx;
    ASSERT_TRUE(wsjtx.bind(QHostAddress::LocalHost, 0));
    // Port 0 lets the system pick a free port. The probe is closed again before the listener needs
    // the number, as two sockets could not both hold it.
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 port = probe.localPort();
    probe.close();
    Preferences().setInt(QStringLiteral("wsjtx_udp_port"), port);
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("app_wsjt_intake"));
    {
        // Declared before the controller, so it is destroyed after it and the raw pointer set
        // below stays valid throughout.
        AppWsjtIntakeTestCluster cluster;
        AppController app;
        app.setTerminateHandler([](int) {});
        app.qsoDataSource()->openDBSync(folder + QStringLiteral("/Wsjt.sql"));
        // Runs what opening the log left on the main queue before the test asks whether the log is
        // open.
        DispatchQueue::main()->drain();
        ASSERT_TRUE(app.qsoDataSource()->dataBaseOpen());
        app.controllers().cluster = &cluster;
        // The DX-call spot waits 3 s on the main queue; here it goes at once.
        app.wsjtListener()->intake().intake().spots().setScheduler([](auto, std::function<void()> job) {
            DispatchQueue::main()->async(std::move(job));
        });
        app.prefsWindow()->controls().UDPWSJTBroadcastsCheckbox->click();
        ASSERT_TRUE(app.wsjtListener()->controller().wsjtListenerStatus().listening);

        wsjtx.writeDatagram(appWsjtIntakeTestLogged(), QHostAddress::LocalHost, port);
        // The datagram passes through the listener's queues before the log has it, so the test
        // polls instead of checking once.
        ASSERT_TRUE(TestWait::until([&] { return appWsjtIntakeTestFind(*app.qsoDataSource(), "K1ABC") != nullptr; }));
        const QSORecord qso = appWsjtIntakeTestFind(*app.qsoDataSource(), "K1ABC");
        // The datagram carries hertz and the record megahertz: 14074000 becomes 14.074.
        EXPECT_DOUBLE_EQ(qso->tx_frequency(), 14.074);
        EXPECT_EQ(qso->my_call(), QStringLiteral("W1AW"));
        // Asks the file itself, not the program's list in memory. A count of 1 also shows that the
        // contact was not stored twice.
        EXPECT_EQ(SqliteCli::run(folder + QStringLiteral("/Wsjt.sql"),
                                 QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE call='K1ABC';"))
                      .trimmed(),
                  QStringLiteral("1"));

        // A Status datagram (type 1): the header comes first, then the ready-made body with K9XYZ
        // as DX call.
        WsjtDatagramBuilder status = WsjtDatagramBuilder::header(1);
        status.raw(WsjtDatagramBuilder::statusData("K9XYZ").bytes());
        wsjtx.writeDatagram(status.bytes(), QHostAddress::LocalHost, port);
        ASSERT_TRUE(TestWait::until([&] { return !cluster.taken().isEmpty(); }));
        EXPECT_EQ(cluster.taken().first().value(QStringLiteral("combinedCallsign")).toString(), QStringLiteral("K9XYZ"));

        app.prefsWindow()->controls().UDPWSJTBroadcastsCheckbox->click();
        // The second click has closed the listener. The queues are emptied from the decoder
        // towards the main queue, so that work passed on by one is caught by the next drain,
        // before the cluster pointer and the log go away.
        app.wsjtListener()->controller().decoder().queue()->drain(TestWait::limit);
        app.wsjtListener()->controller().decoder().spotQueue()->drain(TestWait::limit);
        DispatchQueue::main()->drain();
        app.controllers().cluster = nullptr;
        app.qsoDataSource()->closeDB();
        DispatchQueue::main()->drain();
    }
    // Runs after the controller is gone, so the stored port and box state do not reach later
    // tests.
    clearPreferenceStore();
}

// ADIF tags are not case-sensitive: a record ending in "<Eor>" is taken, and
// text without the tag at all never reaches the log.
TEST(AppWsjtIntake, AdifRecordEndsWithTheEndTagInAnyCase)
{
    StandardErrorGuard keepStandardError;
    clearPreferenceStore();
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("app_wsjt_adif"));
    {
        AppController app;
        app.setTerminateHandler([](int) {});
        app.qsoDataSource()->openDBSync(folder + QStringLiteral("/Adif.sql"));
        DispatchQueue::main()->drain();
        ASSERT_TRUE(app.qsoDataSource()->dataBaseOpen());
        // The number in a tag is the length of its value: "14.074" has six characters, hence
        // freq:6.
        const QString record = QStringLiteral("<call:5>W2XYZ <qso_date:8>20260302 <time_on:4>1200 <band:3>20M "
                                              "<mode:3>FT8 <freq:6>14.074 <Eor>");
        EXPECT_TRUE(app.importWSJTADIFRecord(record));
        EXPECT_FALSE(app.importWSJTADIFRecord(QStringLiteral("<call:5>W3XYZ <mode:3>FT8")));
        // Counts without naming a call, so a row for W3XYZ would make it 2.
        EXPECT_EQ(SqliteCli::run(folder + QStringLiteral("/Adif.sql"),
                                 QStringLiteral("SELECT count(*) FROM qso_table_v008;"))
                      .trimmed(),
                  QStringLiteral("1"));
        DispatchQueue::main()->drain();
        app.qsoDataSource()->closeDB();
        DispatchQueue::main()->drain();
    }
    clearPreferenceStore();
}

// A contact the log does not take (closed by the quit) is never reported as
// logged: the listener hears "failed" and the debug log says why.
TEST(AppWsjtIntake, AContactTheClosedLogCannotTakeIsNotReportedAsLogged)
{
    StandardErrorGuard keepStandardError;
    clearPreferenceStore();
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("app_wsjt_closed"));
    {
        AppController app;
        app.setTerminateHandler([](int) {});
        app.qsoDataSource()->openDBSync(folder + QStringLiteral("/Closed.sql"));
        DispatchQueue::main()->drain();
        ASSERT_TRUE(app.qsoDataSource()->dataBaseOpen());
        QSOObject contact;
        contact.setCall(QStringLiteral("K1ABC"));
        contact.setQso_start(QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC));
        contact.setQso_done(QDateTime(QDate(2026, 3, 2), QTime(12, 1), Qt::UTC));
        contact.setRx_frequency(14.074);
        contact.setMode(QStringLiteral("FT8"));
        contact.setBand_rx(QStringLiteral("20M"));
        // The same contact is taken while the log is open, so the refusal further down is due to
        // the closed log and not to a field of the contact. The log gets a copy, so changing the
        // call later leaves the stored K1ABC as it is.
        EXPECT_TRUE(app.logWSJTQSO(makeQSORecord(contact.copy())));
        DispatchQueue::main()->drain();

        app.qsoDataSource()->closeDB();
        DispatchQueue::main()->drain();
        LogCapture log;
        contact.setCall(QStringLiteral("K2ABC"));
        EXPECT_FALSE(app.logWSJTQSO(makeQSORecord(contact.copy())));
        EXPECT_TRUE(log.contains(QStringLiteral("AppController:logWSJTQSO:K2ABC not logged")));
        DispatchQueue::main()->drain();
    }
    // SQLite gives 1 for a true comparison and 0 for a false one, so the sum counts the K1ABC
    // rows. "1,1" means one row, and it is K1ABC; a stored K2ABC would give "2,1".
    EXPECT_EQ(SqliteCli::run(folder + QStringLiteral("/Closed.sql"),
                             QStringLiteral("SELECT count(*), sum(call = 'K1ABC') FROM qso_table_v008;"))
                  .trimmed(),
              QStringLiteral("1,1"));
    clearPreferenceStore();
}
