#include "platform/DispatchQueue.h"
#include "sdr/radio/RadioSocket.h"

#include <QHostAddress>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <future>
#include <memory>

// The connection's owner may let it go from inside its own disconnection
// report, on the socket's thread and inside the socket's signal: the socket,
// its timer and its thread must still all end (the program's end under the
// address sanitizer tells a leak), and nothing may touch them once freed.
TEST(RadioSocketTest, TheOwnerEndingInsideTheDisconnectionReportFreesEverything)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();

    auto owner = std::make_shared<std::unique_ptr<RadioSocket>>();
    std::promise<RadioSocket::Disconnect> reported;
    RadioSocket::Handlers handlers;
    handlers.disconnected = [owner, &reported](const RadioSocket::Disconnect &event) {
        owner->reset();
        reported.set_value(event);
    };
    *owner = std::make_unique<RadioSocket>(std::move(handlers));
    (*owner)->connectToRadio(QStringLiteral("127.0.0.1"), port, 10000);

    std::future<RadioSocket::Disconnect> report = reported.get_future();
    const RadioSocket::Disconnect event = report.get();
    EXPECT_TRUE(event.hasError);
    EXPECT_EQ(event.error, QAbstractSocket::ConnectionRefusedError);
    // The socket's thread is waited for and deleted on the worker pool.
    EXPECT_TRUE(DispatchQueue::global()->drain());
}
