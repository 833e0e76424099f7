/*
 * Tells binary datagrams from JSON ones and reads the binary header in field order with a
 * WsjtByteReader, asking ok() once after the last field.
 */
#include "integration/wsjtx/WsjtDatagram.h"

#include "integration/wsjtx/WsjtByteReader.h"

bool WsjtDatagram::hasMagic(const QByteArray &datagram)
{
    WsjtByteReader reader(datagram);
    return reader.readUInt32() == magicNumber && reader.ok();
}

bool WsjtDatagram::isJson(const QByteArray &datagram)
{
    return !hasMagic(datagram) && datagram.startsWith('{');
}

std::optional<WsjtHeader> WsjtDatagram::readHeader(const QByteArray &datagram, QString *problem)
{
    auto fail = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    // Sixteen bytes are four fields of 4 bytes: magic, schema, message type and the length of the
    // id. At exactly 16 bytes a readable id can only be empty.
    if (datagram.size() < minimumHeaderSize)
        return fail(QStringLiteral("header too short: %1 bytes").arg(datagram.size()));
    WsjtByteReader reader(datagram);
    if (reader.readUInt32() != magicNumber)
        return fail(QStringLiteral("no magic number"));
    WsjtHeader header;
    header.schema = reader.readUInt32();
    header.messageType = reader.readUInt32();
    const QByteArray id = reader.readStringBytes();
    if (!reader.ok())
        return fail(QStringLiteral("id runs past the end of %1 bytes").arg(datagram.size()));
    header.id = QString::fromUtf8(id);
    // The offset moves with the id: for the six bytes of "WSJT-X" the data starts at 16 + 6 = 22.
    header.dataOffset = reader.position();
    return header;
}

WsjtDatagram::ProgramCode WsjtDatagram::programCode(const QString &id)
{
    if (id.startsWith(QLatin1String("WSJT-X")))
        return wsjtx;
    if (id.startsWith(QLatin1String("JTDX")))
        return jtdx;
    return otherProgram;
}
