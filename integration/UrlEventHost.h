#pragma once

#include <QString>

// What the vlmr:// link handler asks of the delegate. The display steps
// are called on the main thread; the tune steps on the background queue.
class UrlEventHost
{
public:
    virtual ~UrlEventHost() = default;

    virtual void lookupThisCall(const QString &call) = 0;
    virtual void addCallToDxpedions(const QString &call) = 0;
    virtual bool radioConnected() const = 0;
    // Whether links may key the transmitter (a setting, off by default).
    virtual bool urlPttAllowed() const = 0;
    virtual void setPTT(const QString &state) = 0;
    // The band plan's mode of the frequency, "???" outside every entry.
    virtual QString frequencyToMode(double megahertz) const = 0;
    virtual QString frequencyToBand(double megahertz) const = 0;
    // Every controller has started and the rig controller's own start is done.
    virtual bool readyForRadio() const = 0;
    // The program is on its way out: a waiting tune is dropped.
    virtual bool shuttingDown() const = 0;
    virtual void queueFrequencyAndModeString(double megahertz, const QString &mode) = 0;
    virtual double getSplitKhz() const = 0;
    virtual void queueSplitkHz(double kilohertz) = 0;
    virtual void setStatusText(const QString &text) = 0;
    // Without a radio: the rig's frequency display, the frequency text, band
    // and mode in the entry panel's fields and the mode pop-up.
    virtual void displayFrequencyAndMode(double megahertz, const QString &frequencyText, const QString &band,
                                         const QString &mode) = 0;
    // The rig controller's power field.
    virtual void displayPower(const QString &power) = 0;
};
