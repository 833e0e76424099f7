#include "app/PreferencesController.h"

#include "app/PrefsWindowController.h"
#include "core/widgets/ColorWell.h"
#include "core/widgets/PrefBinding.h"
#include "platform/DebugLog.h"
#include "platform/Keychain.h"
#include "platform/Preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

using Controls = PrefsWindowController::Controls;

// A check box of the delegate, its key and default, and the field that
// mirrors it for other queues (none for most).
struct PreferencesController::SwitchRow
{
    const char *key;
    QCheckBox *Controls::*control;
    bool defaultValue;
    std::atomic<bool> PreferencesController::*mirror;
};

// A field of the station block; mirror is the station field it fills, if any.
struct PreferencesController::StationRow
{
    const char *key;
    QLineEdit *Controls::*field;
    QString PreferencesStation::*mirror;
    bool upperCase;
};

namespace {

struct ColorRow
{
    const char *lightKey;
    const char *darkKey;
    ColorWell *Controls::*well;
    const char *lightToolTip;
    const char *darkToolTip;
};

const ColorRow colorRows[PreferencesController::ColorRoleCount] = {
    {"confirmed_color_well_color", "confirmed_color_well_color_dark", &Controls::confirmedColorWell,
     "Light QSO Confirmed color", "Dark QSO Confirmed color"},
    {"unconfirmed_color_well_color", "unconfirmed_color_well_color_dark", &Controls::unConfirmedColorWell,
     "Light QSO Un-Confirmed color", "Dark QSO Un-Confirmed color"},
    {"worked_color_well_color", "worked_color_well_color_dark", &Controls::workedColorWell,
     "Light Call Worked color", "Dark Call Worked color"},
    {"links_color_well_color", "links_color_well_color_dark", &Controls::linksColorWell,
     "Light Spot Lookup and Links color", "Dark Spot Lookup and Links color"},
    {"spot_age_color_1", "spot_age_color_1_dark", &Controls::spotAge1ColorWell, "Light Color for very recent spots",
     "Dark Color for very recent spots"},
    {"spot_age_color_5", "spot_age_color_5_dark", &Controls::spotAge5ColorWell,
     "Light Color for spots newer than 5 minutes", "Dark Color for spots newer than 5 minutes"},
    {"spot_age_color_30", "spot_age_color_30_dark", &Controls::spotAge30ColorWell,
     "Light Color for spots newer than 30 minutes", "Dark Color for spots newer than 30 minutes"},
    {"spot_log_color", "spot_log_color_dark", &Controls::spotLogColorWell, "Light Color for logged QSOs",
     "Dark Color for logged QSOs"},
};

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// The switches from the update check to the floating preferences window are
// loaded first, the spot switches after the station block and the age pop-up.
bool isSpotSwitch(const char *name)
{
    const QString text = key(name);
    return text.startsWith(QLatin1String("age_")) || text.endsWith(QLatin1String("_sdr_spots"));
}

} // namespace

const std::vector<PreferencesController::SwitchRow> &PreferencesController::switchRows()
{
    static const std::vector<SwitchRow> rows = {
        {"check_for_updates_at_startup", &Controls::checkForUpdatesCheckBox, true, nullptr},
        {"send_driver_data", &Controls::sendDriverDataCheckBox, true, &PreferencesController::m_sendDriverData},
        {"station_distance_kilometers", &Controls::kmDistanceButton, false, &PreferencesController::m_kmDistance},
        {"sounds_enabled", &Controls::soundsButton, false, nullptr},
        {"send_udp_broadcasts_1", &Controls::UDPBroadcastsCheckbox, false, nullptr},
        {"send_udp_n1mm_broadcasts_1", &Controls::UDPN1mmBroadcastsCheckbox, false, nullptr},
        {"listen_for_wsjt_udp_broadcasts", &Controls::UDPWSJTBroadcastsCheckbox, false,
         &PreferencesController::m_UDPWSJTBroadcasts},
        {"dxlab_tcp_server", &Controls::DXLabTCPServerCheckbox, false, &PreferencesController::m_DXLabTCPServer},
        {"allow_split_view", &Controls::allowSplitViewCheckBox, false, nullptr},
        {"floating_prefs", &Controls::floatingPrefsCB, true, nullptr},
        {"allow_bonjour", &Controls::allowBonjourCheckBox, true, &PreferencesController::m_allowBonjour},
        {"float_when_map_detached", &Controls::floatWhenMapDetachedCheckBox, true, nullptr},
        {"float_map_within_app", &Controls::floatWithinAppCheckBox, true, nullptr},
        {"float_bearing_display", &Controls::floatingBearingCheckBox, false, nullptr},
        {"float_when_log_detached", &Controls::floatWhenLogDetachedCheckBox, true, nullptr},
        {"float_when_bands_detached", &Controls::floatWhenBandsDetachedCheckBox, true, nullptr},
        {"age_spots_ignore_time", &Controls::ignoreTimeForDuplicateSpotsCheckBox, false,
         &PreferencesController::m_ignoreTimeForDuplicateSpots},
        {"age_lookup_spots", &Controls::ageLookupSpotsCheckbox, true, &PreferencesController::m_ageLookupSpots},
        {"smart_sdr_spots", &Controls::smartSdrSpotsCheckbox, false, &PreferencesController::m_smartSdrSpots},
        {"quenbry_sdr_spots", &Controls::quenbrySdrSpotsCheckbox, true, &PreferencesController::m_quenbrySdrSpots},
        {"sun_sdr_spots", &Controls::sunSdrSpotsCheckbox, false, &PreferencesController::m_sunSdrSpots},
    };
    return rows;
}

const std::vector<PreferencesController::StationRow> &PreferencesController::stationRows()
{
    static const std::vector<StationRow> rows = {
        {"appcontroller_station_call", &Controls::stationCallSignTextField, &PreferencesStation::callSign, false},
        {"appcontroller_station_gridsquare", &Controls::stationGridSquareTextField, &PreferencesStation::gridSquare,
         false},
        {"appcontroller_station_sota", &Controls::stationSotaTextField, &PreferencesStation::sota, false},
        {"appcontroller_station_pota", &Controls::stationPotaTextField, &PreferencesStation::pota, true},
        {"appcontroller_station_wwff", &Controls::stationWwffTextField, &PreferencesStation::wwff, true},
        {"appcontroller_station_name", &Controls::stationNameTextField, &PreferencesStation::name, false},
        {"appcontroller_station_street", &Controls::stationStreetTextField, nullptr, false},
        {"appcontroller_station_latitude", &Controls::stationLatitudeTextField, nullptr, false},
        {"appcontroller_station_longitude", &Controls::stationLongitudeTextField, nullptr, false},
        {"appcontroller_station_city", &Controls::stationCityTextField, &PreferencesStation::city, false},
        {"appcontroller_station_county", &Controls::stationCountyTextField, &PreferencesStation::county, false},
        {"appcontroller_station_state", &Controls::stationStateTextField, &PreferencesStation::state, false},
        {"appcontroller_station_country", &Controls::stationCountryTextField, &PreferencesStation::country, false},
        {"appcontroller_station_zip", &Controls::stationZipTextField, nullptr, false},
    };
    return rows;
}

PreferencesController::PreferencesController(PrefsWindowController &window, PreferencesServices &services,
                                             QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_services(services)
{
    for (int role = 0; role < ColorRoleCount; ++role)
        m_colors[role] = defaultColor(static_cast<ColorRole>(role), false);

    // Keychain trouble can be found on any queue; the operator hears of it on the main one.
    QPointer<PreferencesController> self(this);
    Keychain::setFailureNotifier([self](const QString &message) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, message] {
                if (self)
                    self->m_services.tellUser(message);
            },
            Qt::QueuedConnection);
    });
    connectActions();
    connect(&m_window, &PrefsWindowController::closed, this, &PreferencesController::savePrefs);
    if (QCoreApplication::instance()) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            savePrefs();
            saveTabs();
        });
    }
}

PreferencesController::~PreferencesController()
{
    Keychain::setFailureNotifier({});
}

PreferencesStation PreferencesController::station() const
{
    std::lock_guard<std::mutex> lock(m_stationMutex);
    return m_station;
}

void PreferencesController::connectActions()
{
    const Controls &c = m_window.controls();
    for (int row = 0; row < static_cast<int>(switchRows().size()); ++row)
        storeSwitchOnChange(row);
    for (int row = 0; row < static_cast<int>(stationRows().size()); ++row)
        storeStationFieldOnChange(row);
    for (int role = 0; role < ColorRoleCount; ++role)
        storeColorOnChange(role);

    connect(c.ageSpotsPopup, &QComboBox::activated, this, [this] {
        Preferences().setString(QStringLiteral("age_spots_popup_string"),
                                m_window.controls().ageSpotsPopup->currentText());
        updateAgeHours();
    });
    connect(c.trackCallTimePopup, &QComboBox::activated, this, [this] {
        Preferences().setString(QStringLiteral("vlmr_watched_time_interval"),
                                m_window.controls().trackCallTimePopup->currentText());
        m_services.setDXpeditionTimeInterval();
    });
    connect(c.alarmSoundPopUp, &QComboBox::activated, this, [this] {
        Preferences().setString(QStringLiteral("alarm_sound_popup_title"),
                                m_window.controls().alarmSoundPopUp->currentText());
    });
    connect(c.trackCallAlarmCheckBox, &QCheckBox::clicked, this,
            [](bool on) { Preferences().setBool(QStringLiteral("vlmr_watched_alarm"), on); });
    connect(c.trackFloatingButton, &QCheckBox::clicked, this, [this](bool on) {
        Preferences().setBool(QStringLiteral("vlmr_watched_floating"), on);
        m_services.setWatchedCallsWindowFloating(on);
    });
}

void PreferencesController::storeSwitchOnChange(int row)
{
    const SwitchRow &entry = switchRows().at(row);
    QCheckBox *box = m_window.controls().*entry.control;
    connect(box, &QCheckBox::clicked, this, [this, row](bool on) {
        const SwitchRow &changed = switchRows().at(row);
        Preferences().setBool(key(changed.key), on);
        if (changed.mirror)
            (this->*changed.mirror) = on;
        if (changed.control == &Controls::floatingPrefsCB)
            m_window.setFloating(on);
    });
}

void PreferencesController::storeStationFieldOnChange(int row)
{
    const StationRow &entry = stationRows().at(row);
    QLineEdit *field = m_window.controls().*entry.field;
    connect(field, &QLineEdit::editingFinished, this, [this, row] {
        const StationRow &changed = stationRows().at(row);
        const QString name = key(changed.key);
        if (name == QLatin1String("appcontroller_station_latitude")
            || name == QLatin1String("appcontroller_station_longitude")
            || name == QLatin1String("appcontroller_station_gridsquare")) {
            saveLatLonGrid();
            return;
        }
        QLineEdit *edited = m_window.controls().*changed.field;
        const QString text = changed.upperCase ? edited->text().toUpper() : edited->text();
        takeStationField(row, text);
        Preferences().setString(name, text);
    });
}

void PreferencesController::storeColorOnChange(int role)
{
    ColorWell *well = m_window.controls().*colorRows[role].well;
    connect(well, &ColorWell::colorPicked, this, [this, role, well](const QColor &picked) {
        // A colour picked with dark windows belongs to the dark set only.
        const ColorRow &row = colorRows[role];
        saveColorWithKey(well, key(m_darkWindows ? row.darkKey : row.lightKey));
        m_colors[role] = picked;
    });
}

void PreferencesController::takeStationField(int row, const QString &text)
{
    const StationRow &entry = stationRows().at(row);
    if (!entry.mirror)
        return;
    std::lock_guard<std::mutex> lock(m_stationMutex);
    m_station.*entry.mirror = text;
}

void PreferencesController::loadPrefs()
{
    debugLog(QStringLiteral("AppController:loadPrefs"));
    Preferences preferences;
    QString problem;
    if (!preferences.checkReadable(&problem))
        m_services.tellUser(problem);

    const Controls &c = m_window.controls();
    for (const SwitchRow &row : switchRows()) {
        if (isSpotSwitch(row.key))
            continue;
        const bool on = setCheckBoxWithPrefAndDefault(c.*row.control, key(row.key), row.defaultValue);
        if (row.mirror)
            this->*row.mirror = on;
    }
    m_window.setFloating(c.floatingPrefsCB->isChecked());

    loadStationBlock();

    if (preferences.contains(QStringLiteral("age_spots_popup_string")))
        setPopupWithPrefTitle(c.ageSpotsPopup, QStringLiteral("age_spots_popup_string"));
    updateAgeHours();

    for (const SwitchRow &row : switchRows()) {
        if (!isSpotSwitch(row.key))
            continue;
        const bool on = setCheckBoxWithPrefAndDefault(c.*row.control, key(row.key), row.defaultValue);
        if (row.mirror)
            this->*row.mirror = on;
    }

    if (preferences.contains(QStringLiteral("vlmr_watched_time_interval"))) {
        setPopupWithPrefTitle(c.trackCallTimePopup, QStringLiteral("vlmr_watched_time_interval"));
        m_services.setDXpeditionTimeInterval();
    }
    if (preferences.contains(QStringLiteral("vlmr_watched_alarm")))
        c.trackCallAlarmCheckBox->setChecked(preferences.boolValue(QStringLiteral("vlmr_watched_alarm"), false));
    const bool watchedFloating =
        setCheckBoxWithPrefAndDefault(c.trackFloatingButton, QStringLiteral("vlmr_watched_floating"), false);
    m_services.setWatchedCallsWindowFloating(watchedFloating);
    setPopupWithPrefTitle(c.alarmSoundPopUp, QStringLiteral("alarm_sound_popup_title"));

    if (preferences.contains(QStringLiteral("stacking_popup_list"))) {
        const QList<PreferencesStackEntry> entries =
            stackEntriesFromTexts(preferences.stringListValue(QStringLiteral("stacking_popup_list")));
        m_services.loadPopupFromStackObjectArray(&entries);
    } else {
        m_services.loadPopupFromStackObjectArray(nullptr);
    }
    m_services.readLocationPrefs();
}

void PreferencesController::loadStationBlock()
{
    Preferences preferences;
    const Controls &c = m_window.controls();
    double latitude = station().latitude;
    double longitude = station().longitude;
    for (int row = 0; row < static_cast<int>(stationRows().size()); ++row) {
        const StationRow &entry = stationRows().at(row);
        const QString name = key(entry.key);
        if (!preferences.contains(name))
            continue;
        const QString stored = preferences.stringValue(name);
        (c.*entry.field)->setText(stored);
        takeStationField(row, entry.upperCase ? stored.toUpper() : stored);
        if (name == QLatin1String("appcontroller_station_latitude"))
            latitude = leadingNumber(stored);
        else if (name == QLatin1String("appcontroller_station_longitude"))
            longitude = leadingNumber(stored);
    }
    {
        std::lock_guard<std::mutex> lock(m_stationMutex);
        m_station.latitude = latitude;
        m_station.longitude = longitude;
    }
    m_services.stationPositionChanged(latitude, longitude);
}

void PreferencesController::savePrefs()
{
    Preferences preferences;
    const Controls &c = m_window.controls();
    const auto storeField = [&](const char *name, QLineEdit *field, QString PreferencesStation::*mirror,
                                bool upperCase) {
        const QString text = upperCase ? field->text().toUpper() : field->text();
        if (upperCase)
            field->setText(text);
        if (mirror) {
            std::lock_guard<std::mutex> lock(m_stationMutex);
            m_station.*mirror = text;
        }
        preferences.setString(key(name), text);
    };
    storeField("appcontroller_station_call", c.stationCallSignTextField, &PreferencesStation::callSign, false);
    storeField("appcontroller_station_name", c.stationNameTextField, &PreferencesStation::name, false);
    storeField("appcontroller_station_city", c.stationCityTextField, &PreferencesStation::city, false);
    storeField("appcontroller_station_county", c.stationCountyTextField, &PreferencesStation::county, false);
    storeField("appcontroller_station_state", c.stationStateTextField, &PreferencesStation::state, false);
    {
        std::lock_guard<std::mutex> lock(m_stationMutex);
        m_station.country = c.stationCountryTextField->text();
    }
    m_kmDistance = c.kmDistanceButton->isChecked();
    preferences.setBool(QStringLiteral("station_distance_kilometers"), m_kmDistance);
    storeField("appcontroller_station_sota", c.stationSotaTextField, &PreferencesStation::sota, false);
    storeField("appcontroller_station_pota", c.stationPotaTextField, &PreferencesStation::pota, true);
    storeField("appcontroller_station_wwff", c.stationWwffTextField, &PreferencesStation::wwff, true);
    saveLatLonGrid();
    preferences.setString(QStringLiteral("appcontroller_station_street"), c.stationStreetTextField->text());
    preferences.setString(QStringLiteral("appcontroller_station_country"), c.stationCountryTextField->text());
    preferences.setString(QStringLiteral("appcontroller_station_zip"), c.stationZipTextField->text());
    m_sendDriverData = c.sendDriverDataCheckBox->isChecked();
    preferences.setBool(QStringLiteral("send_driver_data"), m_sendDriverData);
    preferences.setBool(QStringLiteral("send_udp_broadcasts_1"), c.UDPBroadcastsCheckbox->isChecked());
    preferences.setBool(QStringLiteral("send_udp_n1mm_broadcasts_1"), c.UDPN1mmBroadcastsCheckbox->isChecked());
    preferences.setBool(QStringLiteral("sounds_enabled"), c.soundsButton->isChecked());
    m_ageLookupSpots = c.ageLookupSpotsCheckbox->isChecked();
    preferences.setBool(QStringLiteral("age_lookup_spots"), m_ageLookupSpots);
    preferences.setString(QStringLiteral("age_spots_popup_string"), c.ageSpotsPopup->currentText());
    preferences.sync();
}

void PreferencesController::saveLatLonGrid()
{
    const Controls &c = m_window.controls();
    const QString latitudeText = c.stationLatitudeTextField->text();
    const QString longitudeText = c.stationLongitudeTextField->text();
    const QString grid = c.stationGridSquareTextField->text();
    {
        std::lock_guard<std::mutex> lock(m_stationMutex);
        m_station.latitude = leadingNumber(latitudeText);
        m_station.longitude = leadingNumber(longitudeText);
        m_station.gridSquare = grid;
    }
    Preferences preferences;
    preferences.setString(QStringLiteral("appcontroller_station_latitude"), latitudeText);
    preferences.setString(QStringLiteral("appcontroller_station_longitude"), longitudeText);
    preferences.setString(QStringLiteral("appcontroller_station_gridsquare"), grid);
}

void PreferencesController::loadTableColorWellPrefs(bool darkWindows)
{
    m_darkWindows = darkWindows;
    const Controls &c = m_window.controls();
    for (int role = 0; role < ColorRoleCount; ++role) {
        const ColorRow &row = colorRows[role];
        ColorWell *well = c.*row.well;
        const QColor fallback = defaultColor(static_cast<ColorRole>(role), darkWindows);
        m_colors[role] = setColorWithPrefKey(well, key(darkWindows ? row.darkKey : row.lightKey), fallback)
                             .value_or(fallback);
        well->setToolTip(key(darkWindows ? row.darkToolTip : row.lightToolTip));
    }
}

void PreferencesController::loadTabs(const PreferencesTabViews &tabViews)
{
    debugLog(QStringLiteral("loadTabs"));
    m_tabViews = tabViews;
    safeSelectTabViewWithPref(tabViews.mainTabView, QStringLiteral("main_tab_view"));
    safeSelectTabViewWithPref(tabViews.vfoRotatorTabView, QStringLiteral("vfo_rotator_tab_view"));
    safeSelectTabViewWithPref(tabViews.dxContestTabView, QStringLiteral("dx_contest_tab_view"));
    safeSelectTabViewWithPref(tabViews.awardsTabView, QStringLiteral("awards_tab_view"));
    safeSelectTabViewWithPref(tabViews.TwoDThreeDTabView, QStringLiteral("2d3d_tab_view"));
    if (!tabViews.TwoDThreeDTabView)
        return;
    const int mapIndex = tabViews.TwoDThreeDTabView->currentIndex();
    QTimer::singleShot(0, this, [this, mapIndex] {
        using Map = PreferencesMapView;
        switch (mapIndex) {
        case 0:
            m_services.setSnapshotMenuItemsEnabled(true, false);
            m_services.makeMapActive(Map::TwoD);
            m_services.makeMapQuiet(Map::ThreeD);
            m_services.makeMapQuiet(Map::Web);
            break;
        case 1:
            m_services.setSnapshotMenuItemsEnabled(false, true);
            m_services.makeMapActive(Map::ThreeD);
            m_services.makeMapQuiet(Map::TwoD);
            m_services.makeMapQuiet(Map::Web);
            break;
        case 2:
            m_services.setSnapshotMenuItemsEnabled(false, false);
            m_services.makeMapActive(Map::Web);
            m_services.makeMapQuiet(Map::TwoD);
            m_services.makeMapQuiet(Map::ThreeD);
            break;
        default:
            break;
        }
    });
}

void PreferencesController::saveTabs()
{
    Preferences preferences;
    const std::pair<const char *, QTabWidget *> tabs[] = {{"main_tab_view", m_tabViews.mainTabView},
                                                          {"vfo_rotator_tab_view", m_tabViews.vfoRotatorTabView},
                                                          {"dx_contest_tab_view", m_tabViews.dxContestTabView},
                                                          {"awards_tab_view", m_tabViews.awardsTabView},
                                                          {"2d3d_tab_view", m_tabViews.TwoDThreeDTabView}};
    for (const auto &[name, tabView] : tabs) {
        if (tabView && tabView->currentIndex() >= 0)
            preferences.setInt(key(name), tabView->currentIndex());
    }
    preferences.sync();
}

void PreferencesController::updateAgeHours()
{
    m_ageHours = ageHoursForTitle(m_window.controls().ageSpotsPopup->currentText());
}

QColor PreferencesController::defaultColor(ColorRole role, bool darkWindows)
{
    switch (role) {
    case Confirmed:
        return darkWindows ? QColor(96, 210, 96) : QColor(0, 128, 0);
    case UnConfirmed:
        return darkWindows ? QColor(255, 110, 110) : QColor(200, 0, 0);
    case Worked:
        return darkWindows ? QColor(214, 168, 120) : QColor(153, 102, 51);
    case Links:
        return darkWindows ? QColor(110, 160, 255) : QColor(0, 0, 204);
    case SpotAge1:
        return QColor(Qt::magenta);
    case SpotAge5:
        return QColor(Qt::red);
    case SpotAge30:
        return QColor(Qt::yellow);
    case SpotLog:
    case ColorRoleCount:
        break;
    }
    return QColor::fromRgbF(0.263f, 0.416f, 1.0f, 1.0f);
}

double PreferencesController::ageHoursForTitle(const QString &title)
{
    static const QHash<QString, double> hours = {
        {QStringLiteral("15 Minutes"), 0.25}, {QStringLiteral("30 Minutes"), 0.5}, {QStringLiteral("1 Hour"), 1.0},
        {QStringLiteral("2 Hours"), 2.0},     {QStringLiteral("4 Hours"), 4.0},    {QStringLiteral("8 Hours"), 8.0},
        {QStringLiteral("24 Hours"), 24.0}};
    return hours.value(title, 1.0);
}

double PreferencesController::leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0.0;
    bool ok = false;
    const double value = QLocale::c().toDouble(match.captured(1), &ok);
    return ok ? value : 0.0;
}

QList<PreferencesStackEntry> PreferencesController::stackEntriesFromTexts(const QStringList &texts)
{
    QList<PreferencesStackEntry> entries;
    for (const QString &text : texts) {
        const QStringList parts = text.split(QLatin1Char(' '));
        if (parts.size() != 3)
            continue;
        entries.append(PreferencesStackEntry{parts.at(0), parts.at(1), parts.at(2)});
    }
    return entries;
}
