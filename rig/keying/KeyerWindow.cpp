/*
 * Builds the keyer window's widgets, lays them out in rows, and reports two events as signals: the
 * window closing and Backspace in the CW field. Apart from these it reacts to nothing itself; its
 * owner connects to the widgets through the getters. The voice panel comes later through
 * setVoicePanel and goes in an empty layout kept at the bottom.
 */
#include "rig/keying/KeyerWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the pointer with its own type, so a widget can be created,
// named and stored in one expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

KeyerWindow::KeyerWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("cwWindow"));
    setWindowTitle(tr("Keyer"));

    m_cwText = named(new QLineEdit(this), "cwTextField");
    // Lets eventFilter see the field's key presses before the field handles them.
    m_cwText->installEventFilter(this);
    m_send = named(new QPushButton(tr("Send"), this), "sendCWButton");
    m_cancel = named(new QPushButton(tr("Cancel"), this), "cancelCWButton");
    m_clear = named(new QPushButton(tr("Clear"), this), "clearCWButton");
    m_statusView = named(new QTextEdit(this), "cwStatusView");
    m_statusView->setReadOnly(true);
    m_progress = named(new QProgressBar(this), "keyerProgressIndicator");
    // Equal minimum and maximum make the bar a moving busy sign without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setMaximumHeight(8);
    m_progress->hide();

    m_speed = named(new QSpinBox(this), "cwSpeedStepper");
    // The stepper clamps whatever is set from code too: setValue(70) gives 60.
    m_speed->setRange(5, 60);
    m_speedText = named(new QLineEdit(this), "cwSpeedTextField");
    m_speedText->setMaximumWidth(60);
    m_wordGap = named(new QLineEdit(this), "cwDitIntervalTextField");
    m_wordGap->setMaximumWidth(60);
    m_macros = named(new QComboBox(this), "cwMacroPopUp");
    m_repeat = named(new QCheckBox(tr("Repeat"), this), "keyerRepeatBox");
    m_repeatInterval = named(new QLineEdit(this), "keyerRepeatIntervalTextField");
    m_repeatInterval->setMaximumWidth(60);
    m_countdown = named(new QLabel(this), "keyerRepeatCountdownField");
    m_typeAhead = named(new QCheckBox(tr("Type ahead"), this), "keyerTypeAheadBox");
    m_typeAheadDelay = named(new QLineEdit(this), "keyerTypeAheadFilterTextField");
    m_typeAheadDelay->setMaximumWidth(60);
    m_font = named(new QComboBox(this), "keyerFontPopUp");
    m_status = named(new QLabel(this), "keyerStatusTextField");
    m_bulb = named(new QToolButton(this), "keyerStatusButton");
    // A click flips the check before the clicked signal goes out, so a slot reads the new state.
    m_bulb->setCheckable(true);
    m_bulb->setToolTip(tr("Open or close the keyer"));
    m_vox = named(new QLabel(this), "voxStatusTextField");

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_send);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    buttons->addWidget(m_macros);

    auto *speed = new QHBoxLayout;
    speed->addWidget(new QLabel(tr("WPM:"), this));
    speed->addWidget(m_speed);
    speed->addWidget(m_speedText);
    speed->addWidget(new QLabel(tr("Word gap:"), this));
    speed->addWidget(m_wordGap);
    speed->addWidget(new QLabel(tr("Font:"), this));
    speed->addWidget(m_font);
    speed->addStretch();

    auto *timing = new QHBoxLayout;
    timing->addWidget(m_repeat);
    timing->addWidget(m_repeatInterval);
    timing->addWidget(new QLabel(tr("s"), this));
    timing->addWidget(m_countdown);
    timing->addSpacing(12);
    timing->addWidget(m_typeAhead);
    timing->addWidget(m_typeAheadDelay);
    timing->addWidget(new QLabel(tr("ms"), this));
    timing->addStretch();

    auto *status = new QHBoxLayout;
    status->addWidget(m_bulb);
    status->addWidget(m_status, 1);
    status->addWidget(m_vox);

    m_voicePlace = new QVBoxLayout;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_cwText);
    layout->addLayout(buttons);
    layout->addWidget(m_statusView, 1);
    layout->addWidget(m_progress);
    layout->addLayout(speed);
    layout->addLayout(timing);
    layout->addLayout(status);
    layout->addLayout(m_voicePlace);
}

void KeyerWindow::setVoicePanel(QWidget *panel)
{
    // Without this, setting the same panel again would schedule it for deletion and then keep
    // using it.
    if (m_voicePanel == panel)
        return;
    if (m_voicePanel) {
        m_voicePlace->removeWidget(m_voicePanel);
        // Deletion waits for the event loop, so a panel may be replaced from within one of its own
        // signals.
        m_voicePanel->deleteLater();
    }
    m_voicePanel = panel;
    // A null panel just removes the old one; a new one becomes a child and is deleted with the
    // window.
    if (panel) {
        panel->setParent(this);
        m_voicePlace->addWidget(panel);
        // setParent hides a widget, so it has to be shown again.
        panel->show();
    }
}

void KeyerWindow::closeEvent(QCloseEvent *event)
{
    // Emitted before the base class handles the event, so directly connected slots run while the
    // window is still open.
    emit closing();
    QWidget::closeEvent(event);
}

bool KeyerWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The type test comes first because the cast to QKeyEvent is valid for key events alone. The
    // signal goes out before the character is removed.
    if (watched == m_cwText && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backspace)
        emit cwBackspace();
    // The event is not consumed, so Backspace still edits the text.
    return QWidget::eventFilter(watched, event);
}
