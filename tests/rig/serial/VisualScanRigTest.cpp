#include "rig/core/MyRadioController.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/serial/KenwoodTestRig.h"

#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// A TS-590S with the sweep firmware on 14.020 MHz: it reports its sweep's
// edges and, once the sweep starts, a reading every 5 ms across them.
class VisualScanRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KenwoodTestRig::Options options;
        options.model = QStringLiteral("Kenwood TS-590S");
        options.fakeArguments = KenwoodTestRig::ts590Answers(QStringLiteral("2.01"))
                                + QStringList{QStringLiteral("--answer"),
                                              QStringLiteral("VS3;=VS3" "00013920000" "00014020000" "00014120000" "3;"),
                                              QStringLiteral("--sweep"), QStringLiteral("VS01;=13920000:14120000:1000")};
        options.timing = nullptr;
        options.visualScan = true;
        options.beforeController = [this](MyRadioController::Services &services) {
            services.updateBandsDisplay = [this] { ++m_redraws; };
        };
        options.waitForPoll = false;
        ASSERT_TRUE(m_kenwood.start(std::move(options)));
        m_rig = &m_kenwood.rig();
    }

    bool received(const QString &command) const { return m_kenwood.received(command); }

    std::atomic<int> m_redraws{0};
    KenwoodTestRig m_kenwood;
    MyRadioController *m_rig = nullptr;
};

} // namespace

TEST_F(VisualScanRig, ScanButtonSweepsTheRadioAndTheBandMapGetsTheReadings)
{
    QToolButton *button = m_rig->window()->visualScanButton();
    ASSERT_TRUE(TestWait::until([&] { return m_rig->canDoVisualScan(); }));
    ASSERT_TRUE(TestWait::until([&] { return button->isVisibleTo(m_rig->window()); }));

    button->click();
    ASSERT_TRUE(TestWait::until([&] { return m_rig->visualScanArray().size() == 201; }));
    EXPECT_TRUE(m_rig->pollingDisabled());
    const QStringList sent = m_kenwood.sent();
    // The centre is the polled frequency, or none when no poll has come yet.
    const QString centreCommand = QStringLiteral("VS1%1;").arg(m_rig->vfoCenterScanCycles(), 11, 10, QLatin1Char('0'));
    const qsizetype centre = sent.indexOf(centreCommand);
    ASSERT_GE(centre, 0);
    EXPECT_EQ(sent.mid(centre, 6), (QStringList{centreCommand, "VS23;", "VS3;", "AI2;", "GC0;", "VS01;"}));
    EXPECT_EQ(m_rig->stepCycles(), 1000);
    const QList<SignalStrengthReading> readings = m_rig->visualScanArray();
    EXPECT_EQ(readings.first().cycles, 13920000u);
    EXPECT_EQ(readings.last().cycles, 14120000u);
    EXPECT_TRUE(TestWait::until([&] { return m_redraws.load() > 50; }));

    button->click();
    ASSERT_TRUE(received(QStringLiteral("AI0;")));
    const QStringList after = m_kenwood.sent();
    const qsizetype stop = after.indexOf(QStringLiteral("VS00;"));
    ASSERT_GE(stop, 0);
    EXPECT_EQ(after.mid(stop, 3), (QStringList{"VS00;", "GC3;", "AI0;"}));
    EXPECT_TRUE(TestWait::until([&] { return !m_rig->pollingDisabled() && !m_rig->visualScanRunning(); }));
    // The readings stay for the band map after the sweep.
    EXPECT_EQ(m_rig->visualScanArray().size(), 201);
}

// Quitting with the sweep on: the sweep ends and the radio is told to stop
// sweeping before the port closes, and nothing reads the port after it.
TEST_F(VisualScanRig, QuittingMidSweepStopsTheRadioBeforeThePortCloses)
{
    QToolButton *button = m_rig->window()->visualScanButton();
    ASSERT_TRUE(TestWait::until([&] { return button->isVisibleTo(m_rig->window()); }));
    button->click();
    ASSERT_TRUE(TestWait::until([&] { return m_rig->visualScanArray().size() > 10; }));

    m_kenwood.stop();
    EXPECT_FALSE(m_rig->visualScanRunning());
    EXPECT_FALSE(m_rig->portIsOpen());
    ASSERT_TRUE(received(QStringLiteral("AI0;")));
    const QStringList sent = m_kenwood.sent();
    const qsizetype stop = sent.indexOf(QStringLiteral("VS00;"));
    ASSERT_GE(stop, 0);
    EXPECT_EQ(sent.mid(stop, 3), (QStringList{"VS00;", "GC3;", "AI0;"}));
}
