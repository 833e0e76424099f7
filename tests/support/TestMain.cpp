// Shared main of every test program: a private HOME, then a QApplication on
// the main thread so the main dispatch queue, widgets and timers work offscreen.

#include "tests/support/TestEnvironment.h"
#include "tests/support/ThreadDataLeakFilter.h"

#include <QApplication>
#include <QNetworkProxyFactory>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    TestEnvironment::setUp();
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        ThreadDataLeakFilter::install();
        // No test goes through a proxy, and asking the desktop for one starts
        // libproxy's thread in every program that opens a socket.
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QCoreApplication::setOrganizationName(QStringLiteral("quenbrysoftware"));
        QCoreApplication::setApplicationName(QStringLiteral("Vellumar"));
        result = RUN_ALL_TESTS();
    }
    // A failed run keeps its files to be looked at.
    if (result == 0)
        TestEnvironment::tearDown();
    return result;
}
