#pragma once

#include "app/PreferencesServices.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

class PrefsWindowController;
class QTabWidget;

// The station as the preferences describe it; other queues read copies.
struct PreferencesStation
{
    QString callSign;
    QString gridSquare;
    QString sota;
    QString pota;
    QString wwff;
    QString name;
    QString city;
    QString county;
    QString state;
    QString country;
    double latitude = 0.0;
    double longitude = 0.0;
};

// The tab views of the main window whose selection is kept between runs.
struct PreferencesTabViews
{
    QTabWidget *mainTabView = nullptr;
    QTabWidget *vfoRotatorTabView = nullptr;
    QTabWidget *dxContestTabView = nullptr;
    QTabWidget *awardsTabView = nullptr;
    QTabWidget *TwoDThreeDTabView = nullptr;
};

// The application delegate's own settings: loaded into the controls once at
// waking, each control's key stored when the operator changes it, and the
// station block and switches stored again when the preferences window closes
// and when the program quits. Fields mirrored from the controls may be read
// from any queue. Everything else runs on the main thread.
class PreferencesController : public QObject
{
    Q_OBJECT

public:
    enum ColorRole { Confirmed, UnConfirmed, Worked, Links, SpotAge1, SpotAge5, SpotAge30, SpotLog, ColorRoleCount };

    PreferencesController(PrefsWindowController &window, PreferencesServices &services, QObject *parent = nullptr);
    ~PreferencesController() override;

    void loadPrefs();
    void savePrefs();
    void saveLatLonGrid();
    void loadTableColorWellPrefs(bool darkWindows);
    void loadTabs(const PreferencesTabViews &tabViews);
    void saveTabs();

    // Mirrored fields.
    bool sendDriverData() const { return m_sendDriverData; }
    bool kmDistance() const { return m_kmDistance; }
    bool UDPWSJTBroadcasts() const { return m_UDPWSJTBroadcasts; }
    bool DXLabTCPServer() const { return m_DXLabTCPServer; }
    bool allowBonjour() const { return m_allowBonjour; }
    bool ignoreTimeForDuplicateSpots() const { return m_ignoreTimeForDuplicateSpots; }
    bool ageLookupSpots() const { return m_ageLookupSpots; }
    bool smartSdrSpots() const { return m_smartSdrSpots; }
    bool quenbrySdrSpots() const { return m_quenbrySdrSpots; }
    bool sunSdrSpots() const { return m_sunSdrSpots; }
    double ageHours() const { return m_ageHours; }
    PreferencesStation station() const;

    QColor color(ColorRole role) const { return m_colors.at(role); }
    // Defaults of the colour wells for an appearance (the first four are the
    // delegate's table colours).
    static QColor defaultColor(ColorRole role, bool darkWindows);

    // The hours of a spot age title; 1 for a title it does not know.
    static double ageHoursForTitle(const QString &title);
    // The number a text starts with, 0 when it starts with none ("51.5N" is 51.5).
    static double leadingNumber(const QString &text);
    // Frequency-stack texts of exactly three blank-separated parts.
    static QList<PreferencesStackEntry> stackEntriesFromTexts(const QStringList &texts);

private:
    struct SwitchRow;
    struct StationRow;
    static const std::vector<SwitchRow> &switchRows();
    static const std::vector<StationRow> &stationRows();

    void connectActions();
    void storeSwitchOnChange(int row);
    void storeStationFieldOnChange(int row);
    void storeColorOnChange(int role);
    void loadStationBlock();
    void takeStationField(int row, const QString &text);
    void updateAgeHours();

    PrefsWindowController &m_window;
    PreferencesServices &m_services;
    PreferencesTabViews m_tabViews;
    bool m_darkWindows = false;

    std::atomic<bool> m_sendDriverData{true};
    std::atomic<bool> m_kmDistance{false};
    std::atomic<bool> m_UDPWSJTBroadcasts{false};
    std::atomic<bool> m_DXLabTCPServer{false};
    std::atomic<bool> m_allowBonjour{true};
    std::atomic<bool> m_ignoreTimeForDuplicateSpots{false};
    std::atomic<bool> m_ageLookupSpots{true};
    std::atomic<bool> m_smartSdrSpots{false};
    std::atomic<bool> m_quenbrySdrSpots{true};
    std::atomic<bool> m_sunSdrSpots{false};
    std::atomic<double> m_ageHours{1.0};

    mutable std::mutex m_stationMutex;
    PreferencesStation m_station;

    std::array<QColor, ColorRoleCount> m_colors;
};
