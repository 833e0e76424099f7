#pragma once

#include "platform/DispatchQueue.h"
#include "platform/DispatchTimer.h"

#include <QObject>
#include <memory>

// The entry panel's duplicate light: off (grey, its button disabled), or on
// and flashing once a second between grey and green (the earlier contact is
// confirmed) or red (it is not). At most one flash timer runs: it fires on
// the panel's duplicate queue and hands each flash step to the main queue.
// The light's state lives here; the panel's view shows it (changed()).
// Main thread, except the timer's own hop.
class DuplicateLight : public QObject
{
    Q_OBJECT

public:
    enum class Bulb { gray, green, red };

    explicit DuplicateLight(DispatchQueuePtr dupQueue, QObject *parent = nullptr);
    ~DuplicateLight() override;

    // On: enabled, green at once and a fresh flash timer (any running one is
    // cancelled first). Off: disabled, grey, and no timer.
    void setDuplicateLight(bool on);
    // One flash step; nothing while the light is off.
    void oneSecondTimer();

    bool enabled() const { return m_enabled; }
    Bulb bulb() const { return m_bulb; }
    // Shows the bulb at once (the station display's red for an unconfirmed contact).
    void setBulb(Bulb bulb);
    // Set by the display of the looked-up station.
    bool dupConfirmed() const { return m_dupConfirmed; }
    void setDupConfirmed(bool confirmed) { m_dupConfirmed = confirmed; }
    // The contest call is written in red while the bulb is dark.
    bool contestCallRed() const { return m_contestCallRed; }
    // The running flash timer, or nothing.
    const DispatchTimerPtr &duplicateTimer() const { return m_timer; }

    // The file names of the bulbs' pictures ("green_ball.png" …).
    static QString bulbFileName(Bulb bulb);

signals:
    // The bulb, the enabling or the contest call's colour changed.
    void changed();

private:
    void cancelTimer();

    DispatchQueuePtr m_dupQueue;
    DispatchTimerPtr m_timer;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    bool m_enabled = false;
    Bulb m_bulb = Bulb::gray;
    bool m_dupConfirmed = false;
    bool m_contestCallRed = false;
};
