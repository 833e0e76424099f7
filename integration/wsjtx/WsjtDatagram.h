#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The header every binary WSJT-X or JTDX datagram starts with: magic number,
// schema, message type and the sending instance's id, all big-endian.
struct WsjtHeader
{
    quint32 schema = 0;
    quint32 messageType = 0;
    QString id;
    // Where the message data starts in the datagram.
    qsizetype dataOffset = 0;
};

class WsjtDatagram
{
public:
    static constexpr quint32 magicNumber = 0xADBCCBDAu;
    static constexpr qsizetype minimumHeaderSize = 16;

    enum MessageType : quint32 {
        heartbeat = 0,
        status = 1,
        decode = 2,
        clear = 3,
        reply = 4,
        qsoLogged = 5,
        close = 6,
        replay = 7,
        haltTx = 8,
        freeText = 9,
        wsprDecode = 10,
        location = 11,
        loggedAdif = 12,
        highlightCallsign = 13,
        switchConfiguration = 14,
        configure = 15,
    };

    // Which program an id names: 1 WSJT-X, 2 JTDX, 0 another.
    enum ProgramCode { otherProgram = 0, wsjtx = 1, jtdx = 2 };

    static bool hasMagic(const QByteArray &datagram);
    // A JS8Call datagram: JSON text, told by its first byte.
    static bool isJson(const QByteArray &datagram);
    // The header, or nothing with *problem saying why (too short, the id
    // runs past the end).
    static std::optional<WsjtHeader> readHeader(const QByteArray &datagram, QString *problem = nullptr);
    static ProgramCode programCode(const QString &id);
};
