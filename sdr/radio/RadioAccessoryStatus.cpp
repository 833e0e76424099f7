// The radio's transverters ("xvtr"), tracking notch filters ("tnf"),
// panadapter spots ("spot"), USB cable ("usb_cable") and memory channels
// ("memory") as its status lines report them.
#include "sdr/radio/Radio.h"

#include "platform/DebugLog.h"
#include "sdr/radio/StatusKeyWalk.h"
#include "sdr/radio/StatusScanner.h"
#include "sdr/radio/StatusTokenTables.h"

#include <QTimeZone>
#include <algorithm>
#include <limits>

namespace {

// Each parser here receives a scanner standing just behind the word that chose it. For
// transverters, notch filters and spots it takes the identifier off the front, walks the remaining
// keys and collects their values in a local record, which reaches the radio's state only after the
// walk has ended. A line without its identifier is dropped before anything changes. The USB cable
// line is handed on as whole text and read back only for the trace log, while a memory line ends
// in the log alone.
QString orEmpty(const std::optional<QString> &text) { return text.value_or(QString()); }

// The leading integer of a line (a notch filter's id, a spot's number); a
// line without one is dropped with a log line rather than read as number 0.
std::optional<qint64> readLeadingInteger(StatusScanner &scanner, const char *parser)
{
    // The number has to be a word of its own, ended by a space or by the end of the line. "12
    // freq=7.1" gives 12, while "12abc" is dropped rather than taken for entry 12.
    qint64 value = 0;
    if (!scanner.scanInteger(value) || !(scanner.atEnd() || scanner.remaining().startsWith(QLatin1Char(' ')))) {
        debugLog(QStringLiteral("Radio:%1:no number, line dropped:[%2]").arg(QLatin1String(parser), scanner.text()));
        return std::nullopt;
    }
    // Takes the separating space so that the walk starts on the first key. A line that ends after
    // its number has none, which is why the result is not checked.
    scanner.scanCharacter(QLatin1Char(' '));
    return value;
}

} // namespace

// The first word is the transverter's key and is required. A line holding nothing but the key
// still reaches applyXvtrStatus, with the other fields as a new Xvtr has them.
void Radio::parseXvtrToken(StatusScanner &scanner)
{
    using Key = StatusXvtrKey;
    Xvtr xvtr;
    // The key is kept as text; xvtrForKey later compares keys by their integer value.
    xvtr.key = scanner.scanUpTo(QLatin1Char(' '));
    if (xvtr.key.isEmpty()) {
        debugLog(QStringLiteral("Radio:parseXvtrToken:no transverter key, line dropped:[%1]").arg(scanner.text()));
        return;
    }
    scanner.scanCharacter(QLatin1Char(' '));
    // Chooses how a value is read before the store below sees it, so the two switches must agree:
    // a key listed here is stored from value.text, any other from value.number. A new text or flag
    // key has to be added in both places.
    const auto readerFor = [](int code) {
        switch (Key(code)) {
        case Key::Name:
        case Key::RxOnly:
        case Key::IsValid:
        case Key::Preferred:
        case Key::InUse:
            return StatusValueReader::Word;
        default:
            return StatusValueReader::Double;
        }
    };
    // The record holds its flags as numbers like its other fields, hence 1.0 and 0.0 instead of a
    // bool.
    const auto flag = [](const StatusValue &value) { return StatusKeyWalk::boolValue(value.text) ? 1.0 : 0.0; };
    StatusKeyWalk::walk(
        scanner, tokenTables().statusXvtrTokens, readerFor,
        [&](int code, const StatusValue &value) {
            switch (Key(code)) {
            case Key::Name: xvtr.name = value.text; break;
            case Key::RfFreq: xvtr.rf_freq = value.number; break;
            case Key::IfFreq: xvtr.if_freq = value.number; break;
            // The radio reports the error in MHz; it is kept in Hz.
            case Key::LoError: xvtr.lo_error = value.number * 1000000.0; break;
            case Key::MaxPower: xvtr.max_power = value.number; break;
            case Key::RxGain: xvtr.rx_gain = value.number; break;
            case Key::Order: xvtr.order = value.number; break;
            case Key::TwoMeterInt: xvtr.two_meter_int = value.number; break;
            case Key::RxOnly: xvtr.rx_only = flag(value); break;
            case Key::IsValid: xvtr.is_valid = flag(value); break;
            case Key::Preferred: xvtr.preferred = flag(value); break;
            case Key::InUse: xvtr.in_use = flag(value); break;
            }
        },
        QStringLiteral("parseXvtrToken"));
    // Applied once, after the walk, so the state never receives a half-read line.
    applyXvtrStatus(xvtr);
}

void Radio::parseTnfToken(StatusScanner &scanner, bool selfStatus)
{
    // Without selfStatus the line is ignored before the scanner is touched, so it does not even
    // produce the log line for a missing number.
    if (!selfStatus)
        return;
    const std::optional<qint64> id = readLeadingInteger(scanner, "parseTnfToken");
    if (!id)
        return;
    enum { Freq = 1, Width, Depth, Permanent };
    static const StatusTokenTable keys{{"freq", Freq}, {"width", Width}, {"depth", Depth}, {"permanent", Permanent}};
    // Limits a 64-bit value to the int range instead of letting the conversion change it:
    // 3000000000 becomes 2147483647. The id, depth and permanent fields all pass through it.
    const auto int32 = [](qint64 value) { return int(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())); };
    TNF tnf;
    tnf.tnf_id = int32(*id);
    // Frequency and width are read as doubles and stored from value.number; depth and permanent
    // are read as integers and stored from value.integer. The reader and the store have to change
    // together.
    StatusKeyWalk::walk(
        scanner, keys,
        [](int code) { return code == Freq || code == Width ? StatusValueReader::Double : StatusValueReader::Integer; },
        [&](int code, const StatusValue &value) {
            switch (code) {
            case Freq: tnf.frequency = value.number; break;
            case Width: tnf.width = value.number; break;
            case Depth: tnf.depth = int32(value.integer); break;
            case Permanent: tnf.permanent = int32(value.integer); break;
            }
        },
        QStringLiteral("parseTnfToken"));
    applyTnfStatus(tnf);
}

// The number at the front names the spot. A "callsign" key then starts a new record, and a
// "removed" key deletes by that number; a line with neither changes nothing. Unlike parseTnfToken,
// it takes no account of its second argument.
void Radio::parseSpotToken(StatusScanner &scanner, bool)
{
    const std::optional<qint64> index = readLeadingInteger(scanner, "parseSpotToken");
    if (!index)
        return;
    enum {
        Callsign = 1, Removed, RxFreq, TxFreq, Mode, SpotterCallsign, Timestamp, Comment, TriggerAction,
        BackgroundColor, Color, Source, LifetimeSeconds, Priority
    };
    static const StatusTokenTable keys{
        {"callsign", Callsign},       {"removed", Removed},
        {"rx_freq", RxFreq},          {"tx_freq", TxFreq},
        {"mode", Mode},               {"spotter_callsign", SpotterCallsign},
        {"timestamp", Timestamp},     {"comment", Comment},
        {"trigger_action", TriggerAction}, {"background_color", BackgroundColor},
        {"color", Color},             {"source", Source},
        {"lifetime_seconds", LifetimeSeconds}, {"priority", Priority}};
    // Filled while the line is read and only then put into the list, whole.
    std::shared_ptr<PanSpotObject> spot;
    StatusKeyWalk::walk(
        scanner, keys,
        [](int code) {
            // The timestamp is read as a double so that fractions of a second survive until the
            // conversion below. Lifetime and priority come as words, since they are not stored.
            return code == RxFreq || code == TxFreq || code == Timestamp ? StatusValueReader::Double
                                                                          : StatusValueReader::Word;
        },
        [&](int code, const StatusValue &value) {
            // Starts the record that the later keys fill. Earlier spots of the same call are
            // removed here, before the new one is appended behind the walk, so the removal cannot
            // hit the spot being built. A second "callsign" in the line would start over with an
            // empty record.
            if (code == Callsign) {
                spot = std::make_shared<PanSpotObject>();
                spot->spotIndex = *index;
                spot->combinedCallsign = value.text;
                removeRadioSpotsOfCall(value.text);
                return;
            }
            // Removal needs only the number from the front of the line, so it is handled ahead of
            // the check for a record.
            if (code == Removed) {
                removeRadioSpotAtIndex(*index);
                return;
            }
            if (!spot)
                return; // a key before the call has no spot to act on
            switch (code) {
            case RxFreq: spot->megahertz = value.number; break;
            case TxFreq: spot->qsx_megahertz = value.number; break;
            case Mode: spot->mode = value.text; break;
            case SpotterCallsign: spot->dxde = value.text; break;
            case Timestamp:
                // Seconds are multiplied before the cast, which keeps the milliseconds:
                // 1700000000.5 becomes 1700000000500. The time is built in UTC, independent of the
                // computer's time zone.
                spot->timestamp = QDateTime::fromMSecsSinceEpoch(qint64(value.number * 1000.0), QTimeZone::utc());
                break;
            case Comment: spot->comments = value.text; break;
            case TriggerAction: spot->trigger_action = value.text; break;
            case BackgroundColor: spot->background_color = PanSpotObject::colorNamed(value.text); break;
            default: break; // read and dropped
            }
        },
        QStringLiteral("parseSpotToken"));
    // Without a "callsign" key there is no record, so a line that only removes a spot appends
    // nothing.
    if (spot)
        appendRadioSpot(std::move(spot));
}

void Radio::parseUsbCableStatusToken(StatusScanner &scanner)
{
    // The record changes under the records' lock, so readers on other
    // threads see a line's fields together.
    applyUsbCableStatus(scanner.remaining().toString());
    // Leaves before the record is copied and the long text is built, as both serve the trace log
    // only.
    if (debugLogLevel() < traceLogLevel)
        return;
    // Read back after the update, so the log shows the stored record and not just the fields this
    // line carried. With no cable stored, an empty record is printed.
    const USBCable cable = usbCable().value_or(USBCable{});
    // Each of the three pieces fills its own markers before they are joined, so the numbering can
    // begin again at %1. Passing the values to one arg() call replaces the markers in a single
    // pass, and a cable name containing "%2" is not expanded again.
    debugLog(QStringLiteral("Radio:parseUsbCableStatusToken:handle:[%1], type:[%2], enable:[%3], plugged_in:[%4], "
                            "name:[%5], source:[%6], source_tx_ant:[%7], source_rx_ant:[%8], source_slice:[%9], ")
                 .arg(cable.handle, orEmpty(cable.type), orEmpty(cable.enable), orEmpty(cable.plugged_in),
                      orEmpty(cable.name), orEmpty(cable.source), orEmpty(cable.source_tx_ant),
                      orEmpty(cable.source_rx_ant), orEmpty(cable.source_slice))
             + QStringLiteral("auto_report:[%1], preamp:[%2], polarity:[%3], band:[%4], log:[%5], speed:[%6], "
                              "data_bits:[%7], stop_bits:[%8], parity:[%9], ")
                   .arg(orEmpty(cable.auto_report), orEmpty(cable.preamp), orEmpty(cable.polarity),
                        orEmpty(cable.band), orEmpty(cable.log), orEmpty(cable.speed), orEmpty(cable.data_bits),
                        orEmpty(cable.stop_bits), orEmpty(cable.parity))
             + QStringLiteral("flow_control:[%1]").arg(orEmpty(cable.flow_control)));
}

void Radio::parseMemoryStatusToken(StatusScanner &scanner)
{
    // Read for the log only: the radio's memories are not kept by the client.
    const MemorySlot memory = MemorySlot::fromStatus(scanner.remaining());
    // Fields the line did not carry print as empty brackets.
    if (debugLogLevel() >= traceLogLevel)
        debugLog(QStringLiteral("Radio:parseMemoryStatusToken:number:[%1] owner:[%2] freq:[%3]")
                     .arg(orEmpty(memory.number), orEmpty(memory.owner), orEmpty(memory.freq)));
}
