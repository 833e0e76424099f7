/*
 * Builds a Reply by copying byte ranges of the stored Decode instead of encoding its fields again,
 * so times, numbers and text go back exactly as they came.
 */
#include "integration/wsjtx/WsjtReply.h"

#include "integration/wsjtx/WsjtDatagram.h"

#include <QtEndian>

std::optional<QByteArray> WsjtReply::fromDecode(const QByteArray &decode, QString *problem)
{
    auto fail = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (decode.size() < minimumDecodeSize)
        return fail(QStringLiteral("too short: %1").arg(decode.size()));
    QString headerProblem;
    const std::optional<WsjtHeader> header = WsjtDatagram::readHeader(decode, &headerProblem);
    if (!header)
        return fail(headerProblem);
    if (header->messageType != WsjtDatagram::decode)
        return fail(QStringLiteral("message type %1 is not a decode").arg(header->messageType));
    // A header that fills the whole datagram leaves no new flag to take out.
    if (header->dataOffset >= decode.size())
        return fail(QStringLiteral("no decode data"));
    QByteArray reply;
    reply.reserve(decode.size() - 1);
    // Bytes 0 to 7 stay, bytes 8 to 11 are replaced by the big-endian type, and the id follows
    // from byte 12. With data at offset 22, the id is bytes 12 to 21, byte 22 is dropped and
    // copying resumes at 23.
    reply.append(decode.left(8));
    char type[4];
    qToBigEndian<quint32>(WsjtDatagram::reply, type);
    reply.append(type, 4);
    reply.append(decode.mid(12, header->dataOffset - 12));
    // Everything after the new flag, which a Reply has not.
    reply.append(decode.mid(header->dataOffset + 1));
    return reply;
}

QString WsjtReply::instanceId(const QByteArray &decode)
{
    const std::optional<WsjtHeader> header = WsjtDatagram::readHeader(decode);
    return header ? header->id : QString();
}
