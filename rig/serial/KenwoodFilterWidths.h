#pragma once

// The receive filter width of the Kenwood radios that report their filter
// as table indexes: the TS-480 and TS-2000 (low cut and high cut), the
// TS-590S (the same, or one width in data mode) and the TS-890S (by mode).
namespace KenwoodFilterWidths {

// The width in hertz: the high-cut entry plus the (negative) low-cut entry,
// or the width entry alone; 0 for a model or mode without a table, and an
// index outside its table adds nothing. dataMode is non-zero while a TS-590S
// is in data mode.
unsigned kenwoodFilterIndexToPassBandWidth(int radioType, unsigned mode, char dataMode, unsigned lowCutIndex,
                                           unsigned highCutIndex);

} // namespace KenwoodFilterWidths
