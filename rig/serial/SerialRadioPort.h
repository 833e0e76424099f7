#pragma once

#include "rig/serial/PString.h"
#include "rig/serial/RadioReadChannel.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class RadioSocketChannel;

class NamedLock;
class SerialTiming;

// The radio's serial port as the CAT command set uses it: opened with the
// radio set's line settings, read through the radio read channel, written
// one length-prefixed command at a time. The same port serves the port
// router's radio channel and a plain TCP socket. The readers and writers sit
// in SerialRadioPortIO.cpp; the Icom CI-V, Yaesu five-byte and AOR forms in
// SerialRadioPortForms.cpp.
class SerialRadioPort
{
public:
    struct Settings
    {
        // The model's pause after each command.
        double commandDelaySeconds = 0.0;
        std::uint8_t icomAddress = 0x94;
        // The set asks to read back the echo of each CI-V frame (a one-wire bus).
        bool icomEchoReadBack = false;
        bool debug = false;
    };

    SerialRadioPort(NamedLock &serialReadThreadBusy, SerialTiming &timing);
    ~SerialRadioPort();

    // Opens with both modem lines off, starts the read channel, then sets
    // DTR and RTS as asked. False, with errno kept, when the port cannot open.
    bool open(const QString &path, int baud, int stopBitsIndex, bool dtr, bool rts);
    void close(bool drainFirst);
    // Uses a read and a write descriptor someone else opened and will close
    // (the port router's radio channel) as the radio's port.
    bool attachChannel(const QString &name, int readFd, int writeFd);
    // Uses a TCP connection to "host:port" as the radio's port.
    bool attachSocket(const QString &hostAndPort);
    // Called when a write finds the far end gone (EPIPE).
    void setBrokenPipeHandler(std::function<void()> handler) { m_brokenPipe = std::move(handler); }
    bool isOpen() const { return radio_serial_fd >= 0; }
    int descriptor() const { return radio_serial_fd; }
    // The device node the path led to when the port opened: a
    // /dev/serial/by-id link vanishes with its device, so hot-plug removal
    // is matched against this.
    QString openedDeviceNode() const { return m_openedNode; }
    QString portName() const { return m_portName; }

    Settings &settings() { return m_settings; }
    SerialTiming &timing() { return m_timing; }
    // Rig control is switched on; the CI-V retries stop when it goes off.
    void setRigControlOn(bool on) { m_rigControlOn.store(on); }
    bool rigControlOn() const { return m_rigControlOn.load(); }

    bool setDTR(bool on);
    bool setRTS(bool on);

    // ---- Readers and writers ----
    // Drains stray input first; with a command delay writes byte by byte,
    // the delay after each and twice the delay after the last.
    bool sendRadioCommand(const PString &command);
    // Collects up to count (at most 255) bytes within the time-out (in
    // sixtieths of a second; 0 takes only what has arrived), stores them in
    // buffer and answers their number.
    int readRadioResponse(PString &buffer, int count, int timeoutSixtieths);
    // Reads until the terminator; answers the count only when the last byte
    // read is the terminator, else 0 (the buffer still holds what came).
    int readRadioResponseToTerminator(char terminator, PString &buffer, int timeoutSixtieths);
    // Discards pending input while it keeps coming.
    void readUnsolicited();
    void readUnsolicitedWithTimeout(int timeoutSixtieths);
    // Reads the serial descriptor itself, the read channel held meanwhile;
    // bytes the channel had already taken in come first.
    int readRadioSync(PString &buffer, int count, int timeoutSixtieths);

    // Every read adds to both; the driver start clears the first, each
    // status poll the second.
    void clearBytesReadSinceDriverOpened() { totalBytesReadSinceDriverOpenned = 0; }
    void clearBytesReadInPoll() { totalBytesReadInPoll = 0; }
    int bytesReadSinceDriverOpened() const { return totalBytesReadSinceDriverOpenned.load(); }
    int bytesReadInPoll() const { return totalBytesReadInPoll.load(); }
    // All bytes written to the device and all that came from it (through the
    // read channel or a direct read) since the port was made; a peer that
    // counts the same can tell when nothing is under way in either direction.
    // Serial and router ports only.
    qint64 bytesWritten() const { return m_bytesWritten.load(); }
    qint64 bytesArrived() const { return m_channel.bytesArrived() + m_bytesReadDirectly.load(); }

    bool sendIcomRadioCommand(const PString &frame);
    // Reads size bytes within the time-out; true only for a reply of exactly
    // that size that begins FE FE E0 address, carries the command byte and
    // ends FD.
    bool readAndCheckIcomFlag(PString &buffer, std::uint8_t command, int size, int timeoutSixtieths);
    // The same, naming the frame sent in the debug line of a bad reply.
    bool readAndCheckIcomFlag(const PString &sent, PString &buffer, std::uint8_t command, int size,
                              int timeoutSixtieths);
    // The radio's own identification byte equals the address.
    bool icomIDMatch(std::uint8_t address);
    // 00 00 00 parameter opcode, and parameter 00 00 00 opcode.
    bool yaesuCommand_d4(std::uint8_t opcode, std::uint8_t parameter);
    bool yaesuCommand_d1(std::uint8_t opcode, std::uint8_t parameter);
    int AORRead(PString &buffer, int count, int timeoutSixtieths);

    static PString icomFrame(std::uint8_t address, std::initializer_list<std::uint8_t> body);

private:
    enum class Kind { Serial, Router, Socket };

    bool writeAll(const QByteArray &bytes);
    QByteArray takeBuffered(int max);
    bool inputEnded();
    int discardBuffered();
    // One read without the traffic log; the byte counters are kept.
    int collect(PString &buffer, int count, int timeoutSixtieths);
    void countBytesRead(int count);
    const char *portLabel() const;

    SerialTiming &m_timing;
    RadioReadChannel m_channel;
    std::unique_ptr<RadioSocketChannel> m_socket;
    Kind m_kind = Kind::Serial;
    std::atomic<int> totalBytesReadSinceDriverOpenned{0};
    std::atomic<int> totalBytesReadInPoll{0};
    std::atomic<qint64> m_bytesWritten{0};
    std::atomic<qint64> m_bytesReadDirectly{0};
    std::uint64_t _rigctl_seq = 0;
    Settings m_settings;
    int radio_serial_fd = -1;
    // The attached channel's write descriptor; -1 for a serial port.
    int m_writeFd = -1;
    std::function<void()> m_brokenPipe;
    QString m_portName;
    QString m_openedNode;
    std::atomic<bool> m_rigControlOn{true};
    bool m_reportedGone = false;
};
