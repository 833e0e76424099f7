#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The 55 radio mode names every driver reports and sets modes by: native mode
// n is the name at index n - 1. "USB" (12) stands in wherever a name is not
// in the table.
namespace RadioModeNames {

constexpr int count = 55;
constexpr int usbMode = 12;

// The English names in native order.
const QStringList &names();
// The name of a native number, empty outside 1..55.
QString modeToString(int mode);
// Native number of a name (exact, case-sensitive); 12 for empty text or a
// name not in the table.
int modeStringToNum(const QString &name);

// Bit n - 1 of the supported-mode mask stands for native mode n.
bool maskHasMode(std::uint64_t mask, int mode);
bool maskHasModeIndex(std::uint64_t mask, int index);
// The radio's own name for upper- and lower-sideband data: the first of the
// data modes the radio supports, else "USB" / "LSB".
QString mappedUSBDMode(std::uint64_t mask);
QString mappedLSBDMode(std::uint64_t mask);

} // namespace RadioModeNames
