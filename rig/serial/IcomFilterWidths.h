#pragma once

#include "rig/serial/IcomFrames.h"

// The Icom filter number last seen or used for each native mode, kept in
// the preferences under "icom_filter_width_array" so a mode change sends
// the filter the operator had on the radio for that mode.
namespace IcomFilterWidths {

constexpr const char *preferenceKey = "icom_filter_width_array";
// Filter 2 (the radios' middle filter) for a mode never seen.
constexpr std::uint8_t defaultFilter = 2;

IcomFrames::FilterNumbers readIcomFilterWidths(bool debug);
void saveIcomFilterWidths(const IcomFrames::FilterNumbers &filters, bool debug);

} // namespace IcomFilterWidths
