#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The Reply datagram that answers a decode: made from the stored Decode
// datagram itself, with its message type changed to 4 and its new flag
// taken out, so the sender sees the very decode the operator chose.
class WsjtReply
{
public:
    static constexpr qsizetype minimumDecodeSize = 16;

    // The Reply, or nothing with *problem set when the bytes are not a whole
    // Decode header followed by its new flag.
    static std::optional<QByteArray> fromDecode(const QByteArray &decode, QString *problem = nullptr);
    // The sending instance's id of a stored Decode (empty when unreadable).
    static QString instanceId(const QByteArray &decode);
};
