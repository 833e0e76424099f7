/*
 * Has the radio key text with its own CW commands. send() reduces a batch to printable ASCII,
 * finds the command group for the model type, and hands the bytes to the command set with the port
 * held, along with a stop test built from the cancel count and a deadline. For the Kenwood group
 * VOX is turned on first. The cancel count ties the batch to its hand-over: a count that has moved
 * since then ends it. Speed, stop and decoded text take the same route through the hooks.
 */
#include "rig/core/RadioCWSender.h"

#include "platform/DebugLog.h"

#include <algorithm>

namespace {

// Characters a Kenwood-style buffer holds; what the batch before may still
// have queued in the radio.
constexpr int radioCWRadioBufferCharacters = 24;
// Five dashes of 3 dits, four gaps of 1 between them and the 3-dit gap after the character: 15 + 4
// + 3 = 22.
constexpr int radioCWLongestCharacterDits = 22;
constexpr double radioCWVoxDropSeconds = 5.0;
constexpr double radioCWVoxSettleSeconds = 0.005;

} // namespace

// The commands, radioType and speedWPM hooks are called without a check, so they must be set; the
// others may be left empty.
RadioCWSender::RadioCWSender(Hooks hooks) : m_hooks(std::move(hooks)) {}

RadioCWSender::Group RadioCWSender::groupOf(int radioType)
{
    switch (radioType) {
    case 4: case 5: case 6: case 11: case 12: case 15: case 16:
    case 106: case 107: case 108: case 109: case 110: case 133:
        return Group::Kenwood;
    case 28: case 29: case 45: case 46: case 50: case 52: case 54: case 56: case 58: case 63:
        return Group::Icom;
    case 116: case 120:
        return Group::TenTec;
    case 80: case 81:
        return Group::Yaesu;
    case 148: case 149: case 150: case 151: case 152: case 154:
        return Group::Tci;
    case 156:
        return Group::Rigctld;
    default:
        return radioType >= 135 && radioType <= 143 ? Group::Flex : Group::None;
    }
}

bool RadioCWSender::readsDecodedText(int radioType) { return radioType >= 107 && radioType <= 110; }

// Ten characters at 20 words per minute: a dit lasts 1.2 / 20 = 0.06 s, so (10 + 24) * 22 * 0.06 +
// 5 gives 49.88 s. A speed below 1 counts as 1, which keeps the division defined.
double RadioCWSender::secondsToKey(int characters, int wordsPerMinute)
{
    const double ditSeconds = 1.2 / double(std::max(wordsPerMinute, 1));
    return double(std::max(characters, 0) + radioCWRadioBufferCharacters) * radioCWLongestCharacterDits * ditSeconds
        + radioCWVoxDropSeconds;
}

QByteArray RadioCWSender::cwBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text.toUpper())
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            bytes.append(char(c.unicode()));
    return bytes;
}

void RadioCWSender::pause(double seconds) const
{
    if (m_hooks.pause)
        m_hooks.pause(seconds);
}

// The exchange must have run by the time the hook returns, because callers pass lambdas that refer
// to their own locals and read the result straight afterwards.
void RadioCWSender::holdingPort(const std::function<void()> &exchange) const
{
    if (m_hooks.holdingPort)
        m_hooks.holdingPort(exchange);
    else
        exchange();
}

std::chrono::steady_clock::time_point RadioCWSender::now() const
{
    return m_hooks.now ? m_hooks.now() : std::chrono::steady_clock::now();
}

void RadioCWSender::send(const QString &text, quint64 handedOver)
{
    const QByteArray bytes = cwBytes(text);
    if (debug())
        debugLog(QStringLiteral("sendRadioCW: %1 [%2]").arg(bytes.size()).arg(QString::fromLatin1(bytes)));
    if (bytes.size() < text.size())
        debugLog(QStringLiteral("sendRadioCW:%1 characters no radio keys left out").arg(text.size() - bytes.size()));
    const Group group = groupOf(m_hooks.radioType());
    // Leaving before VOX is touched means a batch that sends nothing changes nothing on the radio.
    if (bytes.isEmpty() || group == Group::None || m_cancels.load() != handedOver)
        return;

    const bool typeAhead = m_hooks.typeAhead && m_hooks.typeAhead();
    if (group == Group::Kenwood)
        turnVoxOn();
    // Taken after VOX has settled but before the port is held, so time spent waiting for the port
    // counts against the deadline.
    const auto deadline = now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double>(secondsToKey(int(bytes.size()), m_hooks.speedWPM())));
    RadioCommandSet::CWSend job;
    job.waitForTransmitEnd = group == Group::Kenwood && !typeAhead;
    // A cancel that arrives after the check above is caught here, since the count is read again at
    // each call.
    job.stop = [this, handedOver, deadline] {
        if (m_cancels.load() != handedOver)
            return true;
        if (now() < deadline)
            return false;
        debugLog(QStringLiteral("sendRadioCW:the radio is still busy when the text should have been keyed, "
                                "waiting no longer"));
        return true;
    };
    QByteArray taken;
    holdingPort([&] { taken = m_hooks.commands().sendRadioCWText(bytes, job); });
    // With type-ahead VOX stays on between batches, as more text may follow; sendStop() restores
    // it regardless of type-ahead.
    if (job.waitForTransmitEnd && m_hooks.restoreVox)
        m_hooks.restoreVox();
    // The Icom radios and the daemon do not echo their text.
    if (group != Group::Icom && group != Group::Rigctld && !taken.isEmpty() && m_hooks.showSent)
        m_hooks.showSent(QString::fromLatin1(taken));
}

// Without type-ahead the radio's VOX state is read afresh and kept; while
// typing ahead the state kept when the send began stands.
void RadioCWSender::turnVoxOn()
{
    const bool typeAhead = m_hooks.typeAhead && m_hooks.typeAhead();
    bool vox = m_hooks.voxDefault ? m_hooks.voxDefault() : false;
    // While typing ahead, a fresh read could find the VOX an earlier batch turned on and keep that
    // as the operator's setting, so restoring would leave it on.
    if (!typeAhead) {
        vox = m_hooks.getVox ? m_hooks.getVox() : false;
        if (m_hooks.setVoxDefault)
            m_hooks.setVoxDefault(vox);
    }
    if (vox)
        return;
    if (debug())
        debugLog(QStringLiteral("sendRadioCW:vox was off, turning it on"));
    if (m_hooks.setVox)
        m_hooks.setVox(true);
    pause(radioCWVoxSettleSeconds);
    if (m_hooks.voxStatusDisplay)
        m_hooks.voxStatusDisplay(true);
}

void RadioCWSender::sendStop()
{
    const Group group = groupOf(m_hooks.radioType());
    if (group == Group::None)
        return;
    // This does not raise the cancel count; markCancelled() does that, and it is what makes a
    // waiting or running batch give up.
    holdingPort([this] { m_hooks.commands().stopRadioCW(); });
    if (group == Group::Kenwood && m_hooks.restoreVox)
        m_hooks.restoreVox();
}

std::optional<RadioCommandSet::CWSpeedRange> RadioCWSender::speedRange()
{
    if (groupOf(m_hooks.radioType()) == Group::None)
        return std::nullopt;
    return m_hooks.commands().radioCWSpeedRange();
}

// A speed outside the model's range is brought to the nearer limit, as the
// speed control does with a typed value.
void RadioCWSender::sendSpeed(int wordsPerMinute)
{
    const std::optional<RadioCommandSet::CWSpeedRange> range = speedRange();
    if (!range)
        return;
    // With a range of 8 to 50, a request for 60 sends 50. The clamp needs lowest to be no greater
    // than highest.
    const int speed = std::clamp(wordsPerMinute, range->lowest, range->highest);
    holdingPort([this, speed] { m_hooks.commands().setRadioCWSpeed(speed); });
}

void RadioCWSender::checkDecodedText()
{
    if (!readsDecodedText(m_hooks.radioType()))
        return;
    QByteArray text;
    holdingPort([&] { text = m_hooks.commands().readDecodedCWText(); });
    if (!text.isEmpty() && m_hooks.showDecoded)
        m_hooks.showDecoded(QString::fromLatin1(text));
}
