#pragma once

#include <QDateTime>
#include <functional>
#include <memory>

// The program's one source of "now". Everything that ages, schedules or times
// out asks here, so tests can run days of program time in milliseconds.
class Clock
{
public:
    static qint64 nowMSecsSinceEpoch();
    static double nowSecondsSinceEpoch();
    static QDateTime nowUtc();

    // Replaces the source (tests only); an empty function restores the system clock.
    static void setSource(std::function<qint64()> msecsSinceEpoch);
};

// Test helper: a clock that stands still until moved. Restores the system clock
// when it goes out of scope.
class ManualClock
{
public:
    explicit ManualClock(const QDateTime &start);
    ~ManualClock();
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    void set(const QDateTime &when);
    void advanceMSecs(qint64 msecs);
    void advanceSeconds(double seconds);
    QDateTime now() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
