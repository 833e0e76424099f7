#pragma once

#include <QString>

// The characters the keyer accepts: printable ASCII (what core's CW filter
// keeps), less the characters that end a command of the radio the text goes
// to. Kenwood-style "KY" text ends at ";", so a ";" inside the text would cut
// it short and run the rest as CAT commands (a "TX;" keys the transmitter);
// macros come from scripting as well as from the operator, so they are
// dropped here rather than trusted.
namespace CwTextFilter {

QString filter(const QString &text, const QString &commandDelimiters);
bool isAllCW(const QString &text, const QString &commandDelimiters);

} // namespace CwTextFilter
