/*
 * Turns the data part of each datagram type into a plain struct. The binary readers mostly run
 * alike: refuse data below a minimum size, read the fields in wire order, then ask the byte reader
 * once at the end whether one of them ran out of data. Bytes left over after the last field are
 * ignored, so longer messages from newer senders still read. JS8Call is the exception, as its
 * datagrams are JSON text.
 */
#include "integration/wsjtx/WsjtMessages.h"

#include "integration/wsjtx/WsjtByteReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// Ends a binary read: the message passes only if no read failed. The field name is often that of a
// group, such as "status field", so the byte position is what tells where the data ended.
template <typename Message>
std::optional<Message> checked(const WsjtByteReader &reader, Message message, const char *field, QString *problem)
{
    if (reader.ok())
        return message;
    if (problem)
        *problem = QStringLiteral("%1 runs past the end at byte %2").arg(QLatin1String(field)).arg(reader.failedAt());
    return std::nullopt;
}

// A filled result means the data is too short, so callers test it like a bool and give up when it
// is true. A size equal to the minimum passes.
std::optional<QString> tooShort(qsizetype size, qsizetype minimum, QString *problem)
{
    if (size >= minimum)
        return std::nullopt;
    const QString why = QStringLiteral("too short: %1 bytes").arg(size);
    if (problem)
        *problem = why;
    return why;
}

} // namespace

// Looks at one character only: "2.6.1" gives 2, "10.0" gives 1, and "v2" or an empty version gives
// 0.
qint64 WsjtHeartbeat::majorRelease() const
{
    if (version.isEmpty() || !version.at(0).isDigit())
        return 0;
    return version.at(0).digitValue();
}

std::optional<WsjtHeartbeat> WsjtHeartbeat::read(const QByteArray &data, bool readRevision, QString *problem)
{
    if (tooShort(data.size(), minimumSize, problem))
        return std::nullopt;
    WsjtByteReader reader(data);
    WsjtHeartbeat heartbeat;
    heartbeat.maximumSchema = reader.readUInt32();
    heartbeat.version = reader.readString();
    // Checked here as well as at the end, so that a cut-off version is not reported as a bad
    // revision.
    if (!reader.ok())
        return checked(reader, heartbeat, "version", problem);
    // Data that ends after the version is still a valid heartbeat; reading on would make it fail.
    // A revision that is present but empty still sets hasRevision.
    if (readRevision && !reader.atEnd()) {
        heartbeat.revision = reader.readString();
        heartbeat.hasRevision = true;
    }
    return checked(reader, heartbeat, "revision", problem);
}

// Both brackets must be there: "<K1ABC>" becomes "K1ABC", while "<K1ABC" is returned unchanged.
QString WsjtStatus::withoutAngleBrackets(const QString &call)
{
    if (!call.startsWith(QLatin1Char('<')) || !call.endsWith(QLatin1Char('>')))
        return call;
    QString bare = call;
    bare.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    return bare;
}

std::optional<WsjtStatus> WsjtStatus::read(const QByteArray &data, QString *problem)
{
    if (tooShort(data.size(), minimumSize, problem))
        return std::nullopt;
    WsjtByteReader reader(data);
    WsjtStatus status;
    // The reader knows only its position, so these reads must keep the order of the fields in the
    // message, and an unused field has to be skipped by its exact size.
    status.dialFrequencyHz = reader.readUInt64();
    status.mode = reader.readString();
    status.dxCall = withoutAngleBrackets(reader.readString());
    status.report = reader.readString();
    status.txMode = reader.readString();
    // Tx enabled, transmitting, decoding, Rx DF, Tx DF: not used.
    reader.skip(3 + 4 + 4);
    // The skip above covers three one-byte flags and two 32-bit numbers, 11 bytes; a wrong count
    // would make this string's length come from the middle of another field.
    status.deCall = withoutAngleBrackets(reader.readString());
    status.deGrid = reader.readString();
    status.dxGrid = reader.readString();
    return checked(reader, status, "status field", problem);
}

std::optional<WsjtDecode> WsjtDecode::read(const QByteArray &data, QString *problem)
{
    if (tooShort(data.size(), minimumSize, problem))
        return std::nullopt;
    WsjtByteReader reader(data);
    WsjtDecode decode;
    decode.isNew = reader.readBool();
    decode.millisecondsSinceMidnight = reader.readUInt32();
    decode.snr = reader.readInt32();
    decode.deltaTime = reader.readDouble();
    decode.deltaFrequencyHz = reader.readUInt32();
    decode.mode = reader.readString();
    decode.message = reader.readString();
    // The two trailing flags are tested one by one, so a message may end before either of them and
    // leave it false. Once a read has failed nothing more is read, and the failure is reported
    // below.
    if (reader.ok() && !reader.atEnd())
        decode.lowConfidence = reader.readBool();
    if (reader.ok() && !reader.atEnd())
        decode.offAir = reader.readBool();
    return checked(reader, decode, "decode field", problem);
}

std::optional<WsjtReplyMessage> WsjtReplyMessage::read(const QByteArray &data, QString *problem)
{
    // No minimum size here: short data fails in the reader instead. The data starts with the time
    // because a Reply has no new flag, and whatever follows the message text is left unread.
    WsjtByteReader reader(data);
    WsjtReplyMessage reply;
    reply.millisecondsSinceMidnight = reader.readUInt32();
    reply.snr = reader.readInt32();
    reply.deltaTime = reader.readDouble();
    reply.deltaFrequencyHz = reader.readUInt32();
    reply.mode = reader.readString();
    reply.message = reader.readString();
    return checked(reader, reply, "reply field", problem);
}

std::optional<WsjtQsoLogged> WsjtQsoLogged::read(const QByteArray &data, QString *problem)
{
    if (tooShort(data.size(), minimumSize, problem))
        return std::nullopt;
    WsjtByteReader reader(data);
    WsjtQsoLogged qso;
    // The end of the contact comes first; its start follows only after the name.
    qso.timeOff = reader.readDateTime();
    qso.dxCall = reader.readString();
    qso.dxGrid = reader.readString();
    qso.txFrequencyHz = reader.readUInt64();
    qso.mode = reader.readString();
    qso.reportSent = reader.readString();
    qso.reportReceived = reader.readString();
    qso.txPower = reader.readString();
    qso.comments = reader.readString();
    qso.name = reader.readString();
    qso.timeOn = reader.readDateTime();
    qso.operatorCall = reader.readString();
    qso.myCall = reader.readString();
    qso.myGrid = reader.readString();
    qso.exchangeSent = reader.readString();
    qso.exchangeReceived = reader.readString();
    // Added to the message later than the rest: an older sender ends before it.
    if (reader.ok() && !reader.atEnd())
        qso.propagationMode = reader.readString();
    return checked(reader, qso, "QSO logged field", problem);
}

std::optional<WsjtLoggedAdif> WsjtLoggedAdif::read(const QByteArray &data, QString *problem)
{
    if (tooShort(data.size(), minimumSize, problem))
        return std::nullopt;
    // The size check guarantees the four length bytes, so the reader needs no check at the end.
    // Data of exactly four bytes gives an empty record.
    WsjtByteReader reader(data);
    const quint32 length = reader.readUInt32();
    WsjtLoggedAdif adif;
    // The record is the rest of the datagram, whatever its length field says:
    // a sender that miscounts must not lose the contact.
    (void)length;
    // Latin-1 makes one character of each byte, so the byte counts inside the ADIF fields still
    // match the text.
    adif.record = QString::fromLatin1(data.mid(4));
    return adif;
}

std::optional<Js8CallMessage> Js8CallMessage::read(const QByteArray &datagram, QString *problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(datagram, &error);
    if (error.error != QJsonParseError::NoError) {
        if (problem)
            *problem = error.errorString();
        return std::nullopt;
    }
    // Valid JSON can also be an array such as [1], which has no keys to look up.
    if (!document.isObject()) {
        if (problem)
            *problem = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    Js8CallMessage message;
    // A key that is absent or not a string gives an empty string, so such a message is returned
    // but does not count as a logged QSO.
    message.type = object.value(QLatin1String("type")).toString();
    message.value = object.value(QLatin1String("value")).toString();
    return message;
}
