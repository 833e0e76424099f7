/*
 * Answers the controller's mode questions by delegating: names and numbers to RadioModeNames, log
 * modes to m_modeMapping, and what the radio offers to the m_radioModesSupported mask. Queries
 * about the current mode read radioReport() at each call.
 */
#include "rig/core/MyRadioController.h"

#include "rig/core/LogModeMappingDataSource.h"
#include "rig/core/RadioModeNames.h"
#include "rig/core/RigWindow.h"


// The mode pop-up shows the names translated; the controller keeps the
// English names, which are what the drivers, the mapping and the log use.
void MyRadioController::addRadioModesToPopup()
{
    m_window->setModeNames(RadioModeNames::names());
    m_radioModes = RadioModeNames::names();
    // Cleared first so that a refill leaves no stale names; each key then maps to its zero-based
    // place in m_radioModes.
    m_radioModeKeys.clear();
    for (int index = 0; index < m_radioModes.size(); ++index)
        m_radioModeKeys.insert(m_radioModes.at(index), index);
}

QString MyRadioController::modeToString(int mode) const { return RadioModeNames::modeToString(mode); }

int MyRadioController::modeStringToNum(const QString &mode) const { return RadioModeNames::modeStringToNum(mode); }

bool MyRadioController::radioHasMode(int mode) const
{
    // The mask is loaded once and passed by value, so one answer rests on one state of it.
    return RadioModeNames::maskHasMode(m_radioModesSupported.load(), mode);
}

bool MyRadioController::radioHasModeIndex(int index) const
{
    return RadioModeNames::maskHasModeIndex(m_radioModesSupported.load(), index);
}

QString MyRadioController::currentRadioMode() const
{
    return modeToString(static_cast<int>(radioReport().currentMode));
}

QString MyRadioController::currentMappedMode() const
{
    // The report counts modes from 1 and the mapping from 0: mode 1 asks for index 0.
    // currentRadioMode passes the number unshifted.
    return mappedModeForNativeIndex(static_cast<int>(radioReport().currentMode) - 1);
}

QString MyRadioController::mappedModeForString(const QString &mode) const
{
    return m_modeMapping->mappedModeForString(mode);
}

QString MyRadioController::mappedModeForNativeIndex(int index) const
{
    return m_modeMapping->mappedModeForNativeIndex(index);
}

int MyRadioController::nativeRadioModeForMappedMode(const QString &logMode) const
{
    return m_modeMapping->nativeRadioModeForMappedMode(logMode);
}

QString MyRadioController::radioMappedUSBDMode() const
{
    return RadioModeNames::mappedUSBDMode(m_radioModesSupported.load());
}

QString MyRadioController::radioMappedLSBDMode() const
{
    return RadioModeNames::mappedLSBDMode(m_radioModesSupported.load());
}
