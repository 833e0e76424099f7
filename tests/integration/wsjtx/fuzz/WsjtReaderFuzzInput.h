#pragma once

#include "integration/wsjtx/WsjtDatagram.h"
#include "integration/wsjtx/WsjtDecoder.h"
#include "integration/wsjtx/WsjtDecoderHost.h"
#include "integration/wsjtx/WsjtMessages.h"
#include "integration/wsjtx/WsjtReply.h"

#include <QByteArray>

// One input of the reader's fuzz target, also run over the seed corpus by the
// regular tests: every reader over the bytes as a datagram and as message
// data, the Reply builder, and the listener's own parse.
namespace WsjtReaderFuzzInput {

class QuietHost : public WsjtDecoderHost
{
public:
    void wsjtxHeartbeat() override {}
};

inline void readAllWays(const QByteArray &bytes)
{
    QByteArray data = bytes;
    if (const std::optional<WsjtHeader> header = WsjtDatagram::readHeader(bytes))
        data = bytes.mid(header->dataOffset);
    (void)WsjtHeartbeat::read(data, true);
    (void)WsjtStatus::read(data);
    (void)WsjtDecode::read(data);
    (void)WsjtReplyMessage::read(data);
    (void)WsjtQsoLogged::read(data);
    (void)WsjtLoggedAdif::read(data);
    (void)Js8CallMessage::read(bytes);
    (void)WsjtReply::fromDecode(bytes);
}

inline void run(WsjtDecoder &decoder, const QByteArray &bytes)
{
    readAllWays(bytes);
    decoder.parseMessage(bytes);
}

} // namespace WsjtReaderFuzzInput
