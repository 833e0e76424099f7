// The radio-wide status objects: "radio" (with its oscillator and spot-action
// parts), the antenna tuner, the amplifier and "apd"; and the installation of
// every object parser of the radio in its object-word dispatch.
#include "sdr/radio/Radio.h"

#include "platform/DebugLog.h"
#include "sdr/objects/RecordStatusWords.h"
#include "sdr/radio/RadioStatusStores.h"
#include "sdr/radio/StatusKeyWalk.h"
#include "sdr/radio/StatusScanner.h"
#include "sdr/radio/StatusTokenTables.h"

#include <QHash>

namespace {

using RadioKey = StatusRadioKey;

// What each radio key stores; keys absent here are read and dropped.
const QHash<int, RadioStatusStore> &radioKeyStores()
{
    using M = RadioStateModel;
    // The type of each member pointer does double duty: it picks the variant alternative, and
    // through that both how radioKeyReader has the value read and how publishStatusValue converts
    // it. A new key therefore needs only a line here, unless radioKeyReader names it too, since
    // that switch is consulted first. The table is built once, on the first call.
    static const QHash<int, RadioStatusStore> stores{
        {int(RadioKey::Slices), &M::storeAvailableSlices},
        {int(RadioKey::Panadapters), &M::storeAvailablePanadapters},
        {int(RadioKey::LineoutGain), &M::storeMasterSpeakerAfGain},
        {int(RadioKey::LineoutMute), &M::storeMasterSpeakerMute},
        {int(RadioKey::HeadphoneGain), &M::storeMasterHeadsetAfGain},
        {int(RadioKey::HeadphoneMute), &M::storeMasterHeadsetMute},
        {int(RadioKey::RemoteOnEnabled), &M::storeRemoteOnEnabled},
        {int(RadioKey::TnfEnabled), &M::storeTnfEnabled},
        {int(RadioKey::BinauralRx), &M::storeBinauralRx},
        {int(RadioKey::FullDuplexEnabled), &M::storeFullDuplexEnabled},
        {int(RadioKey::BandPersistenceEnabled), &M::storeBandPersistenceEnabled},
        {int(RadioKey::RttyMarkDefault), &M::storeRttyMarkDefault},
        {int(RadioKey::EnforcePrivateIpConnections), &M::storeEnforcePrivateIpConnections},
        {int(RadioKey::FilterSharpnessVOICELevel), &M::storeFilterSharpnessVOICELevel},
        {int(RadioKey::FilterSharpnessCWLevel), &M::storeFilterSharpnessCWLevel},
        {int(RadioKey::FilterSharpnessDIGITALLevel), &M::storeFilterSharpnessDIGITALLevel},
        {int(RadioKey::AutoLevel), &M::storeAutoLevel},
        {int(RadioKey::Backlight), &M::storeBacklight},
        {int(RadioKey::MuteLocalAudioWhenRemote), &M::storeMuteLocalAudioWhenRemote},
        {int(RadioKey::DaxiqCapacity), &M::storeDaxiqCapacity},
        {int(RadioKey::DaxiqAvailable), &M::storeDaxiqAvailable},
        // An integer on purpose, not a flag: kept as the radio counts it.
        {int(RadioKey::FrontSpeakerMute), &M::storeFrontSpeakerMute},
        {int(RadioKey::Nickname), &M::storeRadioName},
        {int(RadioKey::Callsign), &M::storeRadioCallsign},
        {int(RadioKey::Model6300Callsign), &M::storeCallSign6300},
        {int(RadioKey::Model6400Callsign), &M::storeCallSign6400},
        {int(RadioKey::Model6500Callsign), &M::storeCallSign6500},
        {int(RadioKey::Model6600Callsign), &M::storeCallSign6600},
        {int(RadioKey::Model6700Callsign), &M::storeCallSign6700},
        {int(RadioKey::StaticNetParamsIp), &M::storeStaticNetParams},
        {int(RadioKey::Gateway), &M::storeGateway},
        {int(RadioKey::Netmask), &M::storeNetMask},
    };
    return stores;
}

// Settles how a value is read before anything is applied. Keys named in the switch come first;
// otherwise the form of the key's store decides: Integer for integer and flag stores,
// WordOrNewline for text stores. A key with neither is still read as a word, so that the walk can
// go on to the next one.
StatusValueReader radioKeyReader(int code)
{
    // None of the keys named here has a store. For the number and word cases the reader only
    // decides how the value is consumed before it is dropped.
    switch (RadioKey(code)) {
    case RadioKey::PllDone:
    case RadioKey::FreqErrorPpb:
    case RadioKey::SnapTuneEnabled:
        return StatusValueReader::Integer;
    case RadioKey::CalFreq:
        return StatusValueReader::Double;
    case RadioKey::Alpha:
    case RadioKey::LowLatencyDigitalModes:
    case RadioKey::MfEnable:
    case RadioKey::Scan:
        return StatusValueReader::WordOrNewline;
    case RadioKey::OscillatorState:
    case RadioKey::SpotAction:
        // Their parts read the rest of the line themselves.
        return StatusValueReader::RestOfLine;
    default:
        break;
    }
    const auto found = radioKeyStores().constFind(code);
    return found == radioKeyStores().constEnd() ? StatusValueReader::WordOrNewline : readerForStore(*found);
}

// The oscillator part: walked from its "state" key, every value dropped.
void parseOscillatorToken(const QString &line)
{
    // The codes carry meaning: the walk below reads 1 and 2 as words and anything above as
    // integers, so "setting" (2) is a word and "locked" (3) a number. A further word key needs
    // that test changed as well.
    static const StatusTokenTable oscillatorKeys{{"state", 1},         {"setting", 2},       {"locked", 3},
                                                 {"ext_present", 4},   {"gpsdo_present", 5}, {"tcxo_present", 6},
                                                 {"gnss_present", 7}};
    // A scanner of its own over the whole line, so the caller's cursor stays where its own walk
    // left it.
    StatusScanner scanner(line);
    scanner.scanUpToString(u"state");
    StatusKeyWalk::walk(
        scanner, oscillatorKeys,
        [](int code) { return code <= 2 ? StatusValueReader::Word : StatusValueReader::Integer; },
        [](int, const StatusValue &) {}, QStringLiteral("parseOscillatorToken"));
}

} // namespace

// The handlers capture the radio as a plain pointer and do not keep it alive, so none of them may
// run after the radio is destroyed.
void Radio::installStatusParsers()
{
    // For parsers that treat every client's lines alike: the self-status flag is dropped here.
    // Each call gets a fresh scanner, so no cursor position carries over from one line to the
    // next.
    const auto install = [this](StatusObject object, void (Radio::*parse)(StatusScanner &)) {
        setStatusObjectHandler(object, [this, parse](const QString &rest, bool) {
            StatusScanner scanner(rest);
            (this->*parse)(scanner);
        });
    };
    // For parsers that need to know whether the line concerns this client. The transmit audio
    // parser, for one, returns at once when the flag is false.
    const auto installWithFlag = [this](StatusObject object, void (Radio::*parse)(StatusScanner &, bool)) {
        setStatusObjectHandler(object, [this, parse](const QString &rest, bool selfStatus) {
            StatusScanner scanner(rest);
            (this->*parse)(scanner, selfStatus);
        });
    };
    install(StatusObject::Radio, &Radio::parseRadioToken);
    install(StatusObject::Atu, &Radio::parseAtuToken);
    install(StatusObject::Amplifier, &Radio::parseAmplifierStatusToken);
    install(StatusObject::Apd, &Radio::parseApdStatusToken);
    installWithFlag(StatusObject::Transmit, &Radio::parseTransmitToken);
    install(StatusObject::Interlock, &Radio::parseInterlockToken);
    installWithFlag(StatusObject::Slice, &Radio::parseSliceToken);
    installWithFlag(StatusObject::Display, &Radio::parseDisplayToken);
    install(StatusObject::Meter, &Radio::parseMeterToken);
    install(StatusObject::Client, &Radio::parseClientToken);
    install(StatusObject::Wan, &Radio::parseWanToken);
    install(StatusObject::Profile, &Radio::parseProfileToken);
    installWithFlag(StatusObject::AudioStream, &Radio::parseAudioStreamToken);
    installWithFlag(StatusObject::TxAudioStream, &Radio::parseTxAudioStreamToken);
    installWithFlag(StatusObject::MicAudioStream, &Radio::parseMicAudioStreamToken);
    installWithFlag(StatusObject::Daxiq, &Radio::parseDaxIQToken);
    installWithFlag(StatusObject::OpusStream, &Radio::parseOpusStreamToken);
    installWithFlag(StatusObject::Stream, &Radio::parseStreamToken);
    install(StatusObject::Xvtr, &Radio::parseXvtrToken);
    installWithFlag(StatusObject::Tnf, &Radio::parseTnfToken);
    installWithFlag(StatusObject::Spot, &Radio::parseSpotToken);
    install(StatusObject::UsbCable, &Radio::parseUsbCableStatusToken);
    install(StatusObject::Memory, &Radio::parseMemoryStatusToken);
    // This parser takes the text itself instead of a scanner, so it is installed without either
    // adapter.
    setStatusObjectHandler(StatusObject::Cwx,
                           [this](const QString &rest, bool selfStatus) { parseCwxToken(rest, selfStatus); });
}

// Applies a "radio" line key by key. The values go to the main queue, so the model may still hold
// the old ones when this returns.
void Radio::parseRadioToken(StatusScanner &scanner)
{
    // The full text is kept, not just what remains, because the oscillator part searches it again
    // from the start after the walk has moved on.
    const QString line = scanner.text();
    StatusKeyWalk::walk(
        scanner, tokenTables().statusRadioTokens, radioKeyReader,
        [this, &line](int code, const StatusValue &value) {
            // The value holds the rest of the line here and is not used: the oscillator part does
            // its own reading from the kept text.
            if (RadioKey(code) == RadioKey::OscillatorState) {
                parseOscillatorToken(line);
                return;
            }
            // "spot_action" takes the rest of the line: nothing after it is applied.
            const auto found = radioKeyStores().constFind(code);
            // A key without a store ends here, already consumed. For a flag store only the low
            // byte counts: 1 and 257 both set the flag, while 256 clears it.
            if (found != radioKeyStores().constEnd())
                publishStatusValue(*this, *found, value);
        },
        QStringLiteral("parseRadioToken"));
}

// Values leave here by two routes: the tuner status is stored during the walk, the other values
// are queued for the main queue. Code reacting to the status therefore cannot count on the flags
// of the same line being in place yet, whatever their order in the line.
void Radio::parseAtuToken(StatusScanner &scanner)
{
    using AtuKey = StatusAtuKey;
    StatusKeyWalk::walk(
        scanner, tokenTables().statusAtuTokens,
        [](int code) {
            // The status is a word that is looked up in its own token table; the remaining keys
            // carry numbers.
            return AtuKey(code) == AtuKey::Status ? StatusValueReader::WordOrNewline : StatusValueReader::Integer;
        },
        [this](int code, const StatusValue &value) {
            switch (AtuKey(code)) {
            case AtuKey::Status: {
                // Stored at once: the tuning chain reads it right behind the
                // line. The cell is one atomic value, so readers elsewhere
                // never see half of it.
                storeAtuStatus(StatusKeyWalk::codeValue(tokenTables().statusAtuStatusTokens, value.text));
                break;
            }
            case AtuKey::AtuEnabled:
                publishStatusValue(*this, &RadioStateModel::storeAtuEnabled, value);
                break;
            // Two spellings share one property. If a line carries both, the later one stands,
            // since the stores run in the order the keys were met.
            case AtuKey::MemoriesEnabled:
            case AtuKey::AtuMemoriesEnabled:
                publishStatusValue(*this, &RadioStateModel::storeAtuMemoriesEnabled, value);
                break;
            case AtuKey::UsingMem:
                publishStatusValue(*this, &RadioStateModel::storeAtuUsingMemories, value);
                break;
            }
        },
        QStringLiteral("parseAtuToken"));
}

void Radio::parseAmplifierStatusToken(StatusScanner &scanner)
{
    // One record serves the whole radio, whatever handle a line names; it
    // changes under the records' lock, so readers see a line's fields together.
    const QString status = scanner.remaining().toString();
    // The record is updated first, so that the copy taken next already includes this line. Without
    // any record that copy is an empty one.
    applyAmplifierStatus(status);
    const Amplifier record = amplifier().value_or(Amplifier{});
    // The state is also published on its own, taken from the line and not from the record, so a
    // line without "state" publishes nothing. The step owns a copy of the word and does not depend
    // on this loop's pair.
    for (const auto &[key, value] : RecordStatusWords::read(status).pairs) {
        if (key == QLatin1String("state"))
            publish([value = value](Radio &radio) { radio.storeAmplifierState(value); });
    }
    if (debugLogLevel() >= traceLogLevel)
        debugLog(QStringLiteral("Radio:parseAmplifierStatusToken:handle:[%1] model:[%2] serial_number:[%3] "
                                "antenna:[%4] state:[%5]")
                     .arg(record.handle, record.model, record.serial_number, record.antenna, record.state));
}

// Reads its keys with a loop of its own instead of StatusKeyWalk and passes the values to the
// debug log; the radio's state is not touched.
void Radio::parseApdStatusToken(StatusScanner &scanner)
{
    // Maps the key in the line to the name used in the log. Two keys share a name: "enable=1" is
    // logged as "active:[1]", just as "active=1" is.
    static const QHash<QString, QString> integerKeys{
        {QStringLiteral("active"), QStringLiteral("active")}, {QStringLiteral("enable"), QStringLiteral("active")},
        {QStringLiteral("configurable"), QStringLiteral("configurable")},
        {QStringLiteral("slice"), QStringLiteral("slice")},   {QStringLiteral("mmx"), QStringLiteral("mmx")}};
    // These values are logged as they were sent, "freq" included, with no conversion to a number.
    static const QHash<QString, QString> wordKeys{{QStringLiteral("client_handle"), QStringLiteral("client_handle")},
                                                  {QStringLiteral("ant"), QStringLiteral("ant")},
                                                  {QStringLiteral("freq"), QStringLiteral("freq")},
                                                  {QStringLiteral("rx_error_mHz"), QStringLiteral("err mhz")}};
    while (!scanner.atEnd()) {
        // Remembered so that the end of the pass can tell whether anything was consumed.
        const qsizetype start = scanner.position();
        scanner.scanCharacter(QLatin1Char(' '));
        const QString key = scanner.scanUpTo(QLatin1Char('='));
        scanner.scanCharacter(QLatin1Char('='));
        if (integerKeys.contains(key)) {
            qint64 value = 0;
            if (scanner.scanInteger(value))
                debugLog(QStringLiteral("parseApdStatusToken:%1:[%2]").arg(integerKeys.value(key)).arg(value));
            else
                debugLog(QStringLiteral("parseApdStatusToken:value of [%1] is not a number, skipped").arg(key));
            // Runs after success and failure alike: whatever is left of the value is skipped, so
            // that it does not become part of the next key.
            scanner.scanUpToAnyOf(u" \n");
        } else if (wordKeys.contains(key)) {
            // The scan inside the argument list is what moves the cursor past the value. If the
            // log call were removed without it, "ant=A freq=7" would give "A freq" as the next
            // key.
            debugLog(QStringLiteral("parseApdStatusToken:%1:[%2]").arg(wordKeys.value(key), scanner.scanUpTo(QLatin1Char(' '))));
        } else {
            scanner.scanUpToAnyOf(u" \n");
        }
        // Guarantees progress: a pass that consumed nothing steps over one character, for example
        // from 7 to 8, where the loop would otherwise never end.
        if (scanner.position() == start)
            scanner.setPosition(start + 1);
    }
}
