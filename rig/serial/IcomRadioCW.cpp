#include "rig/serial/IcomCommandSet.h"

#include "platform/DebugLog.h"
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/SerialTiming.h"

#include <algorithm>

// The Icom radios' CW keyer over CI-V: FE FE address E0 17 text FD, at most
// 30 characters a frame; the radio refuses a frame while its buffer is full,
// so a refused frame is sent again.

namespace {

constexpr std::uint8_t icomCWCommand = 0x17;
constexpr std::uint8_t icomCWStopByte = 0xFF;
constexpr std::uint8_t icomCWSetLevel = 0x14;
constexpr std::uint8_t icomCWKeyerSpeed = 0x0C;
constexpr int icomCWFrameTextLength = 30;
constexpr int icomCWTriesBeforeGivingUp = 1000;
constexpr double icomCWRetryWaitSeconds = 0.010;
constexpr int icomCWLowestSpeed = 6;
constexpr int icomCWHighestSpeed = 48;
constexpr int icomCWHighestLevel = 255;
constexpr int icomCWLevelReplyLength = 6;

std::uint8_t icomCWBcdPair(int value) { return std::uint8_t((value / 10) << 4 | (value % 10)); }

} // namespace

QByteArray IcomCommandSet::sendRadioCWText(const QByteArray &text, const CWSend &job)
{
    // FD ends a frame and FE begins one; FF alone is the stop command.
    QByteArray rest = text;
    rest.removeIf([](char c) { return std::uint8_t(c) >= 0xFD; });
    m_port.readUnsolicited();
    QByteArray taken;
    int failedTries = 0;
    while (!rest.isEmpty()) {
        if (job.stop && job.stop())
            return taken;
        if (rest.size() <= icomCWFrameTextLength) {
            send(char(icomCWCommand) + rest);
            icomCheckResponse();
            taken += rest;
            break;
        }
        send(char(icomCWCommand) + rest.left(icomCWFrameTextLength));
        if (icomCheckResponse()) {
            taken += rest.left(icomCWFrameTextLength);
            rest.remove(0, icomCWFrameTextLength);
            failedTries = 0;
            continue;
        }
        if (failedTries >= icomCWTriesBeforeGivingUp) {
            debugLog(QStringLiteral("sendRadioCW:timeout after %1 tries").arg(failedTries + 1));
            return taken;
        }
        m_port.timing().pause(icomCWRetryWaitSeconds);
        ++failedTries;
    }
    return taken;
}

void IcomCommandSet::stopRadioCW()
{
    m_port.readUnsolicited();
    send(QByteArray(1, char(icomCWCommand)) + char(icomCWStopByte));
    readAcknowledgement();
}

int IcomCommandSet::cwSpeedLevel(int wordsPerMinute)
{
    const int speed = std::clamp(wordsPerMinute, icomCWLowestSpeed, icomCWHighestSpeed);
    return icomCWHighestLevel * (speed - icomCWLowestSpeed) / (icomCWHighestSpeed - icomCWLowestSpeed);
}

// The level goes out as four BCD digits: thousands and hundreds, then tens
// and units (109 is 01 09).
void IcomCommandSet::setRadioCWSpeed(int wordsPerMinute)
{
    m_port.readUnsolicited();
    const int level = cwSpeedLevel(wordsPerMinute);
    QByteArray body;
    body.append(char(icomCWSetLevel)).append(char(icomCWKeyerSpeed));
    body.append(char(icomCWBcdPair(level / 100))).append(char(icomCWBcdPair(level % 100)));
    send(body);
    readAcknowledgement(icomCWLevelReplyLength);
}

std::optional<RadioCommandSet::CWSpeedRange> IcomCommandSet::radioCWSpeedRange() const
{
    return CWSpeedRange{icomCWLowestSpeed, icomCWHighestSpeed};
}
