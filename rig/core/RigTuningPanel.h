#pragma once

#include "rig/core/FrequencySliderGesture.h"

#include <QWidget>

class FrequencyStepperControls;
class QAction;
class QComboBox;
class QMenu;
class QSlider;
class QToolButton;
class RigSplitWindow;

// The rig window's hand-tuning controls: the frequency stepper and slider,
// volume and squelch with their menu commands, the MOX command and the split
// window. It only reports what the operator did, with the modifier keys of
// the event that did it; the rig controller decides what reaches the radio.
// Everything here is disabled while no radio is connected, and volume and
// squelch stay disabled for a radio that cannot set them.
class RigTuningPanel : public QWidget
{
    Q_OBJECT

public:
    using SliderInput = FrequencySliderGesture::Input;

    explicit RigTuningPanel(QWidget *parent = nullptr);
    ~RigTuningPanel() override;

    FrequencyStepperControls *frequencyStepper() const { return m_stepper; }
    QSlider *frequencySlider() const { return m_frequencySlider; }
    QSlider *volumeSlider() const { return m_volume; }
    QSlider *squelchSlider() const { return m_squelch; }
    RigSplitWindow *splitWindow() const { return m_splitWindow; }
    QAction *volumeUpMenuItem() const { return m_volumeUp; }
    QAction *volumeDownMenuItem() const { return m_volumeDown; }
    QAction *squelchUpMenuItem() const { return m_squelchUp; }
    QAction *squelchDownMenuItem() const { return m_squelchDown; }
    QAction *pttToggledMenuItem() const { return m_ptt; }
    QAction *focusVFOMenuItem() const { return m_focusVFO; }
    // The menu holding the commands above; app/ puts it in the menu bar.
    QMenu *tuningMenu() const { return m_menu; }

    // The pane is enabled and disabled with this control (the window's
    // frequency field, which follows the connection).
    void followEnabledState(QWidget *control);
    void setRadioControlsEnabled(bool connected);
    void setVolumeAndSquelchSupported(bool supported);
    bool radioControlsEnabled() const { return m_connected; }

    // The window's own pop-ups and buttons whose choices this panel reports
    // (the VFO, split and mode pop-ups, the tune/MOX button, the second
    // receiver's button).
    void takeWindowControls(QComboBox *vfo, QComboBox *split, QComboBox *modes, QToolButton *pollButton,
                            QToolButton *secondReceiver);
    void setSecondReceiverSupported(bool supported);
    // The poll's transmit state, as the MOX command's check mark.
    void showTransmitting(bool transmitting);
    void openSplitWindow();

    // The end of a slider gesture: the slider goes back to 0.
    void resetFrequencySlider();
    void volumeUp() { moveLevel(m_volume, 5); }
    void volumeDown() { moveLevel(m_volume, -5); }
    void squelchUp() { moveLevel(m_squelch, 5); }
    void squelchDown() { moveLevel(m_squelch, -5); }
    void focusVFO();

signals:
    void frequencyStepperChanged(int clicks, Qt::KeyboardModifiers modifiers);
    void frequencySliderChanged(FrequencySliderGesture::Input input, int value, Qt::KeyboardModifiers modifiers);
    void volumeSliderChanged(int value);
    void squelchSliderChanged(int value);
    void pttMenuSelected();
    void splitChosen(double kilohertz);
    void vfoDisplayPopUpChanged(const QString &title);
    void splitDisplayPopUpChanged(int item);
    void modeDisplayPopUpChanged();
    void pollButtonPressed();
    void secondReceiverButtonPushed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *makeAction(const QString &name, const QString &title, const QKeySequence &shortcut);
    void moveLevel(QSlider *slider, int by);
    void applyEnabledState();
    void frequencySliderValueChanged(int value);
    bool frequencySliderEvent(QEvent *event);

    FrequencyStepperControls *m_stepper = nullptr;
    QSlider *m_frequencySlider = nullptr;
    QSlider *m_volume = nullptr;
    QSlider *m_squelch = nullptr;
    RigSplitWindow *m_splitWindow = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_volumeUp = nullptr;
    QAction *m_volumeDown = nullptr;
    QAction *m_squelchUp = nullptr;
    QAction *m_squelchDown = nullptr;
    QAction *m_ptt = nullptr;
    QAction *m_focusVFO = nullptr;
    QWidget *m_followed = nullptr;
    QToolButton *m_secondReceiver = nullptr;
    bool m_connected = false;
    bool m_volumeAndSquelch = false;
    // The event the frequency slider is handling, and its keys.
    SliderInput m_sliderInput = SliderInput::Other;
    Qt::KeyboardModifiers m_sliderModifiers;
    bool m_resettingSlider = false;
    int m_wheelRemainder = 0;
};
