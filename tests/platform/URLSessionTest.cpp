/*
 * Checks URLSession against a small HTTP server running inside the test itself, on the loopback
 * address and a port the system picks. A test builds a session with its own limits, and fetch()
 * starts one request, waits until the completion has stored a reply, and hands that reply back for
 * checking. The server works through Qt signals on the test's thread, so it answers only while
 * that wait lets events run. The path asked for decides how the server behaves, and with it
 * whether the session should report success, an HTTP error, a timeout or an oversized body.
 */
#include "platform/URLSession.h"

#include "tests/support/TestWait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

// A small HTTP server on 127.0.0.1 whose paths behave as a test needs:
// "/ok" answers, "/missing" is a 404, "/silent" never answers, "/trickle"
// sends a byte every 50 ms, "/echo" answers with the agent and the body sent.
class FakeHttpServer : public QObject
{
public:
    FakeHttpServer()
    {
        // One signal may stand for several waiting connections, so the loop takes sockets until
        // nextPendingConnection() returns null. The socket is also the context of its own
        // connection, which ends with it.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        });
        // No port is given, so the system picks a free one and test runs side by side do not
        // collide; url() reads it back from the server.
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl url(const char *path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path)));
    }
    int requests() const { return m_requests; }

private:
    void serve(QTcpSocket *socket)
    {
        // TCP may deliver one request in several readyRead signals, so the bytes gather per socket
        // and each early return below waits for more.
        QByteArray &buffer = m_buffers[socket];
        buffer.append(socket->readAll());
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray head = buffer.left(headerEnd);
        qsizetype length = 0;
        QByteArray agent;
        for (const QByteArray &line : head.split('\n')) {
            const QByteArray lower = line.trimmed().toLower();
            // The prefix is 15 characters long: "Content-Length: 10" leaves " 10", which trims to
            // 10, the size of "call=K1ABC". Without this header the length stays 0 and the request
            // ends with its head.
            if (lower.startsWith("content-length:"))
                length = lower.mid(15).trimmed().toLongLong();
            // Matched on the lowered copy but cut from the original line, so the agent keeps its
            // capitals for the comparison in the "/echo" test.
            if (lower.startsWith("user-agent:"))
                agent = line.trimmed().mid(11).trimmed();
        }
        // The 4 is the blank line's "\r\n\r\n", which belongs to neither head nor body.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        const QByteArray body = buffer.mid(headerEnd + 4, length);
        // Emptied once head and body are copied out, so later bytes on this socket start a new
        // request instead of counting this one twice.
        buffer.clear();
        ++m_requests;
        // "GET /ok HTTP/1.1" splits into three parts with the path at index 1; value() gives an
        // empty path for a malformed line, which matches no branch.
        const QByteArray path = head.split(' ').value(1);
        if (path == "/ok")
            answer(socket, 200, "hello");
        else if (path == "/missing")
            answer(socket, 404, "no such page");
        else if (path == "/echo")
            answer(socket, 200, agent + "|" + body);
        else if (path == "/trickle")
            trickle(socket);
        // "/silent": no answer at all.
    }

    static void answer(QTcpSocket *socket, int status, const QByteArray &body)
    {
        // Content-Length tells the client where the body ends, 5 bytes for "hello", so it need not
        // wait for the socket to close.
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->flush();
    }

    static void trickle(QTcpSocket *socket)
    {
        // At one byte per 50 ms the promised 100000 bytes would take 5000 seconds, so no test sees
        // this transfer finish. The timer is a child of the socket and stops with it.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
        timer->start(50);
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_requests = 0;
};

// Runs one request and waits for its completion.
URLSession::Reply fetch(URLSession &session, const QUrl &url, std::optional<QByteArray> body = std::nullopt)
{
    // The completion runs on the session's queue while this thread polls, so the reply passes
    // through an optional under a mutex; an empty optional means not completed yet.
    auto result = std::make_shared<std::optional<URLSession::Reply>>();
    auto mutex = std::make_shared<std::mutex>();
    std::atomic<bool> onCompletionQueue{false};
    session.dataTask(
        QNetworkRequest(url),
        [result, mutex, &session, &onCompletionQueue](const URLSession::Reply &reply) {
            // Set before the reply is stored: once the wait sees the reply, this flag is already
            // valid.
            onCompletionQueue = session.completionQueue()->isCurrent();
            std::lock_guard lock(*mutex);
            *result = reply;
        },
        std::move(body));
    const bool done = TestWait::until([&] {
        std::lock_guard lock(*mutex);
        return result->has_value();
    });
    EXPECT_TRUE(done);
    EXPECT_TRUE(onCompletionQueue);
    std::lock_guard lock(*mutex);
    // After a failed wait this gives a default reply, so the test goes on to fail its checks
    // instead of reading an empty optional.
    return result->value_or(URLSession::Reply{});
}

// The first limit is for silence between bytes, the second for the whole transfer; a test makes
// one short and leaves the other long, so it knows which one fired.
URLSession::Configuration configuration(int requestMs, int resourceMs)
{
    URLSession::Configuration configuration;
    configuration.requestTimeout = std::chrono::milliseconds(requestMs);
    configuration.resourceTimeout = std::chrono::milliseconds(resourceMs);
    return configuration;
}

TEST(URLSession, AnswersEveryRequestFromTheNetworkWithTheAgent)
{
    FakeHttpServer server;
    URLSession::Configuration settings = configuration(30000, 60000);
    settings.userAgent = "Vellumar_V1.2";
    URLSession session(QStringLiteral("test_session_queue"), settings);

    for (int round = 0; round < 2; ++round) {
        const URLSession::Reply reply = fetch(session, server.url("/ok"));
        EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.data, QByteArray("hello"));
    }
    EXPECT_EQ(server.requests(), 2); // the second was not answered from a cache

    const URLSession::Reply posted = fetch(session, server.url("/echo"), QByteArray("call=K1ABC"));
    EXPECT_EQ(posted.data, QByteArray("Vellumar_V1.2|call=K1ABC"));
}

TEST(URLSession, ErrorPageIsAnErrorAndNeverData)
{
    FakeHttpServer server;
    URLSession session(QStringLiteral("test_session_queue"), configuration(30000, 60000));
    // The server does send "no such page" as the body; the reply must carry the status but not
    // that text.
    const URLSession::Reply reply = fetch(session, server.url("/missing"));
    EXPECT_FALSE(reply.ok());
    EXPECT_EQ(reply.status, 404);
    EXPECT_TRUE(reply.data.isEmpty());
    EXPECT_FALSE(reply.timedOut);
}

TEST(URLSession, IdleAndWholeTransferTimeLimitsStopTheRequest)
{
    FakeHttpServer server;
    URLSession idle(QStringLiteral("test_idle_session_queue"), configuration(300, 60000));
    const URLSession::Reply silent = fetch(idle, server.url("/silent"));
    EXPECT_FALSE(silent.ok());
    EXPECT_TRUE(silent.timedOut);

    // Bytes keep coming, so only the whole-transfer limit can stop it.
    URLSession whole(QStringLiteral("test_whole_session_queue"), configuration(30000, 400));
    // About eight bytes arrive within the 400 ms, and even those must not be handed out as data.
    const URLSession::Reply trickled = fetch(whole, server.url("/trickle"));
    EXPECT_FALSE(trickled.ok());
    EXPECT_TRUE(trickled.timedOut);
    EXPECT_TRUE(trickled.data.isEmpty());
}

TEST(URLSession, OversizedAnswerIsCutOffAndReported)
{
    FakeHttpServer server;
    URLSession::Configuration settings = configuration(30000, 60000);
    // Below the five bytes of "hello", so the limit is passed; the first three bytes must not come
    // back as if they were the answer.
    settings.maxBodyBytes = 3;
    URLSession session(QStringLiteral("test_session_queue"), settings);
    const URLSession::Reply reply = fetch(session, server.url("/ok"));
    EXPECT_FALSE(reply.ok());
    EXPECT_TRUE(reply.data.isEmpty());
}

} // namespace
