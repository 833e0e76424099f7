// The Yaesu text family's status poll: "IF;" (or "OI;" for the other VFO)
// decides whether the poll succeeded; the secondary queries after it fill
// what the model allows. A secondary reply is decoded only when it came
// whole: a short one leaves its field as it was.

#include "rig/serial/YaesuTextCommandSet.h"

#include "platform/DebugLog.h"
#include "rig/serial/DeviceReplyParsers.h"
#include "rig/serial/SerialRadioPort.h"

#include <cerrno>
#include <cmath>
#include <optional>

namespace {

using M = YaesuTextModel;
using Group = YaesuTextModel::Group;

// Passed with the status query alone; the secondary queries leave the argument out.
constexpr int statusTimeout = 30;
// What a raw S-meter reading is divided by for the report.
constexpr double sMeterDivisor = 1.41666;
// With this divisor a raw 255 is reported as 202, with the common one as 180.
constexpr double ft950SMeterDivisor = 1.26;

// The decimal number in reply[from, from + width); none when a character
// is not a digit or the reply is too short.
std::optional<quint64> numberAt(const QByteArray &reply, int from, int width)
{
    // Checked before the loop because at() needs an index inside the array; an empty reply ends
    // here too.
    if (from < 0 || from + width > reply.size())
        return std::nullopt;
    quint64 value = 0;
    for (int i = from; i < from + width; ++i) {
        const char c = reply.at(i);
        if (c < '0' || c > '9')
            return std::nullopt;
        // The widest field read is nine digits, far below the limit of quint64. From
        // "FA014250000;" the nine digits at 2 give 14250000.
        value = value * 10 + quint64(c - '0');
    }
    return value;
}

QString shown(const QByteArray &reply) { return QString::fromLatin1(reply); }

// The first byte of the query names the receiver digit for the models that
// ask per VFO.
QByteArray byVfo(const char *letters, char vfo) { return QByteArray(letters) + (vfo == '0' ? "0;" : "1;"); }

} // namespace

// Returns false for an unknown model with m_lastError at 0, and for a failed status reply with
// ETIMEDOUT, so the two can be told apart. The VFO is settled first, then the status, then the
// group's secondary queries, since each step uses what the one before it found.
bool YaesuTextCommandSet::getRadioReport(RigReport &report)
{
    m_lastError = 0;
    const YaesuTextModel radio = model();
    if (!radio.known())
        return false;
    const RadioCapabilities can = capabilities();
    // The steps fill a copy that starts from the last values. A failed status therefore leaves the
    // caller's report untouched, and a short secondary reply keeps the earlier value of a field
    // that its step does not reset first.
    RigReport fresh = report;
    // The older radios are asked which VFO is in use; any other answer keeps the stored one. Group
    // A is not asked here and uses m_vfo as it stands.
    if (radio.group != Group::A) {
        m_port.readUnsolicited();
        const QByteArray receiver = ask("VS;", 4);
        if (receiver.size() == 4 && receiver.startsWith("VS") && (receiver.at(2) == '0' || receiver.at(2) == '1'))
            m_vfo = receiver.at(2);
    }
    // Has to follow the "VS;" answer: readOtherVfo picks the opposite VFO from this field.
    fresh.VFONumber = vfo();
    if (!readStatus(radio, fresh))
        return false;
    fresh.reportAvailable = true;
    if (radio.group == Group::A)
        readGroupA(radio, can, fresh);
    else
        readGroupBOrC(radio, can, fresh);
    report = fresh;
    return true;
}

// Reads the main frequency, the mode and the shift from one line at the model's positions. The
// report is written only after the whole line has passed the checks, so the fixed positions below
// are inside it.
bool YaesuTextCommandSet::readStatus(const YaesuTextModel &radio, RigReport &report)
{
    const QByteArray query = vfo() == '0' ? "IF;" : "OI;";
    const int length = radio.statusLength();
    const QByteArray status = ask(query, length, statusTimeout);
    const std::optional<quint64> hertz = numberAt(status, radio.frequencyPosition(), radio.frequencyDigits());
    // Length, echoed letters and digits must all fit. A reply to another query, or one cut short,
    // would otherwise be read at the wrong positions.
    if (status.size() != length || !status.startsWith(query.left(2)) || !hertz) {
        debugLog(QStringLiteral("getRadioReport:Failed IF/OI Command:returned:[%1]").arg(shown(status)));
        m_lastError = ETIMEDOUT;
        m_port.readUnsolicited();
        return false;
    }
    // On groups A and B the three characters after the letters are kept as text, and as a number
    // only when all three are digits. Group C leaves both channel fields alone.
    if (radio.group != Group::C) {
        RigReport::setText(report.chanStr, status.constData() + 2, 3);
        if (const std::optional<quint64> channel = numberAt(status, 2, 3))
            report.channel = std::int32_t(*channel);
    }
    report.setRxCycles(*hertz);
    const char mode = status.at(radio.modePosition());
    report.modeChar = mode;
    // The mode from the last poll is passed in and stays when the character is unknown. readFilter
    // uses the result, so it must run after this.
    report.currentMode = YaesuTextModes::modeOfStatus(radio, mode, report.currentMode);
    report.shiftStatus = status.at(radio.shiftPosition());
    return true;
}

// Starts from '0', so a missing or short reply reports receiving. Any state other than '0' counts
// as transmitting.
void YaesuTextCommandSet::readTransmitting(RigReport &report)
{
    report.RXTX = '0';
    const QByteArray state = ask("TX;", 4);
    if (state.size() == 4 && state.at(2) != '0')
        report.RXTX = '1';
}

// Optional readings are asked for only when the capabilities allow them, which also spares the
// poll a query and its wait. Expected lengths differ by model and have to match exactly, or the
// reply is ignored.
void YaesuTextCommandSet::readGroupA(const YaesuTextModel &radio, const RadioCapabilities &can, RigReport &report)
{
    readTransmitting(report);
    // Here "00" means the second receiver is on and anything else off; group B answers with one
    // digit and other meanings.
    if (radio.isOneOf({M::ftdx101d, M::ftdx101mp}) && can.mSecondReceiverSupported) {
        const QByteArray second = ask("FR;", 5);
        if (second.size() == 5)
            report.secondReceiver = second.mid(2, 2) == "00" ? '1' : '0';
    }
    // The FT-891 query has three letters, so its state is at position 3 instead of 2.
    if (radio.radioType == M::ft891) {
        const QByteArray split = ask("RIC;", 5);
        if (split.size() == 5)
            report.splitStatus = split.at(3);
    } else {
        const QByteArray split = ask("FT;", 4);
        if (split.size() == 4)
            report.splitStatus = split.at(2);
    }
    readFilter(radio, report);
    if (can.mAlternateVFOReadSupported)
        readOtherVfo(9, report);
    if (can.mSMeterSupported) {
        // The FT-991 and FT-891 are first asked with "BY;", and the meter is read only if the
        // answer is '1'. The other models go straight to the meter.
        bool busy = true;
        if (radio.isOneOf({M::ft991, M::ft891})) {
            const QByteArray squelch = ask("BY;", 5);
            busy = squelch.size() == 5 && squelch.at(2) == '1';
        }
        // Reset first, so a closed squelch or a short meter reply shows 0 and not the last signal.
        report.sMeter = 0;
        if (busy)
            readSMeter("SM0;", sMeterDivisor, report);
    }
    if (can.mReportPowerSupported) {
        // The FT-X1 reply has one more character before the three digits, so length and position
        // both move by one.
        const bool ftx1 = radio.radioType == M::ftx1;
        const QByteArray power = ask("PC;", ftx1 ? 7 : 6);
        if (power.size() == (ftx1 ? 7 : 6))
            if (const std::optional<quint64> watts = numberAt(power, ftx1 ? 3 : 2, 3))
                report.power = double(*watts);
    }
    if (can.mVolumeAndSquelchSupported) {
        readLevel("AG0;", report.volume);
        readLevel("SQ0;", report.squelch);
    }
}

// Asks for the narrow switch before the width because the switch chooses the FT-991 and FT-891
// table. Both fields are reset first, so a short reply falls back to '0' and 0.
void YaesuTextCommandSet::readFilter(const YaesuTextModel &radio, RigReport &report)
{
    report.yaesuNarrow = '0';
    report.yaesuDspWidth = 0;
    const QByteArray narrow = ask("NA0;", 5);
    if (narrow.size() == 5)
        report.yaesuNarrow = narrow.at(3);
    // The FT-991 answers one character shorter, with its digits at 2 instead of 3: there "SH016;"
    // gives filter 16, which in mode 7 with the narrow switch off is 2600 Hz.
    const bool ft991 = radio.radioType == M::ft991;
    const QByteArray width = ask("SH0;", ft991 ? 6 : 7);
    if (width.size() == (ft991 ? 6 : 7))
        report.yaesuDspWidth = std::int32_t(numberAt(width, ft991 ? 2 : 3, 3).value_or(0));
    // The rig window shows the width the filter number stands for.
    const QString text = radio.isOneOf({M::ft991, M::ft891})
        ? YaesuTextModes::yaesuFT991FilterNumToString(report.yaesuDspWidth, report.yaesuNarrow, report.currentMode)
        : YaesuTextModes::yaesuFT101FilterNumToString(report.yaesuDspWidth, report.yaesuNarrow, report.currentMode);
    // An empty text, for a mode or number without a width, becomes 0.
    report.mFilterHz = text.toInt();
}

// A reply shorter than the whole answer is not decoded: the digits would
// mix this reply with the end of an earlier one.
void YaesuTextCommandSet::readOtherVfo(int digits, RigReport &report)
{
    // Reads the VFO that is not in use. An unexpected VFONumber asks nothing and keeps the old
    // frequency.
    QByteArray query;
    if (report.VFONumber == '0')
        query = "FB;";
    else if (report.VFONumber == '1')
        query = "FA;";
    else
        return;
    // Two letters, the digits and ";" make digits + 3: 12 characters for group A, 11 for the
    // others.
    const QByteArray reply = ask(query, digits + 3);
    const std::optional<quint64> hertz = numberAt(reply, 2, digits);
    if (reply.size() != digits + 3 || !hertz) {
        if (m_port.settings().debug)
            debugLog(QStringLiteral("getRadioReport:other VFO reply not whole:[%1]").arg(shown(reply)));
        return;
    }
    RigReport::setText(report.altCyclesStr, reply.constData() + 2, std::size_t(digits));
    report.setAltCycles(*hertz);
}

// Rounds to the nearest whole value: a raw 100 divided by 1.41666 is 70.6 and is reported as 71.
// Callers that want 0 after a short reply have to set it themselves.
void YaesuTextCommandSet::readSMeter(const QByteArray &query, double divisor, RigReport &report)
{
    const QByteArray reply = ask(query, 7);
    if (reply.size() != 7)
        return;
    if (const std::optional<quint64> raw = numberAt(reply, 3, 3))
        report.sMeter = std::uint32_t(std::lround(double(*raw) / divisor));
}

// Decoded only when whole, for the same reason as the other VFO.
void YaesuTextCommandSet::readLevel(const QByteArray &query, std::int32_t &field)
{
    const QByteArray reply = ask(query, 7);
    if (reply.size() != 7)
        return;
    if (const std::optional<quint64> level = numberAt(reply, 3, 3))
        field = std::int32_t(*level);
}

// Unlike group A there is no filter step and no reset of the meter, so a short meter reply leaves
// the last reading in place.
void YaesuTextCommandSet::readGroupBOrC(const YaesuTextModel &radio, const RadioCapabilities &can, RigReport &report)
{
    const char receiver = vfo();
    const QByteArray split = ask("FT;", 4);
    if (split.size() == 4)
        report.splitStatus = split.at(2);
    readTransmitting(report);
    if (radio.group == Group::B && can.mSecondReceiverSupported) {
        const QByteArray second = ask("FR;", 4);
        // States 0 and 1 mean off, 2 and 3 on; any other leaves the field as it was.
        if (second.size() == 4) {
            const char state = second.at(2);
            if (state == '0' || state == '1')
                report.secondReceiver = '0';
            else if (state == '2' || state == '3')
                report.secondReceiver = '1';
        }
    }
    if (can.mAlternateVFOReadSupported)
        readOtherVfo(8, report);
    // These two models keep a meter for each receiver, so the query carries the digit of the VFO
    // in use. Volume and squelch do the same, there with the FT-2000 as well.
    const bool perReceiver = radio.isOneOf({M::ftdx5000, M::ftdx9000});
    if (can.mSMeterSupported)
        readSMeter(perReceiver ? byVfo("SM", receiver) : QByteArray("SM0;"),
                   radio.radioType == M::ft950 ? ft950SMeterDivisor : sMeterDivisor, report);
    if (can.mReportPowerSupported) {
        const QByteArray power = ask("PC;", 6);
        if (power.size() == 6) {
            if (const std::optional<quint64> value = numberAt(power, 2, 3)) {
                // The FT-2000 and FT-450 answer on a scale up to 255, taken as 100: a reading of
                // 51 is reported as 20. The FT dx5000 value goes through its own conversion, and
                // the rest are used as they come.
                double watts = double(*value);
                if (radio.radioType == M::ftdx5000)
                    watts = DeviceReplyParsers::lookupPowerFTdx5000(watts);
                else if (radio.isOneOf({M::ft2000, M::ft450}))
                    watts = watts * 100.0 / 255.0;
                report.power = watts;
            }
        }
    }
    if (can.mVolumeAndSquelchSupported) {
        const bool volumePerReceiver = perReceiver || radio.radioType == M::ft2000;
        readLevel(volumePerReceiver ? byVfo("AG", receiver) : QByteArray("AG0;"), report.volume);
        // The FT-450 is not asked for its squelch, so that field keeps its value.
        if (radio.radioType != M::ft450)
            readLevel(volumePerReceiver ? byVfo("SQ", receiver) : QByteArray("SQ0;"), report.squelch);
    }
}
