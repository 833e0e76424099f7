#pragma once

#include "rig/serial/PString.h"

#include <QStringList>
#include <optional>

// The byte strings of the rotor drivers, chosen by the driver pop-up's index:
// what a goto, a stop, the start-up exchange and a position request send.
// Pure functions, so the goto, read-back and open/close queues call them at
// once.
namespace RotorDrivers {

inline constexpr int noRotor = 0;
inline constexpr int gs232 = 4;
inline constexpr int stxFrames = 7;
inline constexpr int rot2prog = 9;
inline constexpr int rotctld = 15;
inline constexpr int driverCount = 16;

// The driver pop-up's titles; item 0 is "No Rotor".
const QStringList &driverTitles();

// The driver a port type asks for: rotctld speaks only its own protocol, so
// its port type (1) takes the "Hamlib rotctld" driver; other types keep the
// driver chosen.
int driverForPortType(int portType, int chosenDriver);

// Halves away from zero, as a 16-bit whole number of degrees.
std::int16_t roundedDegrees(double azimuth);

// The goto's bytes; drivers 2, 3, 11 and 12 send gotoFollowUp 50 ms later.
PString gotoCommand(int driver, double azimuth);
std::optional<PString> gotoFollowUp(int driver);
inline constexpr double followUpPauseSeconds = 0.05;

// Empty where the driver has no stop.
PString stopCommand(int driver);
// Sent once when the driver stops (STX frames only).
PString driverStopCommand(int driver);
// What is sent once the link is up; empty for none. Driver 4's three
// carriage returns are sent by the caller on a serial port only.
PString startUpCommand(int driver);
// The position request; empty for drivers without read-back.
PString readBackRequest(int driver);
bool hasReadBack(int driver);

// Seconds between opening the port and starting the driver: GS-232
// controllers reset when the port opens.
double pauseAfterPortOpen(int driver);

} // namespace RotorDrivers
