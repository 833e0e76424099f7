// The radio's audio and IQ streams as its status lines report them: DAX
// receive and transmit audio, microphone audio, DAX IQ, Opus and remote
// audio. Handlers live in the stream tables by canonical id, so a line that
// writes the id in another case or without "0x" finds the same handler.
#include "sdr/radio/Radio.h"

#include "platform/DebugLog.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/radio/RadioNotifications.h"
#include "sdr/radio/RadioStreamFactories.h"
#include "sdr/radio/StatusKeyWalk.h"
#include "sdr/radio/StatusScanner.h"
#include "sdr/radio/StatusTokenTables.h"
#include "sdr/radio/StreamIdText.h"

#include <optional>

namespace {

// The id word at the cursor in its canonical form; the cursor is left
// behind the word. A word that is no stream id drops the line with a log line.
std::optional<QString> readStreamId(StatusScanner &scanner, const char *parser)
{
    const QString given = scanner.scanUpTo(QLatin1Char(' '));
    if (!isStreamIdText(given)) {
        debugLog(QStringLiteral("Radio:%1:no stream id, line dropped:[%2]").arg(QLatin1String(parser), scanner.text()));
        return std::nullopt;
    }
    return Radio::reformatStreamId(given);
}

// A key walk whose values are all words and whose keys are only read.
void readKeys(StatusScanner &scanner, const StatusTokenTable &keys, const char *parser,
              const StatusKeyWalk::Apply &apply = [](int, const StatusValue &) {})
{
    StatusKeyWalk::walk(
        scanner, keys, [](int) { return StatusValueReader::Word; }, apply, QLatin1String(parser));
}

} // namespace

void Radio::parseAudioStreamToken(StatusScanner &scanner, bool selfStatus)
{
    const std::optional<QString> streamId = readStreamId(scanner, "parseAudioStreamToken");
    if (!streamId)
        return;
    StreamTable<RadioStreamObject> &table = m_streamTables->daxAudioStreamToStreamHandler;
    const std::shared_ptr<RadioStreamObject> handler = table.find(*streamId);
    if (!handler)
        return;
    // Whichever client's line it is: a stream the radio reports unused is gone.
    if (scanner.text().contains(QLatin1String("in_use=0"))) {
        postRadioNotification(RadioNotification::AudioStreamDeleted, handler);
        handler->willRemoveStreamProcessor();
        table.take(*streamId);
        return;
    }
    handler->statusParser(scanner.remaining().toString(), selfStatus);
}

void Radio::parseTxAudioStreamToken(StatusScanner &scanner, bool selfStatus)
{
    if (!selfStatus)
        return;
    const std::optional<QString> streamId = readStreamId(scanner, "parseTxAudioStreamToken");
    if (!streamId)
        return;
    scanner.scanCharacter(QLatin1Char(' '));
    enum { InUse = 1, DaxTx, Ip, Port, ClientHandle };
    static const StatusTokenTable keys{
        {"in_use", InUse}, {"dax_tx", DaxTx}, {"ip", Ip}, {"port", Port}, {"client_handle", ClientHandle}};
    bool inUse = false;
    readKeys(scanner, keys, "parseTxAudioStreamToken", [&inUse](int code, const StatusValue &value) {
        if (code == InUse)
            inUse = StatusKeyWalk::boolValue(value.text);
    });
    StreamTable<RadioStreamObject> &table = m_streamTables->daxAudioStreamToStreamHandler;
    const std::shared_ptr<RadioStreamObject> handler = table.find(*streamId);
    if (!handler)
        return;
    if (inUse) {
        handler->statusParser(scanner.remaining().toString(), selfStatus);
        return;
    }
    // An own transmit stream that is not reported in use has been closed.
    postRadioNotification(RadioNotification::AudioStreamDeleted, handler);
    handler->willRemoveStreamProcessor();
    table.take(*streamId);
}

void Radio::parseMicAudioStreamToken(StatusScanner &scanner, bool selfStatus)
{
    if (!selfStatus || !readStreamId(scanner, "parseMicAudioStreamToken"))
        return;
    scanner.scanCharacter(QLatin1Char(' '));
    static const StatusTokenTable keys{{"in_use", 1}, {"ip", 2}, {"port", 3}};
    readKeys(scanner, keys, "parseMicAudioStreamToken");
}

void Radio::parseDaxIQToken(StatusScanner &scanner, bool selfStatus)
{
    if (!selfStatus || !readStreamId(scanner, "parseDaxIQToken"))
        return;
    scanner.scanCharacter(QLatin1Char(' '));
    static const StatusTokenTable keys{{"pan", 1}, {"rate", 2}, {"capacity", 3}, {"available", 4}};
    readKeys(scanner, keys, "parseDaxIQToken");
}

void Radio::parseOpusStreamToken(StatusScanner &scanner, bool selfStatus)
{
    if (!selfStatus)
        return;
    const std::optional<QString> streamId = readStreamId(scanner, "parseOpusStreamToken");
    if (!streamId)
        return;
    StreamTable<RadioStreamObject> &table = m_streamTables->opusAudioStreamHandlers;
    // Only this queue inserts, so the handler cannot appear between the look-up and the insertion.
    std::shared_ptr<RadioStreamObject> handler = table.find(*streamId);
    if (!handler) {
        debugLog(QStringLiteral("parseOpusStreamToken:Create the OpusAudio handler, send stream created notification"));
        handler = RadioStreamFactories::current().makeOpusAudio();
        handler->attachedRadio(std::static_pointer_cast<SdrRadioLink>(shared_from_this()), *streamId);
        table.insert(*streamId, handler);
        postRadioNotification(RadioNotification::OpusStreamCreated, handler);
    }
    handler->statusParser(scanner.remaining().toString(), selfStatus);
}

void Radio::parseStreamToken(StatusScanner &scanner, bool selfStatus)
{
    if (!selfStatus)
        return;
    const std::optional<QString> streamId = readStreamId(scanner, "parseStreamToken");
    if (!streamId)
        return;
    scanner.scanCharacter(QLatin1Char(' '));
    enum { Type = 1, Compression, Ip, ClientHandle, DaxIq, Pan, Rate, Removed };
    static const StatusTokenTable keys{{"type", Type},   {"compression", Compression}, {"ip", Ip},
                                       {"client_handle", ClientHandle}, {"dax_iq", DaxIq}, {"pan", Pan},
                                       {"rate", Rate},   {"removed", Removed}};
    StreamTable<RadioStreamObject> &table = m_streamTables->remoteAudioStreamHandlers;
    std::optional<QString> type;
    QString compression;
    QString ip;
    readKeys(scanner, keys, "parseStreamToken", [&](int code, const StatusValue &value) {
        switch (code) {
        case Type:
            type = value.text;
            break;
        case Compression:
            compression = value.text;
            break;
        case Ip:
            ip = value.text;
            break;
        case Removed:
            // Silently, as the radio confirms a removal this client asked for;
            // under the table's lock, as the packet receiver reads the table.
            if (const std::shared_ptr<RadioStreamObject> gone = table.take(*streamId))
                gone->willRemoveStreamProcessor();
            break;
        default:
            break;
        }
    });
    if (!type)
        return;
    if (*type != QLatin1String("remote_audio_rx") && *type != QLatin1String("remote_audio_tx")) {
        debugLog(QStringLiteral("Radio:parseStreamToken:unknown type:[%1]").arg(*type));
        return;
    }
    std::shared_ptr<RadioStreamObject> handler = table.find(*streamId);
    if (!handler) {
        handler = RadioStreamFactories::current().makeRemoteAudio(*type, ip, compression);
        handler->attachedRadio(std::static_pointer_cast<SdrRadioLink>(shared_from_this()), *streamId);
        debugLog(QStringLiteral("Radio:parseStreamToken:found handler for streamType:[%1] compression:%2 ip:%3")
                     .arg(*type, compression, ip));
        table.insert(*streamId, handler);
        postRadioNotification(RadioNotification::RemoteAudioStreamCreated, handler);
    } else {
        debugLog(QStringLiteral("Radio:parseStreamToken:could not create handler for [%1]").arg(*type));
    }
    handler->statusParser(scanner.remaining().toString(), selfStatus);
}
