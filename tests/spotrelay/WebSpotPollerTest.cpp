// A poller asks its service once per period, one request at a time, and
// sends what the answer holds.

#include "platform/Clock.h"
#include "spotrelay/WebSpotParsers.h"
#include "spotrelay/WebSpotPoller.h"
#include "tests/spotrelay/SignalRecorder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Counts the requests a poller really makes, while a local server holds back each answer until the
// test releases it. The tests call tick() by hand and move a manual clock, which separates the two
// things that can hold a poller back: a request still in flight and a period not yet over. Answers
// travel over a real loopback connection, so the waits let the event loop run until the poller has
// reacted.
class CountingNetwork : public QNetworkAccessManager
{
public:
    int requests = 0;

protected:
    // Requests of the manager pass through this method, so counting here misses none. The call is
    // forwarded, and the request really goes out.
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoing) override
    {
        ++requests;
        return QNetworkAccessManager::createRequest(operation, request, outgoing);
    }
};

// A service that answers each request only when told.
class SlowService
{
public:
    SlowService() { server.listen(QHostAddress::LocalHost); }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
    // Waits for the request to arrive before replying, and returns false if either wait runs out.
    // An empty body still makes a valid 200 answer, with a length of 0.
    bool answer(const QByteArray &body)
    {
        if (!TestWait::until([this] { return server.hasPendingConnections(); }))
            return false;
        QTcpSocket *peer = server.nextPendingConnection();
        if (!TestWait::until([peer] { return peer->bytesAvailable() > 0 || peer->waitForReadyRead(10); }))
            return false;
        peer->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size())
                    + "\r\n\r\n" + body);
        // Closes once the written bytes have gone out, so the answer is not cut short.
        peer->disconnectFromHost();
        return true;
    }
    QTcpServer server;
};

const QByteArray potaAnswer = R"([{"spotId":1,"activator":"K1A","spotter":"W1AW","spotTime":"2024-03-01T18:01:00"},)"
                              R"({"spotId":2,"activator":"K2B","spotter":"W1AW","spotTime":"2024-03-01T18:02:00"}])";

} // namespace

TEST(WebSpotPoller, AsksOncePerPeriodWithOneRequestInFlight)
{
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(18, 5), QTimeZone::utc()));
    CountingNetwork network;
    WebSpotParsers parsers;
    SlowService service;
    // The poller keeps references to network and, through the function, to parsers; both are
    // declared before it and so outlive it.
    WebSpotPoller poller({QStringLiteral("pota"), 30.0, QStringLiteral("/spot/activator"), false}, network,
                         [&](const QByteArray &data, bool skimmers) { return parsers.parsePotaData(data, skimmers); });
    SignalRecorder spots(&poller, &WebSpotPoller::spotFound);

    // A service that is switched off asks nothing, not even on its first tick.
    poller.tick(false, service.address(), false);
    EXPECT_EQ(network.requests, 0);
    poller.tick(true, service.address(), false);
    EXPECT_EQ(network.requests, 1);
    // The answer is slow: later ticks past the period ask nothing more.
    clock.advanceSeconds(31);
    poller.tick(true, service.address(), false);
    EXPECT_EQ(network.requests, 1);

    ASSERT_TRUE(service.answer(potaAnswer));
    ASSERT_TRUE(TestWait::until([&] { return spots.size() == 2; }));
    EXPECT_EQ(spots.at(0).at(0).value<WebSpot>().call, QStringLiteral("K1A"));
    EXPECT_FALSE(poller.requestInFlight());
    // The period counts from the answer.
    clock.advanceSeconds(30);
    poller.tick(true, service.address(), false);
    EXPECT_EQ(network.requests, 1);
    clock.advanceSeconds(1);
    poller.tick(true, service.address(), false);
    EXPECT_EQ(network.requests, 2);
}

TEST(WebSpotPoller, LogsAFailedOrEmptyAnswer)
{
    CountingNetwork network;
    SlowService service;
    LogCapture log;
    WebSpotPoller poller({QStringLiteral("dxsummit"), 30.0, QStringLiteral("/api/v1/spots"), false}, network,
                         [](const QByteArray &, bool) { return QList<WebSpot>(); });
    poller.tick(true, service.address(), false);
    // The request succeeds but brings no bytes, which is logged as an error of its own.
    ASSERT_TRUE(service.answer(QByteArray()));
    ASSERT_TRUE(TestWait::until([&] { return !poller.requestInFlight(); }));
    EXPECT_TRUE(log.contains(QStringLiteral("dxsummitTimer:error:no data")));

    WebSpotPoller unreachable({QStringLiteral("wsprnet"), 120.0, QStringLiteral("/drupal/wsprnet/spots"), true},
                              network, [](const QByteArray &, bool) { return QList<WebSpot>(); });
    QTcpServer closed;
    // Listening briefly yields a port that nobody serves once it is closed. The number has to be
    // read before close(), which resets it.
    closed.listen(QHostAddress::LocalHost);
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    unreachable.tick(true, address, false);
    // A failed request must also clear the flag, or the poller would never ask again.
    ASSERT_TRUE(TestWait::until([&] { return !unreachable.requestInFlight(); }));
    // Only the start is compared, since the error's details can differ between systems.
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("wsprnetTimer:error:[")));
}
