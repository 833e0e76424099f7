#pragma once

#include <QString>
#include <functional>

// The plain serial-port functions every device of the program goes through:
// the radio's CAT port, the PTT and keyer port, the echo port and the rotor
// port. They take plain arguments and keep no state, so the rig controller,
// the keyer and the rotor controller share them.
class SerialPort
{
public:
    // Waits the given seconds; tests pass one that returns at once.
    using Pause = std::function<void(double seconds)>;

    // Opens non-blocking with exclusive use, the modem lines as asked (all
    // others off), raw 8N1 (two stop bits for index 2), the baud for both
    // directions, reads returning at the first byte. -1 on failure, with
    // errno left for the caller; configuration errors are logged and the
    // port stays open.
    static int openSerialPort(const QString &path, int baud, int stopBitsIndex, bool raiseDTR, bool raiseRTS,
                              bool verbose);
    // Drains first when asked, waits 0.75 s for the line to settle, closes,
    // and sets the caller's descriptor to -1: a number kept after the close
    // would name whatever file the system hands that number next.
    static void closeSerialPort(int &fd, const QString &tag, bool drainFirst, bool verbose, const Pause &pause);
    // The modem line bits (TIOCM_*); false, logged, when they cannot be read.
    static bool handShakeStatus(int fd, int *bits);
    static bool setDTR(int fd, bool on);
    static bool setRTS(int fd, bool on);

    // The path is one of the comma-separated entries of
    // "qb_virtual_serial_port", compared entry by entry.
    static bool isPseudoTerminalPort(const QString &path);
    static bool isPseudoTerminalPort(const QString &path, const QString &virtualPorts);
    // The baud pop-up's title as a number; 9600 when empty or not a number.
    static int popupBaudRate(const QString &title);
    // The settle time after draining, before the descriptor is closed.
    static constexpr double closeSettleSeconds = 0.75;

private:
    static void configureSerialPort(int fd, int baud, int stopBitsIndex, bool verbose);
    static void setLowLatency(int fd, bool pseudoTerminal);
    static bool setModemLine(int fd, int line, bool on);
};
