// spotrelay's node connection against a node on 127.0.0.1: login, prompts,
// spot lines, the flood guard and the time-outs.

#include "platform/Clock.h"
#include "spotrelay/TelnetClusterClient.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include "tests/spotrelay/SignalRecorder.h"
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A node: the one connection it accepts, and everything the client wrote.
class FakeNode
{
public:
    // Without a port argument the system picks a free one, so login() has to read it back after
    // listen().
    FakeNode() { server.listen(QHostAddress::LocalHost); }

    // The port goes in as text, because the client parses it itself. The default password is
    // empty, for nodes that ask for a call alone.
    TelnetClusterClient::Login login(const char *password = "") const
    {
        return {QStringLiteral("127.0.0.1"), QString::number(server.serverPort()), QStringLiteral("N0CALL"),
                QLatin1String(password)};
    }
    // Can be called again after a reconnect: peer then points at the new connection, while written
    // keeps the old bytes. The server owns the socket, so nothing deletes it here.
    bool accept()
    {
        if (!TestWait::until([this] { return server.hasPendingConnections(); }))
            return false;
        peer = server.nextPendingConnection();
        return true;
    }
    // A null peer would crash here, so accept() has to succeed first; hence the ASSERT around it
    // in the tests.
    void send(const QByteArray &bytes)
    {
        peer->write(bytes);
        peer->flush();
    }
    // readAll() empties the socket, so the bytes are collected in written and can be searched
    // again on later calls.
    QByteArray received()
    {
        written += peer->readAll();
        return written;
    }
    // Searches everything since the start, not just what is new. To wait for a repeat of the same
    // bytes, count them or clear written first.
    bool receives(const QByteArray &bytes)
    {
        return TestWait::until([&] { return received().contains(bytes); });
    }

    QTcpServer server;
    QTcpSocket *peer = nullptr;
    QByteArray written;
};

// Pads the text to length - 5 and ends it with the five characters of the time: for 75, 70 columns
// plus 1200Z. The text takes 43 characters and is not cut, so a length below 48 would give a
// longer line than asked for.
QString spotLine(int length)
{
    QString line = QStringLiteral("DX de W3LPL:     14025.0  K1ABC        up 2");
    return line.leftJustified(length - 5, QLatin1Char(' ')) + QStringLiteral("1200Z");
}

} // namespace

TEST(TelnetClusterClient, LogsInAtEachPromptAndHandsOnLongSpotLines)
{
    FakeNode node;
    TelnetClusterClient client;
    // Connected before the connection opens, so that no early signal is missed.
    SignalRecorder spots(&client, &TelnetClusterClient::spotLine);
    SignalRecorder echoes(&client, &TelnetClusterClient::echo);
    client.openTelnetConnection(node.login());
    ASSERT_TRUE(node.accept());

    // A prompt without its line end, in capitals, is answered.
    node.send("Welcome\r\nPlease enter your LOGIN: ");
    ASSERT_TRUE(node.receives("N0CALL\n"));
    // The node asks again: it gets the call again.
    node.send("\r\nsorry, login: ");
    // receives() would already be satisfied by the first answer, so the second one is found by
    // counting.
    ASSERT_TRUE(TestWait::until([&] { return node.received().count("N0CALL\n") == 2; }));
    // Ends the prompt's line, or the spot that follows would be glued to it.
    node.send("\r\n");

    // A line cut by a read arrives whole; one of 74 characters is only echoed.
    const QByteArray spot = spotLine(75).toUtf8();
    // The two lengths sit on either side of the limit: 74 characters must not become a spot, 75
    // must. The text is plain ASCII, so a cut at byte 30 is also a cut at character 30.
    node.send(spotLine(74).toUtf8() + "\r\n" + spot.left(30));
    node.send(spot.mid(30) + "\r\n");
    ASSERT_TRUE(TestWait::until([&] { return spots.size() == 1; }));
    EXPECT_EQ(spots.at(0).at(0).toString(), QString::fromUtf8(spot));
    // The second argument names the node by the address it was opened with.
    EXPECT_EQ(spots.at(0).at(1).toString(), QStringLiteral("127.0.0.1"));
    // No wait is needed: the line of 74 was sent ahead of the spot that has already arrived.
    bool echoed74 = false;
    for (const QList<QVariant> &echo : echoes)
        echoed74 |= echo.at(0).toString() == QStringLiteral("teln ") + spotLine(74);
    EXPECT_TRUE(echoed74);
}

TEST(TelnetClusterClient, AWaitingWordOrAnyPromptAfterTheFirstSpotIsNotAnswered)
{
    FakeNode node;
    TelnetClusterClient client;
    SignalRecorder echoes(&client, &TelnetClusterClient::echo);
    LogCapture log;
    // Waits for one exact echo. Since lines are handled in order, seeing the last one proves the
    // earlier ones are done, which gives the checks for zero their meaning.
    const auto echoed = [&echoes](const QString &text) {
        return TestWait::until([&] {
            for (const QList<QVariant> &echo : echoes)
                if (echo.at(0).toString() == text)
                    return true;
            return false;
        });
    };
    client.openTelnetConnection(node.login("s3cret"));
    ASSERT_TRUE(node.accept());

    // The first line holds a call prompt as well as a word that tells the user to wait, so no
    // login may start. The password prompt on the next line is still answered.
    node.send("QRX: please enter your call: later\r\nPassword: \r\n");
    ASSERT_TRUE(node.receives("s3cret\n"));
    EXPECT_EQ(log.count(QStringLiteral("startLogintimer")), 0);
    // The password never reaches the log.
    EXPECT_FALSE(log.contains(QStringLiteral("s3cret")));
    // The length counts the line end: six characters of password plus one make 7.
    EXPECT_TRUE(log.contains(QStringLiteral("sendTelnet:[7]characters:********")));

    // After the first spot line a comment that asks for either gets nothing.
    node.send(spotLine(80).toUtf8() + "\r\nDX de K1ABC: 7025.0 W1AW password: login: give me\r\nEnd\r\n");
    ASSERT_TRUE(echoed(QStringLiteral("teln End")));
    EXPECT_EQ(log.count(QStringLiteral("startLogintimer")), 0);
    // The one entry comes from the real prompt before the spots; the words inside the comment add
    // none.
    EXPECT_EQ(log.count(QStringLiteral("password prompt")), 1);
}

TEST(TelnetClusterClient, TheSixthFullReadIsAFlood)
{
    // The client is never opened; the reads are handed to bytesRead() directly, which fixes their
    // size and number exactly.
    TelnetClusterClient client;
    SignalRecorder off(&client, &TelnetClusterClient::reconnectSwitchedOff);
    SignalRecorder spots(&client, &TelnetClusterClient::spotLine);
    LogCapture log;
    // One stream of spot lines, cut in full reads wherever they fall.
    const QByteArray line = spotLine(80).toUtf8() + "\n";
    // The division rounds down, so one more line is added to make sure that the sixth read is full
    // as well.
    const QByteArray stream = line.repeated(6 * TelnetClusterClient::readSize / line.size() + 1);
    const auto read = [&](int number) {
        client.bytesRead(stream.mid(number * TelnetClusterClient::readSize, TelnetClusterClient::readSize));
    };
    for (int number = 0; number < 5; ++number)
        read(number);
    EXPECT_TRUE(off.isEmpty());
    read(5);
    EXPECT_EQ(off.size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("NSStreamEventHasBytesAvailable: Spot Flood, Disconnecting")));
    // What the sixth read brought is still handed on.
    EXPECT_EQ(spots.size(), 6 * TelnetClusterClient::readSize / line.size());
}

TEST(TelnetClusterClient, GivesUpOnASilentNodeAndOnAMissingLogin)
{
    // Time moves by advanceSeconds() alone, and the timer method is called by hand, so the limits
    // are tested without waiting for them.
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc()));
    FakeNode node;
    TelnetClusterClient client;
    SignalRecorder echoes(&client, &TelnetClusterClient::echo);
    client.openTelnetConnection(node.login());
    ASSERT_TRUE(node.accept());
    // Exactly 30 seconds is still within the limit; the 31st ends it.
    clock.advanceSeconds(30);
    client.loginTimeoutTimer();
    EXPECT_TRUE(client.isOpen());
    clock.advanceSeconds(1);
    client.loginTimeoutTimer();
    EXPECT_FALSE(client.isOpen());
    EXPECT_EQ(echoes.last().at(0).toString(), QStringLiteral("Waited 30 seconds for data, giving up."));

    FakeNode talker;
    client.openTelnetConnection(talker.login());
    ASSERT_TRUE(talker.accept());
    talker.send("Hello, no prompt here\r\n");
    // Once a line has been echoed the node no longer counts as silent, so 121 seconds later the
    // login limit must be the one reported.
    ASSERT_TRUE(TestWait::until([&] { return echoes.last().at(0).toString().startsWith(QStringLiteral("teln")); }));
    clock.advanceSeconds(121);
    client.loginTimeoutTimer();
    EXPECT_FALSE(client.isOpen());
    EXPECT_EQ(echoes.last().at(0).toString(), QStringLiteral("Waited 120 seconds for login, giving up."));
}

TEST(TelnetClusterClient, KeepsAliveThenDropsAndReopensASilentNode)
{
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc()));
    FakeNode node;
    TelnetClusterClient client;
    SignalRecorder echoes(&client, &TelnetClusterClient::echo);
    client.openTelnetConnection(node.login());
    ASSERT_TRUE(node.accept());
    ASSERT_TRUE(TestWait::until([&] { return node.peer->state() == QAbstractSocket::ConnectedState; }));
    node.send("login: ");
    ASSERT_TRUE(node.receives("N0CALL\n"));
    // The login answer ends in a line end too, and would pass for the keep-alive if it stayed.
    node.written.clear();

    clock.advanceSeconds(601);
    client.reconnectTimer(node.login());
    // A second tick at the same moment must not send another keep-alive, so exactly one line end
    // is expected below.
    client.reconnectTimer(node.login());
    ASSERT_TRUE(node.receives("\n"));
    EXPECT_EQ(node.written, QByteArray("\n"));
    // 601 and 120 seconds make 721 without data, which the message rounds to 12.0 minutes.
    clock.advanceSeconds(120);
    client.reconnectTimer(node.login());
    EXPECT_FALSE(client.isOpen());
    bool dropped = false;
    for (const QList<QVariant> &echo : echoes)
        dropped |= echo.at(0).toString() == QStringLiteral("Nothing heard from 127.0.0.1 in 12.0 minutes");
    EXPECT_TRUE(dropped);
    clock.advanceSeconds(61);
    client.reconnectTimer(node.login());
    EXPECT_TRUE(client.isOpen());
    // The client reports itself open as soon as it starts connecting; a second accepted connection
    // proves that it really dialled again.
    EXPECT_TRUE(node.accept());
}

TEST(TelnetClusterClient, AnEmptyOrZeroPortIsTheTelnetPort)
{
    EXPECT_EQ(TelnetClusterClient::portNumber(QString()), 23);
    EXPECT_EQ(TelnetClusterClient::portNumber(QStringLiteral("0")), 23);
    EXPECT_EQ(TelnetClusterClient::portNumber(QStringLiteral("abc")), 23);
    // Spaces around the number are ignored, while text that is no number falls back to 23.
    EXPECT_EQ(TelnetClusterClient::portNumber(QStringLiteral(" 7300 ")), 7300);
}
