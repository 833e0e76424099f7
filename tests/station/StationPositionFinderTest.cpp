/*
 * Checks that the position finder applies positions only during a limited time and reports the
 * start and end of that time through its button signal. The finder gets its source from a factory
 * function, which lets one test supply a fake it can drive and the other supply none at all.
 * Reports are delivered directly by signal, while the end of the updating time has to be waited
 * for.
 */
#include "station/StationPositionFinder.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <gtest/gtest.h>

namespace {

// A position source the test drives: it reports what the test hands it while
// updates run.
class FakePositionSource : public QGeoPositionInfoSource
{
public:
    explicit FakePositionSource(QObject *parent) : QGeoPositionInfoSource(parent) {}

    void report(double latitude, double longitude)
    {
        emit positionUpdated(QGeoPositionInfo(QGeoCoordinate(latitude, longitude), QDateTime::currentDateTimeUtc()));
    }
    void fail() { emit errorOccurred(QGeoPositionInfoSource::AccessError); }

    void setUpdateInterval(int) override {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    // Starts and stops are only counted; the fake can still report after a stop, which the first
    // test uses.
    void startUpdates() override { ++starts; }
    void stopUpdates() override { ++stops; }
    void requestUpdate(int) override {}

    int starts = 0;
    int stops = 0;
};

TEST(StationPositionFinderTest, PositionsArrivingWhileUpdatingAreAppliedThenUpdatesStop)
{
    LogCapture log;
    // Filled by the factory below, so the test can drive the source that the finder works with.
    FakePositionSource *source = nullptr;
    QList<std::pair<double, double>> applied;
    StationPositionFinder finder(
        [&](double latitude, double longitude) { applied.append({latitude, longitude}); },
        [&](QObject *parent) { return source = new FakePositionSource(parent); }, std::chrono::milliseconds(50));
    QList<bool> button;
    QObject::connect(&finder, &StationPositionFinder::locationButtonEnabled, [&](bool on) { button.append(on); });

    finder.findMyMac();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->starts, 1);
    EXPECT_EQ(button, QList<bool>{false});
    source->report(40.5, -75.0);
    source->report(41.25, -74.5);
    // A NaN latitude makes the coordinate invalid. Neither this report nor the error after it adds
    // a position.
    source->report(qQNaN(), 10.0);
    source->fail();
    EXPECT_EQ(applied, (QList<std::pair<double, double>>{{40.5, -75.0}, {41.25, -74.5}}));
    EXPECT_TRUE(log.contains(QStringLiteral("locationManager:didUpdateToLocation: latitude:40.500000 longitude:-75.000000")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("locationManager:didFailWithError: ")));

    // No call ends the updating; it ends by itself once the 50 milliseconds given to the finder
    // have passed.
    ASSERT_TRUE(TestWait::until([&] { return !finder.updating(); }));
    EXPECT_EQ(source->stops, 1);
    EXPECT_EQ(button, (QList<bool>{false, true}));
    EXPECT_TRUE(log.contains(QStringLiteral("stop updating location")));
    source->report(1.0, 2.0);
    EXPECT_EQ(applied.size(), 2) << "no position is taken after the stop";
}

TEST(StationPositionFinderTest, AComputerWithoutAPositionSourceOnlyLogs)
{
    LogCapture log;
    int applied = 0;
    // The factory returns null, as on a computer without positioning. The finder must not use that
    // pointer, and updating must still come to an end.
    StationPositionFinder finder([&](double, double) { ++applied; }, [](QObject *) { return nullptr; },
                                 std::chrono::milliseconds(10));
    finder.findMyMac();
    ASSERT_TRUE(TestWait::until([&] { return !finder.updating(); }));
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("locationManager:didFailWithError: no position source on this computer")));
}

} // namespace
