#pragma once

#include <optional>

// Readings that rig and rotor replies need turned into values.
namespace DeviceReplyParsers {

// Watts for a Yaesu FT dx5000 power-meter reading, by its calibration table.
double lookupPowerFTdx5000(double reading);

struct RotorPosition
{
    int azimuth = 0;
    // Absent when the reply named only the azimuth.
    std::optional<int> elevation;
};

// A GS-232 style position reply ("+0180+0045", "AZ=090 EL=010", "AZ=090");
// nothing for any other text (logged when verbose).
std::optional<RotorPosition> parseGS232AzEl(const char *reply, bool verbose);

} // namespace DeviceReplyParsers
