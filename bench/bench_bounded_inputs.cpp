// Each outside input that has a bound, flooded at ten times that bound for
// three seconds: SDR discovery announcements, WSJT-X "QSO Logged" contacts,
// clients of the DXLab-style command server and rigctld replies. Meanwhile a
// probe thread asks the main thread for an answer every 20 ms, as a D-Bus
// property read is answered there; the slowest and the 99th-percentile
// answer are reported (the program must answer within 0.5 s), with what the
// bound let through.

#include "integration/listeners/QBDXLabServer.h"
#include "integration/wsjtx/WsjtContacts.h"
#include "integration/wsjtx/WsjtDecoder.h"
#include "integration/wsjtx/WsjtDecoderHost.h"
#include "integration/wsjtx/WsjtIntake.h"
#include "platform/DebugLog.h"
#include "platform/NamedLock.h"
#include "rig/hamlib/HamlibReplyStream.h"
#include "rig/hamlib/RigctldCommandSet.h"
#include "sdr/link/SdrNotificationCenter.h"
#include "sdr/radio/RadioFactory.h"
#include "tests/integration/listeners/FakeDXLabRadio.h"
#include "tests/integration/wsjtx/FakeWsjtIntakeHost.h"
#include "tests/integration/wsjtx/WsjtDatagramBuilder.h"
#include "tests/sdr/radio/DiscoveryTestPackets.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Sets how many datagrams a UDP flood sends, how long the main loop runs and the divisor of the
// per-second counters, so the three stay in step.
constexpr std::chrono::seconds floodLength{3};

QCoreApplication &application()
{
    // QCoreApplication keeps references to argc and argv for its whole life, so both are static.
    // The application itself is never deleted.
    static int argc = 1;
    static char name[] = "bench_bounded_inputs";
    static char *argv[] = {name, nullptr};
    // Built on the first call and only then. Each benchmark calls application() before it starts a
    // probe, so the object belongs to the benchmark's thread and not to the probe's.
    static QCoreApplication *app = [] {
        DebugLog::setEchoToStandardError(false);
        return new QCoreApplication(argc, argv);
    }();
    return *app;
}

// Runs a nested event loop on the calling thread. The probe's queued questions are answered only
// while such a loop runs, so anything that blocks the main thread between two calls shows up as a
// slow answer.
void runMainLoopFor(std::chrono::milliseconds length)
{
    QEventLoop loop;
    QTimer::singleShot(length, &loop, &QEventLoop::quit);
    loop.exec();
}

// Asks the main thread for an answer every 20 ms and keeps how long each took.
class MainThreadProbe
{
public:
    MainThreadProbe()
        : m_thread([this] { probe(); })
    {
    }
    // The join waits for the round in progress, whose wait ends with an answer or after ten
    // seconds. Calling report() earlier has already kept new rounds from starting.
    ~MainThreadProbe()
    {
        m_stop = true;
        m_thread.join();
    }
    // Ends the sampling, then works on a sorted copy taken under the lock, since the probe thread
    // may still be adding its last answer.
    void report(benchmark::State &state)
    {
        m_stop = true;
        std::lock_guard lock(m_mutex);
        std::vector<double> sorted = m_answersMs;
        std::sort(sorted.begin(), sorted.end());
        // Picks by rank without interpolating: of 160 answers, 0.99 * 160 = 158.4 gives index 158,
        // the second slowest. With 100 answers or fewer the result is the slowest one. The min
        // keeps a share of 1.0 inside the vector, and no answers give 0.
        const auto at = [&sorted](double share) {
            return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, std::size_t(share * double(sorted.size())))];
        };
        state.counters["answer_max_ms"] = sorted.empty() ? 0.0 : sorted.back();
        state.counters["answer_p99_ms"] = at(0.99);
        state.counters["answers"] = double(sorted.size());
    }

private:
    void probe()
    {
        while (!m_stop) {
            // Shared with the queued call, because that call may run after the wait below has
            // given up and this round's locals are gone.
            auto answered = std::make_shared<std::promise<void>>();
            std::future<void> done = answered->get_future();
            const Clock::time_point asked = Clock::now();
            // Queued, so the lambda waits its turn in the main thread's event queue behind
            // whatever is already there. That waiting is what is being measured.
            QMetaObject::invokeMethod(&application(), [answered] { answered->set_value(); }, Qt::QueuedConnection);
            // A main thread that never answers is a result too: ten seconds.
            done.wait_for(std::chrono::seconds(10));
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
            {
                std::lock_guard lock(m_mutex);
                m_answersMs.push_back(ms);
            }
            // The pause begins after the answer, so a slow main thread is asked less often:
            // answers of 80 ms mean about ten questions a second, not fifty.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<double> m_answersMs;
    // Declared last so that the flag, the mutex and the vector exist before the thread starts
    // using them.
    std::thread m_thread;
};

// Sends to 127.0.0.1:port at perSecond for the flood's length, from its own thread.
class UdpFlood
{
public:
    // Captures by value, so the thread owns its copy of the datagram maker. That function runs on
    // the flood's thread, not on the main one.
    UdpFlood(quint16 port, int perSecond, std::function<QByteArray(int)> datagram)
        : m_thread([=, this] { run(port, perSecond, datagram); })
    {
    }
    // Waits until the whole flood has been sent; there is no early stop.
    ~UdpFlood() { m_thread.join(); }
    int sent() const { return m_sent; }

private:
    void run(quint16 port, int perSecond, const std::function<QByteArray(int)> &datagram)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const Clock::time_point start = Clock::now();
        const int total = perSecond * int(floodLength.count());
        for (int i = 0; i < total; ++i) {
            // Each send time is counted from the start, not from the previous send, so delays
            // don't add up and a late thread catches up in a burst. At 200 a second, datagram 50
            // is due at 250 ms. The LL keeps the product from overflowing an int once i passes
            // 2147.
            std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000LL * i / perSecond));
            const QByteArray bytes = datagram(i);
            // Counts what the kernel took for sending, which says nothing about what the receiver
            // read.
            if (::sendto(fd, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) > 0)
                ++m_sent;
        }
        ::close(fd);
    }

    std::atomic<int> m_sent{0};
    std::thread m_thread;
};

// Binding to port 0 lets the system choose a port. The socket closes on return, which frees the
// number for the decoder to bind.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// Announcements at ten times the read bound, from ten times as many radios
// as the table holds.
void BM_SdrDiscoveryFlood(benchmark::State &state)
{
    application();
    for (auto _ : state) {
        // Set before the factory is created; the port actually in use is read back through
        // boundPort().
        RadioFactory::setDiscoveryPortForTests(0);
        std::unique_ptr<RadioFactory> factory = RadioFactory::create(SdrNotificationCenter::defaultCenter());
        factory->setPostDelay(std::chrono::milliseconds(1));
        MainThreadProbe probe;
        const int perSecond = 10 * RadioFactory::announcementsPerSecond;
        // Declared after the probe and the factory, so it is destroyed first: its thread is joined
        // while both still exist.
        UdpFlood flood(factory->boundPort(), perSecond, [](int i) {
            return DiscoveryTestPackets::vitaAnnouncement(
                "serial=B-" + QByteArray::number(i % (10 * RadioFactory::maximumRadios))
                + " nickname=Flood status=Available ip=127.0.0.1 port=4992");
        });
        // The extra 200 ms lets the main loop handle datagrams sent at the very end of the flood.
        runMainLoopFor(floodLength + std::chrono::milliseconds(200));
        probe.report(state);
        state.counters["sent_per_s"] = double(flood.sent()) / double(floodLength.count());
        // Read before close(), while the factory still holds what the flood left in it.
        state.counters["radios_kept"] = double(factory->availableRadioInstances().size());
        factory->close();
        RadioFactory::setDiscoveryPortForTests(std::nullopt);
    }
}
// One iteration, because a run has a fixed length and its results are the counters, which a
// further iteration would overwrite.
BENCHMARK(BM_SdrDiscoveryFlood)->Iterations(1)->Unit(benchmark::kMillisecond);

class QuietHeartbeats : public WsjtDecoderHost
{
public:
    void wsjtxHeartbeat() override {}
};

// "QSO Logged" contacts at ten times the contacts' bound, each from one of
// ten times as many instances as are remembered.
void BM_WsjtContactFlood(benchmark::State &state)
{
    application();
    for (auto _ : state) {
        QuietHeartbeats heartbeats;
        FakeWsjtIntakeHost host;
        WsjtDecoder decoder(heartbeats);
        WsjtIntake intake(decoder, host);
        const quint16 port = freeUdpPort();
        decoder.startOnPort(port, QString(), QString(), false, false);
        MainThreadProbe probe;
        const int perSecond = 10 * WsjtContacts::contactsPerSecond;
        UdpFlood flood(port, perSecond, [](int i) {
            WsjtDatagramBuilder b = WsjtDatagramBuilder::header(
                5, "WSJT-X - " + QByteArray::number(i % (10 * WsjtDecoder::maximumInstances)));
            // A date and time as Qt streams it: Julian day, milliseconds since midnight, then 1
            // for UTC. The first call below gives 12:01, the end of the contact, and the second
            // 12:00, its start.
            const auto dateTime = [&b](quint32 msecs) { b.u64(2461102).u32(msecs).u8(1); };
            dateTime(12 * 3600 * 1000 + 60000);
            // The number in the call sign makes each contact of the flood a different one: K0AB,
            // K1AB and so on. The fields must stay in this order, since the format carries no
            // names.
            b.string("K" + QByteArray::number(i) + "AB").string("FN42").u64(14074000).string("FT8").string("-10");
            b.string("-12").string("50W").string("tnx").string("Al");
            dateTime(12 * 3600 * 1000);
            b.string("").string("W1AW").string("FN31").string("").string("").string("");
            return b.bytes();
        });
        runMainLoopFor(floodLength + std::chrono::milliseconds(200));
        decoder.queue()->drain();
        probe.report(state);
        decoder.stop();
        decoder.queue()->drain();
        // Held while the list is read, and released before the flood and the probe are joined, as
        // it is the last local declared.
        std::lock_guard lock(host.mutex);
        state.counters["sent_per_s"] = double(flood.sent()) / double(floodLength.count());
        // An average over the flood: 300 contacts logged in three seconds give 100.
        state.counters["logged_per_s"] = double(host.loggedQsos.size()) / double(floodLength.count());
    }
}
BENCHMARK(BM_WsjtContactFlood)->Iterations(1)->Unit(benchmark::kMillisecond);

// Ten times as many clients as the command server serves, each asking for
// the frequency every 100 ms.
void BM_CommandServerClientFlood(benchmark::State &state)
{
    application();
    for (auto _ : state) {
        FakeDXLabRadio radio;
        QBDXLabServer server(radio);
        server.startOnPort(0);
        const quint16 port = server.serverPort();
        MainThreadProbe probe;
        // Both atomics are captured by reference, so the thread must be joined before this scope
        // ends.
        std::atomic<int> connected{0};
        std::atomic<bool> clientsDone{false};
        std::thread clients([port, &connected, &clientsDone] {
            std::vector<int> sockets;
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            for (int i = 0; i < 10 * QBDXLabServer::maximumClients; ++i) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0) {
                    sockets.push_back(fd);
                    // A TCP connect can succeed while the connection still waits in the listen
                    // backlog, so this count may exceed the number of clients served.
                    ++connected;
                } else {
                    ::close(fd);
                }
            }
            // The 10 is the length of "CmdGetFreq". The send below passes sizeof ask - 1 to leave
            // out the terminating null.
            const char ask[] = "<command:10>CmdGetFreq<parameters:0>";
            const Clock::time_point end = Clock::now() + floodLength;
            while (Clock::now() < end) {
                // MSG_NOSIGNAL turns a send to a closed connection into an error instead of a
                // SIGPIPE that would end the process. MSG_DONTWAIT keeps one full socket from
                // holding up the others.
                for (const int fd : sockets)
                    ::send(fd, ask, sizeof ask - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            for (const int fd : sockets)
                ::close(fd);
            clientsDone = true;
        });
        // Stops 200 ms short of the flood so that the clients are still connected when they are
        // counted.
        runMainLoopFor(floodLength - std::chrono::milliseconds(200));
        state.counters["clients_served"] = double(server.clientCount());
        // The main thread goes on answering while the clients leave.
        while (!clientsDone)
            runMainLoopFor(std::chrono::milliseconds(20));
        // The flag is the thread's last statement, so this join returns almost at once and doesn't
        // block the main thread while the probe is measuring.
        clients.join();
        runMainLoopFor(std::chrono::milliseconds(300));
        probe.report(state);
        state.counters["clients_tried"] = double(connected.load());
        server.stop();
        server.socketQueue()->drain();
    }
}
BENCHMARK(BM_CommandServerClientFlood)->Iterations(1)->Unit(benchmark::kMillisecond);

// A daemon on 127.0.0.1 that answers every extended command with a reply
// of ten times the lines a reply keeps.
class LongReplyDaemon
{
public:
    // The port is left at zero for the system to choose and read back with getsockname. The thread
    // starts last, once the socket is listening and m_port is set.
    LongReplyDaemon()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&at), sizeof at);
        socklen_t length = sizeof at;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&at), &length);
        m_port = ntohs(at.sin_port);
        ::listen(m_listener, 1);
        m_thread = std::thread([this] { serve(); });
    }
    // On Linux the shutdown wakes an accept that is still waiting. With a client connected, the
    // thread ends only when that connection closes, so the client must close before the daemon is
    // destroyed.
    ~LongReplyDaemon()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    int replies() const { return m_replies; }

private:
    void serve()
    {
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            return;
        QByteArray body;
        for (int i = 0; i < 10 * HamlibReplyStream::mostDataLines; ++i)
            body += "Level" + QByteArray::number(i) + ": 0\n";
        // TCP may split or join commands, so bytes gather here and only complete lines are
        // answered; an unfinished tail waits for the next recv.
        QByteArray pending;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            pending.append(chunk, got);
            for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                // Drops the two leading characters and echoes the rest as the header: "+\get_level
                // STRENGTH" comes back as "get_level STRENGTH:". The RPRT 0 line marks the end of
                // the reply and success.
                const QByteArray reply = line.mid(2) + ":\n" + body + "RPRT 0\n";
                if (::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL) < 0)
                    break;
                ++m_replies;
            }
        }
        ::close(fd);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<int> m_replies{0};
    std::thread m_thread;
};

// Replies of ten times the lines a reply keeps, more of them than may wait,
// and no poll taking them.
void BM_RigctldLongReplies(benchmark::State &state)
{
    application();
    for (auto _ : state) {
        LongReplyDaemon daemon;
        NamedLock lock(QStringLiteral("bench_socketReportLock"));
        RigctldCommandSet rigctld(lock);
        RigctldCommandSet::Hooks hooks;
        // Drops every callback it is given, so nothing the command set schedules through this hook
        // ever runs.
        hooks.schedule = [](int, std::function<void()>) {};
        rigctld.setHooks(std::move(hooks));
        QString error;
        rigctld.openTCPRadio(QStringLiteral("127.0.0.1"), daemon.port(), &error);
        MainThreadProbe probe;
        const Clock::time_point start = Clock::now();
        // Connecting may need the event loop, hence short runs instead of a sleep. After five
        // seconds the benchmark goes on regardless, and a missing connection shows in
        // replies_sent.
        while (!rigctld.isConnected() && Clock::now() - start < std::chrono::seconds(5))
            runMainLoopFor(std::chrono::milliseconds(10));
        // A hundred questions a second (a poll asks a few): past the queue's
        // bound within the flood, with no poll taking the replies.
        QTimer asking;
        QObject::connect(&asking, &QTimer::timeout, [&rigctld] {
            for (int i = 0; i < 10; ++i)
                rigctld.sendRigctlSocketMessage(QStringLiteral("get_level STRENGTH"), true);
        });
        // Ten questions every 100 ms make about 300 over the three seconds.
        asking.start(100);
        runMainLoopFor(floodLength);
        asking.stop();
        runMainLoopFor(std::chrono::milliseconds(300));
        probe.report(state);
        state.counters["replies_sent"] = double(daemon.replies());
        // Read before the socket is closed, while the replies are still queued.
        state.counters["replies_waiting"] = double(rigctld.queuedReportCount());
        rigctld.closeTCPSocketRadio();
    }
}
BENCHMARK(BM_RigctldLongReplies)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
