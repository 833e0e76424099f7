/*
 * Takes the operator's changes from the keyer window's widgets to m_rig and the keyer. Number
 * fields follow one pattern: the entry is bounded, a beep marks a correction, the bounded number
 * goes back into the field, and that same text is stored. Type-ahead decides the path of typed
 * text: with it off sendCW queues the whole field, with it on cwTextEdited hands over the edits
 * and sendCW just empties the field. Changed keying settings make keyerPrefsChanged close an open
 * port before storing and open it again afterwards.
 */
#include "rig/keying/KeyerWindowController.h"

#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "rig/core/MyRadioController.h"
#include "rig/keyer/CwKeyer.h"
#include "rig/keying/KeyerLimits.h"
#include "rig/keying/KeyerWindow.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>

// The keyer window's text, speed, repeat, type-ahead, font and word-gap
// actions; each setting is stored through the controller, which hands the
// keyer its copy.

void KeyerWindowController::sendCW()
{
    QLineEdit *field = m_window->cwTextField();
    if (keyer().settings().typeAhead) {
        // Typed characters were queued as they came.
        field->clear();
        return;
    }
    // An empty field queues nothing. A sent text stays in the field, since this path does not
    // clear it.
    if (field->text().isEmpty())
        return;
    keyer().queueCWText(field->text());
}

void KeyerWindowController::cwTextEdited(const QString &text)
{
    if (!keyer().settings().typeAhead || !keyerOpen())
        return;
    const QString kept = keyer().typeAheadTextChanged(text);
    // The field is rewritten only when the keyer kept something else, because setText moves the
    // cursor to the end and drops the undo history.
    if (kept != text)
        m_window->cwTextField()->setText(kept);
}

void KeyerWindowController::cancelCW() { m_rig->cancelCW(); }

void KeyerWindowController::clearText()
{
    m_window->cwTextField()->clear();
    // The invalid QColor makes appendStatusString use the view's own text colour.
    appendStatusString(QStringLiteral("\n"), QColor(), true);
    m_window->progressIndicator()->hide();
    m_rig->setPollingDisabled(false);
}

void KeyerWindowController::appendStatusString(const QString &text, const QColor &color, bool scroll)
{
    QTextEdit *view = m_window->statusView();
    // A separate cursor leaves the operator's selection in the view alone. The explicit format
    // keeps the new text from taking on the colour of the text before it.
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(color.isValid() ? QBrush(color) : view->palette().text());
    cursor.insertText(text, format);
    if (scroll)
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

// The radio's own range for its CW speed command, once it is known.
void KeyerWindowController::applySpeedRange()
{
    const auto range = m_rig->radioCWSpeedRange();
    // With no range, a lowest speed of zero or less, or reversed ends, the stepper keeps its
    // present limits.
    if (!range || range->lowest <= 0 || range->highest < range->lowest)
        return;
    QSpinBox *stepper = m_window->speedStepper();
    {
        // setRange moves a value that lies outside the new limits and would emit valueChanged.
        // With signals held back the correction is stored once, below: a stepper at 60 given a
        // range of 4 to 48 becomes 48, differs from the stored 60 and is saved.
        const QSignalBlocker quiet(stepper);
        stepper->setRange(range->lowest, range->highest);
    }
    // A speed outside the radio's range is now its nearest end.
    if (stepper->value() != keyer().settings().wordsPerMinute)
        m_rig->setKeyerPreference(QStringLiteral("cw_speed"), QString::number(stepper->value()));
    m_window->speedTextField()->setText(QString::number(stepper->value()));
}

// A case that breaks reaches the two lines at the end, which show and store the speed; a case that
// returns leaves both as they were.
void KeyerWindowController::speedChanged()
{
    QSpinBox *stepper = m_window->speedStepper();
    debugLog(QStringLiteral("RadioController:speedChanged by User Interface:[%1]").arg(stepper->value()));
    switch (keyer().settings().cwMethod) {
    case KeyingMethods::Radio:
        if (m_rig->portIsOpen()) {
            m_rig->sendRadioCWSpeed(stepper->value());
            applySpeedRange();
        }
        break;
    case KeyingMethods::WinKeyer:
        // Without its port the WinKeyer keeps its own speed, so none is stored.
        if (!m_rig->winKeyerChannelRunning()) {
            debugLog(QStringLiteral("speedChanged:ptt port not open"));
            return;
        }
        // The limits come first, so a stepper at 3 is raised to 5 before its value is read and
        // queued.
        stepper->setRange(5, 99);
        m_rig->setWKUSBSpeedQueued(stepper->value());
        break;
    case KeyingMethods::Router:
        // The router answers with its speed pot, which then sets the speed.
        m_rig->routerSpeedPotExchange();
        break;
    default:
        break;
    }
    m_window->speedTextField()->setText(QString::number(stepper->value()));
    m_rig->setKeyerPreference(QStringLiteral("cw_speed"), QString::number(stepper->value()));
}

void KeyerWindowController::keyerRepeatChanged(bool on) { keyer().setRepeat(on); }

void KeyerWindowController::keyerRepeatIntervalChanged()
{
    QLineEdit *field = m_window->repeatIntervalField();
    const KeyerLimits::Bounded interval = KeyerLimits::repeatInterval(field->text());
    if (interval.changed)
        beep();
    field->setText(QString::number(interval.value));
    m_rig->setKeyerPreference(QStringLiteral("keyer_repeat_interval"), field->text());
}

void KeyerWindowController::keyerTypeAheadChanged(bool on)
{
    m_rig->setKeyerPreference(QStringLiteral("cw_typeahead"), on);
    if (on) {
        // Remembered on switching on, because switching off puts this VOX state back.
        m_voxBeforeTypeAhead = m_rig->getVox();
        m_window->cwTextField()->clear();
    } else {
        m_rig->setVox(m_voxBeforeTypeAhead);
    }
    m_rig->getVox();
    enableKeyerControls(keyerOpen());
}

void KeyerWindowController::keyerTypeAheadFilterChanged()
{
    QLineEdit *field = m_window->typeAheadDelayField();
    const KeyerLimits::Bounded delay = KeyerLimits::typeAheadDelay(field->text());
    if (delay.changed)
        beep();
    field->setText(QString::number(delay.value));
    m_rig->setKeyerPreference(QStringLiteral("cw_typeahead_filter_string"), field->text());
}

void KeyerWindowController::keyerFontPopupChanged()
{
    const QString title = m_window->fontPopUp()->currentText();
    m_rig->setKeyerPreference(QStringLiteral("keyer_font_size_string"), title);
    // The number comes from m_rig; the title is not parsed here.
    applyFont(m_rig->cwFontSize());
}

// The keying settings changed: an open keyer closes its port and opens it
// again with them.
void KeyerWindowController::keyerPrefsChanged()
{
    // Taken before closePTTPort, as keyerOpen() may answer differently once the port is closed.
    const bool reopen = m_window->isVisible() && keyerOpen();
    if (reopen)
        m_rig->closePTTPort();
    m_window->cwTextField()->clear();
    QLineEdit *gap = m_window->wordGapField();
    const KeyerLimits::Bounded wordGap = KeyerLimits::wordGap(gap->text());
    if (wordGap.changed)
        beep();
    // Must precede saveKeyerPrefs, which reads the word gap from the field and does no bounding of
    // its own.
    gap->setText(QString::number(wordGap.value));
    saveKeyerPrefs();
    m_rig->saveUIToCurrentRadioSet();
    if (!reopen)
        return;
    if (!m_rig->openPTTPort())
        debugLog(QStringLiteral("keyerPrefsChanged:openPTTPort failed"));
    else if (m_rig->radioKeying())
        m_rig->restoreVox();
    showKeyerStatus(true);
}

void KeyerWindowController::saveKeyerPrefs()
{
    m_rig->setKeyerPreference(QStringLiteral("cw_speed"), QString::number(m_window->speedStepper()->value()));
    m_rig->setKeyerPreference(QStringLiteral("cw_dit_interval"), m_window->wordGapField()->text());
}
