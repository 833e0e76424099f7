/*
 * Drives the tuning panel, the split window and the rig window as real widgets without a radio,
 * and checks what they enable, show and emit. The panel and split tests build their widget alone
 * and count its signals with QSignalSpy. The other two tests take the window from a controller
 * built by makeTuningPaneRig, whose services point at a temporary directory given by the test.
 * Nearly all checks follow the action directly, because the widgets react within the call; the
 * layout test alone runs the event loop before it measures.
 */
#include "rig/core/RigTuningPanel.h"

#include "rig/core/FrequencyStepperControls.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigSplitWindow.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The directory is captured by value, so the path services still work after this function has
// returned. The manual callback receives the frequency and the mode as text; a test that chooses
// no mode may pass an empty function, as the layout test does.
std::unique_ptr<MyRadioController> makeTuningPaneRig(const QString &dir, std::function<void(const QString &, const QString &)> manual)
{
    MyRadioController::Services services{nullptr, [dir] { return dir; }, [dir] { return dir; }, [] {},
                                         TestEnvironment::sourceDir() + QStringLiteral("/data_files"),
                                         QStringLiteral("1.0")};
    services.devRoot = dir + QStringLiteral("/dev");
    services.radioSetsPath = dir + QStringLiteral("/sets.plist");
    services.manualFrequencyChange = std::move(manual);
    return std::make_unique<MyRadioController>(std::move(services));
}

} // namespace

TEST(RigTuningPanel, NothingWorksWithoutARadioWhateverTheModelCanDo)
{
    // Stands for the widget whose enabled state the pane copies. It is declared before the pane,
    // so it is still alive while the pane is destroyed.
    QLineEdit followed;
    RigTuningPanel pane;
    pane.setVolumeAndSquelchSupported(true);
    pane.followEnabledState(&followed);
    // Reads the states in a fixed order, sliders first, so one comparison covers all six controls
    // and the position of a wrong value tells which one it is.
    auto levelControls = [&] {
        return std::vector<bool>{pane.volumeSlider()->isEnabled(), pane.squelchSlider()->isEnabled(),
                                 pane.volumeUpMenuItem()->isEnabled(), pane.volumeDownMenuItem()->isEnabled(),
                                 pane.squelchUpMenuItem()->isEnabled(), pane.squelchDownMenuItem()->isEnabled()};
    };
    const std::vector<bool> allOn(6, true), allOff(6, false);
    // A new line edit is enabled, so the controls have to be on before any change of state has
    // been reported.
    EXPECT_EQ(levelControls(), allOn);

    // Qt delivers the enabled change within setEnabled, so the pane can be checked without running
    // the event loop.
    followed.setEnabled(false);
    EXPECT_EQ(levelControls(), allOff);
    EXPECT_FALSE(pane.frequencyStepper()->isEnabled());
    EXPECT_FALSE(pane.frequencySlider()->isEnabled());
    EXPECT_FALSE(pane.pttToggledMenuItem()->isEnabled());

    // Connected, a radio without volume and squelch keeps them off.
    followed.setEnabled(true);
    pane.setVolumeAndSquelchSupported(false);
    EXPECT_EQ(levelControls(), allOff);
    EXPECT_TRUE(pane.frequencyStepper()->isEnabled());
    EXPECT_TRUE(pane.pttToggledMenuItem()->isEnabled());
}

TEST(RigTuningPanel, EventsCarryTheirOwnModifierKeys)
{
    RigTuningPanel pane;
    // No widget is followed in this test, so the controls are switched on directly.
    pane.setRadioControlsEnabled(true);
    pane.setVolumeAndSquelchSupported(true);
    // mouseClick without a position aims at the button's centre, so the pane is shown first to
    // have its layout done.
    pane.show();
    QSignalSpy steps(&pane, &RigTuningPanel::frequencyStepperChanged);
    // The modifiers travel in the synthetic event. The signal has to pass them on with the
    // direction: the down button gives -1 and the Up key gives 1.
    QTest::mouseClick(pane.frequencyStepper()->downButton(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    pane.frequencyStepper()->setFocus();
    QTest::keyClick(pane.frequencyStepper(), Qt::Key_Up, Qt::AltModifier);
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0][0].toInt(), -1);
    EXPECT_EQ(steps[0][1].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(steps[1][0].toInt(), 1);
    // Only the Alt bit is tested, so other flags in the key event do not matter.
    EXPECT_TRUE(steps[1][1].value<Qt::KeyboardModifiers>() & Qt::AltModifier);

    // The level commands move by 5 within the slider's range and always tell.
    QSignalSpy volume(&pane, &RigTuningPanel::volumeSliderChanged);
    // This change is the first of the four signals. The commands then give 253 + 5 = 258, held at
    // 255, then 255 again, and 255 - 5 = 250; the second press is reported although the value
    // stays the same.
    pane.volumeSlider()->setValue(253);
    pane.volumeUpMenuItem()->trigger();
    pane.volumeUpMenuItem()->trigger();
    pane.volumeDownMenuItem()->trigger();
    ASSERT_EQ(volume.size(), 4);
    EXPECT_EQ(volume[1][0].toInt(), 255);
    EXPECT_EQ(volume[2][0].toInt(), 255);
    EXPECT_EQ(volume[3][0].toInt(), 250);
}

TEST(RigTuningPanel, SplitWindowKeepsTextThatIsNotANumber)
{
    RigSplitWindow window;
    QSignalSpy chosen(&window, &RigSplitWindow::splitChosen);
    window.show();
    for (const char *text : {"abc", "5k", "", "inf"}) {
        window.splitkHzTextField()->setText(QString::fromLatin1(text));
        window.okButton()->click();
        EXPECT_TRUE(window.isVisible()) << text;
        EXPECT_EQ(window.splitkHzTextField()->text(), QString::fromLatin1(text));
        EXPECT_FALSE(window.messageTextField()->text().isEmpty()) << text;
    }
    EXPECT_EQ(chosen.size(), 0);
    // Blanks around the number and a negative split are both accepted. The accepted entry also
    // clears the message left by the refused ones.
    window.splitkHzTextField()->setText(QStringLiteral(" -1.5 "));
    window.okButton()->click();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_DOUBLE_EQ(chosen[0][0].toDouble(), -1.5);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.messageTextField()->text().isEmpty());
    window.show();
    // Cancel has to close the window without a second signal, so the count stays at 1.
    window.cancelButton()->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(chosen.size(), 1);
}

TEST(RigTuningPanel, ModeChosenWithoutARadioGoesToTheEntryPanel)
{
    clearPreferences();
    QString megahertz, mode;
    auto rig = makeTuningPaneRig(TestEnvironment::makeTempDir(QStringLiteral("tuning-pane")),
                       [&](const QString &m, const QString &name) { megahertz = m, mode = name; });
    RigWindow *window = rig->window();
    // The window shows three decimals, and the callback below is expected to get the same
    // frequency filled up to five.
    window->showFrequencyText(QStringLiteral("14.074"));
    QComboBox *modes = window->modeDisplayPopUp();
    const int cw = modes->findData(QStringLiteral("CW"));
    ASSERT_GE(cw, 0);
    modes->setCurrentIndex(cw);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it itself.
    emit modes->activated(cw);
    EXPECT_EQ(megahertz, QStringLiteral("14.07400"));
    EXPECT_EQ(mode, QStringLiteral("CW"));
    // And the tuning pane stays off with the radio.
    EXPECT_FALSE(window->tuningPane()->frequencySlider()->isEnabled());
}

// The poll and echo lamps had no place in the window and were drawn at its
// top-left corner, over the "Frequency:" label; the on/off switch lay at the
// bottom of the scrolled settings pane. Each now has a place of its own and
// the switch heads the window, outside the scrolled pane.
TEST(RigWindowLayout, LampsHaveTheirOwnPlaceAndTheSwitchHeadsTheWindow)
{
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("rig_window_layout"));
    std::unique_ptr<MyRadioController> rig = makeTuningPaneRig(dir, {});
    RigWindow *window = rig->window();
    window->show();
    const QImage lamp(12, 12, QImage::Format_ARGB32);
    window->flashPollLamp(lamp, lamp, 10);
    window->flashEchoLamp(lamp, lamp, 10);
    // Lets pending layout requests run, so that the rectangles measured below are final.
    QApplication::processEvents();

    // Brings widgets with different parents into the window's coordinates, where their rectangles
    // can be compared.
    auto inWindow = [window](const QWidget *widget) {
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    };
    const QWidget *frequency = window->frequencyDisplay();
    const QLabel *frequencyLabel = nullptr;
    // The label is found by its text, so a changed caption stops the test at the assertion below.
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("Frequency:"))
            frequencyLabel = label;
    }
    ASSERT_NE(frequencyLabel, nullptr);
    // The united rectangle also covers the gap between the label and the display.
    const QRect frequencyRow = inWindow(frequency).united(inWindow(frequencyLabel));
    for (const QToolButton *button : {window->pollButton(), window->echoButton()}) {
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        EXPECT_FALSE(inWindow(button).intersects(frequencyRow)) << button->objectName().toStdString();
    }
    QCheckBox *rigSwitch = window->settingsPanel()->rigControlCheckBox();
    EXPECT_TRUE(rigSwitch->isVisible());
    EXPECT_FALSE(window->tabs()->isAncestorOf(rigSwitch));
    // y grows downwards, so a bottom edge smaller than the top edge of the display means that the
    // switch lies wholly above it.
    EXPECT_LT(inWindow(rigSwitch).bottom(), inWindow(frequency).top());
    // The lamps stand in the switch's row, not over the labels below it.
    EXPECT_LT(inWindow(window->pollButton()).bottom(), inWindow(frequency).top());
}
