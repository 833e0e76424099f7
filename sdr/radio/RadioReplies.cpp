// The radio's own reply methods: each reads its reply line and publishes
// what it carries, or only logs.
#include "sdr/radio/Radio.h"

#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/radio/RadioNotifications.h"
#include "sdr/radio/RadioStreamFactories.h"
#include "sdr/radio/StatusKeyWalk.h"

#include <QRegularExpression>

namespace {

// A reply line cut into its result code and message: the text after "R",
// the sequence number skipped up to the first "|", the code up to the next
// "|", the message up to the end of the line.
struct Reply
{
    // Both stay empty when the line has no bar; with a single bar only the message does.
    QString code;
    QString message;

    explicit Reply(const QString &line)
    {
        const qsizetype first = line.indexOf(QLatin1Char('|'));
        if (first < 0)
            return;
        const qsizetype second = line.indexOf(QLatin1Char('|'), first + 1);
        // In "R5|0|ANT1" the bars are at 2 and 4, so the code is one character from 3, "0", and
        // the message starts at 5. A length of -1 makes mid() take the rest of the line, as for
        // "R5|0". Later bars stay in the message.
        code = line.mid(first + 1, second < 0 ? -1 : second - first - 1);
        if (second >= 0)
            message = line.mid(second + 1);
    }
    // The code's leading decimal digits as a number; none reads as 0, so a
    // code that begins with a letter counts as success here.
    qint64 leadingNumber() const
    {
        qint64 value = 0;
        for (const QChar character : code) {
            if (character < QLatin1Char('0') || character > QLatin1Char('9'))
                break;
            // Capping after each digit keeps the product far inside 64 bits however long the code
            // is: the largest step is 4294967295 * 10 + 9. "50A1" gives 50, as reading stops at
            // the letter.
            value = std::min<qint64>(value * 10 + (character.unicode() - '0'), 0xFFFFFFFFLL);
        }
        return value;
    }
    // An empty code passes too, so callers that take values from the reply must also ask
    // wellFormed().
    bool succeeded() const { return leadingNumber() == 0; }
    // A result field that begins with a digit: "R5", "R5|" and "R5|abc|" are
    // no replies to read a model value from.
    bool wellFormed() const { return !code.isEmpty() && code.front().isDigit(); }
    // Compares the text, not the number: "00", "0A" and an empty code all fail here although
    // succeeded() accepts them.
    bool isExactlyZero() const { return code == QLatin1String("0"); }
};

// A reply that the model takes values from: well formed and successful. A
// malformed one is logged and passed over; a refusal changes nothing.
bool acceptsReply(const Reply &reply, const char *handler, const QString &line)
{
    // Tested first because succeeded() alone would accept an empty code. A refusal returns false
    // without a log entry; callers that want one write it themselves.
    if (!reply.wellFormed()) {
        debugLog(QStringLiteral("Radio:%1:malformed reply [%2] passed over").arg(QLatin1String(handler), line));
        return false;
    }
    return reply.succeeded();
}

// "ant list" and "mic list": exactly three "|" fields, the middle one 0; the
// third split at ",". Anything else gives nothing.
std::optional<QStringList> listReply(const QString &line, const char *handler)
{
    // The count is checked before the code, so a line with too few or too many bars gives nothing
    // and isn't logged, even if its code is 0.
    const QStringList fields = line.split(QLatin1Char('|'));
    if (fields.size() != 3)
        return std::nullopt;
    Reply reply(line);
    if (!acceptsReply(reply, handler, line))
        return std::nullopt;
    // "R7|0|ANT1,,ANT2" gives two names. "R7|0|" gives an empty list, not nullopt, so the callers
    // publish it and the stored list becomes empty.
    return fields.at(2).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

void Radio::infoResponseCallback(const QString &reply)
{
    const Reply parts(reply);
    if (!acceptsReply(parts, "infoResponseCallback", reply))
        return;
    for (const QString &item : parts.message.split(QLatin1Char(','))) {
        // Only the first "=" separates, so later ones remain part of the value.
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals < 0) {
            if (!item.trimmed().isEmpty())
                debugLog(QStringLiteral("Radio:infoResponseCallback:piece without \"=\" passed over:[%1]").arg(item));
            continue;
        }
        const QString key = item.left(equals).trimmed();
        QString value = item.mid(equals + 1);
        // Quotes go wherever they stand in the value, but its spaces are kept; only the key is
        // trimmed. An item such as model="ABC" stores ABC.
        value.remove(QLatin1Char('"'));
        // Each known key is published as its own job with its own copy of the value, so a reply
        // holding only some of the keys leaves the other properties alone. Unknown keys are
        // ignored.
        if (key == QLatin1String("screensaver"))
            publish([value](Radio &radio) { radio.storeRadioScreenSaver(value); });
        else if (key == QLatin1String("callsign"))
            publish([value](Radio &radio) { radio.storeRadioCallsign(value); });
        else if (key == QLatin1String("name"))
            publish([value](Radio &radio) { radio.storeRadioName(value); });
        else if (key == QLatin1String("model"))
            publish([value](Radio &radio) { radio.storeRadioModel(value); });
        else if (key == QLatin1String("atu_present"))
            publish([present = StatusKeyWalk::boolValue(value)](Radio &radio) { radio.storeAtuPresent(present); });
    }
}

void Radio::versionResponseCallback(const QString &reply)
{
    const Reply parts(reply);
    if (!acceptsReply(parts, "versionResponseCallback", reply))
        return;
    // The version items are separated by "#", not by commas as in the info reply, and a piece
    // without "=" is skipped without a log entry.
    for (const QString &item : parts.message.split(QLatin1Char('#'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = item.left(equals).trimmed();
        QString value = item.mid(equals + 1);
        // Line breaks inside the reply would otherwise end up in the stored version text.
        value.remove(QLatin1Char('\n'));
        if (key == QLatin1String("SmartSDR-MB"))
            publish([value](Radio &radio) { radio.storeSmartSdrVersion(value); });
        else if (key == QLatin1String("PSoC-MBTRX"))
            publish([value](Radio &radio) { radio.storePsocMbtrxVersion(value); });
        else if (key == QLatin1String("PSoC-MBPA100"))
            publish([value](Radio &radio) { radio.storePsocMbPa100Version(value); });
        else if (key == QLatin1String("FPGA-MB"))
            publish([value](Radio &radio) { radio.storeFpgaMbVersion(value); });
    }
}

void Radio::antListResponseCallback(const QString &reply)
{
    // The test is for the presence of a list, not for its content: an empty list is stored, a
    // rejected reply leaves the old one.
    if (const std::optional<QStringList> antennas = listReply(reply, "antListResponseCallback"))
        publish([list = *antennas](Radio &radio) { radio.storeAntList(list); });
}

void Radio::micListResponseCallback(const QString &reply)
{
    if (const std::optional<QStringList> inputs = listReply(reply, "micListResponseCallback"))
        publish([list = *inputs](Radio &radio) { radio.storeMicList(list); });
}

void Radio::panafallCreateCallback(const QString &reply)
{
    const Reply parts(reply);
    // Tests both conditions itself instead of calling acceptsReply(), so that a refusal is logged
    // with its code as well.
    if (!parts.wellFormed() || !parts.succeeded()) {
        debugLog(QStringLiteral("panafallCreateCallback:errorNumAsString:[%1]").arg(parts.code));
        return;
    }
    const qsizetype comma = parts.message.indexOf(QLatin1Char(','));
    if (comma < 0) {
        // Without its waterfall the pair cannot be linked: nothing is made.
        debugLog(QStringLiteral("panafallCreateCallback:no waterfall id in [%1], passed over").arg(reply));
        return;
    }
    // The message holds the panadapter's id, a comma and the waterfall's id. Both go through
    // reformatStreamId() before use, so the id given to each object is the same text as its key in
    // the stream table.
    const QString panadapterId = reformatStreamId(parts.message.left(comma));
    const QString waterfallId = reformatStreamId(parts.message.mid(comma + 1));
    const RadioStreamFactories factories = RadioStreamFactories::current();
    const std::shared_ptr<RadioStreamObject> panadapter = factories.makePanafall();
    const std::shared_ptr<RadioStreamObject> waterfall = factories.makeWaterfall();
    // The objects get a weak link to the radio. shared_from_this() requires that a shared_ptr
    // already owns the radio.
    const std::weak_ptr<SdrRadioLink> link = std::static_pointer_cast<SdrRadioLink>(shared_from_this());
    panadapter->attachedRadio(link, panadapterId);
    waterfall->attachedRadio(link, waterfallId);
    // Each half is attached to the radio and joined to its partner before either enters a table,
    // so a lookup there never finds a half-built pair.
    panadapter->linkPartner(waterfall);
    waterfall->linkPartner(panadapter);
    debugLog(QStringLiteral("panafallCreateCallback:adding pan %1").arg(panadapterId));
    m_streamTables->panafalls.insert(panadapterId, panadapter);
    debugLog(QStringLiteral("panafallCreateCallback:adding wat %1").arg(waterfallId));
    m_streamTables->waterfalls.insert(waterfallId, waterfall);
    // Posted last, when both objects can be found in the tables. The std::any holds a shared_ptr
    // to RadioStreamObject, and a receiver has to cast to that type.
    postRadioNotification(RadioNotification::PanafallCreated, panadapter);
}

void Radio::audioStreamCreateCallback(const QString &reply)
{
    const Reply parts(reply);
    if (!acceptsReply(parts, "audioStreamCreateCallback", reply))
        return;
    // Here the whole message is the stream id.
    const QString streamId = reformatStreamId(parts.message);
    const std::shared_ptr<RadioStreamObject> stream = RadioStreamFactories::current().makeDaxAudio();
    stream->attachedRadio(std::static_pointer_cast<SdrRadioLink>(shared_from_this()), streamId);
    // The stream is attached before it is entered and entered before it is announced, so an
    // observer can look it up by its id at once.
    m_streamTables->daxAudioStreamToStreamHandler.insert(streamId, stream);
    postRadioNotification(RadioNotification::AudioStreamCreated, stream);
}

void Radio::newRemoteAudioStreamCallback(const QString &reply)
{
    const Reply parts(reply);
    // Creates nothing: a success passes silently, and only a refusal leaves a log entry.
    if (!parts.succeeded())
        debugLog(QStringLiteral("newRemoteAudioStreamCallback:cmdResponse:[%1] streamId:[%2]")
                     .arg(parts.code, reformatStreamId(parts.message)));
}

void Radio::removeRemoteAudioStreamCallback(const QString &reply)
{
    const Reply parts(reply);
    if (!parts.succeeded())
        debugLog(QStringLiteral("removeRemoteAudioStreamCallback:errorNumAsString:[%1]").arg(parts.code));
}

void Radio::isGuiCallback(const QString &reply)
{
    const Reply parts(reply);
    // Stricter than the other replies: anything but the text "0", including a missing code, counts
    // as a refusal. The delegate is told in both cases, after the state has been set.
    if (!parts.isExactlyZero()) {
        debugLog(QStringLiteral("isGuiCallback:[%1]").arg(parts.code));
        setConnectionState(GuiClientRefused);
        tellDelegate();
        return;
    }
    setConnectionState(ConnectedAsGui);
    if (m_radioInstance && m_radioInstance->supportsV3_API) {
        // The client id ends at the first space or line break, so "AB-12\n" gives "AB-12". With
        // neither, indexOf() returns -1 and left(-1) keeps the whole message.
        const qsizetype end = parts.message.indexOf(QRegularExpression(QStringLiteral("[ \n]")));
        const QString clientId = parts.message.left(end);
        const QString key = clientIdPrefsKey();
        // An empty id must not overwrite one saved earlier, and without a key there is nowhere to
        // save it.
        if (!clientId.isEmpty() && !key.isEmpty()) {
            debugLog(QStringLiteral("isGuiCallback:prefsKey:[%1] clientId:[%2]").arg(key, clientId));
            Preferences().setString(key, clientId);
        }
    }
    // Comes after the id is saved, so a delegate that reads the preferences in response finds the
    // new one.
    tellDelegate();
}

void Radio::radioBindCallback(const QString &reply)
{
    const Reply parts(reply);
    if (parts.isExactlyZero())
        debugLog(QStringLiteral("radioBindCallback:bound client handle:[%1]").arg(parts.message));
    else
        debugLog(QStringLiteral("radioBindCallback:error:[%1]").arg(parts.code));
}

namespace {

// The profile replies: the code passed on as a number, whatever it says.
QVariantMap profileResult(const QString &reply)
{
    // Observers get the number under "result": 0 for success, otherwise the leading digits of the
    // code. No reply is held back, so they must check it themselves.
    return {{QStringLiteral("result"), Reply(reply).leadingNumber()}};
}

} // namespace

// Defines one reply method that posts the named notification. The method's name is joined to the
// log text at compile time and QStringLiteral needs literals, so both arguments must be written
// out in the lines below.
#define PROFILE_REPLY(method, notification)                                                                          \
    void Radio::method(const QString &reply)                                                                         \
    {                                                                                                                \
        if (debugLogLevel() >= traceLogLevel)                                                                        \
            debugLog(QStringLiteral("Radio:" #method));                                                              \
        postNotification(QStringLiteral(notification), profileResult(reply));                                      \
    }
PROFILE_REPLY(globalProfileLoadCallback, "RadioGlobalProfileLoaded")
PROFILE_REPLY(globalProfileSaveCallback, "RadioGlobalProfileSaved")
PROFILE_REPLY(transmitProfileLoadCallback, "RadioTransmitProfileLoaded")
PROFILE_REPLY(transmitProfileSaveCallback, "RadioTransmitProfileSaved")
PROFILE_REPLY(micProfileLoadCallback, "RadioMicProfileLoaded")
PROFILE_REPLY(micProfileSaveCallback, "RadioMicProfileSaved")
#undef PROFILE_REPLY

void Radio::xvtrChangeCallback(const QString &reply)
{
    // Logged at trace level only, unlike the replies below, which are logged at every level.
    if (debugLogLevel() >= traceLogLevel)
        debugLog(QStringLiteral("Radio:xvtrChangeCallback:cmdResponse:[%1]").arg(reply));
}

void Radio::disconnectChangeCallback(const QString &reply)
{
    debugLog(QStringLiteral("Radio:disconnectChangeCallback:cmdResponse:[%1]").arg(reply));
}

void Radio::wanValidateCallback(const QString &reply)
{
    debugLog(QStringLiteral("Radio:wanValidateCallback:cmdResponse:[%1]").arg(reply));
}

void Radio::radioCallSignCallback(const QString &reply)
{
    debugLog(QStringLiteral("radioCallSignCallback:[%1]").arg(reply));
}

void Radio::ampSetCallback(const QString &reply) { debugLog(QStringLiteral("ampSetCallback:[%1]").arg(reply)); }

void Radio::radioNameCallback(const QString &) {}

void Radio::stationNameCallback(const QString &) {}

void Radio::networkMTUCallBack(const QString &) {}

void Radio::cwxSendCallback(const QString &) {}
