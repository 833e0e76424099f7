/*
 * Adapts the rig facade to the interface the command server works with. Questions are answered
 * from the facade at the moment they are asked, with nothing cached here, and the setters hand
 * their arguments on unchanged to the facade's queued calls. The facade is held by reference, so
 * it must outlive this object.
 */
#include "app/AppDXLabRadio.h"

#include "app/AppRigFacade.h"

AppDXLabRadio::AppDXLabRadio(AppRigFacade &rig)
    : m_rig(rig)
{
}

bool AppDXLabRadio::radioConnected() const { return m_rig.radioConnected(); }
bool AppDXLabRadio::radioDebug() const { return m_rig.radioDebug(); }
QString AppDXLabRadio::radioMappedUSBDMode() const { return m_rig.radioMappedUSBDMode(); }
QString AppDXLabRadio::radioMappedLSBDMode() const { return m_rig.radioMappedLSBDMode(); }
double AppDXLabRadio::currentRxMhz() const { return m_rig.currentRxMhz(); }
double AppDXLabRadio::currentTxMhz() const { return m_rig.currentTxMhz(); }
QString AppDXLabRadio::currentRadioMode() const { return m_rig.currentRadioMode(); }
int AppDXLabRadio::radioInSplit() const { return m_rig.radioInSplit(); }
int AppDXLabRadio::radioInTransmit() const { return m_rig.radioInTransmit(); }
void AppDXLabRadio::setFrequencyMHzQueued(double megahertz) { m_rig.setFrequencyMHzQueued(megahertz); }
void AppDXLabRadio::setTxFrequencyMHzQueued(double megahertz) { m_rig.setTxFrequencyMHzQueued(megahertz); }
void AppDXLabRadio::setModeWithStringQueued(const QString &mode) { m_rig.setModeWithStringQueued(mode); }
// Frequency and mode go on in one call, so the facade receives them as a pair.
void AppDXLabRadio::queueFrequencyAndModeString(double megahertz, const QString &mode)
{
    m_rig.queueFrequencyAndModeString(megahertz, mode);
}
void AppDXLabRadio::setPTTQueued(const QString &state) { m_rig.setPTTQueued(state); }
