/*
 * Follows logged contacts from datagram to log: WsjtDecoder parses the bytes, WsjtIntake turns
 * them into a contact or an ADIF record, and FakeWsjtIntakeHost keeps what arrives. The datagrams
 * go straight into parseMessage, without a socket, so results can be checked right after the call.
 * A contact may come as a QSO Logged message (type 5), a Logged ADIF message (type 12) or JS8Call
 * JSON. The decoder's log ADIF switch, the repeat check and the limit per second decide what
 * reaches the host.
 */
#include "integration/wsjtx/WsjtContacts.h"
#include "integration/wsjtx/WsjtDecoder.h"
#include "integration/wsjtx/WsjtDecoderHost.h"
#include "integration/wsjtx/WsjtIntake.h"
#include "platform/Clock.h"
#include "records/QSOObject.h"
#include "tests/integration/wsjtx/FakeWsjtIntakeHost.h"
#include "tests/integration/wsjtx/WsjtDatagramBuilder.h"
#include "tests/support/LogCapture.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

class WsjtContactsTestHeartbeats : public WsjtDecoderHost
{
public:
    void wsjtxHeartbeat() override {}
};

// 2 March 2026 is Julian day 2461102.
constexpr qint64 wsjtContactsTestDay = 2461102;

// The fields a test may want to vary; the defaults make a valid contact, so {} is enough where the
// content doesn't matter.
struct WsjtContactsTestQso
{
    QByteArray call = "K1ABC";
    QByteArray grid = "FN42";
    quint64 hz = 14074000;
    QByteArray power = "50W";
    QByteArray operatorCall;
    // 1 is UTC; 2 is an offset from UTC, and the offset in seconds then follows in the datagram.
    quint8 timeSpec = 1;
};

// Writes the fields in the order the message has them. The end time, 12:01, comes first and the
// start time, 12:00, only after the name, so swapping the two calls would swap the contact's
// times.
QByteArray wsjtContactsTestLogged(const WsjtContactsTestQso &q)
{
    WsjtDatagramBuilder b = WsjtDatagramBuilder::header(5);
    const auto dateTime = [&b, &q](quint32 msecs) {
        b.u64(quint64(wsjtContactsTestDay)).u32(msecs).u8(q.timeSpec);
        // The extra four bytes exist only for time spec 2; left out, the fields after them would
        // be read from the wrong place.
        if (q.timeSpec == 2)
            b.i32(3600);
    };
    dateTime(12 * 3600 * 1000 + 60000);
    b.string(q.call).string(q.grid).u64(q.hz).string("FT8").string("-10").string("-12").string(q.power);
    b.string("tnx").string("Al");
    dateTime(12 * 3600 * 1000);
    b.string(q.operatorCall).string("W1AW").string("FN31").string("").string("").string("");
    return b.bytes();
}

QByteArray wsjtContactsTestAdif(const QByteArray &record)
{
    return WsjtDatagramBuilder::header(12).string(record).bytes();
}

const QByteArray wsjtContactsTestRecord = "<call:5>K1ABC <mode:3>FT8 <qso_date:8>20260302 <time_on:6>120000 <eor>";

} // namespace

// Members are built in this order: the decoder needs the heartbeat host, and the intake needs the
// decoder and the recording host. Building the intake is all the wiring there is.
class WsjtContactsTest : public ::testing::Test
{
protected:
    WsjtContactsTestHeartbeats heartbeats;
    FakeWsjtIntakeHost host;
    WsjtDecoder decoder{heartbeats};
    WsjtIntake intake{decoder, host};
};

TEST_F(WsjtContactsTest, QsoLoggedBuildsTheContactFromItsFields)
{
    decoder.parseMessage(wsjtContactsTestLogged({}));
    ASSERT_EQ(host.loggedQsos.size(), 1);
    const QSOObject &qso = *host.loggedQsos.first();
    EXPECT_EQ(qso.call(), QStringLiteral("K1ABC"));
    // The datagram carries 14074000 Hz; the contact holds megahertz, and both frequencies come
    // from that one field.
    EXPECT_DOUBLE_EQ(qso.tx_frequency(), 14.074);
    EXPECT_DOUBLE_EQ(qso.rx_frequency(), 14.074);
    EXPECT_EQ(qso.band_tx(), QStringLiteral("20M"));
    EXPECT_EQ(qso.my_call(), QStringLiteral("W1AW")) << "my call stands in for an empty operator";
    // The fake host answers 291 for calls that start with K.
    EXPECT_EQ(qso.dxcc_id(), 291);
    EXPECT_DOUBLE_EQ(qso.power(), 50.0);
    EXPECT_EQ(qso.grid(), QStringLiteral("FN42"));
    EXPECT_NE(qso.latitude(), 0.0);
    EXPECT_EQ(qso.qso_start(), QDateTime(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc()));
    EXPECT_EQ(qso.qso_done(), QDateTime(QDate(2026, 3, 2), QTime(12, 1), QTimeZone::utc()));
    EXPECT_EQ(qso.rst_sent(), QStringLiteral("-10"));
    EXPECT_EQ(qso.comments(), QStringLiteral("tnx"));
}

TEST_F(WsjtContactsTest, OffsetTimesEmptyPowerAndGridAreReadWithoutHarm)
{
    WsjtContactsTestQso q;
    q.timeSpec = 2;
    q.power = "";
    q.grid = "";
    q.operatorCall = "N1OP";
    decoder.parseMessage(wsjtContactsTestLogged(q));
    ASSERT_EQ(host.loggedQsos.size(), 1);
    const QSOObject &qso = *host.loggedQsos.first();
    // The offset of 3600 seconds is read but doesn't move the time: 12:00 stays 12:00 UTC.
    EXPECT_EQ(qso.qso_start(), QDateTime(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc()));
    EXPECT_DOUBLE_EQ(qso.power(), 0.0);
    EXPECT_TRUE(qso.grid().isEmpty());
    EXPECT_EQ(qso.latitude(), 0.0);
    EXPECT_EQ(qso.my_call(), QStringLiteral("N1OP"));
}

TEST_F(WsjtContactsTest, TheSameContactTwiceInARowIsLoggedOnce)
{
    decoder.parseMessage(wsjtContactsTestLogged({}));
    decoder.parseMessage(wsjtContactsTestLogged({}));
    EXPECT_EQ(host.loggedQsos.size(), 1);

    decoder.setWsjtLogAdif(true);
    QByteArray shouted = wsjtContactsTestRecord;
    // Tag names differ in case while the contact is the same, so the second record still has to
    // count as a repeat.
    shouted.replace("<eor>", "<EOR>").replace("<call:5>", "<CALL:5>");
    decoder.parseMessage(wsjtContactsTestAdif(wsjtContactsTestRecord));
    decoder.parseMessage(wsjtContactsTestAdif(shouted));
    EXPECT_EQ(host.adifRecords.size(), 1);
}

TEST_F(WsjtContactsTest, TheLogAdifSwitchChoosesOneFormOfEachContact)
{
    decoder.parseMessage(wsjtContactsTestAdif(wsjtContactsTestRecord));
    decoder.parseMessage(wsjtContactsTestLogged({}));
    EXPECT_EQ(host.adifRecords.size(), 0);
    EXPECT_EQ(host.loggedQsos.size(), 1);

    decoder.setWsjtLogAdif(true);
    WsjtContactsTestQso other;
    // Another call than the one just logged, so the message is dropped because of the switch and
    // not as a repeat.
    other.call = "K2ABC";
    decoder.parseMessage(wsjtContactsTestLogged(other));
    decoder.parseMessage(wsjtContactsTestAdif(wsjtContactsTestRecord));
    EXPECT_EQ(host.loggedQsos.size(), 1);
    EXPECT_EQ(host.adifRecords, QStringList{QString::fromLatin1(wsjtContactsTestRecord)});
}

TEST_F(WsjtContactsTest, BadAdifTextIsRefusedWithItsLogLine)
{
    decoder.setWsjtLogAdif(true);
    LogCapture log;
    // The literal is split because the hex escape would otherwise take the following B and C as
    // further digits. The two escaped bytes lie outside ASCII, which is enough to refuse the
    // record.
    decoder.parseMessage(wsjtContactsTestAdif("<call:5>K1\xc3\xa9" "BC <eor>"));
    decoder.parseMessage(wsjtContactsTestAdif(""));
    EXPECT_TRUE(host.adifRecords.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("null adif")), 2);
}

TEST_F(WsjtContactsTest, Js8CallRecordIsAlwaysTakenWithAnEndTagAdded)
{
    // The switch is left off here, yet the record is taken. The end tag is appended without a look
    // at the one already there, hence two in the result.
    decoder.parseMessage(R"({"type":"LOG.QSO","value":"<call:5>K1ABC <mode:3>JS8 <eor>"})");
    decoder.parseMessage(R"({"type":"RX.ACTIVITY","value":"K1ABC"})");
    EXPECT_EQ(host.adifRecords, QStringList{QStringLiteral("<call:5>K1ABC <mode:3>JS8 <eor> <eor>")});
}

// A flood of contacts is taken at the bound's pace, in either form: the
// excess is refused, its first refusal logged, and the next second takes
// contacts again.
TEST_F(WsjtContactsTest, ContactsPastTheBoundInOneSecondAreRefusedAndTheFloodLoggedOnce)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc()));
    LogCapture log;
    const int bound = WsjtContacts::contactsPerSecond;
    // Sends 25 contacts within one second of the manual clock: 20 are logged and 5 refused.
    for (int i = 0; i < bound + 5; ++i) {
        WsjtContactsTestQso qso;
        // A different call each time, as equal contacts in a row would be dropped as repeats
        // before the limit is reached.
        qso.call = "K" + QByteArray::number(i) + "ABC";
        decoder.parseMessage(wsjtContactsTestLogged(qso));
    }
    EXPECT_EQ(host.loggedQsos.size(), bound);
    decoder.setWsjtLogAdif(true);
    decoder.parseMessage(wsjtContactsTestAdif(wsjtContactsTestRecord));
    EXPECT_TRUE(host.adifRecords.isEmpty());
    // Six refusals by now, five QSO Logged messages and one ADIF record, have written one line
    // between them.
    EXPECT_EQ(log.count(QStringLiteral("contacts a second, not logged until the flood ends")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("wsjtMessage:messageQSOLogged:[WSJT-X]:more than 20 contacts a second")));

    clock.advanceSeconds(1.0);
    decoder.parseMessage(wsjtContactsTestAdif(wsjtContactsTestRecord));
    EXPECT_EQ(host.adifRecords.size(), 1) << "a refused record is not taken as the one just logged";
}
