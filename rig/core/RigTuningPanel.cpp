/*
 * Turns the operator's use of the tuning sliders, the stepper, the tuning menu and a few controls
 * lent by the window into signals. The frequency slider is the involved part: an event filter
 * notes which input is coming, the slider then changes its value, and the value handler reports it
 * with that input's kind and modifier keys. Two flags, connected and levels supported, together
 * decide what is enabled. State from outside comes in through the setters and the followed
 * control, and showing it does not send a request back.
 */
#include "rig/core/RigTuningPanel.h"

#include "rig/core/FrequencyStepperControls.h"
#include "rig/core/RigSplitWindow.h"

#include <QAction>
#include <QComboBox>
#include <QToolButton>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QWheelEvent>

namespace {

// Steps either side of the frequency the gesture began at.
constexpr int sliderSteps = 50;
// Qt gives wheel angles in eighths of a degree, and a usual wheel turns 15 degrees a notch: 15 * 8
// = 120.
constexpr int wheelNotch = 120;

QSlider *makeSlider(QWidget *parent, const QString &name, int minimum, int maximum)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(minimum, maximum);
    return slider;
}

} // namespace

RigTuningPanel::RigTuningPanel(QWidget *parent)
    : QWidget(parent)
    , m_stepper(new FrequencyStepperControls(this))
    , m_frequencySlider(makeSlider(this, QStringLiteral("frequencySlider"), -sliderSteps, sliderSteps))
    , m_volume(makeSlider(this, QStringLiteral("volumeSlider"), 0, 255))
    , m_squelch(makeSlider(this, QStringLiteral("squelchSlider"), 0, 255))
    , m_splitWindow(new RigSplitWindow(this))
    , m_menu(new QMenu(tr("Tuning"), this))
{
    setObjectName(QStringLiteral("rigTuningPane"));
    m_menu->setObjectName(QStringLiteral("tuningMenu"));
    m_frequencySlider->setToolTip(tr("Drag or turn the wheel to tune; the modifier keys choose the step"));
    m_frequencySlider->setPageStep(5);
    // The filter runs before the slider's own handling, which is what lets the panel note the
    // input first.
    m_frequencySlider->installEventFilter(this);
    connect(m_stepper, &FrequencyStepperControls::stepped, this, &RigTuningPanel::frequencyStepperChanged);
    connect(m_frequencySlider, &QSlider::valueChanged, this, &RigTuningPanel::frequencySliderValueChanged);
    connect(m_volume, &QSlider::valueChanged, this, &RigTuningPanel::volumeSliderChanged);
    connect(m_squelch, &QSlider::valueChanged, this, &RigTuningPanel::squelchSliderChanged);
    connect(m_splitWindow, &RigSplitWindow::splitChosen, this, &RigTuningPanel::splitChosen);

    m_volumeUp = makeAction(QStringLiteral("volumeUpMenuItem"), tr("Volume Up"), QKeySequence());
    m_volumeDown = makeAction(QStringLiteral("volumeDownMenuItem"), tr("Volume Down"), QKeySequence());
    m_squelchUp = makeAction(QStringLiteral("squelchUpMenuItem"), tr("Squelch Up"), QKeySequence());
    m_squelchDown = makeAction(QStringLiteral("squelchDownMenuItem"), tr("Squelch Down"), QKeySequence());
    m_menu->addSeparator();
    m_ptt = makeAction(QStringLiteral("pttToggledMenuItem"), tr("MOX"), QKeySequence());
    m_ptt->setCheckable(true);
    m_focusVFO = makeAction(QStringLiteral("focusVFOMenuItem"), tr("Focus VFO Stepper"), QKeySequence());
    connect(m_volumeUp, &QAction::triggered, this, &RigTuningPanel::volumeUp);
    connect(m_volumeDown, &QAction::triggered, this, &RigTuningPanel::volumeDown);
    connect(m_squelchUp, &QAction::triggered, this, &RigTuningPanel::squelchUp);
    connect(m_squelchDown, &QAction::triggered, this, &RigTuningPanel::squelchDown);
    // The poll keeps the check mark; the click only asks for the change.
    connect(m_ptt, &QAction::triggered, this, [this](bool) {
        // Qt has already flipped the mark when triggered arrives, so this flips it back: an
        // unchecked item stays unchecked until showTransmitting says otherwise. setChecked does
        // not emit triggered, so there is no loop.
        m_ptt->setChecked(!m_ptt->isChecked());
        emit pttMenuSelected();
    });
    connect(m_focusVFO, &QAction::triggered, this, &RigTuningPanel::focusVFO);

    auto *form = new QFormLayout(this);
    form->addRow(tr("Step:"), m_stepper);
    form->addRow(tr("Tune:"), m_frequencySlider);
    form->addRow(tr("Volume:"), m_volume);
    form->addRow(tr("Squelch:"), m_squelch);
    // Has to come after the sliders and actions are made, as it touches them all.
    applyEnabledState();
}

RigTuningPanel::~RigTuningPanel()
{
    // The destroyed connection in followEnabledState clears m_followed, so a control that went
    // before the panel is not touched here.
    if (m_followed)
        m_followed->removeEventFilter(this);
}

QAction *RigTuningPanel::makeAction(const QString &name, const QString &title, const QKeySequence &shortcut)
{
    QAction *action = m_menu->addAction(title);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    return action;
}

// Connects controls that the window made. The pop-ups use activated, which fires only for the
// operator's choice; with currentIndexChanged, code that selects an item to show the radio's state
// would send that state back as a request.
void RigTuningPanel::takeWindowControls(QComboBox *vfo, QComboBox *split, QComboBox *modes, QToolButton *pollButton,
                                        QToolButton *secondReceiver)
{
    connect(vfo, &QComboBox::activated, this, [this, vfo](int index) { emit vfoDisplayPopUpChanged(vfo->itemText(index)); });
    connect(split, &QComboBox::activated, this, &RigTuningPanel::splitDisplayPopUpChanged);
    connect(modes, &QComboBox::activated, this, [this](int) { emit modeDisplayPopUpChanged(); });
    connect(pollButton, &QToolButton::clicked, this, &RigTuningPanel::pollButtonPressed);
    m_secondReceiver = secondReceiver;
    connect(secondReceiver, &QToolButton::clicked, this, &RigTuningPanel::secondReceiverButtonPushed);
}

void RigTuningPanel::setSecondReceiverSupported(bool supported)
{
    // Null until takeWindowControls has run; a call before that has no effect.
    if (m_secondReceiver)
        m_secondReceiver->setVisible(supported);
}

void RigTuningPanel::showTransmitting(bool transmitting) { m_ptt->setChecked(transmitting); }

// The split window takes the rig window's appearance.
void RigTuningPanel::openSplitWindow()
{
    m_splitWindow->setPalette(window()->palette());
    m_splitWindow->show();
    m_splitWindow->raise();
    m_splitWindow->activateWindow();
}

// Makes the panel's radio controls follow another widget's enabled state. The filter reports only
// later changes, so the present state is read once here.
void RigTuningPanel::followEnabledState(QWidget *control)
{
    m_followed = control;
    control->installEventFilter(this);
    connect(control, &QObject::destroyed, this, [this] { m_followed = nullptr; });
    setRadioControlsEnabled(control->isEnabled());
}

void RigTuningPanel::setRadioControlsEnabled(bool connected)
{
    m_connected = connected;
    applyEnabledState();
}

void RigTuningPanel::setVolumeAndSquelchSupported(bool supported)
{
    m_volumeAndSquelch = supported;
    applyEnabledState();
}

// Whatever the model can do, nothing here works without a radio.
void RigTuningPanel::applyEnabledState()
{
    for (QWidget *control : std::initializer_list<QWidget *>{m_stepper, m_frequencySlider})
        control->setEnabled(m_connected);
    m_ptt->setEnabled(m_connected);
    // Volume and squelch need both flags. Either setter may be called first: support reported
    // while disconnected is remembered and takes effect on connecting.
    const bool levels = m_connected && m_volumeAndSquelch;
    for (QWidget *control : std::initializer_list<QWidget *>{m_volume, m_squelch})
        control->setEnabled(levels);
    for (QAction *action : {m_volumeUp, m_volumeDown, m_squelchUp, m_squelchDown})
        action->setEnabled(levels);
}

// The slider keeps the value within its range; the radio hears the value
// even when the slider was already at its end.
void RigTuningPanel::moveLevel(QSlider *slider, int by)
{
    if (!slider->isEnabled())
        return;
    {
        // Without the blocker a real move would be reported twice, once through valueChanged and
        // once below. With it, 250 moved by 10 stops at 255 and is reported once, and another step
        // up reports 255 again.
        const QSignalBlocker quiet(slider);
        slider->setValue(slider->value() + by);
    }
    if (slider == m_volume)
        emit volumeSliderChanged(slider->value());
    else
        emit squelchSliderChanged(slider->value());
}

void RigTuningPanel::focusVFO()
{
    window()->raise();
    m_stepper->setFocus(Qt::ShortcutFocusReason);
}

// Back to the middle of the range without reporting a tune. setValue emits valueChanged before it
// returns, so the flag is up for exactly that call.
void RigTuningPanel::resetFrequencySlider()
{
    m_resettingSlider = true;
    m_frequencySlider->setValue(0);
    m_resettingSlider = false;
}

bool RigTuningPanel::eventFilter(QObject *watched, QEvent *event)
{
    // EnabledChange arrives after the state has changed, so isEnabled gives the new one. The event
    // still goes on to the control.
    if (watched == m_followed && event->type() == QEvent::EnabledChange)
        setRadioControlsEnabled(m_followed->isEnabled());
    if (watched == m_frequencySlider)
        return frequencySliderEvent(event);
    return QWidget::eventFilter(watched, event);
}

// Notes which input the slider is about to handle, so the value it then
// reports is read with that input's keys. The wheel is handled here: the
// slider's own wheel turns the modifier keys into page steps.
bool RigTuningPanel::frequencySliderEvent(QEvent *event)
{
    // Filters can see events for a disabled slider too; they pass on without starting a gesture.
    if (!m_frequencySlider->isEnabled())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Reported before the slider handles the press, so the value is the one the gesture starts
        // from. If the press itself moves the slider, that value follows as a Drag with the same
        // keys.
        m_sliderInput = SliderInput::Press;
        m_sliderModifiers = mouse->modifiers();
        emit frequencySliderChanged(SliderInput::Press, m_frequencySlider->value(), m_sliderModifiers);
        return false;
    }
    case QEvent::MouseMove:
        // Outside a left-button gesture the pointer only hovers, and its keys must not replace the
        // stored ones.
        if (m_sliderInput == SliderInput::Press || m_sliderInput == SliderInput::Drag)
            m_sliderModifiers = static_cast<QMouseEvent *>(event)->modifiers();
        return false;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A release with no gesture under way is not reported, so each Release has a Press before
        // it.
        if (mouse->button() != Qt::LeftButton || m_sliderInput == SliderInput::Other)
            return false;
        m_sliderInput = SliderInput::Other;
        emit frequencySliderChanged(SliderInput::Release, m_frequencySlider->value(), mouse->modifiers());
        return false;
    }
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        // Fine-grained wheels send parts of a notch, which are saved up: three turns of 50 make
        // 150, giving one notch with 30 left over. The sideways angle counts when there is no
        // vertical one, as some platforms turn the wheel sideways while Alt is held.
        m_wheelRemainder += delta.y() != 0 ? delta.y() : delta.x();
        const int notches = m_wheelRemainder / wheelNotch;
        m_wheelRemainder -= notches * wheelNotch;
        // Still swallowed, or the slider's own wheel handling would act on the partial turn.
        if (notches == 0)
            return true;
        // Keeps the value handler quiet so that the turn is reported once, as Scroll. At the end
        // of the range the value stays at 50, yet the turn is still reported.
        m_resettingSlider = true;
        m_frequencySlider->setValue(m_frequencySlider->value() + notches);
        m_resettingSlider = false;
        emit frequencySliderChanged(SliderInput::Scroll, m_frequencySlider->value(), wheel->modifiers());
        return true;
    }
    case QEvent::KeyPress:
        // The slider handles the key after this returns, and the value it then reports goes out as
        // Other with these keys.
        m_sliderInput = SliderInput::Other;
        m_sliderModifiers = static_cast<QKeyEvent *>(event)->modifiers();
        return false;
    default:
        return false;
    }
}

// Names the input behind a new value. The first change after a Press makes the gesture a Drag, and
// it stays one until the input is set to Other again. Changes made by the panel itself under the
// flag are dropped here.
void RigTuningPanel::frequencySliderValueChanged(int value)
{
    if (m_resettingSlider)
        return;
    if (m_sliderInput == SliderInput::Press || m_sliderInput == SliderInput::Drag) {
        m_sliderInput = SliderInput::Drag;
        emit frequencySliderChanged(SliderInput::Drag, value, m_sliderModifiers);
        return;
    }
    // The keyboard or anything else that moves the slider.
    emit frequencySliderChanged(SliderInput::Other, value, m_sliderModifiers);
}
