// The Kenwood family's status poll: "IF;" decides whether the poll
// succeeded; the secondary queries after it fill what the model allows and
// leave a field as it was when their reply is short or wrong.

#include "rig/serial/KenwoodCommandSet.h"

#include "platform/DebugLog.h"
#include "rig/core/RadioModeNames.h"
#include "rig/serial/KenwoodFilterWidths.h"
#include "rig/serial/KenwoodModes.h"
#include "rig/serial/SerialRadioPort.h"

#include <cerrno>
#include <cmath>
#include <optional>

namespace {

// Counts the letters "IF" and the closing semicolon, so the last index is 37.
constexpr int statusReplyLength = 38;
// Sixtieths of a second; the status reply is the longest.
constexpr int statusTimeout = 50;

// The decimal number in reply[from, from + width); none when a character
// is not a digit or the reply is too short.
std::optional<quint64> numberAt(const QByteArray &reply, int from, int width)
{
    // This check lets callers pass a short or empty reply without testing its length first.
    if (from + width > reply.size())
        return std::nullopt;
    quint64 value = 0;
    for (int i = from; i < from + width; ++i) {
        const char c = reply.at(i);
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + quint64(c - '0');
    }
    return value;
}

// Checks the exact length as well as the letters, so a cut-off reply or one to another query is
// refused.
bool answers(const QByteArray &reply, const char *letters, int length)
{
    return reply.size() == length && reply.startsWith(letters);
}

QString shown(const QByteArray &reply) { return QString::fromLatin1(reply); }

} // namespace

// Fills the report from the fixed positions of an "IF" reply. The length, the letters and the
// frequency are checked before the first write, so a false result leaves the report untouched.
bool KenwoodCommandSet::decodeIF(const QByteArray &reply, RigReport &report, const KenwoodModel &model, bool dataMode)
{
    if (reply.size() != statusReplyLength || !reply.startsWith("IF"))
        return false;
    // The eleven digits after "IF" are hertz: "00014074000" gives 14074000.
    const std::optional<quint64> hertz = numberAt(reply, 2, 11);
    if (!hertz) {
        debugLog(QStringLiteral("getRadioReport:IF frequency is not a number:[%1]").arg(shown(reply)));
        return false;
    }
    report.setRxCycles(*hertz);
    report.modeChar = reply.at(29);
    // The current mode is passed in as the fallback, so an unknown character keeps the previous
    // mode.
    report.currentMode = KenwoodModes::modeOfStatus(model, reply.at(29), reply.at(34), dataMode, report.currentMode);
    if (model.radioType == KenwoodModel::ts2000) {
        RigReport::setText(report.stepSizeStr, reply.constData() + 13, 4);
        // A field that isn't all digits keeps the earlier step size.
        report.stepSize = std::int32_t(numberAt(reply, 13, 4).value_or(quint64(report.stepSize)));
        RigReport::setText(report.RITFreqStr, reply.constData() + 17, 6);
    }
    report.RITStatus = reply.at(23);
    report.XITStatus = reply.at(24);
    RigReport::setText(report.chanStr, reply.constData() + 25, 3);
    // The text is copied as it came, but the number changes only when all three characters are
    // digits; blanks keep the old channel.
    if (const std::optional<quint64> channel = numberAt(reply, 25, 3))
        report.channel = std::int32_t(*channel);
    report.RXTX = reply.at(28);
    report.scanStatus = reply.at(31);
    report.splitStatus = reply.at(32);
    report.toneStatus = reply.at(33);
    // Position 34 is also the sub-mode character passed to modeOfStatus above.
    RigReport::setText(report.toneString, reply.constData() + 34, 2);
    report.shiftStatus = reply.at(36);
    return true;
}

// Returns false and sets the timeout error when the reply isn't four characters long; dataMode is
// then left alone.
bool KenwoodCommandSet::readDataMode(bool &dataMode)
{
    const QByteArray reply = ask("DA;", 4);
    if (reply.size() != 4) {
        debugLog(QStringLiteral("getRadioReport:Failed DA Command:returned:[%1]").arg(shown(reply)));
        m_lastError = ETIMEDOUT;
        return false;
    }
    dataMode = reply.at(2) == '1';
    return true;
}

// Runs one poll and returns true only when the "IF" reply could be decoded. The order matters: the
// data mode is needed to decode the mode, the mode to read the filter, and the VFO to choose the
// query for the other one.
bool KenwoodCommandSet::getRadioReport(RigReport &report)
{
    // Both flags are cleared first, so after the call they describe this poll only.
    m_lastError = 0;
    m_answeredWithoutStatus = false;
    const KenwoodModel radio = model();
    const RadioCapabilities can = capabilities();
    bool dataMode = false;
    // Without the data mode, modes 7 and 8 would look the same, so the poll ends here if it can't
    // be read.
    if (radio.radioType == KenwoodModel::ts590s && !readDataMode(dataMode))
        return false;
    const QByteArray status = ask("IF;", statusReplyLength, statusTimeout);
    if (status.size() != statusReplyLength) {
        if (m_port.settings().debug)
            debugLog(QStringLiteral("getRadioReport:Failed IF Command:returned:[%1]").arg(shown(status)));
        m_lastError = ETIMEDOUT;
        m_port.readUnsolicited();
        return false;
    }
    // Work goes on in a copy. The caller's report stays whole if the poll fails, and a field whose
    // own query fails keeps its last value.
    RigReport fresh = report;
    if (!decodeIF(status, fresh, radio, dataMode)) {
        // Not a status line: the poll ends without a report, the frame goes on.
        m_port.readUnsolicited();
        // The radio did answer, so m_lastError stays 0, unlike after a timeout; the caller's other
        // fields aren't changed.
        report.reportAvailable = false;
        m_answeredWithoutStatus = true;
        return false;
    }
    fresh.reportAvailable = true;
    readFilter(fresh, radio, dataMode);
    if (can.mCanSetActiveReceiveVFO) {
        // The TS-990S is asked with "CB;" for its VFO; the other models give it at position 30 of
        // the status reply.
        if (radio.radioType == KenwoodModel::ts990s) {
            const QByteArray receiver = ask("CB;", 4);
            if (receiver.size() == 4)
                fresh.VFONumber = receiver.at(2);
        } else {
            fresh.VFONumber = status.at(30);
        }
    }
    m_port.readUnsolicited();
    // Other characters are not stored, so m_vfo keeps the last usable VFO.
    if (fresh.VFONumber == '0' || fresh.VFONumber == '1' || fresh.VFONumber == '2')
        m_vfo = fresh.VFONumber;
    m_splitStatus = fresh.splitStatus;
    if (can.mAlternateVFOReadSupported)
        readOtherVfo(fresh);
    // The Elecraft K radios are asked only while the second-receiver option is on.
    if (can.mSecondReceiverSupported && (!radio.isElecraftK() || m_subReceiver.load())) {
        const QByteArray second = ask("SB;", 4);
        if (second.size() == 4)
            fresh.secondReceiver = second.at(2);
    }
    if (can.mSMeterSupported)
        readSMeter(fresh, radio);
    if (can.mReportPowerSupported)
        readPower(fresh, radio);
    if (can.mVolumeAndSquelchSupported)
        readVolumeAndSquelch(fresh, radio);
    // The caller sees the new values only now, all at once.
    report = fresh;
    return true;
}

// Asks for the filter in the way the model supports and stores its width in hertz. It relies on
// modeChar and currentMode from this poll, so it must run after decodeIF.
void KenwoodCommandSet::readFilter(RigReport &report, const KenwoodModel &radio, bool dataMode)
{
    // Unlike most fields, the width doesn't keep its old value: a model without a filter query, or
    // a missing width reply, reports 0.
    report.mFilterHz = 0;
    const bool debug = m_port.settings().debug;
    const QString modeName = RadioModeNames::modeToString(int(report.currentMode));
    auto logWidths = [&](unsigned low, unsigned high) {
        if (debug)
            debugLog(QString::asprintf("getRadioReport:mode:[%s] lowCutIndex:[%d] highCutIndex:[%d] mFilterHz:[%d]",
                                       qPrintable(modeName), int(low), int(high), report.mFilterHz));
    };
    if (radio.filterQuery == KenwoodModel::FilterQuery::SLSHOrFW) {
        const char mode = report.modeChar;
        // This tests the radio's own character, not the native mode, so data modes on characters 1
        // and 2 take this path too.
        if (mode == '1' || mode == '2' || mode == '5') {
            const QByteArray lowReply = ask("SL;", 5);
            // A short or non-numeric reply counts as index 0, and the width is still looked up.
            const unsigned low = lowReply.size() == 5 ? unsigned(numberAt(lowReply, 2, 2).value_or(0)) : 0;
            const QByteArray highReply = ask("SH;", 5);
            const unsigned high = highReply.size() == 5 ? unsigned(numberAt(highReply, 2, 2).value_or(0)) : 0;
            report.mFilterHz = std::int32_t(KenwoodFilterWidths::kenwoodFilterIndexToPassBandWidth(
                radio.radioType, report.currentMode, dataMode ? 1 : 0, low, high));
            logWidths(low, high);
        } else {
            // The reply carries the width itself in four digits, so no table is needed: "FW0500;"
            // gives 500.
            const QByteArray width = ask("FW;", 7);
            if (width.size() == 7)
                report.mFilterHz = std::int32_t(numberAt(width, 2, 4).value_or(0));
            if (debug)
                debugLog(QString::asprintf("getRadioReport:mode:[%s] mFilterHz:[%d]", qPrintable(modeName),
                                           report.mFilterHz));
        }
        m_port.readUnsolicited();
    } else if (radio.filterQuery == KenwoodModel::FilterQuery::SL0SH0) {
        const QByteArray lowReply = ask("SL0;", 6);
        const unsigned low = lowReply.size() == 6 ? unsigned(numberAt(lowReply, 3, 2).value_or(0)) : 0;
        // The high cut has three digits after the receiver digit, one more than the low cut, hence
        // the longer reply.
        const QByteArray highReply = ask("SH0;", 7);
        const unsigned high = highReply.size() == 7 ? unsigned(numberAt(highReply, 3, 3).value_or(0)) : 0;
        report.mFilterHz = std::int32_t(
            KenwoodFilterWidths::kenwoodFilterIndexToPassBandWidth(radio.radioType, report.currentMode, 0, low, high));
        logWidths(low, high);
        m_port.readUnsolicited();
    }
}

// Asks for the frequency of the VFO that isn't active: "FB;" when the report says '0', "FA;" when
// it says '1'. For other values nothing is sent.
void KenwoodCommandSet::readOtherVfo(RigReport &report)
{
    QByteArray query;
    if (report.VFONumber == '0')
        query = "FB;";
    else if (report.VFONumber == '1')
        query = "FA;";
    else
        return;
    const QByteArray reply = ask(query, 14);
    // numberAt also proves that the reply reaches index 12, which makes the raw copy of eleven
    // characters below valid.
    if (const std::optional<quint64> hertz = numberAt(reply, 2, 11)) {
        RigReport::setText(report.altCyclesStr, reply.constData() + 2, 11);
        report.setAltCycles(*hertz);
    }
    m_port.readUnsolicited();
}

// Scales a four-digit reading. On a TS-2000, whose factor is 6, "SM00010;" has the raw value 10
// and is reported as 60.
void KenwoodCommandSet::readSMeter(RigReport &report, const KenwoodModel &radio)
{
    // With "SM0;" the reply repeats the receiver digit, which makes it one character longer and
    // moves the reading from index 2 to 3.
    const bool withReceiver = radio.sMeterQuery == "SM0;";
    const int length = withReceiver ? 8 : 7;
    const QByteArray reply = ask(radio.sMeterQuery, length);
    if (answers(reply, "SM", length)) {
        if (const std::optional<quint64> raw = numberAt(reply, withReceiver ? 3 : 2, 4))
            report.sMeter = std::uint32_t(std::lround(double(*raw) * radio.sMeterFactor));
    }
    m_port.readUnsolicited();
}

// Reads the power in watts. The Elecraft radios send one extra character after the three digits,
// which sets the scale.
void KenwoodCommandSet::readPower(RigReport &report, const KenwoodModel &radio)
{
    const bool k4 = radio.powerReply == KenwoodModel::PowerReply::K4;
    const bool elecraft = radio.powerReply != KenwoodModel::PowerReply::Plain;
    const QByteArray reply = ask(k4 ? "PCX;" : "PC;", elecraft ? 7 : 6);
    // Six characters are enough, so an Elecraft reply without the scale character is still taken,
    // as whole watts.
    if (reply.size() >= 6 && reply.startsWith("PC")) {
        if (const std::optional<quint64> value = numberAt(reply, 2, 3)) {
            double watts = double(*value);
            // The Elecraft radios mark a reading in tenths (K4: hundredths).
            if (elecraft && reply.size() == 7) {
                // For a K3, KX2 or KX3, "PC0500;" has the digits 050 and the scale '0', giving 5.0
                // watts.
                const char scale = reply.at(5);
                if (!k4 && scale == '0')
                    watts /= 10.0;
                else if (k4 && scale == 'X')
                    watts /= 100.0;
                else if (k4 && scale == 'L')
                    watts /= 10.0;
            }
            report.power = watts;
        }
    }
    m_port.readUnsolicited();
}

// Reads both levels through one helper, since they differ only in their letters and the field they
// fill.
void KenwoodCommandSet::readVolumeAndSquelch(RigReport &report, const KenwoodModel &radio)
{
    auto readLevel = [this](const QByteArray &command, const char *letters, std::int32_t &field) {
        if (command.isEmpty())
            return;
        // The receiver digit comes back in the reply, so the level starts one place later: index 3
        // in "AG0128;", index 2 in "AG128;".
        const bool withReceiver = command.endsWith('0');
        const int length = withReceiver ? 7 : 6;
        const QByteArray reply = ask(command + ';', length);
        // The letters must match as well, so a late reply to one query can't be stored as the
        // other level.
        if (answers(reply, letters, length)) {
            if (const std::optional<quint64> level = numberAt(reply, withReceiver ? 3 : 2, 3))
                field = std::int32_t(*level);
        }
        m_port.readUnsolicited();
    };
    m_port.readUnsolicited();
    readLevel(radio.volumeCommand, "AG", report.volume);
    readLevel(radio.squelchCommand, "SQ", report.squelch);
}
