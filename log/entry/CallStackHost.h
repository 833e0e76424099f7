#pragma once

#include <QString>
#include <memory>

class StackSortControl;

// What the call stack needs of the rest of the program: the entry panel's
// call and MHz fields, the radio, the lookup, the status line, the stack
// sound and the stack editor. The delegate's side (AppCallStack) implements
// it; tests hand over a fake. Main thread.
class CallStackHost
{
public:
    virtual ~CallStackHost() = default;

    // The entry panel's call field and the MHz field as they show.
    virtual QString callFieldText() const = 0;
    virtual QString megahertzFieldText() const = 0;
    // A frequency text as the frequency formatter reads it, in MHz (0.0 for
    // an empty or unreadable text).
    virtual double megahertzValue(const QString &text) const = 0;

    // The radio: its port, its split and the tuning through its queue.
    virtual bool portIsOpen() const = 0;
    // "0.0" when not in split, else the split in "%g" form.
    virtual QString currentSplitKhz() const = 0;
    virtual double getSplitKhz() const = 0;
    virtual void queueTuneWithFrequency(double megahertz) = 0;
    virtual void queueSplitkHz(double kilohertz) = 0;

    // The fields a chosen entry fills, and what the band plan says of it.
    virtual void setMegahertzField(double megahertz) = 0;
    virtual void setModeField(const QString &mode) = 0;
    virtual void setBandField(const QString &band) = 0;
    virtual QString frequencyToMode(double megahertz) const = 0;
    virtual QString frequencyToBand(double megahertz) const = 0;
    virtual void lookupThisCall(const QString &call) = 0;
    // The main window's status line.
    virtual void showStatus(const QString &text) = 0;

    virtual bool soundsOn() const = 0;
    virtual void playStackSound() = 0;
    virtual bool darkWindows() const = 0;
    // A new stack editor, made once on the first "Edit".
    virtual std::unique_ptr<StackSortControl> makeStackEditor() = 0;
};
