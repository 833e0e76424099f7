/*
 * Turns each pushed TCI message into changes of the RigReport, looking the lower-cased message
 * name up in a static table. parseSunSDRReports hands the messages one by one to apply, which
 * treats a few names itself and sends the others to their Row. The row decides whether the
 * argument count fits, and only then does its effect function read the arguments, change the
 * report or call a hook. An effect that cannot read a number it needs answers NotANumber, and
 * apply logs the raw message. calculateSunSDRFrequencies is a second step: it derives receive and
 * transmit frequency from fields the messages filled earlier.
 */
#include "rig/tci/TciReportParser.h"

#include "platform/DebugLog.h"
#include "rig/core/RigReport.h"
#include "rig/tci/SunSDRMessage.h"
#include "rig/tci/TciModeTables.h"
#include "rig/tci/TciText.h"

#include <QHash>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// What a row does with a message whose argument count is not its own.
enum class OnWrongCount { Log, Ignore };

// Applied also covers a message that was understood but left the report alone, such as one for
// another transceiver. NotANumber only leads to a log line.
enum class Outcome { Applied, NotANumber };

// The arguments of one message as the rows read them.
class Arguments
{
public:
    // Keeps a reference, so the list must outlive this object. The accessors index without a range
    // check; apply compares the count with the row's limits before an effect runs.
    explicit Arguments(const QStringList &args) : m_args(args) {}
    const QString &text(int index) const { return m_args.at(index); }
    // Trimmed first because boolValue judges the first character, and a leading space would read
    // as false.
    bool flag(int index) const { return TciText::boolValue(m_args.at(index).trimmed()); }
    // A whole number, or a decimal one cut to its whole part.
    std::optional<qint64> integer(int index) const
    {
        bool ok = false;
        const QString text = m_args.at(index).trimmed();
        const qint64 value = text.toLongLong(&ok);
        if (ok)
            return value;
        // Reached for text such as "7100000.0", and for whole numbers too long for 64 bits.
        // "1200.7" gives 1200 and "-3.9" gives -3.
        const std::optional<double> real = number(index);
        // The limit lies just under 2^63 (about 9.22e18); converting a double outside the range of
        // qint64 is undefined behaviour.
        if (real && std::fabs(*real) < 9.0e18)
            return qint64(*real);
        return std::nullopt;
    }
    std::optional<double> number(int index) const
    {
        bool ok = false;
        const double value = m_args.at(index).trimmed().toDouble(&ok);
        return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }

private:
    const QStringList &m_args;
};

// Holds references only and is built by apply for a single effect call; an effect must not keep
// it.
struct Context
{
    const TciReportParser::Hooks &hooks;
    const TciReportParser::Poll &poll;
};

using Effect = Outcome (*)(const Arguments &, RigReport &, const Context &);

struct Row
{
    int minArgs = 0; // -1: any count
    int maxArgs = 0;
    // Consulted only when minArgs is not negative, since a row that takes any count cannot have a
    // wrong one.
    OnWrongCount wrong = OnWrongCount::Log;
    // Such a row is skipped, without a log line, while the poll says the S-meter is not supported.
    bool needsSMeter = false;
    // Called without a null check, so a new row has to name a function, noEffect if there is
    // nothing to do.
    Effect effect = nullptr;
};

// The report's on/off fields hold the characters '1' and '0', not the numbers 1 and 0.
char digitFor(bool on) { return on ? '1' : '0'; }

// Keeps the number and its text form in step; tx_frequency and calculateSunSDRFrequencies both
// write through here, so the later of the two wins.
void setAlternate(RigReport &report, std::uint64_t hertz)
{
    report.setAltCycles(hertz);
    char digits[RigReport::textSize];
    const int length = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(hertz));
    // snprintf answers a negative value on failure, which would become a huge length when cast to
    // size_t; it counts as 0 instead.
    RigReport::setText(report.altCyclesStr, digits, std::size_t(std::max(length, 0)));
}

// Maps -140 dBm to 0 and 10 dBm to 180, that is 1.2 steps per dB. For -73 dBm, 67 * 1.2 = 80.4,
// stored as 80.
std::uint32_t sMeterFromDbm(double dbm)
{
    const double scaled = (dbm + 140.0) * 180.0 / 150.0;
    // Both bounds apply before the cast, because a negative or too large double has no defined
    // value as uint32.
    return scaled <= 0.0 ? 0u : std::uint32_t(std::min(scaled, 1.0e6));
}

// The rows that act only for the selected transceiver (a0 = rx).
#define FOR_RX                                                                                                         \
    const std::optional<qint64> trx = a.integer(0);                                                                    \
    if (!trx)                                                                                                          \
        return Outcome::NotANumber;                                                                                    \
    if (*trx != c.poll.rx)                                                                                             \
        return Outcome::Applied

// For messages that are known but change nothing. With a fixed count in its row, a message of the
// wrong length is still logged.
Outcome noEffect(const Arguments &, RigReport &, const Context &) { return Outcome::Applied; }

Outcome transceiverCount(const Arguments &a, RigReport &, const Context &c)
{
    const std::optional<qint64> n = a.integer(0);
    if (!n)
        return Outcome::NotANumber;
    // Hooks are optional, and calling an empty std::function throws. The clamp comes before the
    // narrowing to int: 5000000000 arrives as 1000, and -1 as 0.
    if (c.hooks.transceiverCount)
        c.hooks.transceiverCount(int(std::clamp<qint64>(*n, 0, 1000)));
    return Outcome::Applied;
}

Outcome txFrequency(const Arguments &a, RigReport &r, const Context &)
{
    const std::optional<qint64> hertz = a.integer(0);
    // A negative frequency is refused together with unreadable text, since the cast to unsigned
    // would turn it into an enormous one.
    if (!hertz || *hertz < 0)
        return Outcome::NotANumber;
    setAlternate(r, std::uint64_t(*hertz));
    return Outcome::Applied;
}

Outcome cwSpeed(const Arguments &a, RigReport &, const Context &c)
{
    const std::optional<qint64> speed = a.integer(0);
    if (!speed)
        return Outcome::NotANumber;
    // The speed goes only to the hook; the report has no part in it.
    if (c.hooks.cwSpeed)
        c.hooks.cwSpeed(int(std::clamp<qint64>(*speed, 0, 1000)));
    return Outcome::Applied;
}

Outcome volume(const Arguments &a, RigReport &r, const Context &)
{
    const std::optional<double> decibels = a.number(0);
    if (!decibels)
        return Outcome::NotANumber;
    // Maps -60 dB to 0 and 0 dB to 255; -20 dB gives 40 * 4.25 = 170. The clamp keeps the value
    // inside int32 before the cast.
    r.volume = std::int32_t(std::clamp((*decibels + 60.0) * 4.25, -1.0e6, 1.0e6));
    return Outcome::Applied;
}

Outcome txPower(const Arguments &a, RigReport &r, const Context &)
{
    const std::optional<double> watts = a.number(0);
    if (!watts)
        return Outcome::NotANumber;
    // Zero or less leaves the last positive reading in place.
    if (*watts > 0.0)
        r.power = *watts;
    return Outcome::Applied;
}

Outcome squelchLevel(const Arguments &a, RigReport &r, const Context &c)
{
    // The macro declares trx and returns from this function when the message is for another
    // transceiver. That happens before the later arguments are read, so bad text in them is not
    // logged then. It relies on the parameters being called a and c.
    FOR_RX;
    const std::optional<double> decibels = a.number(1);
    if (!decibels)
        return Outcome::NotANumber;
    // Maps -140 dB to 0; the cast drops the fraction, so -100 dB gives 40 * 1.8214 = 72.856,
    // stored as 72, and 0 dB gives 254.
    r.squelch = std::int32_t(std::clamp((*decibels + 140.0) * 1.8214, -1.0e6, 1.0e6));
    return Outcome::Applied;
}

Outcome vfo(const Arguments &a, RigReport &r, const Context &c)
{
    FOR_RX;
    const std::optional<qint64> channel = a.integer(1);
    const std::optional<qint64> hertz = a.integer(2);
    // All values are checked before the first is stored, so a half-readable message changes
    // nothing.
    if (!channel || !hertz || *hertz < 0)
        return Outcome::NotANumber;
    // A channel other than 0 or 1 is accepted and ignored. The frequencies become the receive and
    // transmit ones in calculateSunSDRFrequencies.
    if (*channel == 0)
        r.tci_vfo_a = std::uint64_t(*hertz);
    else if (*channel == 1)
        r.tci_vfo_b = std::uint64_t(*hertz);
    return Outcome::Applied;
}

Outcome dds(const Arguments &a, RigReport &r, const Context &c)
{
    FOR_RX;
    const std::optional<qint64> hertz = a.integer(1);
    if (!hertz || *hertz < 0)
        return Outcome::NotANumber;
    // For protocol versions below 1.2 this is the centre to which the offsets from intermediate
    // are added.
    r.pan_center_frequency = std::uint64_t(*hertz);
    return Outcome::Applied;
}

Outcome intermediate(const Arguments &a, RigReport &r, const Context &c)
{
    FOR_RX;
    const std::optional<qint64> channel = a.integer(1);
    const std::optional<qint64> hertz = a.integer(2);
    // Unlike in vfo, a negative value is valid here: it is an offset that may lie below the
    // centre.
    if (!channel || !hertz)
        return Outcome::NotANumber;
    if (*channel == 0)
        r.filter_tuning_a = *hertz;
    else if (*channel == 1)
        r.filter_tuning_b = *hertz;
    return Outcome::Applied;
}

Outcome vfoLimits(const Arguments &a, RigReport &r, const Context &)
{
    const std::optional<qint64> low = a.integer(0);
    const std::optional<qint64> high = a.integer(1);
    // Either limit being unreadable or negative rejects both, so the stored pair always comes from
    // one message.
    if (!low || !high || *low < 0 || *high < 0)
        return Outcome::NotANumber;
    r.vfo_limit_low = std::uint64_t(*low);
    r.vfo_limit_high = std::uint64_t(*high);
    return Outcome::Applied;
}

Outcome modulation(const Arguments &a, RigReport &r, const Context &c)
{
    FOR_RX;
    // A mode name the table does not know keeps the current mode and is not logged, as the outcome
    // is still Applied.
    if (const std::optional<int> mode = TciModeTables::modeForName(a.text(1).trimmed()))
        r.currentMode = std::uint32_t(*mode);
    return Outcome::Applied;
}

Outcome splitEnable(const Arguments &a, RigReport &r, const Context &c)
{
    FOR_RX;
    r.splitStatus = digitFor(a.flag(1));
    return Outcome::Applied;
}

// Serves both rx_smeter and rx_channel_sensors. Readings for other transceivers or channels are
// accepted but leave the meter alone.
Outcome channelSMeter(const Arguments &a, RigReport &r, const Context &)
{
    const std::optional<qint64> trx = a.integer(0);
    const std::optional<qint64> channel = a.integer(1);
    const std::optional<double> dbm = a.number(2);
    if (!trx || !channel || !dbm)
        return Outcome::NotANumber;
    if (*trx == 0 && *channel == 0)
        r.sMeter = sMeterFromDbm(*dbm);
    return Outcome::Applied;
}

// The shorter form of the reading, without a channel argument; it writes the same sMeter field as
// channelSMeter, so the later message wins.
Outcome sensors(const Arguments &a, RigReport &r, const Context &)
{
    const std::optional<qint64> trx = a.integer(0);
    const std::optional<double> dbm = a.number(1);
    if (!trx || !dbm)
        return Outcome::NotANumber;
    if (*trx == 0)
        r.sMeter = sMeterFromDbm(*dbm);
    return Outcome::Applied;
}

Outcome rxEnable(const Arguments &a, RigReport &r, const Context &)
{
    const std::optional<qint64> trx = a.integer(0);
    if (!trx)
        return Outcome::NotANumber;
    // Looks at transceiver 1 whichever one is selected, which is why FOR_RX is not used here.
    if (*trx == 1)
        r.secondReceiver = digitFor(a.flag(1));
    return Outcome::Applied;
}

Outcome ritEnable(const Arguments &a, RigReport &r, const Context &c)
{
    FOR_RX;
    r.RITStatus = digitFor(a.flag(1));
    return Outcome::Applied;
}

Outcome ritOffset(const Arguments &a, RigReport &r, const Context &c)
{
    FOR_RX;
    const std::optional<qint64> hertz = a.integer(1);
    if (!hertz)
        return Outcome::NotANumber;
    r.RITCycles = std::uint32_t(*hertz);
    return Outcome::Applied;
}

Outcome xitEnable(const Arguments &a, RigReport &r, const Context &c)
{
    FOR_RX;
    r.XITStatus = digitFor(a.flag(1));
    return Outcome::Applied;
}

Outcome xitOffset(const Arguments &a, RigReport &r, const Context &c)
{
    FOR_RX;
    const std::optional<qint64> hertz = a.integer(1);
    if (!hertz)
        return Outcome::NotANumber;
    r.XITCycles = std::uint32_t(*hertz);
    return Outcome::Applied;
}

Outcome transmit(const Arguments &a, RigReport &r, const Context &c)
{
    FOR_RX;
    r.RXTX = digitFor(a.flag(1));
    return Outcome::Applied;
}

Outcome txEnable(const Arguments &a, RigReport &r, const Context &c)
{
    FOR_RX;
    r.tx_enable = digitFor(a.flag(1));
    return Outcome::Applied;
}

Outcome filterBand(const Arguments &a, RigReport &r, const Context &c)
{
    FOR_RX;
    const std::optional<qint64> low = a.integer(1);
    const std::optional<qint64> high = a.integer(2);
    if (!low || !high)
        return Outcome::NotANumber;
    // The width is the distance between the edges, so it comes out the same on either side of the
    // carrier: 300 to 2700 and -2700 to -300 both give 2400.
    r.mFilterHz = std::int32_t(std::clamp<qint64>(*high - *low, INT32_MIN, INT32_MAX));
    return Outcome::Applied;
}

Outcome clickedOnSpot(const Arguments &a, RigReport &, const Context &c)
{
    // The frequency is the fourth argument and the call the third; the first two are not read, so
    // the click counts for whichever transceiver it names. An unreadable frequency also prevents
    // the look-up.
    const std::optional<qint64> hertz = a.integer(3);
    if (!hertz)
        return Outcome::NotANumber;
    debugLog(QStringLiteral("rx clicked on spot %1, %2 hz").arg(a.text(2)).arg(*hertz));
    if (c.hooks.lookupCall)
        c.hooks.lookupCall(a.text(2).trimmed());
    return Outcome::Applied;
}

#undef FOR_RX

// Built once, on the first call. Keys must be lower case, because apply lowers the name before it
// searches.
const QHash<QString, Row> &rows()
{
    static const QHash<QString, Row> table{
        {QStringLiteral("trx_count"), {1, 1, OnWrongCount::Log, false, transceiverCount}},
        {QStringLiteral("tx_frequency"), {1, 1, OnWrongCount::Log, false, txFrequency}},
        {QStringLiteral("cw_macros_speed"), {1, 1, OnWrongCount::Ignore, false, cwSpeed}},
        {QStringLiteral("app_focus"), {-1, -1, OnWrongCount::Ignore, false, noEffect}},
        {QStringLiteral("tx_swr"), {-1, -1, OnWrongCount::Ignore, false, noEffect}},
        {QStringLiteral("vfo_lock"), {-1, -1, OnWrongCount::Ignore, false, noEffect}},
        {QStringLiteral("sql_enable"), {-1, -1, OnWrongCount::Ignore, false, noEffect}},
        {QStringLiteral("agc_gain"), {-1, -1, OnWrongCount::Ignore, false, noEffect}},
        {QStringLiteral("volume"), {1, 1, OnWrongCount::Ignore, false, volume}},
        {QStringLiteral("tx_power"), {1, 1, OnWrongCount::Ignore, false, txPower}},
        {QStringLiteral("sql_level"), {2, 2, OnWrongCount::Ignore, false, squelchLevel}},
        {QStringLiteral("vfo"), {3, 3, OnWrongCount::Ignore, false, vfo}},
        {QStringLiteral("dds"), {2, 2, OnWrongCount::Log, false, dds}},
        {QStringLiteral("if"), {3, 3, OnWrongCount::Log, false, intermediate}},
        {QStringLiteral("vfo_limits"), {2, 2, OnWrongCount::Log, false, vfoLimits}},
        {QStringLiteral("modulation"), {2, 2, OnWrongCount::Log, false, modulation}},
        {QStringLiteral("split_enable"), {2, 2, OnWrongCount::Log, false, splitEnable}},
        {QStringLiteral("rx_smeter"), {3, 3, OnWrongCount::Log, true, channelSMeter}},
        {QStringLiteral("rx_channel_sensors"), {3, 3, OnWrongCount::Log, true, channelSMeter}},
        {QStringLiteral("rx_sensors"), {2, 2, OnWrongCount::Log, true, sensors}},
        {QStringLiteral("rx_enable"), {2, 2, OnWrongCount::Log, false, rxEnable}},
        {QStringLiteral("rit_enable"), {2, 2, OnWrongCount::Log, false, ritEnable}},
        {QStringLiteral("rit_offset"), {2, 2, OnWrongCount::Log, false, ritOffset}},
        {QStringLiteral("xit_enable"), {2, 2, OnWrongCount::Log, false, xitEnable}},
        {QStringLiteral("xit_offset"), {2, 2, OnWrongCount::Log, false, xitOffset}},
        {QStringLiteral("trx"), {2, 2, OnWrongCount::Log, false, transmit}},
        {QStringLiteral("tx_enable"), {2, 2, OnWrongCount::Log, false, txEnable}},
        {QStringLiteral("rx_filter_band"), {3, 3, OnWrongCount::Log, false, filterBand}},
        {QStringLiteral("clicked_on_spot"), {2, 2, OnWrongCount::Log, false, noEffect}},
        {QStringLiteral("rx_clicked_on_spot"), {4, 4, OnWrongCount::Log, false, clickedOnSpot}},
    };
    return table;
}

} // namespace

qint64 TciReportParser::parseSunSDRReports(const std::vector<SunSDRMessage> &messages, RigReport &report,
                                           const Poll &poll) const
{
    qint64 bytes = 0;
    for (const SunSDRMessage &message : messages) {
        // Counts the UTF-8 size of the raw text, whether or not the message is then recognised or
        // valid.
        bytes += message.raw_message().toUtf8().size();
        apply(message, report, poll);
    }
    return bytes;
}

void TciReportParser::apply(const SunSDRMessage &message, RigReport &report, const Poll &poll) const
{
    // Surrounding blanks and letter case do not matter: " VFO " finds the row "vfo".
    const QString name = message.token().trimmed().toLower();
    const QStringList &args = message.args();
    const auto count = args.size();
    auto wrongCount = [&message] {
        debugLog(QStringLiteral("parseSunSDRReports:wrong number of args:%1").arg(message.raw_message()));
    };
    // The rows with their own logs or more than the report to change.
    if (name == QLatin1String("ready")) {
        report.radioReady = '1';
        debugLog(QStringLiteral("parseSunSDRReports:%1").arg(name));
        return;
    }
    if (name == QLatin1String("start") || name == QLatin1String("stop")) {
        debugLog(QStringLiteral("parseSunSDRReports:%1").arg(name));
        return;
    }
    if (name == QLatin1String("device")) {
        // The count is tested before at(0), which must not be called on an empty list.
        if (count != 1)
            return wrongCount();
        debugLog(QStringLiteral("parseSunSDRReports:device:%1").arg(args.at(0)));
        return;
    }
    if (name == QLatin1String("modulations_list")) {
        if (count < 4)
            return wrongCount();
        debugLog(QStringLiteral("parseSunSDRReports:modulations_list:%1").arg(args.join(QLatin1Char(','))));
        return;
    }
    // A wrong count is passed over without a log line here, as it is for protocol.
    if (name == QLatin1String("receive_only") || name == QLatin1String("channels_count")) {
        if (count != 1)
            return;
        if (name == QLatin1String("receive_only"))
            report.receive_only = TciText::boolValue(args.at(0).trimmed()) ? '1' : '0';
        else
            report.channels_count = std::int32_t(args.at(0).trimmed().toInt());
        return;
    }
    if (name == QLatin1String("protocol")) {
        if (count == 2)
            applyProtocol(args, report);
        return;
    }
    const auto row = rows().constFind(name);
    // Names without a row are dropped quietly, so messages the table does not list do no harm to
    // the poll.
    if (row == rows().constEnd())
        return;
    // Stands before the count check, so an unsupported meter message does not produce a log line
    // either.
    if (row->needsSMeter && !poll.sMeterSupported)
        return;
    // A negative minArgs switches the check off. Otherwise this is what guarantees an effect that
    // its indexes exist.
    if (row->minArgs >= 0 && (count < row->minArgs || count > row->maxArgs)) {
        if (row->wrong == OnWrongCount::Log)
            wrongCount();
        return;
    }
    const Context context{m_hooks, poll};
    if (row->effect(Arguments(args), report, context) == Outcome::NotANumber)
        debugLog(QStringLiteral("parseSunSDRReports:not a number:%1").arg(message.raw_message()));
}

void TciReportParser::applyProtocol(const QStringList &args, RigReport &report) const
{
    const QString program = args.at(0).trimmed();
    bool ok = false;
    const double version = args.at(1).trimmed().toDouble(&ok);
    debugLog(QStringLiteral("%1 protocol version: %2").arg(program, args.at(1)));
    // Returns before the report is touched, so an unreadable version neither marks the protocol as
    // received nor replaces an earlier version.
    if (!ok || !std::isfinite(version)) {
        debugLog(QStringLiteral("parseSunSDRReports:not a number:protocol:%1").arg(args.join(QLatin1Char(','))));
        return;
    }
    // The report is filled in before the hooks below are called.
    report.tciProtocolReceived = '1';
    report.tciProtocolVersion = version;
    const QByteArray name = program.toUtf8();
    // At most 254 bytes plus the terminating zero are written. An empty or longer name leaves the
    // stored one as it was; the length is in UTF-8 bytes, not characters.
    if (!name.isEmpty() && name.size() <= 254) {
        std::memcpy(report.tciProgramName, name.constData(), std::size_t(name.size()));
        report.tciProgramName[name.size()] = 0;
    }
    // The two thresholds are independent: 1.4 calls only canClearSpots, while 1.5 also sends the
    // request.
    if (version >= 1.2 && m_hooks.canClearSpots)
        m_hooks.canClearSpots();
    if (version >= 1.5 && m_hooks.send)
        m_hooks.send(QStringLiteral("rx_sensors_enable"), QStringLiteral("true,1000"));
}

// Works only on what the report already holds, so it belongs after the messages of a poll have
// been applied.
void TciReportParser::calculateSunSDRFrequencies(RigReport &report)
{
    std::uint64_t receive = report.tci_vfo_a;
    std::uint64_t transmit = report.tci_vfo_b;
    // Below 1.2 a frequency is centre plus offset: 14100000 with an offset of -25000 gives
    // 14075000.
    if (report.tciProtocolVersion < 1.2) {
        // The sum is made in signed numbers and held at 0 or above; a negative one would wrap to a
        // huge unsigned frequency.
        receive = std::uint64_t(std::max<std::int64_t>(0, std::int64_t(report.pan_center_frequency) + report.filter_tuning_a));
        transmit = std::uint64_t(std::max<std::int64_t>(0, std::int64_t(report.pan_center_frequency) + report.filter_tuning_b));
    }
    report.setRxCycles(receive);
    setAlternate(report, transmit);
}
