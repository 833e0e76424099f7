// The SDR stream endpoint under a busy radio: 60 meters at 20 packets a
// second and 1,000 panadapter datagrams a second arrive over UDP on
// loopback, are decoded and dispatched on the endpoint's queue, and the
// meter values reach their meters as main-queue jobs. Meanwhile a status
// thread adds and removes stream objects (the tables change) and the GUI
// thread looks meters up by number and short name between its event-loop
// runs, as the rig window's meter display does.
//
// Reported: "gui_worst_lookup_us", the GUI thread's longest single table
// lookup, and "gui_lookups_over_1ms": a lookup never waits for a change in
// progress, so both stay at the machine's scheduling noise, which Arg 0
// (no radio traffic, no table changes) measures for comparison;
// "main_queue_jobs_per_s", the meter jobs the GUI thread ran a second
// (60 x 20 = 1,200 expected); "pan_packets_per_s", the panadapter packets
// handed to their object a second (1,000 expected).

#include "platform/DispatchQueue.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/link/VITA.h"
#include "sdr/radio/Radio.h"
#include "sdr/radio/RadioStreamFactories.h"
#include "sdr/radio/VitaManager.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QtEndian>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int meterCount = 60;
constexpr int meterPacketsPerSecond = 20;
constexpr int panPacketsPerSecond = 1000;

class CountingMeter : public RadioMeter
{
public:
    void updateMeter(qint64 rawValue) override
    {
        last = rawValue;
        ++updates;
    }
    qint64 last = 0;
    long long updates = 0; // main queue only
};

QByteArray radioPacket(std::uint16_t packetClass, std::uint32_t streamId, const QByteArray &payload)
{
    const std::uint32_t words = 7 + std::uint32_t(payload.size() / 4);
    QByteArray bytes(28, '\0');
    const std::uint32_t fields[7] = {3u << 28 | 1u << 27 | 3u << 22 | 1u << 20 | words, streamId, 0x001C2D,
                                     0x534C0000u | packetClass, 0, 0, 0};
    for (int index = 0; index < 7; ++index)
        qToBigEndian<quint32>(fields[index], bytes.data() + index * 4);
    return bytes + payload;
}

QByteArray meterPacket(int tick)
{
    QByteArray payload(meterCount * 4, '\0');
    for (int meter = 0; meter < meterCount; ++meter) {
        qToBigEndian<qint16>(qint16(meter + 1), payload.data() + meter * 4);
        qToBigEndian<qint16>(qint16(tick + meter), payload.data() + meter * 4 + 2);
    }
    return radioPacket(0x8002, 0x700, payload);
}

void BM_SdrStreamsWhileTheGuiReadsMeters(benchmark::State &state)
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 closedPort = closed.serverPort();
    closed.close();
    auto record = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), 4992, QStringLiteral("FLEX-6600"),
                                                  QStringLiteral("B-E-N-C"), QStringLiteral("Bench"));
    record->applyVersion(QStringLiteral("3.3.28.0"));
    const auto radio = Radio::create(record, QStringLiteral("127.0.0.1"), closedPort, {}, QStringLiteral("Bench"));
    VitaManager::setFirstLocalPortForTests(40991);
    const auto endpoint = VitaManager::create();
    if (!endpoint->handleRadio(*radio)) {
        state.SkipWithError("no free UDP port for the endpoint");
        return;
    }
    const std::shared_ptr<RadioStreamTables> tables = radio->streamTables();
    std::vector<std::shared_ptr<CountingMeter>> meters;
    for (int number = 1; number <= meterCount; ++number) {
        meters.push_back(std::make_shared<CountingMeter>());
        tables->meters.insert(QString::number(number), meters.back());
        tables->metersByShortName.insert(QStringLiteral("M%1").arg(number), meters.back());
    }
    const auto panadapter = std::make_shared<PlainStreamObject>();
    tables->panafalls.insert(Radio::hexStringFormatFromInt(0x40000000), panadapter);

    const bool busy = state.range(0) != 0;
    std::atomic<bool> running{busy};
    const auto port = quint16(endpoint->vitaPort());
    // The radio: one meter packet every 50 ms, one panadapter datagram every ms.
    std::thread radioSide([&] {
        const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const QByteArray frame = radioPacket(0x8003, 0x40000000, QByteArray(1024, '\x11'));
        auto next = std::chrono::steady_clock::now();
        for (int tick = 0; running.load(); ++tick) {
            ::sendto(sender, frame.constData(), size_t(frame.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
            if (tick % (panPacketsPerSecond / meterPacketsPerSecond) == 0) {
                const QByteArray meters = meterPacket(tick);
                ::sendto(sender, meters.constData(), size_t(meters.size()), 0, reinterpret_cast<sockaddr *>(&to),
                         sizeof to);
            }
            next += std::chrono::microseconds(1000000 / panPacketsPerSecond);
            std::this_thread::sleep_until(next);
        }
        ::close(sender);
    });
    // Status parsing: a waterfall comes and goes every 10 ms.
    std::thread statusSide([&] {
        while (running.load()) {
            tables->waterfalls.insert(QStringLiteral("0x42000000"), std::make_shared<PlainStreamObject>());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            tables->waterfalls.take(QStringLiteral("0x42000000"));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    std::chrono::nanoseconds worstLookup{0};
    long long lookups = 0;
    long long lookupsOverOneMillisecond = 0;
    const long long updatesBefore = [&] {
        long long sum = 0;
        for (const auto &meter : meters)
            sum += meter->updates;
        return sum;
    }();
    const long long panBefore = panadapter->packetsHandled();
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            for (int number = 1; number <= meterCount; ++number) {
                const auto start = std::chrono::steady_clock::now();
                const auto byNumber = tables->meters.find(QString::number(number));
                const auto byName = tables->metersByShortName.find(QStringLiteral("M%1").arg(number));
                const auto took = std::chrono::steady_clock::now() - start;
                worstLookup = std::max(worstLookup, took);
                lookupsOverOneMillisecond += took > std::chrono::milliseconds(1) ? 1 : 0;
                benchmark::DoNotOptimize(byNumber);
                benchmark::DoNotOptimize(byName);
                ++lookups;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    running.store(false);
    radioSide.join();
    statusSide.join();
    long long updates = 0;
    for (const auto &meter : meters)
        updates += meter->updates;
    state.counters["gui_worst_lookup_us"] = double(worstLookup.count()) / 1000.0;
    state.counters["gui_lookups"] = double(lookups);
    state.counters["gui_lookups_over_1ms"] = double(lookupsOverOneMillisecond);
    state.counters["main_queue_jobs_per_s"] = double(updates - updatesBefore) / seconds;
    state.counters["pan_packets_per_s"] = double(panadapter->packetsHandled() - panBefore) / seconds;
    radio->close();
}
BENCHMARK(BM_SdrStreamsWhileTheGuiReadsMeters)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
