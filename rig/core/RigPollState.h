#pragma once

#include "rig/core/RigPollModel.h"
#include "rig/core/RigReport.h"
#include "rig/core/RigReportSnapshot.h"
#include "rig/core/RigTuneSettings.h"

#include <QString>
#include <atomic>
#include <mutex>

// The rig controller's poll loop and tune requests: the poll's own report
// and the copy it publishes, the counts, the tune settings and the flags
// the main thread sets for the radio queue. Made with polling suspended.
struct RigPollState
{
    RigReport report; // radio queue
    mutable std::mutex publishedMutex; // guards powerText
    RigReportSnapshot published;
    mutable std::mutex tuneSettingsMutex;
    RigTuneSettings tuneSettings;
    mutable std::mutex pollTimerMutex;
    std::atomic<bool> pollHookRunning{false};
    std::recursive_mutex pollLock;
    std::atomic<quint32> sucessful_polls_since_driver_open{0};
    std::atomic<quint32> total_failed_polls_since_open{0};
    std::atomic<qint64> _last_time_set_date{0};
    std::atomic<bool> canSetTime{false};
    RigPollModel pollModel; // under pollTimerMutex
    qint64 _last_udp_radio_report = 0;
    quint64 oldtxCycles = 0;
    double _stationPower = 0.0;
    QString powerText; // under publishedMutex
    double entryMegahertz = -1.0; // main thread
    // Written when the driver starts (its own queue), read by the poll and
    // the main thread's lamps.
    std::atomic<double> poll_interval_seconds{1.0};
    std::atomic<double> poll_error_rate{100.0};
    std::atomic<quint32> failed_polls_since_lastgood_poll{0};
    int router_thread_read_count = 0;
    int serial_thread_read_count = 0;
    std::atomic<bool> pollInProgress{false};
    // Set on the main thread while the operator types, read by the poll.
    std::atomic<bool> modeFrozen{false};
    std::atomic<bool> userEditingFrequencyTextField{false};
    std::atomic<double> mSplitKHz{0.0};
    std::atomic<int> _currentBandNumeric{0};
    int _lastYaesuBand = -1;
    int _rigctl_seq = 0;
    std::atomic<bool> pollingDisabled{false};
};
