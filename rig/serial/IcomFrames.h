#pragma once

#include "rig/serial/IcomModel.h"
#include "rig/serial/PString.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// The bodies of the CI-V frames the family's command set sends (command,
// sub-command and data: what stands between FE FE address E0 and FD) and
// the decoding of the numbers in replies. Pure functions, so each rule is
// checked without a radio.
namespace IcomFrames {

constexpr std::uint8_t preamble = 0xFE;
constexpr std::uint8_t controller = 0xE0;
constexpr std::uint8_t endOfMessage = 0xFD;
constexpr std::uint8_t acknowledged = 0xFB;
// 07 selects a VFO, or with D2 / C2 after it asks for the main / sub band.
constexpr std::uint8_t selectVfoOrBand = 0x07;
// Entries 0 ... 55 of the per-mode filter numbers are native modes.
constexpr int filterSlots = 64;
constexpr int modeSlots = 56;
using FilterNumbers = std::array<std::uint8_t, filterSlots>;

// FE FE address E0 body FD.
PString frame(std::uint8_t address, const QByteArray &body);

// 05 and the frequency in the model's BCD bytes (six on the IC-905 above
// 10 GHz); none when the frequency does not fit them, so a frequency is
// never sent cut to its low digits.
std::optional<QByteArray> setFrequency(const IcomModel &model, std::uint64_t hertz);
// count BCD bytes from reply byte `from` (0-based), least significant first.
std::uint64_t frequencyAt(const PString &reply, int from, int count);
// A level 0 ... 255 as four BCD digits in two bytes, most significant first.
QByteArray levelBytes(int level);
int levelAt(const PString &reply, int from);

// The native mode of a reported mode byte; fallback for any other byte.
std::uint32_t modeOfByte(std::uint8_t modeByte, std::uint32_t fallback);

// The mode frame and, where the radio has the data modes, the data frame
// that select a native mode; empty when the radio has no such mode.
// hasMode answers for a native mode number.
QList<QByteArray> setMode(const IcomModel &model, int mode, const std::function<bool(int)> &hasMode,
                          const FilterNumbers &filters, bool sendFilterWithMode);

// 07 and the VFO bytes of the model's form for '0' or '1'; empty otherwise.
QByteArray selectVfo(const IcomModel &model, char vfo);

// The minute the clock is set to: the current one, or from second 51 on
// the next whole minute (with its hour and date), so the radio is never
// sent minute 60 nor the old day.
QDateTime clockMoment(const QDateTime &now);
QByteArray setTime(IcomModel::Setting setting, const QTime &time);
QByteArray setDate(IcomModel::Setting setting, const QDate &date);

// 1A 05 00 44 and the offset in whole kHz (three BCD bytes, least
// significant first) and its sign.
QByteArray splitOffset(double kilohertz);

} // namespace IcomFrames
