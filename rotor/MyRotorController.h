#pragma once

#include "platform/DispatchQueue.h"
#include "platform/DispatchTimer.h"
#include "rotor/RotorControl.h"
#include "rotor/RotctldReplies.h"
#include "rotor/RotorLink.h"

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class BearingPanel;
class QTcpSocket;
class RotorHost;
class RotorSettings;
class SerialTiming;

// Drives one antenna rotator for the whole run: opens and closes its link
// (serial port, or raw TCP), starts the driver, sends gotos and stops, polls
// the position every two seconds and shows it, turns the beam toward
// stations (by hand or automatically per band) and feeds the compass. Logic
// only: the rotor panel and the preferences page watch panelChanged() and
// call the actions; the bearing panel is the one window it makes.
//
// Threads: the actions run on the main thread; the serial open, the driver
// start and stop and the close on the open/close queue; gotos on the goto
// queue; the read-back timer on the read-back queue. The flags those queues
// share are atomics.
//
//   MyRotorController.cpp        preferences, opening and closing, hot-plug, sleep
//   MyRotorControllerDriver.cpp  the driver: start, goto, stop, read-back
//   MyRotorControllerTcp.cpp     the TCP link and rotctld's protocol on it
//   MyRotorControllerBeam.cpp    turning the beam, auto-rotate, the compass
class MyRotorController : public QObject, public RotorControl
{
    Q_OBJECT

public:
    enum class Bulb { grey, green, yellow, blue };
    // The band text's colour: an offset applies, auto-rotate acts, or neither.
    enum class BandColour { normal, red, grey };

    struct Services
    {
        RotorSettings *settings = nullptr;
        RotorHost *host = nullptr;
        // Pauses and read time-outs; the real ones when null.
        SerialTiming *timing = nullptr;
        // Multiplies the fixed waits (0.1 s and 3 s after opening, 1 s after a
        // goto, the 2 s poll) so tests run them at once.
        double timeScale = 1.0;
        // The serial ports' call-out paths for the port pop-up.
        std::function<QStringList()> findPorts;
    };

    explicit MyRotorController(Services services, QObject *parent = nullptr);
    ~MyRotorController() override;

    // RotorControl
    void startRotorController() override;
    void openBearingHUD() override;
    void portsChanged(bool added, const QStringList &devices) override;
    void shutDown() override;
    // How long a stop asked for on another thread waits for the main thread
    // to close the port: within the quit's own time.
    static constexpr std::chrono::milliseconds shutDownOnMainWait{2000};
    void receiveSleepNote(const QString &note) override;
    void receiveWakeNote(const QString &note) override;
    void autoRotateToLatitude(double latitude, double longitude, const QString &band) override;
    void gotoBeamHeading(double bearing, bool longPath, double distance, const QString &band) override;
    double rotorReadbackAzimuth() const override { return rotor_readback_azimuth.load(); }
    void setDebugState(bool on) override;
    void displayHUDCompass(double azimuth, double elevation, double distance, const QString &title) override;
    void displayHUDRotor(double azimuth, double elevation) override;

    // Turning the beam (main thread).
    bool validAutoRotateBand(const QString &band) const;
    void displayRotorDataWithBearing(double bearing, double distance, const QString &band);
    void bearingTextEntered(const QString &text);
    // A drag of the panel's or the tool bar's slider; its release turns the beam.
    void bearingSliderMoved(int value);
    void toolBarBearingSliderMoved(int value);
    void bearingSliderReleased(int value);
    void toolBarBearingSliderReleased(int value);
    void sliderDoneMoving(int value);
    void toolBarSliderDoneMoving(int value);
    // The band's offset in degrees; bands match whatever their case.
    double bandOffset(const QString &band);

    // rotctld (any thread): one request line, "+\" (extended) or "\" and LF.
    void sendRotctlSocketMessage(const QString &command, bool extended = true);

    // Actions of the panel and the preferences page (main thread).
    void setRotorEnabled(bool on);
    void openCloseRotor(const QString &sender);
    void rotorPrefsChanged();
    void rotorTCPTextFieldChanged(const QString &url);
    void rotorDebugChanged(bool on);
    void immediateRotorStop();
    void scanRotorPorts();

    // The panel's state (main thread).
    bool rotorEnabled() const { return m_rotorEnabled; }
    bool rotorEnabledAvailable() const { return m_enabledAvailable; }
    QString enabledTitle() const { return m_enabledTitle; }
    QString connectedText() const { return m_rotorEnabled ? QStringLiteral("YES") : QStringLiteral("NO"); }
    QString actualBearingText() const { return m_actualBearingText; }
    QString pollDurationText() const { return m_pollDurationText; }
    double sliderBearing() const { return m_sliderBearing; }
    QString bearingDisplayText() const { return m_bearingDisplayText; }
    QString distanceDisplayText() const { return m_distanceDisplayText; }
    QString offsetText() const { return m_offsetText; }
    QString bandText() const { return m_bandText; }
    BandColour bandColour() const { return m_bandColour; }
    QString rotctlRotorName() const { return rotctld_name; }
    BearingPanel *bearingPanel() const;
    bool beamControlsEnabled() const { return m_beamControlsEnabled; }
    bool pollButtonEnabled() const { return m_pollButtonEnabled; }
    Bulb bulb() const { return m_bulb; }
    QStringList rotorPorts() const { return m_ports; }
    QString savedPort() const { return m_savedPort; }
    bool debug() const override { return m_link.debug(); }
    const RotorLink &link() const { return m_link; }
    int readBackErrors() const { return m_readBackErrors.load(); }
    bool controllerInitialized() const { return m_controllerInitialized.load(); }
    bool readBackRunning() const { return m_rotorDoesReadBack.load(); }
    int driverIndex() const;

    // The driver's steps, on their queues (public for the panel's stop and for tests).
    void rotorGoto(double azimuth);
    void rotorStop();
    void rotorReadBackBlock(int driver, bool enabled);
    void stopDriverAndCloseRotorPort();

    static constexpr std::int32_t noAzimuth = 2147483647;

signals:
    void panelChanged();
    void portsListChanged();
    void beamControlsChanged(bool enabled);

private:
    // Preferences and opening (MyRotorController.cpp).
    void readRotorPrefs();
    void openSerialRotor(const QString &port, int baud, int stopBits);
    // The TCP link (MyRotorControllerTcp.cpp).
    void openTCPRotor(const QString &url);
    void closeTCPSocketRotor();
    void socketDidConnect();
    void socketDidDisconnect(QAbstractSocket::SocketError error, const QString &description);
    void socketDidReadData(const QByteArray &data);
    void deliverWaitingReports();
    void startTcpDriver();
    void rotctldReadBack();
    void writeToSocket(const QByteArray &bytes);
    void failedOpen(const QString &message, const QString &informativeText);
    void setOff(const QString &title);
    void restorePortSelection();
    void onMain(std::function<void()> job);
    void after(double seconds, const DispatchQueuePtr &queue, std::function<void()> job);
    // The stored port when the list holds it, else the list's first (as the
    // pop-up shows it); empty when there is no port at all.
    QString selectedPort() const;

    // The driver (MyRotorControllerDriver.cpp).
    void startRotorSerialDriver(const QString &port);
    void startDriver();
    void initRotorController(int driver);
    void startReadBackTimer();
    void stopRotorDriver();
    void rotorReadBack(int driver);
    void readBackBearingDisplay(double azimuth);
    void readBackErrorDisplay();
    void flashBulb(Bulb bulb);
    void setBeamControlsEnabled(bool enabled);
    void writingDone();

    // The compass (MyRotorControllerBeam.cpp).
    BearingPanel *ensureBearingPanel();
    void releaseSlider(int value, bool toolBar);

    Services m_services;
    // Delayed steps check it, so none runs once the controller is going.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    RotorSettings &m_settings;
    RotorHost &m_host;
    std::unique_ptr<SerialTiming> m_ownTiming;
    RotorLink m_link;
    DispatchQueuePtr m_readBackQueue;
    DispatchQueuePtr m_gotoQueue;
    DispatchQueuePtr m_openCloseQueue;
    DispatchTimerPtr m_readBackTimer; // open/close and read-back queues
    QPointer<QTcpSocket> rotNetSocket;
    RotctldReplies m_rotctlReplies; // main thread
    RotctldLimits m_rotctlLimits;
    std::atomic<int> rotctl_seq{0};
    std::atomic<qint64> startRotctldPoll{0}; // steady-clock nanoseconds
    bool m_deliveryRetryPosted = false; // main thread

    std::atomic<std::int32_t> rotor_readback_azimuth{noAzimuth};
    std::atomic<int> m_readBackErrors{0};
    std::atomic<bool> m_rotorDoesReadBack{false};
    std::atomic<bool> m_controllerInitialized{false};
    std::atomic<bool> m_writingToRotor{false};
    std::atomic<bool> m_pollInProgress{false};
    std::atomic<int> m_writeGeneration{0};
    std::atomic<int> m_driverIndex{0};

    // Main thread.
    bool m_rotorEnabled = false;
    bool m_enabledAvailable = false;
    bool m_wasConnected = false;
    QString m_enabledTitle;
    QString m_actualBearingText;
    QString m_pollDurationText;
    double m_sliderBearing = 0.0;
    QString m_bearingDisplayText;
    QString m_distanceDisplayText;
    QString m_offsetText;
    QString m_bandText;
    BandColour m_bandColour = BandColour::normal;
    QString rotctld_name;
    QPointer<BearingPanel> m_bearingPanel;
    bool m_beamControlsEnabled = false;
    bool m_pollButtonEnabled = false;
    Bulb m_bulb = Bulb::grey;
    int m_bulbGeneration = 0;
    QStringList m_ports;
    QString m_savedPort;
};
