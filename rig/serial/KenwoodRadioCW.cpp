#include "rig/serial/KenwoodCommandSet.h"

#include "platform/DebugLog.h"
#include "rig/serial/PString.h"
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/SerialTiming.h"

// The Kenwood radios' CW keyer as the Elecraft radios and the DZKit Sienna
// also have it: "KY", a space, 24 characters and ";" fill the radio's buffer,
// "KY;" answers "KY1;" while the buffer is full and "IF;" has "1" at index
// 28 while the radio transmits.

namespace {

constexpr int kenwoodCWKyTextLength = 24;
constexpr double kenwoodCWAnswerWaitSeconds = 0.005;
constexpr int kenwoodCWBufferReplyLength = 4;
constexpr int kenwoodCWStatusReplyLength = 38;
constexpr int kenwoodCWTransmitFlagIndex = 28;
constexpr int kenwoodCWDecodedHeadLength = 5;
constexpr int kenwoodCWDrainCount = 255;

QByteArray kenwoodCWKyCommand(const QByteArray &text)
{
    return "KY " + text.leftJustified(kenwoodCWKyTextLength, ' ', true) + ';';
}

bool kenwoodCWFlagged(const QByteArray &reply, int index) { return reply.size() > index && reply.at(index) == '1'; }

} // namespace

QByteArray KenwoodCommandSet::sendRadioCWText(const QByteArray &text, const CWSend &job)
{
    // A ";" would end the "KY" command early and the rest would run as
    // commands of their own ("TX;" keys the transmitter).
    QByteArray rest = text;
    rest.removeIf([](char c) { return c == ';'; });
    QByteArray taken;
    while (!rest.isEmpty()) {
        if (job.stop && job.stop())
            return taken;
        if (rest.size() <= kenwoodCWKyTextLength) {
            send(kenwoodCWKyCommand(rest));
            taken += rest;
            break;
        }
        send(kenwoodCWKyCommand(rest.left(kenwoodCWKyTextLength)));
        taken += rest.left(kenwoodCWKyTextLength);
        rest.remove(0, kenwoodCWKyTextLength);
        if (!waitWhileCWBufferFull(job))
            return taken;
    }
    if (job.waitForTransmitEnd)
        waitWhileTransmitting(job);
    return taken;
}

bool KenwoodCommandSet::waitWhileCWBufferFull(const CWSend &job)
{
    for (;;) {
        if (job.stop && job.stop())
            return false;
        if (!kenwoodCWFlagged(ask("KY;", kenwoodCWBufferReplyLength, ReadTimeout::oneSecond), 2))
            return true;
        m_port.timing().pause(kenwoodCWAnswerWaitSeconds);
    }
}

void KenwoodCommandSet::waitWhileTransmitting(const CWSend &job)
{
    m_port.timing().pause(kenwoodCWAnswerWaitSeconds);
    for (;;) {
        if (job.stop && job.stop())
            return;
        if (m_port.settings().debug)
            debugLog(QStringLiteral("sendRadioCW:no typeahead. In transmit ?"));
        if (!kenwoodCWFlagged(ask("IF;", kenwoodCWStatusReplyLength, ReadTimeout::oneSecond), kenwoodCWTransmitFlagIndex))
            return;
        m_port.timing().pause(kenwoodCWAnswerWaitSeconds);
    }
}

void KenwoodCommandSet::stopRadioCW()
{
    send("KY0;");
    PString reply;
    m_port.readRadioResponse(reply, kenwoodCWDrainCount, ReadTimeout::noWait);
}

void KenwoodCommandSet::setRadioCWSpeed(int wordsPerMinute)
{
    send("KS" + QByteArray::number(wordsPerMinute).rightJustified(3, '0') + ';');
    m_port.timing().pause(kenwoodCWAnswerWaitSeconds);
    m_port.readUnsolicited();
}

std::optional<RadioCommandSet::CWSpeedRange> KenwoodCommandSet::radioCWSpeedRange() const
{
    return CWSpeedRange{4, 60};
}

// "TB" t rr, then rr decoded characters and ";": t characters are still to
// be keyed, rr decoded ones wait to be read.
QByteArray KenwoodCommandSet::readDecodedCWText()
{
    m_port.readUnsolicited();
    const QByteArray head = ask("TB;", kenwoodCWDecodedHeadLength, ReadTimeout::halfSecond);
    if (head.size() != kenwoodCWDecodedHeadLength) {
        m_port.readUnsolicited();
        return {};
    }
    const int toSend = head.at(2) - '0';
    bool number = false;
    const int waiting = head.mid(3, 2).toInt(&number);
    PString buffer;
    if (toSend == 0 && number && waiting == 0) {
        m_port.readRadioResponse(buffer, 1, ReadTimeout::halfSecond);
        return {};
    }
    if (toSend >= 1 && toSend <= 9 && m_port.settings().debug)
        debugLog(QStringLiteral("checkK3Buffer:remainingToBeSent:[%1]").arg(toSend));
    QByteArray decoded;
    if (number && waiting > 0) {
        if (m_port.readRadioResponse(buffer, waiting, ReadTimeout::halfSecond) > 0) {
            decoded = buffer.bytes();
            if (m_port.settings().debug)
                debugLog(QStringLiteral("checkK3Buffer:numberReceived:[%1] [%2]")
                             .arg(decoded.size())
                             .arg(QString::fromLatin1(decoded)));
            m_port.readRadioResponse(buffer, 1, ReadTimeout::halfSecond);
        }
    }
    m_port.readUnsolicited();
    return decoded;
}
