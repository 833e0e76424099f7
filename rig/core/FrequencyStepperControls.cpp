/*
 * Turns clicks on two arrow buttons and presses of the arrow keys into one signal that carries a
 * direction and the modifier keys. Mouse releases are caught by an event filter on the buttons,
 * key presses by the widget itself. The step size is left to whoever receives the signal.
 */
#include "rig/core/FrequencyStepperControls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>

FrequencyStepperControls::FrequencyStepperControls(QWidget *parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    setObjectName(QStringLiteral("frequencyStepper"));
    // A plain QWidget takes no focus by default; this lets Tab or a click give it the arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    m_up->setObjectName(QStringLiteral("frequencyStepperUp"));
    m_up->setArrowType(Qt::UpArrow);
    m_down->setObjectName(QStringLiteral("frequencyStepperDown"));
    m_down->setArrowType(Qt::DownArrow);
    setToolTip(tr("Step the frequency: 100 Hz; Shift 10 Hz, Shift+Ctrl 1 Hz, Meta 1 kHz, Alt 10 kHz, Ctrl 100 kHz"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_down);
    layout->addWidget(m_up);
    m_up->installEventFilter(this);
    m_down->installEventFilter(this);
}

// The button's clicked signal forgets the event; its release keeps the keys.
bool FrequencyStepperControls::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    if (button && event->type() == QEvent::MouseButtonRelease && button->isEnabled()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Dragging off the button before letting go gives no step, as with an ordinary click.
        if (mouse->button() == Qt::LeftButton && button->rect().contains(mouse->position().toPoint()))
            emit stepped(button == m_up ? 1 : -1, mouse->modifiers());
    }
    // The base filter returns false, so the button still gets its release and pops back up.
    return QWidget::eventFilter(watched, event);
}

void FrequencyStepperControls::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        emit stepped(event->key() == Qt::Key_Up ? 1 : -1, event->modifiers());
        return;
    }
    QWidget::keyPressEvent(event);
}
