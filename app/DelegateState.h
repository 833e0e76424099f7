#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

class AppController;
class AppSounds;
class DXSpotObject;
class QCalendar;
class QTextToSpeech;
class QTimeZone;
class QWidget;
class MapsControl;
class AwardsControl;
class PeerServerControl;
class RotorControl;
class LookupController;

// The delegate's shared blackboard: the state other components read and
// write as properties of the delegate (a getter and a setter of the field's
// name, nothing else). AppController inherits it, so the names are the
// delegate's own. State another part already owns (folders, run flags, locks,
// the heart beat's flags, the settings) is answered by that part through
// AppController; this class holds the rest.
//
// Fields read on other threads are atomics; shared containers are immutable
// snapshots swapped whole, so a reader holds either the old or the new one.
class DelegateState
{
public:
    // Entity counts per continent, in the order of codes().
    struct ContinentCounts
    {
        std::array<int, 7> worked{};
        std::array<int, 7> confirmed{};
        // "AS", "EU", "AF", "OC", "NA", "SA", "AN".
        static const std::array<QString, 7> &codes();
        // The index of the code, or -1 when it is not a continent.
        static int indexOf(const QString &code);
    };
    using ContinentCountsPtr = std::shared_ptr<const ContinentCounts>;
    using StringSet = QSet<QString>;
    using StringSetPtr = std::shared_ptr<const StringSet>;
    using SpotPtr = std::shared_ptr<const DXSpotObject>;
    using BoundariesPtr = std::shared_ptr<const QList<QPolygonF>>;

    explicit DelegateState(AppController &app);
    ~DelegateState();
    DelegateState(const DelegateState &) = delete;
    DelegateState &operator=(const DelegateState &) = delete;

    // ---- Controllers and shared views ----
    LookupController *lookupController() const;
    MapsControl *mapViewController() const;
    void setMapViewController(MapsControl *maps);
    AwardsControl *awardsStateDataSource() const;
    void setAwardsStateDataSource(AwardsControl *awards);
    RotorControl *compassView() const;
    QTextToSpeech *speech_synthesizer() const;
    PeerServerControl *server() const;
    void setServer(PeerServerControl *server);

    // ---- Peer services (kept current by the peer server) ----
    QStringList services() const;
    void setServices(const QStringList &names);
    bool isConnectedToService() const { return m_isConnectedToService.load(); }
    void setIsConnectedToService(bool connected) { m_isConnectedToService = connected; }
    bool serverRunning() const { return m_serverRunning.load(); }
    void setServerRunning(bool running) { m_serverRunning = running; }
    QString clientType() const;
    void setClientType(const QString &type);

    // ---- Station ----
    QString stationCallSign() const;
    void setStationCallSign(const QString &call);
    QString stationGridSquare() const;
    void setStationGridSquare(const QString &grid);
    QString stationName() const;
    void setStationName(const QString &name);
    QString stationCity() const;
    void setStationCity(const QString &city);
    QString stationCounty() const;
    void setStationCounty(const QString &county);
    QString stationState() const;
    void setStationState(const QString &state);
    QString stationCountry() const;
    void setStationCountry(const QString &country);
    QString stationSota() const;
    void setStationSota(const QString &reference);
    QString stationPota() const;
    void setStationPota(const QString &reference);
    QString stationWwff() const;
    void setStationWwff(const QString &reference);
    SpotPtr stationSpot() const;
    void setStationSpot(SpotPtr spot);
    bool kmDistance() const;
    void setKmDistance(bool kilometres);
    // A distance as the distance formatter writes it, in the unit chosen.
    QString distanceString(double kilometres) const;

    // Gregorian calendar and UTC, shared by date code.
    const QCalendar &gregorianCalendar() const;
    const QTimeZone &utcZone() const;

    // ---- Windows ----
    QWidget *mainVLMRWindow() const;

    // ---- Appearance ----
    // "Light", "Dark" or "System": the appearance given to every window.
    QString window_appearance() const;
    // The loaded alarm sounds, the camera shutter among them.
    AppSounds &sounds() const;
    QColor defaultTableTextColor() const;
    // The status colours of tables for the current appearance (TablePalette):
    // the red is the system red a quarter darker in light windows, 0.8, 0, 0
    // in dark ones.
    QColor tableRed() const;
    QColor tableRedSelected() const;
    QColor tableGreen() const;
    QColor tableGreenSelected() const;
    QColor tableYellow() const;
    QColor tableYellowSelected() const;
    QColor tableBlue() const;
    QColor tableBrown() const;
    QColor tableBrownSelected() const;
    QColor tableGrey() const;
    QColor tableGreySelected() const;
    QColor tableBlack() const;
    QColor confirmedColor() const { return colour(Confirmed); }
    void setConfirmedColor(const QColor &c) { setColour(Confirmed, c); }
    QColor unConfirmedColor() const { return colour(UnConfirmed); }
    void setUnConfirmedColor(const QColor &c) { setColour(UnConfirmed, c); }
    QColor workedColor() const { return colour(Worked); }
    void setWorkedColor(const QColor &c) { setColour(Worked, c); }
    QColor linksColor() const { return colour(Links); }
    void setLinksColor(const QColor &c) { setColour(Links, c); }
    QColor spotAge1Color() const { return colour(SpotAge1); }
    void setSpotAge1Color(const QColor &c) { setColour(SpotAge1, c); }
    QColor spotAge5Color() const { return colour(SpotAge5); }
    void setSpotAge5Color(const QColor &c) { setColour(SpotAge5, c); }
    QColor spotAge30Color() const { return colour(SpotAge30); }
    void setSpotAge30Color(const QColor &c) { setColour(SpotAge30, c); }
    QColor spotLogColor() const { return colour(SpotLog); }
    void setSpotLogColor(const QColor &c) { setColour(SpotLog, c); }

    // ---- Run state ----
    bool screenDisplayingQSO() const { return m_screenDisplayingQSO.load(); }
    void setScreenDisplayingQSO(bool displaying) { m_screenDisplayingQSO = displaying; }
    bool autoLookUpAndAutoTuneDisabled() const { return m_autoLookUpAndAutoTuneDisabled.load(); }
    void setAutoLookUpAndAutoTuneDisabled(bool disabled) { m_autoLookUpAndAutoTuneDisabled = disabled; }
    // Running total of the seconds spent in isLogBusyTimeout (a statistic).
    double log_array_wait_seconds() const { return m_logArrayWaitSeconds.load(); }
    void addLogArrayWaitSeconds(double seconds) { m_logArrayWaitSeconds.fetch_add(seconds); }

    // ---- Shared containers ----
    // The continent counts as one snapshot; the band-map job builds a new one
    // aside and swaps it in with setContinentCounts.
    ContinentCountsPtr continentCounts() const;
    void setContinentCounts(const ContinentCounts &counts);
    QHash<QString, int> workedContinents() const;
    QHash<QString, int> confirmedContinents() const;
    StringSetPtr allSpotCallsSet() const { return spotSet(Calls); }
    void setAllSpotCallsSet(StringSet set) { setSpotSet(Calls, std::move(set)); }
    StringSetPtr allSpotGridsSet() const { return spotSet(Grids); }
    void setAllSpotGridsSet(StringSet set) { setSpotSet(Grids, std::move(set)); }
    StringSetPtr allSpotSotasSet() const { return spotSet(Sotas); }
    void setAllSpotSotasSet(StringSet set) { setSpotSet(Sotas, std::move(set)); }
    StringSetPtr allSpotPotasSet() const { return spotSet(Potas); }
    void setAllSpotPotasSet(StringSet set) { setSpotSet(Potas, std::move(set)); }
    StringSetPtr allSpotWwffsSet() const { return spotSet(Wwffs); }
    void setAllSpotWwffsSet(StringSet set) { setSpotSet(Wwffs, std::move(set)); }
    StringSetPtr allSpotStatesSet() const { return spotSet(States); }
    void setAllSpotStatesSet(StringSet set) { setSpotSet(States, std::move(set)); }
    StringSetPtr allSpotProvincesSet() const { return spotSet(Provinces); }
    void setAllSpotProvincesSet(StringSet set) { setSpotSet(Provinces, std::move(set)); }
    StringSetPtr registeredUsersSet() const { return spotSet(RegisteredUsers); }
    void setRegisteredUsersSet(StringSet set) { setSpotSet(RegisteredUsers, std::move(set)); }
    SpotPtr lastSpot() const;
    void setLastSpot(SpotPtr spot);
    BoundariesPtr countryBoundaries() const;
    void setCountryBoundaries(QList<QPolygonF> boundaries);

private:
    enum Colour { Confirmed, UnConfirmed, Worked, Links, SpotAge1, SpotAge5, SpotAge30, SpotLog, ColourCount };
    enum SetKind { Calls, Grids, Sotas, Potas, Wwffs, States, Provinces, RegisteredUsers, SetKindCount };
    QColor colour(Colour which) const;
    void setColour(Colour which, const QColor &c);
    StringSetPtr spotSet(SetKind kind) const;
    void setSpotSet(SetKind kind, StringSet set);

    AppController &m_app;
    std::atomic<bool> m_screenDisplayingQSO{false};
    std::atomic<bool> m_autoLookUpAndAutoTuneDisabled{false};
    std::atomic<bool> m_isConnectedToService{false};
    std::atomic<bool> m_serverRunning{false};
    std::atomic<double> m_logArrayWaitSeconds{0.0};

    // Guards the snapshot pointers and texts below; held only to copy or
    // swap a pointer, never while a container is built.
    mutable std::mutex m_mutex;
    ContinentCountsPtr m_continents;
    std::array<StringSetPtr, SetKindCount> m_sets;
    SpotPtr m_stationSpot;
    SpotPtr m_lastSpot;
    BoundariesPtr m_countryBoundaries;
    QStringList m_services;
    QString m_clientType;
    std::array<QColor, ColourCount> m_colours;
};
