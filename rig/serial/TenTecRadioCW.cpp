#include "rig/serial/TenTecCommandSet.h"

#include "rig/serial/SerialTiming.h"

// The Ten-Tec ASCII radios' CW keyer: switched on with "CK1", fed one
// character at a time as "/" character CR, switched off with "CK0".

namespace {

constexpr int tenTecCWKeyerOnReplyLength = 4;
constexpr int tenTecCWRepliesDrained = 100;
constexpr int tenTecCWStopDrained = 255;

} // namespace

QByteArray TenTecCommandSet::sendRadioCWText(const QByteArray &text, const CWSend &job)
{
    // CR ends every command: one inside the text would end the character's
    // command and start another.
    QByteArray rest = text;
    rest.removeIf([](char c) { return c == '\r' || c == '\n'; });
    ask("CK1\r", tenTecCWKeyerOnReplyLength, ReadTimeout::halfSecond);
    QByteArray taken;
    for (const char c : rest) {
        if (job.stop && job.stop())
            break;
        send(QByteArray("/") + c + '\r');
        taken += c;
    }
    read(tenTecCWRepliesDrained, ReadTimeout::noWait);
    return taken;
}

void TenTecCommandSet::stopRadioCW()
{
    send("CK0\r");
    read(tenTecCWStopDrained, ReadTimeout::noWait);
}

void TenTecCommandSet::setRadioCWSpeed(int wordsPerMinute)
{
    send("CS" + QByteArray::number(wordsPerMinute) + '\r');
    drain();
}

std::optional<RadioCommandSet::CWSpeedRange> TenTecCommandSet::radioCWSpeedRange() const
{
    return CWSpeedRange{10, 60};
}
