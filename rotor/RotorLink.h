#pragma once

#include "platform/NamedLock.h"
#include "rig/serial/PString.h"
#include "rig/serial/RadioReadChannel.h"
#include "rig/hamlib/HamlibReport.h"

#include <QByteArray>
#include <QList>
#include <atomic>
#include <functional>
#include <mutex>

class SerialTiming;

// The rotor's line: a serial descriptor with its receive buffer, or the
// byte blocks of a raw TCP link, with the readers every driver uses. Sends
// and reads run on the goto, read-back and open/close queues; the serial
// buffer and the block queue are only touched under their locks.
class RotorLink
{
public:
    enum PortType { serialPort = 0, rotctldPort = 1, tcpPort = 2 };
    // A tick is a sixtieth of a second.
    static constexpr double tickSeconds = 1.0 / 60.0;

    explicit RotorLink(SerialTiming &timing);
    ~RotorLink();

    void setPortType(int type) { m_portType.store(type); }
    int portType() const { return m_portType.load(); }
    void setDebug(bool on) { m_debug.store(on); }
    bool debug() const { return m_debug.load(); }
    // Milliseconds after each byte written to a serial rotor.
    void setCommandDelay(double milliseconds) { m_smsdelay.store(milliseconds); }
    double commandDelay() const { return m_smsdelay.load(); }

    // Serial: the descriptor the open/close queue opened, -1 when closed.
    void attachSerial(int fd) { m_fd.store(fd); }
    int rotor_serial_fd() const { return m_fd.load(); }
    bool startRotorReadChannel();
    void stopRotorReadChannel();
    // Takes the descriptor away (to be closed by the caller).
    int detachSerial();

    // TCP: whether the socket is connected, how blocks go out, and the
    // blocks (raw TCP) or rotctld reply blocks that came in. The append
    // calls run on the main thread and never wait for the lock: they answer
    // false while what came in still waits for a reader to let go of the
    // queue; deliverWaiting() tries again.
    void setSocketConnected(bool connected) { m_socketConnected.store(connected); }
    void setSocketWriter(std::function<void(const QByteArray &)> writer);
    bool appendSocketBlock(const QByteArray &block);
    bool appendRotctlReports(const QList<HamlibReport> &reports);
    bool deliverWaiting();
    // The reply blocks collected so far (read-back queue); false when the
    // queue stayed locked past its deadline.
    bool takeRotctlReports(QList<HamlibReport> &reports);
    void clearSocketBlocks();
    // Held by the read-back while it reads the queue (public for the benchmark).
    NamedLock &reportLock() { return socketReportLock; }

    bool rotorPortOpen() const;

    // The whole command or, on a port that takes no more output, its start:
    // commands sent from several queues at once go out one after another.
    void sendRotorSerialCommand(const PString &command);
    // A reply of a known length; the count read.
    int readRotorResponse(PString &reply, int wanted, unsigned ticks);
    // A reply ending in the terminator; 0 unless it arrived.
    int readRotorResponseToTerminator(char terminator, PString &reply, unsigned ticks);
    // Throws away whatever is waiting.
    void readUnsolicited();

    SerialTiming &timing() { return m_timing; }
    // The bytes written to a serial rotor and read from it by the drivers
    // since the link was made: a test's fake rotator compares them with its
    // own counts to end a read at once when nothing more is under way.
    qint64 serialBytesWritten() const { return m_serialBytesWritten.load(); }
    qint64 serialBytesTaken() const { return m_serialBytesTaken.load(); }
    // Every byte that reached the read channel (kept or lost to an
    // overrun), and those of them still waiting for a reader.
    qint64 serialBytesArrived() const { return m_readChannel.bytesArrived(); }
    int serialBytesWaiting() { return m_readChannel.bufferedCount(); }

private:
    void writeSerialCommand(const PString &command, double delay);
    QByteArray takeSerial(int max);
    // The oldest block, at most max bytes of it; the rest stays queued.
    QByteArray takeSocketBlock(int max, const char *method);
    // One pass of a reader each time ready is asked; at least one pass.
    bool poll(unsigned ticks, const std::function<bool()> &pass);
    void logReply(int wanted, const PString &reply) const;

    SerialTiming &m_timing;
    NamedLock serialReadThreadBusy{QStringLiteral("com.quenbrysoftware.vlmr_serialRotorReadThreadBusy")};
    NamedLock socketReportLock{QStringLiteral("com.quenbrysoftware.vlmr_socketReportLock")};
    RadioReadChannel m_readChannel{serialReadThreadBusy};
    // Held for one serial command, its byte pauses included: a goto, a stop
    // and a position request may be sent at once from their own queues.
    std::mutex m_serialWriteLock;
    QList<QByteArray> socket_reports; // guarded by socketReportLock
    QList<HamlibReport> rotctl_reports; // guarded by socketReportLock
    QList<QByteArray> m_waitingBlocks; // main thread
    QList<HamlibReport> m_waitingReports; // main thread
    std::function<void(const QByteArray &)> m_socketWriter; // guarded by socketReportLock
    std::atomic<int> m_portType{serialPort};
    std::atomic<int> m_fd{-1};
    std::atomic<bool> m_socketConnected{false};
    std::atomic<bool> m_debug{false};
    std::atomic<double> m_smsdelay{0.0};
    std::atomic<qint64> m_serialBytesWritten{0};
    std::atomic<qint64> m_serialBytesTaken{0};
};
