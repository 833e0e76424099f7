#pragma once

#include "rig/core/RadioSetList.h"

#include <QString>
#include <cstdint>
#include <functional>

class ModemLines;
class QWidget;
class RadioCommandSet;
class RadioLink;
class RigServices;

// What the rig controller is handed by whoever makes it: the parts of rig
// control built elsewhere, the folders, and the hooks into the rest of the
// program. Every member may stay empty; the controller then does without.
struct RigControllerServices
{
    // The parts of rig control built elsewhere; null: NullRigServices.
    RigServices *rig = nullptr;
    std::function<QString()> dataPath;
    std::function<QString()> logPath;
    // The spot table's mode column shows mapped modes.
    std::function<void()> reloadClusterSpotsData;
    // Where the lamps ("green_ball.png" ...) and the "sounds" folder are.
    QString shippedDataFolder;
    QString versionString;
    // Alerts take the main window's appearance; none: no parent.
    std::function<QWidget *()> mainWindow;
    // Where the serial device nodes are.
    QString devRoot = QStringLiteral("/dev");
    // The radio's transport; none: nothing opens.
    RadioLink *link = nullptr;
    // The radio sets' archive file.
    QString radioSetsPath = RadioSetList::defaultFilePath();
    // The system notification, the beep, and a sound file played.
    std::function<void(const QString &title, const QString &text)> notify;
    std::function<void()> beep;
    std::function<void(const QString &path)> playSound;
    // The integration interfaces: the command server's clients are
    // dropped and the peer hears the radio go quiet when the driver stops.
    std::function<void()> disconnectDXLabSockets;
    std::function<void(double megahertz, const QString &band, const QString &mode, const QString &power,
                       bool debug)>
        radioReport;
    // The waits of the open/close queue (identification pacing, standby,
    // the pause after opening); the real one sleeps.
    std::function<void(double seconds)> pause;
    // The poll timer's start, left to the poll loop; none: no poll.
    std::function<void(double intervalSeconds)> startPollTimer;
    std::function<void()> stopPollTimer;
    // The sounds switch of the main window.
    std::function<bool()> soundsOn;

    // The radio family's commands; none: nothing polls or tunes.
    RadioCommandSet *commands = nullptr;
    // Runs a tune's follow-up on the radio queue once the milliseconds
    // have passed; none: the radio queue's own delay.
    std::function<void(double milliseconds, std::function<void()> job)> afterOnRadioQueue;
    // What the screen update tells the delegate, on the main thread.
    std::function<void(const QString &mode)> modeHasChanged;
    std::function<void(const QString &megahertz, const QString &mode)> manualFrequencyChange;
    std::function<bool()> showingStoredQso;
    std::function<double()> vfoLoggingOffset;
    std::function<bool()> clusterBandFiltersFollowRadio;
    // "VLMR_RadioBandChanged": the spot table follows the radio's band.
    std::function<void(int band, const QString &bandName)> radioBandChanged;
    std::function<void()> updateBandsDisplay;
    std::function<void(double rxMHz, double txMHz, const QString &band, const QString &mode, double power)>
        udpRadioReport;
    // The entry panel's frequency, band and power fields follow the radio.
    std::function<void(double megahertz, const QString &band, const QString &power)> showRadioInEntryPanel;
    // The modem lines PTT and DTR keying drive; none: the system's.
    ModemLines *modemLines = nullptr;
};
