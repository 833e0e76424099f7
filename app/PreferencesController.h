#pragma once

#include "app/PreferencesServices.h"
#include "station/StationSettings.h"
#include "core/Setting.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

struct AppSettings;
class PrefsWindowController;
class QCheckBox;
class QLineEdit;
class QTabWidget;

// The tab views of the main window whose selection is kept between runs.
struct PreferencesTabViews
{
    QTabWidget *mainTabView = nullptr;
    QTabWidget *vfoRotatorTabView = nullptr;
    QTabWidget *dxContestTabView = nullptr;
    QTabWidget *awardsTabView = nullptr;
    QTabWidget *TwoDThreeDTabView = nullptr;
};

// Binds the preferences window's controls to the delegate's settings: the
// settings are loaded into the controls once at waking, a control's setting is
// stored when the operator changes it, a setting changed elsewhere shows in its
// control, and the station block and switches are taken from the window and
// stored again when the window closes and when the program quits. The settings
// may be read from any queue; everything else runs on the main thread.
class PreferencesController : public QObject
{
    Q_OBJECT

public:
    enum ColorRole { Confirmed, UnConfirmed, Worked, Links, SpotAge1, SpotAge5, SpotAge30, SpotLog, ColorRoleCount };

    PreferencesController(PrefsWindowController &window, AppSettings &settings, PreferencesServices &services,
                          QObject *parent = nullptr);
    ~PreferencesController() override;

    void loadPrefs();
    void savePrefs();
    void saveLatLonGrid();
    void loadTableColorWellPrefs(bool darkWindows);
    // The four table wells, or the four spot wells, to their defaults for the
    // current appearance, saved under its keys only.
    void defaultTableColors();
    void defaultSpotColors();
    // The eight keys of one appearance removed from the store.
    void removeLightColorPrefs();
    void removeDarkColorPrefs();
    void loadTabs(const PreferencesTabViews &tabViews);
    void saveTabs();

    // The settings as the window's callers knew them.
    bool sendDriverData() const;
    bool kmDistance() const;
    bool UDPWSJTBroadcasts() const;
    bool DXLabTCPServer() const;
    bool allowBonjour() const;
    bool ignoreTimeForDuplicateSpots() const;
    bool ageLookupSpots() const;
    bool smartSdrSpots() const;
    bool quenbrySdrSpots() const;
    bool sunSdrSpots() const;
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
    static QList<StackObject> stackEntriesFromTexts(const QStringList &texts);

signals:
    // A well's colour was picked or put back to its default: a table colour
    // (the first four) or a spot colour.
    void colorsChanged(bool tableColors);

private:
    void alarmSoundChanged(int index);
    // A check box and its setting; spot switches load after the station block.
    struct SwitchBinding
    {
        QCheckBox *box;
        Setting<bool> *setting;
        bool spotSwitch;
    };
    // A station field and its setting; some are kept in capitals.
    struct StationBinding
    {
        QLineEdit *field;
        Setting<QString> *setting;
        bool upperCase;
    };

    void bindControls();
    void bindSwitch(const SwitchBinding &binding);
    void bindStationField(const StationBinding &binding);
    void connectActions();
    void storeColorOnChange(int role);
    void putDefaultColor(int role);
    void loadSwitches(bool spotSwitches);
    void loadStationBlock();
    // Stores a text the window gave; its field keeps the text as typed.
    void takeFromWindow(Setting<QString> &setting, const QString &text);
    void updateAgeHours();
    // Each remembered tab view of the main window with its setting.
    std::array<std::pair<Setting<int> *, QTabWidget *>, 5> tabSettings() const;

    PrefsWindowController &m_window;
    AppSettings &m_settings;
    PreferencesServices &m_services;
    PreferencesTabViews m_tabViews;
    bool m_darkWindows = false;
    bool m_takingFromWindow = false;
    std::vector<SwitchBinding> m_switches;
    std::vector<StationBinding> m_stationFields;

    std::atomic<double> m_ageHours{1.0};

    std::array<QColor, ColorRoleCount> m_colors;
};
