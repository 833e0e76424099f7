/*
 * Builds a Reply from a raw Decode datagram and compares the two byte by byte, then checks that
 * truncated datagrams and other message types give no reply but a reason.
 */
#include "integration/wsjtx/WsjtReply.h"
#include "tests/integration/wsjtx/WsjtDatagramBuilder.h"

#include <gtest/gtest.h>

TEST(WsjtReplyTest, ReplyIsTheDecodeLessItsNewFlagWithTypeFour)
{
    const QByteArray decode = WsjtDatagramBuilder::decode("CQ K1ABC FN42");
    const std::optional<QByteArray> reply = WsjtReply::fromDecode(decode);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), decode.size() - 1);
    EXPECT_EQ(reply->left(8), decode.left(8));
    // The explicit length is needed because the literal begins with a zero byte.
    EXPECT_EQ(reply->mid(8, 4), QByteArray("\x00\x00\x00\x04", 4));
    EXPECT_EQ(reply->mid(12, 10), decode.mid(12, 10));
    // The id "WSJT-X" ends at byte 21; the new flag at 22 is gone.
    EXPECT_EQ(reply->at(22), decode.at(23));
    EXPECT_EQ(reply->mid(22), decode.mid(23));
}

TEST(WsjtReplyTest, BytesThatAreNoWholeDecodeGiveNoReply)
{
    const QByteArray decode = WsjtDatagramBuilder::decode("CQ K1ABC FN42");
    const QByteArray status = WsjtDatagramBuilder::header(1).raw(QByteArray(80, '\0')).bytes();
    // 15 bytes cut into the header, 22 end just before the new flag, and the last is a Status,
    // type 1.
    for (const QByteArray &bytes : {decode.left(15), decode.left(22), status}) {
        QString problem;
        EXPECT_FALSE(WsjtReply::fromDecode(bytes, &problem)) << bytes.size();
        EXPECT_FALSE(problem.isEmpty());
    }
    EXPECT_EQ(WsjtReply::instanceId(decode), QStringLiteral("WSJT-X"));
}
