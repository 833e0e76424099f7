#pragma once

#include <QSet>
#include <QString>

// rigctld's mode tokens and the rig controller's mode numbers, both ways.
namespace RigctldModes {

// Compared without regard to case; an unknown token gives 12 (USB) and, when
// known is given, sets it false.
unsigned rigctlTagToMode(const QString &token, bool *known = nullptr);
// The token set_mode is sent with; a mode with two forms takes the finer one
// only when the daemon lists it (modeTokens: its "set_mode ?" answer). An
// unlisted mode gives "USB" and, when known is given, sets it false.
QString modeToRigctlTag(unsigned mode, const QSet<QString> &modeTokens, bool *known = nullptr);

} // namespace RigctldModes
