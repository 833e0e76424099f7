#pragma once

#include "rig/serial/PString.h"
#include "rig/serial/RadioReadChannel.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

class NamedLock;
class SerialTiming;

// The radio's serial port as the CAT command set uses it: opened with the
// radio set's line settings, read through the radio read channel, written
// one length-prefixed command at a time. The readers and writers here are
// the ones identification and standby use; the Icom CI-V, Yaesu five-byte
// and AOR forms sit in SerialRadioPortForms.cpp.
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
    bool sendRadioCommand(const PString &command);
    // Collects up to count (at most 255) bytes within the time-out (in
    // sixtieths of a second; 0 takes only what has arrived), stores them in
    // buffer and answers their number.
    int readRadioResponse(PString &buffer, int count, int timeoutSixtieths);
    // Discards pending input.
    void readUnsolicited();

    bool sendIcomRadioCommand(const PString &frame);
    // Reads size bytes within the time-out; true only for a reply of exactly
    // that size that begins FE FE E0 address, carries the command byte and
    // ends FD.
    bool readAndCheckIcomFlag(PString &buffer, std::uint8_t command, int size, int timeoutSixtieths);
    // The radio's own identification byte equals the address.
    bool icomIDMatch(std::uint8_t address);
    // 00 00 00 parameter opcode, and parameter 00 00 00 opcode.
    bool yaesuCommand_d4(std::uint8_t opcode, std::uint8_t parameter);
    bool yaesuCommand_d1(std::uint8_t opcode, std::uint8_t parameter);
    int AORRead(PString &buffer, int count, int timeoutSixtieths);

    static PString icomFrame(std::uint8_t address, std::initializer_list<std::uint8_t> body);

private:
    bool writeAll(const QByteArray &bytes);
    void logTraffic(const char *direction, const PString &bytes) const;

    SerialTiming &m_timing;
    RadioReadChannel m_channel;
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
