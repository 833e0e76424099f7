// The running program under a busy cluster node: the program itself
// (build-release/app/vellumar, offscreen) logs in to a fake node on
// 127.0.0.1 that sends "DX de" lines paced at 1,000 a second (two in three
// from skimmers, as a skimmer-fed node in a contest), while this bench asks
// the program's D-Bus scripting object for a property every 20 ms. The
// property is answered on the GUI thread, so the round trip shows how long
// that thread stalls. Reported: the program's CPU per line and in cores, the
// round trip's median, 99th percentile and longest, and the skimmer spots
// the intake's flood rule dropped (its "cluster flood:" log lines).
// Targets: under half a core, no spot dropped, the longest stall under 16 ms.
// Two passes: the program as it starts (the log in front), and with the maps
// in their own window, open from the start, so that every stored spot also
// reaches the map's drawing.
//
// Anchor, measured in the same run: the round trip to the same program
// before the node starts sending (median, 99th percentile and longest, over
// half as many samples as the feed takes), and its CPU while idle. On a
// loaded machine the idle program's longest round trip shows how much of a
// stall is the machine's scheduling (of this bench as much as the program).
//
// Run under a session bus of its own: dbus-run-session -- bench_busy_node

#include "bench/BenchMasterCalls.h"
#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <unistd.h>

namespace {

constexpr int linesPerSecond = 1000;
constexpr int feedSeconds = 20;
constexpr int sampleEveryMsecs = 20;
constexpr int idleMsecs = 10000;

// A node line as DX Spider sends it, the time a minute past.
QByteArray nodeLine(const QStringList &calls, QRandomGenerator &random, int i)
{
    static const QString comments[] = {QStringLiteral("CW    24 dB  22 WPM  CQ"), QStringLiteral("UP 2"),
                                       QStringLiteral("CW    18 dB  30 WPM  CQ"), QStringLiteral("tnx QSO"),
                                       QStringLiteral("FT8 -12 dB 1234 Hz")};
    const double bases[] = {3500.0, 7000.0, 14000.0, 21000.0, 28000.0};
    QString spotter = calls[random.bounded(int(calls.size()))].left(8);
    if (i % 3 != 0)
        spotter += QStringLiteral("-#");
    const double kilohertz = bases[i % 5] + random.bounded(300) + 0.1 * random.bounded(10);
    QString line(75, u' ');
    const auto put = [&line](qsizetype column, const QString &text) { line.replace(column, text.size(), text); };
    put(0, QStringLiteral("DX de %1:").arg(spotter));
    const QString frequency = QString::number(kilohertz, 'f', 1);
    put(24 - frequency.size(), frequency);
    put(26, calls[random.bounded(int(calls.size()))].left(12));
    put(39, comments[i % 5]);
    put(70, QDateTime::currentDateTimeUtc().addSecs(-60).toString(QStringLiteral("HHmm")) + u'Z');
    return line.toLatin1() + "\r\n";
}

// CPU seconds a process has used (user and system), from /proc.
double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0.0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0.0;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

struct RoundTrips
{
    QList<double> msecs;
    double percentile(double share) const
    {
        if (msecs.isEmpty())
            return 0.0;
        QList<double> sorted = msecs;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(std::min(sorted.size() - 1, qsizetype(share * double(sorted.size()))));
    }
};

// The program with a home of its own: preferences that connect to the node
// at start-up and a node list that names it.
class ProgramUnderLoad
{
public:
    ProgramUnderLoad(quint16 port, bool mapShown)
    {
        const QString home = m_home.path();
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), home);
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString config = home + QStringLiteral("/.config/quenbrysoftware");
        QDir().mkpath(config);
        QSettings preferences(config + QStringLiteral("/Vellumar.conf"), QSettings::IniFormat);
        preferences.setValue(QStringLiteral("dxcluster_reconnect"), true);
        preferences.setValue(QStringLiteral("dxcluster_callsign"), QStringLiteral("N0CALL"));
        preferences.setValue(QStringLiteral("dxcluster_new_popup_name"), QStringLiteral("FAKE-1"));
        preferences.setValue(QStringLiteral("display_detached_map"), mapShown);
        preferences.sync();
        const QString documents = home + QStringLiteral("/Documents");
        for (const QString &folder : {documents, home + QStringLiteral("/.local/share/quenbrysoftware/Vellumar/data_files")}) {
            QDir().mkpath(folder);
            QFile nodes(folder + QStringLiteral("/dxclusters.dat"));
            if (nodes.open(QIODevice::WriteOnly))
                nodes.write(QStringLiteral("FAKE-1 127.0.0.1:%1 Bench node\n").arg(port).toUtf8());
        }
        m_process.setProcessEnvironment(m_environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(VELLUMAR_PROGRAM), {});
        m_process.waitForStarted();
    }
    ~ProgramUnderLoad()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }

    // The "cluster flood:" lines of the program's debug logs.
    int floodLines() const
    {
        int lines = 0;
        QDirIterator logs(m_home.path(), {QStringLiteral("*.txt"), QStringLiteral("*.log")}, QDir::Files,
                          QDirIterator::Subdirectories);
        while (logs.hasNext()) {
            QFile log(logs.next());
            if (log.open(QIODevice::ReadOnly))
                lines += int(log.readAll().count("cluster flood:"));
        }
        return lines;
    }

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_process;
};

// The fake node: a login prompt, then lines when told.
class FakeNode : public QObject
{
public:
    FakeNode()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_client = m_server.nextPendingConnection();
            m_client->write("Welcome to the bench node\r\nlogin: ");
            connect(m_client, &QTcpSocket::readyRead, this, [this] {
                m_client->readAll();
                if (!m_loggedIn) {
                    m_loggedIn = true;
                    m_client->write("Hello N0CALL, this is FAKE-1\r\nN0CALL de FAKE-1 >\r\n");
                }
            });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    bool loggedIn() const { return m_loggedIn && m_client && m_client->state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray &bytes)
    {
        if (m_client)
            m_client->write(bytes);
    }

private:
    QTcpServer m_server;
    QTcpSocket *m_client = nullptr;
    bool m_loggedIn = false;
};

bool waitFor(const std::function<bool()> &done, int msecs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > msecs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

double roundTripMsecs(QDBusInterface &properties)
{
    QElapsedTimer timer;
    timer.start();
    const QDBusMessage reply = properties.call(QStringLiteral("Get"), QStringLiteral("com.quenbrysoftware.Vellumar.Scripting"),
                                               QStringLiteral("radioConnected"));
    return reply.type() == QDBusMessage::ReplyMessage ? double(timer.nsecsElapsed()) / 1e6 : -1.0;
}

void BM_BusyNodeEndToEnd(benchmark::State &state)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        state.SkipWithError("no session bus: run under dbus-run-session");
        return;
    }
    const QStringList calls = benchMasterCalls();
    for (auto _ : state) {
        FakeNode node;
        ProgramUnderLoad program(node.port(), state.range(0) != 0);
        QDBusInterface properties(QStringLiteral("com.quenbrysoftware.Vellumar"), QStringLiteral("/Scripting"),
                                  QStringLiteral("org.freedesktop.DBus.Properties"));
        properties.setTimeout(5000);
        if (!waitFor([&] { return node.loggedIn() && roundTripMsecs(properties) >= 0.0; }, 60000)) {
            state.SkipWithError("the program did not log in to the fake node");
            return;
        }
        // Anchor: the program idle, logged in.
        RoundTrips idle;
        const double idleCpuBefore = processCpuSeconds(program.pid());
        QElapsedTimer idleTimer;
        idleTimer.start();
        while (idleTimer.elapsed() < idleMsecs) {
            idle.msecs.append(roundTripMsecs(properties));
            QThread::msleep(sampleEveryMsecs);
        }
        const double idleCores = (processCpuSeconds(program.pid()) - idleCpuBefore) / (double(idleTimer.elapsed()) / 1000.0);

        // The feed: lines in steps of 10 ms, the round trip sampled between.
        QRandomGenerator random(148);
        RoundTrips busy;
        const double cpuBefore = processCpuSeconds(program.pid());
        QElapsedTimer clock;
        clock.start();
        qint64 sent = 0;
        qint64 nextSample = 0;
        const qint64 total = qint64(linesPerSecond) * feedSeconds;
        while (sent < total) {
            const qint64 due = std::min(total, clock.elapsed() * linesPerSecond / 1000);
            QByteArray bytes;
            for (; sent < due; ++sent)
                bytes += nodeLine(calls, random, int(sent));
            node.send(bytes);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (clock.elapsed() >= nextSample) {
                busy.msecs.append(roundTripMsecs(properties));
                nextSample = clock.elapsed() + sampleEveryMsecs;
            }
            QThread::msleep(1);
        }
        const double seconds = double(clock.elapsed()) / 1000.0;
        const double cpu = processCpuSeconds(program.pid()) - cpuBefore;
        // What is still queued finishes before the log is read.
        waitFor([] { return false; }, 2000);
        state.counters["cores"] = cpu / seconds;
        state.counters["cpu_us_per_line"] = cpu * 1e6 / double(total);
        state.counters["rtt_median_ms"] = busy.percentile(0.5);
        state.counters["rtt_p99_ms"] = busy.percentile(0.99);
        state.counters["rtt_max_ms"] = busy.percentile(1.0);
        state.counters["dropped"] = program.floodLines();
        state.counters["anchor_idle_rtt_median_ms"] = idle.percentile(0.5);
        state.counters["anchor_idle_rtt_p99_ms"] = idle.percentile(0.99);
        state.counters["anchor_idle_rtt_max_ms"] = idle.percentile(1.0);
        state.counters["anchor_idle_cores"] = idleCores;
        state.counters["program_alive"] = program.running() ? 1 : 0;
    }
}
BENCHMARK(BM_BusyNodeEndToEnd)->ArgName("map_shown")->Arg(0)->Arg(1)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DebugLog::setEchoToStandardError(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
