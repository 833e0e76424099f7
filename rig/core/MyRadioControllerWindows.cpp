/*
 * Keeps the rig window's controls in step with the separate keyer and radio set table windows, and
 * handles pop-ups about to open, appearance changes, alerts, sleep and wake. Each setter installs
 * the controller as event filter on its window, after taking it off the one registered before. A
 * Close event then runs through eventFilter to windowWillClose, which compares pointers to find
 * out which window it was and resets the matching button.
 */
#include "rig/core/MyRadioController.h"

#include "platform/DebugLog.h"
#include "rig/core/PopUpButton.h"
#include "rig/core/RigServices.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigStatusFunctions.h"
#include "rig/core/RigWindow.h"

#include <QGuiApplication>

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QMessageBox>
#include <QToolButton>

void MyRadioController::observePopUps()
{
    // The search covers nested children but only those that exist now; a pop-up created later is
    // not connected.
    for (PopUpButton *popup : m_window->findChildren<PopUpButton *>())
        connect(popup, &PopUpButton::willPopUp, this, &MyRadioController::popUpButtonWillPopUp);
}

// The poll retitles the seventh split item with the radio's own split; the
// operator choosing from the list picks "Other", not that value.
void MyRadioController::popUpButtonWillPopUp(PopUpButton *popup)
{
    // Index 6 is the seventh item, so the list needs at least seven entries before it is retitled.
    if (popup != m_window->splitPopUp() || popup->count() < 7)
        return;
    popup->setItemText(6, tr("Other"));
}

void MyRadioController::darkWindowsChanged(bool dark)
{
    // Kept as well as applied, so that a table window registered later starts with the right
    // appearance.
    m_windows.darkWindows = dark;
    if (m_windows.applyRadioSetTableAppearance)
        m_windows.applyRadioSetTableAppearance(dark);
}

void MyRadioController::alertOnMainThread(const QString &text)
{
    QWidget *parent = m_services.mainWindow ? m_services.mainWindow() : nullptr;
    QMessageBox alert(parent);
    alert.setObjectName(QStringLiteral("rigAlert"));
    alert.setText(text);
    alert.setStandardButtons(QMessageBox::Ok);
    // Blocks in a nested event loop until the alert is dismissed, so other events are still
    // handled meanwhile.
    alert.exec();
}

void MyRadioController::setKeyerWindow(QWidget *window)
{
    if (m_windows.keyerWindow)
        m_windows.keyerWindow->removeEventFilter(this);
    // A null window simply ends the registration.
    m_windows.keyerWindow = window;
    if (window)
        window->installEventFilter(this);
}

void MyRadioController::setRadioSetTableWindow(QWidget *window, QAction *menuItem,
                                               std::function<void(bool dark)> applyAppearance)
{
    if (m_windows.radioSetTableWindow)
        m_windows.radioSetTableWindow->removeEventFilter(this);
    m_windows.radioSetTableWindow = window;
    m_windows.radioSetTableMenuItem = menuItem;
    m_windows.applyRadioSetTableAppearance = std::move(applyAppearance);
    if (window)
        window->installEventFilter(this);
    // The new table gets the remembered appearance at once instead of waiting for the next change.
    if (m_windows.applyRadioSetTableAppearance)
        m_windows.applyRadioSetTableAppearance(m_windows.darkWindows);
}

bool MyRadioController::eventFilter(QObject *watched, QEvent *event)
{
    // The widget check makes the cast below valid. The base class returns false, so the window
    // still receives its own Close event.
    if (event->type() == QEvent::Close && watched->isWidgetType())
        windowWillClose(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

void MyRadioController::windowWillClose(QWidget *window)
{
    if (!window)
        return;
    if (window == m_windows.keyerWindow.data()) {
        m_window->keyerButton()->setChecked(false);
        rigServices().toggleKeyerOpenButton();
    } else if (window == m_windows.radioSetTableWindow.data()) {
        m_window->editRadioSetButton()->setChecked(false);
        if (auto *menuItem = qobject_cast<QAction *>(m_windows.radioSetTableMenuItem.data()))
            menuItem->setEnabled(true);
    }
}

// The connection stays as it is across sleep; a USB port that vanishes and
// returns is reopened by the hot-plug handling, which reads was_connected.
void MyRadioController::receiveSleepNote(const QString &note)
{
    // Taken from the checkbox, which holds the operator's choice, and not from the state of the
    // port.
    m_windows.was_connected = m_window->settingsPanel()->rigControlCheckBox()->isChecked();
    debugLog(QStringLiteral("RadioController:receiveSleepNote: %1").arg(note));
}

void MyRadioController::receiveWakeNote(const QString &note)
{
    debugLog(QStringLiteral("RadioController:receiveWakeNote: %1").arg(note));
}

void MyRadioController::closeKeyerWindowIfVisible()
{
    auto *keyer = qobject_cast<QWidget *>(m_windows.keyerWindow.data());
    if (!keyer || !keyer->isVisible())
        return;
    debugLog(QStringLiteral("radioSetChangedToIndex:close keyer window"));
    // Closing sends a Close event, so windowWillClose resets the keyer button and nothing more is
    // needed here.
    keyer->close();
}

double MyRadioController::getFrequencyKeyModifier() const
{
    // Asks the window system for the keys held now, where keyboardModifiers() would give the state
    // as of the last event received.
    return RigStatusFunctions::frequencyStepForModifiers(QGuiApplication::queryKeyboardModifiers());
}
