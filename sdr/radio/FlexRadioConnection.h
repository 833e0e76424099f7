#pragma once

#include "sdr/radio/RadioDelegate.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class Radio;
class RadioInstance;

// The rig controller's FlexRadio port as far as the radio object goes: opens
// a discovered radio as the program's one radio connection, hears its state
// changes and closes it. The rig's open path calls openFlexRadioInstance and
// its driver stop closeFlexRadio; the connection states reach the rig through
// the handler it sets, on the main queue.
class FlexRadioConnection : public RadioDelegate, public std::enable_shared_from_this<FlexRadioConnection>
{
public:
    using StateHandler = std::function<void(int state)>;
    static constexpr const char *programName = "Vellumar";

    static std::shared_ptr<FlexRadioConnection> create();

    // Creates and connects the Radio for the discovered record, with the
    // debug log at level 2 when the rig's debug switch is on, else 1.
    // Answers whether a radio object is now held.
    bool openFlexRadioInstance(const std::shared_ptr<RadioInstance> &radioInstance, bool rigDebug);
    // Closes and drops the radio; the delegate hears state 0 once.
    void closeFlexRadio(bool rigDebug = false);

    std::shared_ptr<Radio> openRadio() const;
    // The last state the open radio reported; 0 with none.
    int radioConnectionState() const { return m_radioConnectionState.load(); }
    // Called on the main queue with each state the open radio reports.
    void setStateHandler(StateHandler handler);

    // The name the program logs for a connection state.
    static QString connectionStateName(int state);

    void radioConnectionStateChange(Radio &radio, int state) override;

private:
    FlexRadioConnection() = default;

    mutable std::mutex m_mutex; // guards m_openRadio and m_stateHandler
    std::shared_ptr<Radio> m_openRadio;
    StateHandler m_stateHandler;
    std::atomic<int> m_radioConnectionState{0};
};
