/*
 * Feeds hand-built bytes to the message readers and compares parsed fields with what was put in.
 * The builder appends values in wire order, so the order of its calls is the layout under test,
 * and moving one call shifts everything behind it. A reader returns an empty optional for input it
 * refuses and can put the reason in a problem string, which the refusal tests inspect. The Status,
 * Decode, Heartbeat and logged-contact tests pass message data alone, with no datagram header in
 * front.
 */
#include "integration/wsjtx/WsjtDatagram.h"
#include "integration/wsjtx/WsjtMessages.h"
#include "tests/integration/wsjtx/WsjtDatagramBuilder.h"

#include <QTimeZone>
#include <gtest/gtest.h>

TEST(WsjtMessagesTest, HeaderReadsIdOfAnyLengthAndRefusesShortOrOverlongOnes)
{
    const QByteArray longId(300, 'J');
    const QByteArray withLongId = WsjtDatagramBuilder::header(1, longId).u32(9).bytes();
    const std::optional<WsjtHeader> header = WsjtDatagram::readHeader(withLongId);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->id.size(), 300);
    EXPECT_EQ(header->messageType, 1u);
    // Sixteen bytes stand around the id: magic, schema, message type and the id's length, four
    // each. The data therefore starts at 316 here, and the offset has to move with the id.
    EXPECT_EQ(header->dataOffset, 16 + 300);

    QString problem;
    // 15 bytes is one less than the fixed part. The 100-byte cut below has the fixed part but only
    // 84 of the 300 id bytes its length announces, so it fails for a different reason.
    EXPECT_FALSE(WsjtDatagram::readHeader(withLongId.left(15), &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("too short")));
    EXPECT_FALSE(WsjtDatagram::readHeader(withLongId.left(100), &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("past the end")));
}

TEST(WsjtMessagesTest, ProgramCodeFollowsTheId)
{
    EXPECT_EQ(WsjtDatagram::programCode(QStringLiteral("WSJT-X - IC7300")), WsjtDatagram::wsjtx);
    EXPECT_EQ(WsjtDatagram::programCode(QStringLiteral("JTDX")), WsjtDatagram::jtdx);
    EXPECT_EQ(WsjtDatagram::programCode(QStringLiteral("MSHV")), WsjtDatagram::otherProgram);
}

TEST(WsjtMessagesTest, StatusWithNullStringReadsEmptyAndTheRestStillParses)
{
    WsjtDatagramBuilder data;
    // The null report sits between two filled strings on purpose: if the reader took the wrong
    // number of bytes for it, txMode and all later fields would come out shifted.
    data.u64(7074000).string("FT8").string("<PJ4/K1ABC>").nullString().string("FT8");
    data.boolean(false).boolean(false).boolean(false).u32(1000).u32(1000);
    data.string("<W9XYZ>").string("EN52").string("FK52").raw(QByteArray(20, '\0'));
    const std::optional<WsjtStatus> status = WsjtStatus::read(data.bytes());
    ASSERT_TRUE(status);
    EXPECT_DOUBLE_EQ(status->dialMegahertz(), 7.074);
    EXPECT_EQ(status->dxCall, QStringLiteral("PJ4/K1ABC"));
    EXPECT_TRUE(status->report.isEmpty());
    EXPECT_EQ(status->txMode, QStringLiteral("FT8"));
    EXPECT_EQ(status->deCall, QStringLiteral("W9XYZ"));
    EXPECT_EQ(status->deGrid, QStringLiteral("EN52"));
    EXPECT_EQ(status->dxGrid, QStringLiteral("FK52"));
}

TEST(WsjtMessagesTest, StatusOfSeventyBytesOrFieldPastTheEndIsRefused)
{
    QString problem;
    // Zero bytes would otherwise parse as empty strings, so it is the length alone that gets this
    // input refused.
    EXPECT_FALSE(WsjtStatus::read(QByteArray(70, '\0'), &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("too short")));
    // 8 + 7 + 4 + 60 makes 79 bytes, enough to get beyond the length check; the second string then
    // claims 500 bytes where 60 remain.
    const QByteArray overlong = WsjtDatagramBuilder().u64(1).string("FT8").u32(500).raw(QByteArray(60, 'a')).bytes();
    EXPECT_FALSE(WsjtStatus::read(overlong, &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("past the end")));
}

TEST(WsjtMessagesTest, DecodeWalksTheModeStringToTheMessage)
{
    // The 13-character mode puts the message at an offset that can only be found by reading the
    // mode's length. 3723000 ms is 01:02:03.
    const QByteArray data = WsjtDatagramBuilder()
                                .boolean(true)
                                .u32(3723000)
                                .i32(-7)
                                .f64(-0.4)
                                .u32(2100)
                                .string("FT4-long-mode")
                                .string("CQ DX K1ABC FN42")
                                .boolean(true)
                                .boolean(false)
                                .bytes();
    const std::optional<WsjtDecode> decode = WsjtDecode::read(data);
    ASSERT_TRUE(decode);
    EXPECT_EQ(decode->millisecondsSinceMidnight, 3723000u);
    EXPECT_EQ(decode->snr, -7);
    EXPECT_DOUBLE_EQ(decode->deltaTime, -0.4);
    EXPECT_EQ(decode->deltaFrequencyHz, 2100u);
    EXPECT_EQ(decode->mode, QStringLiteral("FT4-long-mode"));
    EXPECT_EQ(decode->message, QStringLiteral("CQ DX K1ABC FN42"));
    EXPECT_TRUE(decode->lowConfidence);
    EXPECT_FALSE(decode->offAir);
}

TEST(WsjtMessagesTest, HeartbeatRevisionOnlyWhenAskedAndPresent)
{
    const QByteArray data = WsjtDatagramBuilder().u32(3).string("2.7.0").string("r1").bytes();
    std::optional<WsjtHeartbeat> heartbeat = WsjtHeartbeat::read(data, true);
    ASSERT_TRUE(heartbeat);
    EXPECT_EQ(heartbeat->maximumSchema, 3u);
    EXPECT_EQ(heartbeat->majorRelease(), 2);
    EXPECT_EQ(heartbeat->revision, QStringLiteral("r1"));
    // The same bytes still hold "r1"; the flag alone decides whether it is read. Further down the
    // revision is asked for but absent, which must not make the whole heartbeat fail.
    heartbeat = WsjtHeartbeat::read(data, false);
    ASSERT_TRUE(heartbeat);
    EXPECT_FALSE(heartbeat->hasRevision);
    heartbeat = WsjtHeartbeat::read(WsjtDatagramBuilder().u32(3).string("").bytes(), true);
    ASSERT_TRUE(heartbeat);
    EXPECT_EQ(heartbeat->majorRelease(), 0);
}

TEST(WsjtMessagesTest, QsoLoggedReadsEveryField)
{
    WsjtDatagramBuilder data;
    // The end time comes first and the start time only after the name. Times are a Julian day and
    // milliseconds: 2460311 is 2024-01-01, and 3540000 ms is 00:59.
    data.dateTime(2460311, 3600000).string("K1ABC").string("FN42").u64(14074000).string("FT8");
    data.string("-10").string("-12").string("100").string("tnx").string("Bob");
    data.dateTime(2460311, 3540000).string("W9XYZ").string("W9XYZ").string("EN52");
    data.string("").nullString().string("");
    const std::optional<WsjtQsoLogged> qso = WsjtQsoLogged::read(data.bytes());
    ASSERT_TRUE(qso);
    EXPECT_EQ(qso->dxCall, QStringLiteral("K1ABC"));
    EXPECT_EQ(qso->txFrequencyHz, 14074000u);
    EXPECT_EQ(qso->name, QStringLiteral("Bob"));
    EXPECT_EQ(qso->timeOn, QDateTime(QDate(2024, 1, 1), QTime(0, 59), QTimeZone::utc()));
    EXPECT_EQ(qso->myGrid, QStringLiteral("EN52"));
}

TEST(WsjtMessagesTest, Js8CallReadsTypeAndValueAndRefusesWhatIsNotAnObject)
{
    std::optional<Js8CallMessage> message =
        Js8CallMessage::read(R"({"type":"LOG.QSO","value":"<call:5>K1ABC","params":{}})");
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isLoggedQso());
    EXPECT_EQ(message->value, QStringLiteral("<call:5>K1ABC"));
    message = Js8CallMessage::read(R"({"type":"RX.ACTIVITY","value":"x"})");
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->isLoggedQso());
    QString problem;
    EXPECT_FALSE(Js8CallMessage::read("[1,2]", &problem));
    // This needs an ordinary literal, since a raw one would keep \xff as four characters instead
    // of one byte that is not valid JSON.
    EXPECT_FALSE(Js8CallMessage::read("{\"type\":\xff}", &problem));
    EXPECT_FALSE(problem.isEmpty());
}
