// The rig controller's radio CW against a recording link and command set:
// batches reach the family on the CW send queue whoever hands them over,
// cancel stops the radio there and lifts the polling pause, the speed range
// follows the model's group, and the status poll reads the Elecraft
// radios' decoded text after each status.

#include "rig/core/MyRadioController.h"

#include "platform/DispatchQueue.h"
#include "rig/core/RadioCWSender.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/core/RigControlSwitch.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>
#include <mutex>

namespace {

class RadioCWLink : public NullRadioLink
{
public:
    std::atomic<bool> open{false};
    bool openRadioPort(const PortSettings &, QString *) override { return open = true; }
    void closeRadioPort() override { open = false; }
    bool portIsOpen() const override { return open; }
    bool radioIsAvailable(int) override { return true; }
};

// Answers every poll and records the CW calls with the queue they came on.
class RadioCWCommands : public NullRadioCommandSet
{
public:
    // Takes the address of the queue pointer, not the queue, because this object is built before
    // the controller that creates the queue. The pointer is read afresh at each call.
    explicit RadioCWCommands(DispatchQueuePtr *sendQueue) : m_sendQueue(sendQueue) {}
    std::atomic<int> decodedReads{0};

    bool pollsSelectedModel() const override { return true; }
    bool getRadioReport(RigReport &) override { return true; }
    QByteArray sendRadioCWText(const QByteArray &text, const CWSend &job) override
    {
        // "wait 1" records that the job asks to wait for the end of transmission. The suffix from
        // where() is empty on the right queue.
        add(QStringLiteral("text %1 wait %2%3").arg(QString::fromLatin1(text)).arg(job.waitForTransmitEnd).arg(where()));
        return text;
    }
    void stopRadioCW() override { add(QStringLiteral("stop") + where()); }
    void setRadioCWSpeed(int wordsPerMinute) override { add(QStringLiteral("speed %1").arg(wordsPerMinute)); }
    std::optional<CWSpeedRange> radioCWSpeedRange() const override { return CWSpeedRange{4, 60}; }
    QByteArray readDecodedCWText() override
    {
        ++decodedReads;
        return {};
    }
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    // Adds text only when the call came on the wrong queue or no queue is known yet, as in "stop
    // off the send queue". Any exact comparison of a text or stop entry therefore checks its queue
    // as well.
    QString where() const { return *m_sendQueue && (*m_sendQueue)->isCurrent() ? QString() : QStringLiteral(" off the send queue"); }
    void add(const QString &call)
    {
        std::lock_guard lock(m_mutex);
        m_calls << call;
    }
    DispatchQueuePtr *m_sendQueue;
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

class RadioCWController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearPreferences();
        dir = TestEnvironment::makeTempDir(QStringLiteral("rig-radio-cw"));
    }

    // Builds a controller on the fakes and opens it with the given radio type. It may run again in
    // one test, provided the old controller is gone and timerStarted has been cleared.
    void open(int radioType)
    {
        MyRadioController::Services services{
            &rigServices, [this] { return dir; }, [this] { return dir; }, [] {},
            TestEnvironment::sourceDir() + QStringLiteral("/data_files"), QStringLiteral("1.0")};
        services.devRoot = dir + QStringLiteral("/dev");
        services.radioSetsPath = dir + QStringLiteral("/sets.plist");
        services.link = &link;
        services.commands = &commands;
        services.pause = [](double) {};
        services.startPollTimer = [this](double) { timerStarted = true; };
        services.stopPollTimer = [] {};
        rig = std::make_unique<MyRadioController>(std::move(services));
        // Copied before the radio starts, so where() can already judge the first CW call.
        sendQueue = rig->queues().sendCW;
        rig->startRadioController();
        RigSettingsPanel *panel = rig->window()->settingsPanel();
        panel->selectDriverType(radioType);
        // The controller is told of the panel's new choice explicitly, before the rig opens, so
        // the opening uses the chosen model.
        rig->radioDriverChanged();
        openRigControl(*rig);
        ASSERT_TRUE(TestWait::until([this] { return timerStarted.load(); }));
        DispatchQueue::main()->drain();
    }
    // Runs one poll on the radio queue and returns when it is done. The timer never fires here, so
    // a test knows exactly how many polls took place.
    void poll() { rig->queues().tuneRadio->sync([this] { rig->pollTheRadio(); }); }

    QString dir;
    RecordingRigServices rigServices;
    RadioCWLink link;
    DispatchQueuePtr sendQueue;
    RadioCWCommands commands{&sendQueue};
    std::atomic<bool> timerStarted{false};
    // Declared last so that it is destroyed first; there is no TearDown, and the controller holds
    // pointers to the members above.
    std::unique_ptr<MyRadioController> rig;
};

constexpr int radioCWK3 = 107;
constexpr int radioCWTs2000 = 16;
constexpr int radioCWTs50 = 0;

} // namespace

TEST_F(RadioCWController, BatchesGoToTheFamilyOnTheSendQueueAndCancelStopsThere)
{
    open(radioCWK3);
    rig->sendRadioCW(QStringLiteral("cq;de k1abc"));
    // The batch must have run before the cancel below, or it would be dropped like the QRL batch
    // further down.
    ASSERT_TRUE(sendQueue->drain());
    rig->setPollingDisabled(true);
    rig->cancelRadioCW();
    ASSERT_TRUE(sendQueue->drain());
    EXPECT_EQ(commands.calls(), (QStringList{"text CQ;DE K1ABC wait 1", "stop"}))
        << "the family drops its own delimiter; without type-ahead the send waits for the radio";
    EXPECT_FALSE(rig->pollingDisabled()) << "the cancel ends the keyer's send";

    // Handed over before a cancel and started after it: nothing goes out.
    std::atomic<bool> release{false};
    // Holds the send queue until release is set, so the batch and the cancel are both handed over
    // before either can run.
    sendQueue->async([&release] { TestWait::until([&release] { return release.load(); }); });
    rig->sendRadioCW(QStringLiteral("QRL"));
    rig->cancelRadioCW();
    release = true;
    ASSERT_TRUE(sendQueue->drain());
    // mid(2) skips the first batch and its stop. Only the new stop remains, so the waiting QRL was
    // dropped rather than sent late.
    EXPECT_EQ(commands.calls().mid(2), QStringList{QStringLiteral("stop")});

    // Called on the send queue (the keyer's own), the batch runs there at once.
    sendQueue->sync([this] { rig->sendRadioCW(QStringLiteral("TEST")); });
    EXPECT_EQ(commands.calls().last(), QStringLiteral("text TEST wait 1"));

    ASSERT_TRUE(rig->radioCWSpeedRange());
    EXPECT_EQ(rig->radioCWSpeedRange()->highest, 60);

    // Clears the link's flag directly, so the port is found closed without the controller having
    // closed it.
    link.open = false;
    LogCapture log;
    rig->sendRadioCW(QStringLiteral("QRZ"));
    ASSERT_TRUE(sendQueue->drain());
    // Still the four entries from before: a text, two stops and TEST. QRZ appears only in the log,
    // as 3 characters not sent.
    EXPECT_EQ(commands.calls().size(), 4);
    EXPECT_TRUE(log.contains(QStringLiteral("sendRadioCW:the radio's port is not open, 3 characters not sent")));
}

// The fake would offer 4 to 60 words a minute to any model, so the missing range, like the missing
// text and stop, is the controller's own decision from the model.
TEST_F(RadioCWController, AModelWithoutRadioCWSendsNothingAndOffersNoRange)
{
    open(radioCWTs50);
    rig->sendRadioCW(QStringLiteral("CQ"));
    rig->cancelRadioCW();
    ASSERT_TRUE(sendQueue->drain());
    EXPECT_TRUE(commands.calls().isEmpty());
    EXPECT_FALSE(rig->radioCWSpeedRange());
}

TEST_F(RadioCWController, ThePollReadsTheDecodedTextOfTheElecraftRadiosOnly)
{
    for (int type : {radioCWK3, radioCWTs2000}) {
        commands.decodedReads = 0;
        open(type);
        poll();
        poll();
        // Two polls give two reads for the K3 and none for the TS-2000. The exact count also shows
        // that opening the rig reads no decoded text.
        EXPECT_EQ(commands.decodedReads, type == radioCWK3 ? 2 : 0) << type;
        // The old controller goes before its flag is cleared, so the next open() waits for the new
        // controller's timer and is not satisfied by the old one.
        rig.reset();
        timerStarted = false;
    }
}
