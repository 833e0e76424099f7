/*
 * Opens, sets up and closes serial devices with termios and ioctl calls, and keeps nothing between
 * calls except the descriptor the caller holds. openSerialPort gets the descriptor, sets the modem
 * lines, claims exclusive use, then applies the raw line settings and the low-latency flag; only a
 * failed open ends it early, later failures are just logged. The modem-line functions then work on
 * that descriptor until closeSerialPort releases it. Ports the user lists as virtual take the same
 * path, but failures to set modem lines or low latency on them are not logged.
 */
#include "rig/serial/SerialPort.h"

#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "rig/core/RadioPortList.h"

#include <QElapsedTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Takes the error number as an argument instead of reading errno, so a caller can save errno
// before another call changes it. Error 2 gives "2 - No such file or directory" in an English
// locale.
QString errorText(int error) { return QStringLiteral("%1 - %2").arg(error).arg(QString::fromLocal8Bit(std::strerror(error))); }

QString fdText(int fd) { return QStringLiteral("%1").arg(fd, 2, 10, QLatin1Char('0')); }

// B0 marks a rate that is not in the list. It must not reach the port, because termios takes B0 as
// a request to hang up; configureSerialPort replaces it, so 14400 ends up as 9600.
speed_t speedFor(int baud)
{
    switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
    }
}

// Used for the log only. An index outside 0 to 2 reads as "1", which agrees with
// configureSerialPort: it sets two stop bits for index 2 alone.
const char *stopBitsTitle(int index)
{
    static const char *titles[] = {"1", "1.5", "2"};
    return index >= 0 && index <= 2 ? titles[index] : "1";
}

} // namespace

int SerialPort::openSerialPort(const QString &path, int baud, int stopBitsIndex, bool raiseDTR, bool raiseRTS,
                               bool verbose)
{
    const bool pseudoTerminal = isPseudoTerminalPort(path);
    if (verbose)
        debugLog(QStringLiteral("openSerialPort:try to open:[%1] baud:[%2] exclusive:[YES] blocking:[NO] pseudoTerminal:[%3]")
                     .arg(path)
                     .arg(baud)
                     .arg(pseudoTerminal ? QStringLiteral("YES") : QStringLiteral("NO")));
    // O_NOCTTY keeps the port from becoming the program's controlling terminal, O_NONBLOCK keeps
    // the open from waiting for a carrier signal, and O_CLOEXEC keeps child processes from
    // inheriting the descriptor and holding the port.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Logging may change errno, so it is saved first and put back for the caller, which builds
        // its own message from it.
        const int error = errno;
        debugLog(QStringLiteral("openSerialPort: Couldn't Open Port:[%1], Error:[%2]").arg(path, errorText(error)));
        errno = error;
        return -1;
    }
    // TIOCMSET writes all the output lines at once, so a line that is not asked for is dropped,
    // even if opening the device raised it.
    int lines = (raiseDTR ? TIOCM_DTR : 0) | (raiseRTS ? TIOCM_RTS : 0);
    if (::ioctl(fd, TIOCMSET, &lines) != 0 && !pseudoTerminal)
        debugLog(QStringLiteral("setHandShake:fd:[%1] ioctl TIOCMSET, Error:[%2]").arg(fdText(fd), errorText(errno)));
    // Exclusive use keeps a second program (or a second radio set) from
    // interleaving its commands with ours on the same line.
    if (::ioctl(fd, TIOCEXCL) != 0)
        debugLog(QStringLiteral("openSerialPort:Error setting TIOCEXCL on Port:[%1], Error:[%2]").arg(path, errorText(errno)));
    else if (verbose)
        debugLog(QStringLiteral("openSerialPort:Set Exclusive on Port:[%1] with fd:[%2]").arg(path, fdText(fd)));
    configureSerialPort(fd, baud, stopBitsIndex, verbose);
    setLowLatency(fd, pseudoTerminal);
    debugLog(QStringLiteral("configureSerialPort:Port Configured:[%1] input baud:[%2] output baud:[%2]").arg(fdText(fd)).arg(baud));
    return fd;
}

void SerialPort::configureSerialPort(int fd, int baud, int stopBitsIndex, bool verbose)
{
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        debugLog(QStringLiteral("configureSerialPort:fd:[%1] tcgetattr, Error:[%2]").arg(fdText(fd), errorText(errno)));
    // The settings just read are thrown away and the structure is built up from zero, so nothing a
    // previous user of the port left behind carries over.
    settings = termios{};
    ::cfmakeraw(&settings);
    // CREAD turns the receiver on; CLOCAL ignores the carrier line, which many radio cables do not
    // wire.
    settings.c_cflag |= CS8 | CREAD | CLOCAL;
    settings.c_cflag &= ~(PARENB | CRTSCTS | CSTOPB);
    if (stopBitsIndex == 2)
        settings.c_cflag |= CSTOPB;
    // With software flow control on, the bytes 0x11 and 0x13 in a binary reply would be taken as
    // start and stop signals instead of data.
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    speed_t speed = speedFor(baud);
    if (speed == B0) {
        debugLog(QStringLiteral("configureSerialPort:fd:[%1] baud %2 not supported, 9600 used").arg(fdText(fd)).arg(baud));
        speed = B9600;
    }
    ::cfsetispeed(&settings, speed);
    ::cfsetospeed(&settings, speed);
    debugLog(QStringLiteral("configureSerialPort:fd:[%1] baud %2  parity N  databits 8  stopbits %3  flow N")
                 .arg(fdText(fd))
                 .arg(baud)
                 .arg(QLatin1String(stopBitsTitle(stopBitsIndex))));
    if (::ioctl(fd, TCSETS, &settings) != 0)
        debugLog(QStringLiteral("configureSerialPort:fd:[%1] ioctl - TIOCSETA, Error:[%2]").arg(fdText(fd), errorText(errno)));
    if (::tcsetattr(fd, TCSANOW, &settings) != 0)
        debugLog(QStringLiteral("configureSerialPort:fd:[%1] tcsetattr - TCSANOW, Error:[%2]").arg(fdText(fd), errorText(errno)));
    // tcsetattr reports success when even one of the requested changes was made, so the values are
    // read back to show what the driver really holds.
    if (verbose) {
        termios now{};
        const int result = ::tcgetattr(fd, &now);
        debugLog(QStringLiteral("configureSerialPort:fd:[%1] SET termios: ret: %2, iFlag: %3,  oFlag: %4, cFlag: %5, lFlag: %6, VMIN: %7, VTIME: %8, speed: %9")
                     .arg(fdText(fd))
                     .arg(result)
                     .arg(now.c_iflag, 0, 16)
                     .arg(now.c_oflag, 0, 16)
                     .arg(now.c_cflag, 0, 16)
                     .arg(now.c_lflag, 0, 16)
                     .arg(now.c_cc[VMIN])
                     .arg(now.c_cc[VTIME])
                     .arg(baud));
    }
}

// Each received byte should reach the reader at once. The serial driver's
// low-latency flag does that where the driver has one; pseudo-terminals and
// many USB bridges have none, and that is not an error worth a log line.
void SerialPort::setLowLatency(int fd, bool pseudoTerminal)
{
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return;
    // The driver's structure was read first and goes back with one flag added, so its other
    // settings stay as they were.
    serial.flags |= ASYNC_LOW_LATENCY;
    if (::ioctl(fd, TIOCSSERIAL, &serial) != 0 && !pseudoTerminal)
        debugLog(QStringLiteral("configureSerialPort:fd:[%1] ioctl - ASYNC_LOW_LATENCY, Error:[%2]").arg(fdText(fd), errorText(errno)));
}

// Takes the descriptor by reference and leaves it at -1 even when close reports an error. The
// settle pause does not depend on drainFirst: it runs whenever a pause function is given, and an
// empty one skips it. tcdrain blocks until the queued output has been sent, so a drained close can
// take longer than the pause alone.
void SerialPort::closeSerialPort(int &fd, const QString &tag, bool drainFirst, bool verbose, const Pause &pause)
{
    if (drainFirst) {
        if (fd == -1) {
            debugLog(QStringLiteral("closeSerialPort: error draining %1 on fd %2, %3").arg(tag).arg(fd).arg(errorText(EBADF)));
        } else {
            if (verbose)
                debugLog(QStringLiteral("Draining Serial Port %1").arg(fd));
            QElapsedTimer elapsed;
            elapsed.start();
            if (::tcdrain(fd) != 0)
                debugLog(QStringLiteral("Error waiting for drain, Error:[%1]").arg(errorText(errno)));
            else if (verbose)
                debugLog(QStringLiteral("Drained Serial Port %1, Elapsed %2 ms").arg(fd).arg(elapsed.nsecsElapsed() / 1e6, 0, 'f', 3));
        }
    }
    if (pause)
        pause(closeSettleSeconds);
    if (::close(fd) == 0)
        debugLog(QStringLiteral("closeSerialPort: %1 on fd %2 closed.").arg(tag).arg(fd));
    else
        debugLog(QStringLiteral("closeSerialPort: error closing %1 on fd %2, %3").arg(tag).arg(fd).arg(errorText(errno)));
    fd = -1;
}

// Both arguments are checked before the ioctl, and each failure has its own log line. On false the
// caller must not use the bits.
bool SerialPort::handShakeStatus(int fd, int *bits)
{
    if (fd == -1) {
        debugLog(QStringLiteral("handShakeStatus: no file descriptor"));
        return false;
    }
    if (!bits) {
        debugLog(QStringLiteral("handShakeStatus: no handshake variable"));
        return false;
    }
    if (::ioctl(fd, TIOCMGET, bits) != 0) {
        debugLog(QStringLiteral("handShakeStatus: fd:[%1] ioctl TIOCMGET, Error:[%2]").arg(fdText(fd), errorText(errno)));
        return false;
    }
    return true;
}

// TIOCMBIS and TIOCMBIC touch only the line named, so DTR can change without disturbing RTS,
// unlike the TIOCMSET used at opening. A closed port, with a negative descriptor, gives false and
// no log line.
bool SerialPort::setModemLine(int fd, int line, bool on)
{
    if (fd < 0)
        return false;
    return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0;
}

bool SerialPort::setDTR(int fd, bool on) { return setModemLine(fd, TIOCM_DTR, on); }

bool SerialPort::setRTS(int fd, bool on) { return setModemLine(fd, TIOCM_RTS, on); }

// The preference is read at each call, so an edited list counts from the next opening on.
bool SerialPort::isPseudoTerminalPort(const QString &path)
{
    return isPseudoTerminalPort(path, Preferences().stringValue(QStringLiteral("qb_virtual_serial_port"), QString()));
}

// The path is trimmed and must equal a whole entry: /dev/pts/1 does not match an entry
// /dev/pts/10.
bool SerialPort::isPseudoTerminalPort(const QString &path, const QString &virtualPorts)
{
    return !path.isEmpty() && RadioPortList::virtualPortEntries(virtualPorts).contains(path.trimmed());
}

// The whole title must be a positive number once trimmed: " 4800 " gives 4800, while "4800 baud",
// "0" and "-5" give 9600.
int SerialPort::popupBaudRate(const QString &title)
{
    bool ok = false;
    const int baud = title.trimmed().toInt(&ok);
    return ok && baud > 0 ? baud : 9600;
}
