/*
 * Keeps the description of a remote audio stream (type, compression, client handle, address and
 * separate receive and transmit ids) and passes its audio on as unopened bytes. The type decides
 * which of the two ids attachedRadio fills, so it has to be set before that call. Sending depends
 * on the transmit id alone. The texts share m_mutex, and the transmit id is also kept as a number
 * in atomics, so streamSend needs no lock to read it.
 */
#include "sdr/audio/RemoteAudio.h"

#include "platform/DebugLog.h"
#include "sdr/audio/StatusValueText.h"
#include "sdr/link/SdrRadioLink.h"

RemoteAudio::RemoteAudio() : AudioStream(BreakRule::Resynchronise) {}

std::shared_ptr<RemoteAudio> RemoteAudio::create()
{
    std::shared_ptr<RemoteAudio> stream(new RemoteAudio);
    stream->commonSetUp(QStringLiteral("RemoteAudio"));
    return stream;
}

// Sets the type up front, so that a following attachedRadio can tell a receive stream from a
// transmit stream.
std::shared_ptr<RemoteAudio> RemoteAudio::create(const QString &streamType, const QString &ip,
                                                 const QString &compression)
{
    std::shared_ptr<RemoteAudio> stream = create();
    stream->setStreamType(streamType);
    stream->setIp(ip);
    stream->setCompression(compression);
    return stream;
}

// The id is stored as the receive id only; attachTo gets an empty one, and the type stays unset.
std::shared_ptr<RemoteAudio> RemoteAudio::create(const std::shared_ptr<SdrRadioLink> &radio, const QString &streamId)
{
    std::shared_ptr<RemoteAudio> stream = create();
    stream->attachTo(radio, QString(), QString());
    stream->setStreamIdRX(streamId);
    return stream;
}

void RemoteAudio::attachedRadio(std::weak_ptr<SdrRadioLink> radio, const QString &streamId)
{
    // The radio's log level is taken over first, because it decides whether the lines below are
    // traced.
    if (const std::shared_ptr<SdrRadioLink> link = radio.lock())
        setDebugLogLevel(link->debugLogLevel());
    const QString type = streamType();
    const bool trace = debugLogLevel() >= 2;
    // With any other type, or none yet, neither id is filled, but the stream is still attached
    // below.
    if (type == receiveType) {
        setStreamIdRX(streamId);
        if (trace)
            debugLog(QStringLiteral("attachedRadio:streamType:[%1] streamId RX:[%2]").arg(type, streamId));
    } else if (type == transmitType) {
        setStreamIdTX(streamId);
        if (trace)
            debugLog(QStringLiteral("attachedRadio:streamType:[%1] streamId TX:[%2]").arg(type, streamId));
    }
    // Comes last because it moves the weak pointer away, which the lock at the top still needed.
    attachTo(std::move(radio), streamId, QStringLiteral("com.quenbrysoftware.qbsdr.remoteStreamQueue-"));
}

const QHash<QString, int> &RemoteAudio::parserTokens()
{
    static const QHash<QString, int> tokens{
        {QStringLiteral("type"), Type},
        {QStringLiteral("compression"), Compression},
        {QStringLiteral("client_handle"), ClientHandle},
        {QStringLiteral("ip"), Ip},
    };
    return tokens;
}

void RemoteAudio::statusParser(const QString &rest, bool)
{
    QStringView text(rest);
    const QLatin1String marker("|stream ");
    // Accepts a whole status line as well as its tail: everything up to and including the marker
    // is cut, and text without the marker is read from its start.
    if (const qsizetype at = text.indexOf(marker); at >= 0)
        text = text.mid(at + marker.size());
    QStringList tokens = StatusValueText::tokens(text);
    // The stream id leads the text; it is not needed here.
    if (!tokens.isEmpty() && !tokens.first().contains(QLatin1Char('=')))
        tokens.removeFirst();
    for (const QString &token : std::as_const(tokens)) {
        const QStringList parts = token.split(QLatin1Char('='));
        // Tokens with no '=' or more than one are skipped; "ip=" passes and stores an empty text.
        if (parts.size() != 2)
            continue;
        const QString &key = parts.at(0);
        const QString &value = parts.at(1);
        // Points at the member to be written. The write happens later on the main queue, so the
        // pointer must refer to a member and never to a local.
        QString *field = nullptr;
        QString name;
        switch (parserTokens().value(key)) {
        case Type:
            field = &m_streamType;
            name = QStringLiteral("streamType");
            break;
        case Compression:
            field = &m_compression;
            name = QStringLiteral("compression");
            break;
        case ClientHandle:
            field = &m_clientHandle;
            name = QStringLiteral("clientHandle");
            break;
        case Ip:
            field = &m_ip;
            name = QStringLiteral("ip");
            break;
        // The continue goes on with the next token and skips the publish below, which therefore
        // never sees a null field.
        default:
            debugLog(QStringLiteral("RemoteStream statusParser: Unrecognized key:%1 v:[%2]").arg(key, value));
            continue;
        }
        publishOnMain(name, [this, field, value] { storeText(*field, value); });
    }
}

void RemoteAudio::streamHandler(const VITA &packet)
{
    receiveBytes(packet);
}

// Unlike the Opus stream, no transmit switch is consulted: a known transmit id is enough.
void RemoteAudio::streamSend(const QByteArray &block)
{
    if (!m_txStreamKnown.load())
        return;
    sendBlock(block, m_txStreamNumber.load(), informationClass, packetClass);
}

// Stores first and sends afterwards; no key in statusParser updates this value, so it reflects the
// last call here.
void RemoteAudio::setRxOn(bool on)
{
    announce(QStringLiteral("rxOn"), [this, on] { m_rxOn.store(on); });
    queueCommand(QStringLiteral("remote_audio rx_on %1").arg(on ? 1 : 0));
}

QString RemoteAudio::streamIdTX() const
{
    std::lock_guard lock(m_mutex);
    return m_streamIdTX;
}

// The number is stored before the flag, so streamSend never pairs a set flag with a number not yet
// written. An empty id clears the flag and ends sending.
void RemoteAudio::setStreamIdTX(const QString &id)
{
    std::lock_guard lock(m_mutex);
    m_streamIdTX = id;
    m_txStreamNumber.store(intFromHexString(id));
    m_txStreamKnown.store(!id.isEmpty());
}

// Takes the lock itself; field must be one of the texts that m_mutex guards.
void RemoteAudio::storeText(QString &field, const QString &value)
{
    std::lock_guard lock(m_mutex);
    field = value;
}

// Defines a getter and setter pair for one text. The getter returns a copy made under the lock, so
// callers never hold a reference that another thread could change.
#define REMOTE_AUDIO_TEXT(getter, setter, member) \
    QString RemoteAudio::getter() const \
    { \
        std::lock_guard lock(m_mutex); \
        return member; \
    } \
    void RemoteAudio::setter(const QString &value) { storeText(member, value); }

// The transmit id is not in this list because its setter must also update the number and the flag.
REMOTE_AUDIO_TEXT(streamIdRX, setStreamIdRX, m_streamIdRX)
REMOTE_AUDIO_TEXT(streamType, setStreamType, m_streamType)
REMOTE_AUDIO_TEXT(compression, setCompression, m_compression)
REMOTE_AUDIO_TEXT(clientHandle, setClientHandle, m_clientHandle)
REMOTE_AUDIO_TEXT(ip, setIp, m_ip)
#undef REMOTE_AUDIO_TEXT
