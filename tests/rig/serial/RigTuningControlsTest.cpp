// The rig window's tuning controls driving a TS-590S fake over a socat pty
// pair: operator events with their modifier keys go in, Kenwood commands
// come out.

#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "rig/core/FrequencyStepperControls.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/PopUpButton.h"
#include "rig/core/RigSplitWindow.h"
#include "rig/core/RigTuningPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/serial/KenwoodTestRig.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

constexpr const char *receiving = "IF00014020000     +000000000020000000;";
constexpr const char *transmitting = "IF00014020000     +000000000120000000;";

// A TS-590S on the fake, keyed by CAT command, with the tuning delays held
// until the test runs them.
class TuningRig
{
public:
    struct Delay
    {
        double seconds;
        std::function<void()> job;
    };

    bool start(const QByteArray &status = receiving, const QStringList &more = {})
    {
        KenwoodTestRig::Options options;
        options.model = QStringLiteral("Kenwood TS-590S");
        options.status = status;
        options.fakeArguments = KenwoodTestRig::ts590Answers(QStringLiteral("1.04")) + more;
        options.beforeController = [this](MyRadioController::Services &services) {
            services.beep = [this] { ++beeps; };
        };
        bool chosen = false;
        options.beforeSwitchOn = [this, &chosen](KenwoodTestRig &kenwood) {
            kenwood.rig().setTuningTimer([this](double seconds, std::function<void()> job) {
                delays.push_back({seconds, std::move(job)});
            });
            chosen = kenwood.choose(QStringLiteral("ptt_method"), QStringLiteral("CAT command"))
                     && kenwood.choose(QStringLiteral("radio_ptt_tx_parameter"), QStringLiteral("None"));
            kenwood.window().show();
        };
        return m_kenwood.start(std::move(options)) && chosen
            && TestWait::until([this] { return pane().radioControlsEnabled(); });
    }

    MyRadioController &rig() { return m_kenwood.rig(); }
    RigWindow &window() { return m_kenwood.window(); }
    RigTuningPanel &pane() { return *window().tuningPane(); }
    QStringList sent() const { return m_kenwood.sent(); }
    bool received(const QString &command, int times = 1) const { return m_kenwood.received(command, times); }
    // Two more polls: the radio's own frequency is the controller's again.
    bool settle() const
    {
        const int polls = sent().count(QStringLiteral("IF;"));
        return TestWait::until([&] { return sent().count(QStringLiteral("IF;")) >= polls + 2; });
    }
    // The frequency commands the fake received, in order.
    QStringList tunes() const { return sent().filter(QRegularExpression(QStringLiteral("^FA\\d+;$"))); }

    int beeps = 0;
    std::vector<Delay> delays;

private:
    KenwoodTestRig m_kenwood;
};

void turnWheel(QWidget *widget, int angle, Qt::KeyboardModifiers modifiers)
{
    const QPointF centre = QPointF(widget->rect().center());
    QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// A move with the button held and the keys given; the test library's own
// move carries no keys.
void dragWithKeys(QWidget *widget, QPoint to, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(to), QPointF(widget->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST(RigTuningControls, StepperClicksStepByTheirModifierKeys)
{
    TuningRig rig;
    ASSERT_TRUE(rig.start());
    FrequencyStepperControls *stepper = rig.pane().frequencyStepper();
    struct Case
    {
        QToolButton *button;
        Qt::KeyboardModifiers modifiers;
        const char *command;
    };
    const Case cases[] = {
        {stepper->upButton(), Qt::ShiftModifier | Qt::ControlModifier, "FA00014020001;"},
        {stepper->upButton(), Qt::ShiftModifier, "FA00014020010;"},
        {stepper->downButton(), Qt::NoModifier, "FA00014019900;"},
        {stepper->upButton(), Qt::MetaModifier, "FA00014021000;"},
        {stepper->upButton(), Qt::AltModifier, "FA00014030000;"},
        {stepper->upButton(), Qt::ControlModifier, "FA00014120000;"},
    };
    for (const Case &c : cases) {
        // The radio still reports 14.020 MHz: each click counts from there.
        ASSERT_TRUE(TestWait::until([&] { return rig.rig().radioReport().rxCycles == 14020000; }));
        QTest::mouseClick(c.button, Qt::LeftButton, c.modifiers);
        EXPECT_TRUE(rig.received(QString::fromLatin1(c.command))) << c.command << ' ' << rig.tunes().join(' ').toStdString();
    }
}

TEST(RigTuningControls, StepperAndSliderRefuseAFrequencyBelowZero)
{
    TuningRig rig;
    ASSERT_TRUE(rig.start("IF00000050000     +000000000020000000;"));
    FrequencyStepperControls *stepper = rig.pane().frequencyStepper();
    QTest::mouseClick(stepper->downButton(), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(rig.beeps, 1);

    // Dragged 1 step of 100 kHz down from 50 kHz: refused, the poll comes back.
    rig.rig().frequencySliderChanged(FrequencySliderGesture::Input::Press, 0, Qt::ControlModifier);
    rig.rig().frequencySliderChanged(FrequencySliderGesture::Input::Drag, -1, Qt::ControlModifier);
    EXPECT_EQ(rig.beeps, 2);
    rig.rig().frequencySliderChanged(FrequencySliderGesture::Input::Release, -1, Qt::ControlModifier);
    ASSERT_EQ(rig.delays.size(), 1u);
    rig.delays.back().job();
    EXPECT_FALSE(rig.rig().pollingDisabled());

    // The next allowed step is the first frequency the radio hears.
    QTest::mouseClick(stepper->upButton(), Qt::LeftButton, Qt::MetaModifier);
    ASSERT_TRUE(rig.received(QStringLiteral("FA00000051000;")));
    EXPECT_EQ(rig.tunes(), QStringList{QStringLiteral("FA00000051000;")});
}

TEST(RigTuningControls, SliderDragTunesFromThePressAndReleaseRestoresThePoll)
{
    TuningRig rig;
    ASSERT_TRUE(rig.start());
    QSlider *slider = rig.pane().frequencySlider();
    const QPoint centre = slider->rect().center();
    QTest::mousePress(slider, Qt::LeftButton, Qt::MetaModifier, centre);
    EXPECT_TRUE(rig.rig().pollingDisabled());
    dragWithKeys(slider, centre + QPoint(slider->width() / 8, 0), Qt::MetaModifier);
    const int first = slider->value();
    ASSERT_GT(first, 0);
    dragWithKeys(slider, centre + QPoint(slider->width() / 4, 0), Qt::MetaModifier);
    const int second = slider->value();
    ASSERT_GT(second, first);
    // Both absolute from 14.020 MHz in 1 kHz steps, not from the last send.
    EXPECT_TRUE(rig.received(QStringLiteral("FA%1;").arg(14020000 + first * 1000, 11, 10, QLatin1Char('0'))));
    EXPECT_TRUE(rig.received(QStringLiteral("FA%1;").arg(14020000 + second * 1000, 11, 10, QLatin1Char('0'))));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::MetaModifier, centre + QPoint(slider->width() / 4, 0));
    ASSERT_EQ(rig.delays.size(), 1u);
    EXPECT_DOUBLE_EQ(rig.delays.back().seconds, 0.001);
    EXPECT_TRUE(rig.rig().pollingDisabled());
    rig.delays.back().job();
    EXPECT_FALSE(rig.rig().pollingDisabled());
    EXPECT_EQ(slider->value(), 0);
}

TEST(RigTuningControls, WheelNotchesFormOneGestureEndedTwoSecondsAfterTheLast)
{
    TuningRig rig;
    ASSERT_TRUE(rig.start());
    ManualClock clock(QDateTime(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc()));
    QSlider *slider = rig.pane().frequencySlider();
    turnWheel(slider, 120, Qt::AltModifier);
    EXPECT_TRUE(rig.received(QStringLiteral("FA00014030000;")));
    clock.advanceSeconds(1.0);
    turnWheel(slider, 120, Qt::AltModifier);
    EXPECT_TRUE(rig.received(QStringLiteral("FA00014040000;")));
    ASSERT_EQ(rig.delays.size(), 2u);
    EXPECT_DOUBLE_EQ(rig.delays.back().seconds, 2.0);
    // The first notch's end was replaced by the second's.
    rig.delays.front().job();
    EXPECT_TRUE(rig.rig().pollingDisabled());
    rig.delays.back().job();
    EXPECT_FALSE(rig.rig().pollingDisabled());
    EXPECT_EQ(slider->value(), 0);

    // A key moving the slider is no gesture of its own: it ends as a release does.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_TRUE(rig.rig().pollingDisabled());
    ASSERT_EQ(rig.delays.size(), 3u);
    rig.delays.back().job();
    EXPECT_FALSE(rig.rig().pollingDisabled());
}

TEST(RigTuningControls, TypedFrequencyVfoSplitAndModeReachTheRadio)
{
    TuningRig rig;
    ASSERT_TRUE(rig.start());
    QLineEdit *field = rig.window().frequencyDisplay();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("14.074"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(rig.received(QStringLiteral("FA00014074000;")));
    ASSERT_TRUE(rig.settle());

    // Titles shorter than five characters choose nothing.
    rig.rig().vfoDisplayPopUpChanged(QStringLiteral("VFO"));
    QComboBox *vfos = rig.window().vfoPopUp();
    const int vfoB = vfos->findText(QStringLiteral("VFO B"));
    ASSERT_GE(vfoB, 0);
    emit vfos->activated(vfoB);
    EXPECT_TRUE(rig.received(QStringLiteral("FR1;")));
    EXPECT_EQ(rig.sent().filter(QStringLiteral("FR")).size(), 1);
    ASSERT_TRUE(rig.settle());

    PopUpButton *split = rig.window().splitPopUp();
    ASSERT_TRUE(TestWait::until([&] { return split->isEnabled(); }));
    emit split->activated(6);
    EXPECT_TRUE(rig.pane().splitWindow()->isVisible());
    emit split->activated(4);
    // The Kenwood way: the other VFO takes the transmit frequency.
    EXPECT_TRUE(rig.received(QStringLiteral("FB00014025000;")));
    ASSERT_TRUE(rig.settle());
    // The split window's offset goes the same way; letters are refused there.
    RigSplitWindow *window = rig.pane().splitWindow();
    window->splitkHzTextField()->setText(QStringLiteral("-2"));
    window->okButton()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(rig.received(QStringLiteral("FB00014018000;")));

    QComboBox *modes = rig.window().modeDisplayPopUp();
    const int cw = modes->findData(QStringLiteral("CW"));
    ASSERT_GE(cw, 0);
    modes->setCurrentIndex(cw);
    emit modes->activated(cw);
    EXPECT_TRUE(rig.received(QStringLiteral("MD3;")));
}

TEST(RigTuningControls, MoxReleasesAfterItsTimeOutAndALaterMoxKeepsItsOwn)
{
    TuningRig rig;
    const QString tx = QStringLiteral("TX;=IF;=") + QString::fromLatin1(transmitting);
    const QString rx = QStringLiteral("RX;=IF;=") + QString::fromLatin1(receiving);
    ASSERT_TRUE(rig.start(receiving, {QStringLiteral("--after"), tx, QStringLiteral("--after"), rx}));
    auto transmittingNow = [&] { return rig.rig().radioReport().RXTX == '1'; };
    auto receivingNow = [&] { return rig.rig().radioReport().RXTX == '0'; };

    // The TS-590S has no tuner the program starts: the button is MOX.
    rig.window().pollButton()->click();
    ASSERT_TRUE(rig.received(QStringLiteral("TX;")));
    ASSERT_TRUE(TestWait::until(transmittingNow));
    ASSERT_EQ(rig.delays.size(), 1u);
    EXPECT_DOUBLE_EQ(rig.delays[0].seconds, 15.0);
    EXPECT_TRUE(TestWait::until([&] { return rig.pane().pttToggledMenuItem()->isChecked(); }));

    QAction *mox = rig.pane().pttToggledMenuItem();
    mox->trigger();
    ASSERT_TRUE(rig.received(QStringLiteral("RX;")));
    ASSERT_TRUE(TestWait::until(receivingNow));
    mox->trigger();
    ASSERT_TRUE(rig.received(QStringLiteral("TX;"), 2));
    ASSERT_TRUE(TestWait::until(transmittingNow));
    ASSERT_EQ(rig.delays.size(), 2u);

    // The first MOX's time-out passes during the second: it must not end it.
    rig.delays[0].job();
    EXPECT_TRUE(transmittingNow());
    rig.delays[1].job();
    EXPECT_TRUE(rig.received(QStringLiteral("RX;"), 2));

    // A time-out of 0 keeps MOX on until the operator ends it.
    ASSERT_TRUE(TestWait::until(receivingNow));
    Preferences().setInt(QStringLiteral("mox_timeout_seconds"), 0);
    mox->trigger();
    ASSERT_TRUE(rig.received(QStringLiteral("TX;"), 3));
    EXPECT_EQ(rig.delays.size(), 2u);
}
