#pragma once

#include <optional>

// What the selected model can do, one flag each; they enable or hide the rig
// window's and the settings' controls and decide what the poll asks. The
// supported-mode mask and the visual-scan flag come from identification when
// the port opens, not from the type.
struct RadioCapabilities
{
    bool mCanDoRadioCW = false;
    bool mCanDoSoftwarePTT = false;
    bool mVFOSupported = true;
    bool mSplitSupported = true;
    bool mCanSetActiveReceiveVFO = true;
    bool mCanSetSplitVFOMode = true;
    bool mVolumeAndSquelchSupported = false;
    bool mReportPowerSupported = false;
    bool mSMeterSupported = false;
    bool mAlternateVFOReadSupported = false;
    bool mPowerStandBySupported = false;
    bool mCanSetTime = false;
    bool mSecondReceiverSupported = false;
    bool mCanDoAudioRouting = false;
    bool mCanTune = false;

    bool operator==(const RadioCapabilities &) const = default;

    // The flags of a radio type (separators and types out of range get the
    // defaults). volumeAndSquelchPref is "radio_enable_volume_and_squelch"
    // when stored; it decides only for the Kenwood TS-480.
    static RadioCapabilities forType(int type, std::optional<bool> volumeAndSquelchPref = std::nullopt);
};
