#pragma once

class QColor;
class QIcon;

// A small round lamp drawn in the colour, for the spot windows' status
// lamps when no picture of the lamp is installed.
QIcon roundLampIcon(const QColor &colour);
