// The call stack, posting a spot and the speed log as the running program
// offers them: the entry panel's controls and the Log menu's items, wired to
// the delegate's radio and cluster.

#include "app/AppCallStack.h"
#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppSpotPosting.h"
#include "log/entry/CallStackControls.h"
#include "app/MainWindow.h"
#include "log/entry/EntryPanelView.h"
#include "log/entry/LookupController.h"
#include "log/entry/SpotComposer.h"
#include "log/entry/SpotWindow.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "tests/support/AppTestSupport.h"
#include "tests/app/CallRecorder.h"
#include "tests/app/RecordingControllers.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A fake radio and a fake cluster write the commands they receive into one shared recorder, and
// the tests compare that record with what the operator did. The fixture puts the radio into a
// fresh controller before each test, while the cluster stays out until a test installs it. Tests
// fill the entry panel, click its real controls, drain the main queue where the effect arrives
// later, then read the recorder, the preferences or the alerts.
struct SplitRig : NullRigControl
{
    explicit SplitRig(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    bool portIsOpen() const override { return true; }
    bool canTune(double) const override { return true; }
    // This and the text form below must agree: the tests expect the same 5 in the stored stack
    // entry and as the 5 kHz offset in the spot line.
    double getSplitKhz() const override { return 5.0; }
    QString currentSplitKhz() const override { return QStringLiteral("5"); }
    void setHertzQueued(quint64 hertz) override { calls.add(QStringLiteral("rig.setHertzQueued:%1").arg(hertz)); }
    void queueTuneWithFrequency(double megahertz) override
    {
        calls.add(QStringLiteral("rig.queueTuneWithFrequency:%1").arg(megahertz));
    }
    void queueSplitkHz(double kilohertz) override { calls.add(QStringLiteral("rig.queueSplitkHz:%1").arg(kilohertz)); }
};

struct StackAndSpotCommandsTest : ::testing::Test
{
    StandardErrorGuard keepStandardError;
    std::unique_ptr<AppController> app;
    // Declared before the two fakes because both take a reference to it when they are constructed.
    CallRecorder calls;
    SplitRig rig{calls};
    RecordingClusterControl cluster{calls};

    void SetUp() override
    {
        clearPreferenceStore();
        app = std::make_unique<AppController>();
        app->setTerminateHandler([](int) {});
        app->controllers().rig = &rig;
    }
    void TearDown() override
    {
        // Work still queued runs while the controller exists; the controller then goes before the
        // fakes it points to, which are members of this fixture.
        DispatchQueue::main()->drain();
        app.reset();
        clearPreferenceStore();
    }
    LookupController &panel() const { return *app->entryPanel()->lookupController(); }
    // Gives null for an unknown name, so a test can report which item is absent.
    QAction *logMenuItem(const QString &name) const
    {
        for (QAction *action : app->mainWindow()->logMenu()->actions())
            if (action->objectName() == name)
                return action;
        return nullptr;
    }
};

TEST_F(StackAndSpotCommandsTest, ThePanelAndTheLogMenuOfferTheStackSpottingAndTheSpeedLog)
{
    EntryPanelView *view = app->entryPanel()->view();
    // The lookup needs both the object name and the widget class to match, so changing either one
    // fails here.
    EXPECT_NE(view->findChild<QComboBox *>(QStringLiteral("stackListPopup")), nullptr);
    EXPECT_NE(view->findChild<QPushButton *>(QStringLiteral("addToStackButton")), nullptr);
    EXPECT_NE(view->findChild<QPushButton *>(QStringLiteral("spotButton")), nullptr);
    for (const char *name : {"spotStationMenuItem", "spotSelectedQSOMenuItem", "startSpeedLogMenuItem"})
        EXPECT_NE(logMenuItem(QLatin1String(name)), nullptr) << name;
}

TEST_F(StackAndSpotCommandsTest, APushedStationIsStoredAndChoosingItTunesTheRadioWithoutAnUnchangedSplit)
{
    panel().setText(EntryField::callSignTextField, QStringLiteral("K1ABC"));
    panel().setText(EntryField::megahertzTextField, QStringLiteral("14.025.00"));
    CallStackControls *controls = app->callStack()->controls();
    controls->addToStackButton()->click();
    EXPECT_EQ(Preferences().stringListValue(QStringLiteral("stacking_popup_list")),
              QStringList{QStringLiteral("K1ABC 14.025.00 5")});

    // Drops whatever pushing the station recorded, so the list below holds only what choosing it
    // causes.
    calls.clear();
    // Emitted by hand because changing a combo box's index from code does not send this signal.
    // Index 1 is the station just pushed.
    emit controls->stackListPopup()->activated(1);
    DispatchQueue::main()->drain();
    // The rig tunes in the band plan's mode.
    EXPECT_EQ(calls.names(), QStringList{QStringLiteral("rig.queueTuneWithFrequency:14.025")});
}

TEST_F(StackAndSpotCommandsTest, WithoutAClusterASpotIsRefusedAndALoggedInOneGetsTheLine)
{
    RecordingAlertPresenter alerts;
    panel().setText(EntryField::callSignTextField, QStringLiteral("K1ABC"));
    panel().setText(EntryField::megahertzTextField, QStringLiteral("14.025.00"));
    AppSpotPosting *posting = app->spotPosting();
    posting->spotButton()->click();
    DispatchQueue::main()->drain();
    // Stops the test here if no alert came, since the next line reads the first one.
    ASSERT_EQ(alerts.alerts().size(), 1);
    EXPECT_EQ(alerts.alerts().first().message, QStringLiteral("No DXCluster"));

    cluster.loggedInAnswer = true;
    app->controllers().cluster = &cluster;
    posting->spotButton()->click();
    SpotWindow *window = posting->spotWindow();
    // The typed 14.025.00 MHz becomes 14025.0 kHz, and the rig's 5 kHz split gives 14025 + 5 =
    // 14030.0 after QSX.
    EXPECT_EQ(window->spotTextField()->text(), QStringLiteral("dx 14025.0 K1ABC QSX 14030.0"));
    window->spotSendButton()->click();
    EXPECT_EQ(calls.count(QStringLiteral("cluster.sendClusterSpot:dx 14025.0 K1ABC QSX 14030.0")), 1);
}

} // namespace
