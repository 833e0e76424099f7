// The schedules tune a real rig controller: the python Kenwood fake on a pty
// pair receives the schedule's frequency, and in beacon mode the beacon's
// frequency in CW, both through the rig's tune queue.

#include "schedules/SchedulesDataSource.h"

#include "platform/Clock.h"
#include "schedules/ScheduleFiles.h"
#include "tests/rig/serial/KenwoodTestRig.h"

#include <QTimeZone>
#include <gtest/gtest.h>

TEST(SchedulesRadio, TheScheduleAndTheBeaconsTuneTheRadioThroughItsQueue)
{
    KenwoodTestRig radio;
    ASSERT_TRUE(radio.start());
    MyRadioController &rig = radio.rig();
    const QString logDir = TestEnvironment::makeTempDir(QStringLiteral("schedules-radio"));
    schedule net;
    // The window from 0000 to 2400 spans the whole day, so the clock's 00:01:15 UTC falls inside
    // it and the entry is due.
    net.start_time = QStringLiteral("0000");
    net.end_time = QStringLiteral("2400");
    net.station = QStringLiteral("Net");
    net.frequency = 7050;
    net.enabled = 1;
    // Written before the controller starts, into the folder that dataPath hands out, so the entry
    // is there when the schedules are loaded.
    ASSERT_TRUE(ScheduleFiles::writeUserSchedules({net}, logDir + QStringLiteral("/user_schedules_2.plist")));

    SchedulesDataSource::Services services;
    services.dataPath = [logDir] { return logDir; };
    services.shippedDataPath = TestEnvironment::sourceDir() + QStringLiteral("/data_files");
    services.logPath = [logDir] { return logDir; };
    // The callbacks hold the rig by reference, which works because radio is declared before
    // schedules and so is destroyed after it.
    services.getRxFrequency = [&rig] { return rig.getRxFrequency(); };
    services.radioLastTuned = [] { return QDateTime(); };
    services.queueTuneWithFrequency = [&rig](double megahertz) { rig.queueTuneWithFrequency(megahertz); };
    services.queueFrequencyAndModeString = [&rig](double megahertz, const QString &mode) {
        rig.queueFrequencyAndModeString(megahertz, mode);
    };
    ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(0, 1, 15), QTimeZone::utc()));
    SchedulesDataSource schedules(std::move(services));
    schedules.startSchedulesController();
    schedules.schedulesChanged(true);
    schedules.checkSchedule();
    // The schedule holds kilohertz and the FA command eleven digits of hertz: 7050 becomes
    // 00007050000.
    EXPECT_TRUE(radio.received(QStringLiteral("FA00007050000;")));

    schedules.beaconsChanged(true);
    schedules.checkSchedule();
    // With beacon mode on, the same clock time gives 14.1 MHz, and MD3 is the Kenwood command for
    // CW.
    EXPECT_TRUE(radio.received(QStringLiteral("FA00014100000;")));
    EXPECT_TRUE(radio.received(QStringLiteral("MD3;")));
}
