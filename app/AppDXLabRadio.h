#pragma once

#include "integration/listeners/DXLabRadio.h"

class AppRigFacade;

// The command server's radio: the delegate's rig facade, which keeps the
// radio's guards (open port, a frequency the model can tune).
class AppDXLabRadio : public DXLabRadio
{
public:
    explicit AppDXLabRadio(AppRigFacade &rig);

    bool radioConnected() const override;
    bool radioDebug() const override;
    QString radioMappedUSBDMode() const override;
    QString radioMappedLSBDMode() const override;
    double currentRxMhz() const override;
    double currentTxMhz() const override;
    QString currentRadioMode() const override;
    int radioInSplit() const override;
    int radioInTransmit() const override;
    void setFrequencyMHzQueued(double megahertz) override;
    void setTxFrequencyMHzQueued(double megahertz) override;
    void setModeWithStringQueued(const QString &mode) override;
    void queueFrequencyAndModeString(double megahertz, const QString &mode) override;
    void setPTTQueued(const QString &state) override;

private:
    AppRigFacade &m_rig;
};
