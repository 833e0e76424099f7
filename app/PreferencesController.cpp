/*
 * Keeps the controls of the preferences window, the stored settings and the rest of the program in
 * step. The constructor builds two binding tables that link check boxes and station fields to
 * settings, and the same tables drive both the change handlers and loadPrefs. Operator changes go
 * from control to setting at once, while changes made elsewhere come back through the settings'
 * onChanged handlers, with m_takingFromWindow stopping a field from being rewritten by its own
 * text. Colours follow a parallel path through colorRows, where m_darkWindows decides which of two
 * settings a well stands for. Tabs are restored by loadTabs, which must run before saveTabs has
 * any views to read. Closing the window saves the preferences, and quitting saves both preferences
 * and tabs.
 */
#include "app/PreferencesController.h"

#include "app/AppSettings.h"
#include "app/PrefsWindowController.h"
#include "core/widgets/TablePalette.h"
#include "core/widgets/ColorWell.h"
#include "core/widgets/PrefBinding.h"
#include "platform/DebugLog.h"
#include "platform/Keychain.h"
#include "platform/Preferences.h"
#include "spots/intake/SpotStore.h"

#include <optional>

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

namespace {

// The setting's value as last loaded when its key is stored; nothing when
// never stored (the control keeps what it shows).
template <typename T>
std::optional<T> storedValue(Setting<T> &setting)
{
    // Loading comes first so that the value returned is the current stored one. The isStored()
    // check is needed because value() also answers with a default, which a caller could not tell
    // from a stored choice.
    setting.load();
    return setting.isStored() ? std::optional<T>(setting.value()) : std::nullopt;
}

// One colour role, described by pointers to members, so a single constant table serves whichever
// settings and controls objects the controller was given.
struct ColorRow
{
    ColorSetting ViewSettings::*light;
    ColorSetting ViewSettings::*dark;
    ColorWell *Controls::*well;
    const char *lightToolTip;
    const char *darkToolTip;
};

// The rows are indexed by ColorRole, so their order must match the enum: colorRows[4] is SpotAge1,
// the first spot colour, and rows 0 to 3 are the table colours. The array size is fixed by
// ColorRoleCount, so a role added without a row still compiles but leaves null member pointers at
// the end.
const ColorRow colorRows[PreferencesController::ColorRoleCount] = {
    {&ViewSettings::confirmedColor, &ViewSettings::confirmedColorDark, &Controls::confirmedColorWell,
     "Light QSO Confirmed color", "Dark QSO Confirmed color"},
    {&ViewSettings::unConfirmedColor, &ViewSettings::unConfirmedColorDark, &Controls::unConfirmedColorWell,
     "Light QSO Un-Confirmed color", "Dark QSO Un-Confirmed color"},
    {&ViewSettings::workedColor, &ViewSettings::workedColorDark, &Controls::workedColorWell,
     "Light Call Worked color", "Dark Call Worked color"},
    {&ViewSettings::linksColor, &ViewSettings::linksColorDark, &Controls::linksColorWell,
     "Light Spot Lookup and Links color", "Dark Spot Lookup and Links color"},
    {&ViewSettings::spotAge1Color, &ViewSettings::spotAge1ColorDark, &Controls::spotAge1ColorWell,
     "Light Color for very recent spots", "Dark Color for very recent spots"},
    {&ViewSettings::spotAge5Color, &ViewSettings::spotAge5ColorDark, &Controls::spotAge5ColorWell,
     "Light Color for spots newer than 5 minutes", "Dark Color for spots newer than 5 minutes"},
    {&ViewSettings::spotAge30Color, &ViewSettings::spotAge30ColorDark, &Controls::spotAge30ColorWell,
     "Light Color for spots newer than 30 minutes", "Dark Color for spots newer than 30 minutes"},
    {&ViewSettings::spotLogColor, &ViewSettings::spotLogColorDark, &Controls::spotLogColorWell,
     "Light Color for logged QSOs", "Dark Color for logged QSOs"},
};

// Turns a Latin-1 literal into a QString; the tool tips of the colour table pass through it.
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

PreferencesController::PreferencesController(PrefsWindowController &window, AppSettings &settings,
                                             PreferencesServices &services, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_settings(settings)
    , m_services(services)
{
    // The light defaults fill m_colors so that color() has an answer for each role before
    // loadTableColorWellPrefs has run.
    for (int role = 0; role < ColorRoleCount; ++role)
        m_colors[role] = defaultColor(static_cast<ColorRole>(role), false);

    // Keychain trouble can be found on any queue; the operator hears of it on the main one.
    QPointer<PreferencesController> self(this);
    Keychain::setFailureNotifier([self](const QString &message) {
        // The queued call is posted to the application object, so the inner lambda runs in that
        // object's thread whichever thread reported the trouble.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, message] {
                // The pointer is tested on delivery, not when the message is posted, because the
                // controller may be destroyed while the call waits in the queue.
                if (self)
                    self->m_services.tellUser(message);
            },
            Qt::QueuedConnection);
    });
    // This fills m_switches and m_stationFields, which loadPrefs walks later; with empty tables it
    // would load no switch and no station field.
    bindControls();
    connectActions();
    connect(&m_window, &PrefsWindowController::closed, this, &PreferencesController::savePrefs);
    // Without an application object there is no quit signal to connect to; saving on window close
    // still works.
    if (QCoreApplication::instance()) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            savePrefs();
            saveTabs();
        });
    }
}

PreferencesController::~PreferencesController()
{
    // The notifier is held outside this object, so it is replaced by an empty one when the
    // controller goes.
    Keychain::setFailureNotifier({});
}

// These getters read the settings rather than the check boxes, so they also reflect changes made
// outside the window.
bool PreferencesController::sendDriverData() const { return m_settings.general.sendDriverData.value(); }
bool PreferencesController::kmDistance() const { return m_settings.general.kmDistance.value(); }
bool PreferencesController::UDPWSJTBroadcasts() const { return m_settings.general.wsjtUdpBroadcasts.value(); }
bool PreferencesController::DXLabTCPServer() const { return m_settings.general.dxlabTcpServer.value(); }
bool PreferencesController::allowBonjour() const { return m_settings.general.allowBonjour.value(); }
bool PreferencesController::ignoreTimeForDuplicateSpots() const { return m_settings.spots.ageSpotsIgnoreTime.value(); }
bool PreferencesController::ageLookupSpots() const { return m_settings.spots.ageLookupSpots.value(); }
bool PreferencesController::smartSdrSpots() const { return m_settings.spots.smartSdrSpots.value(); }
bool PreferencesController::quenbrySdrSpots() const { return m_settings.spots.quenbrySdrSpots.value(); }
bool PreferencesController::sunSdrSpots() const { return m_settings.spots.sunSdrSpots.value(); }

PreferencesStation PreferencesController::station() const
{
    return m_settings.station.snapshot();
}

void PreferencesController::bindControls()
{
    const Controls &c = m_window.controls();
    GeneralSettings &g = m_settings.general;
    SpotSettings &spots = m_settings.spots;
    // The last column is the loading pass: false loads at the start of loadPrefs, true only after
    // the station block and the spot age.
    m_switches = {
        {c.checkForUpdatesCheckBox, &g.checkForUpdates, false},
        {c.sendDriverDataCheckBox, &g.sendDriverData, false},
        {c.kmDistanceButton, &g.kmDistance, false},
        {c.soundsButton, &g.sounds, false},
        {c.UDPBroadcastsCheckbox, &g.udpBroadcasts, false},
        {c.UDPN1mmBroadcastsCheckbox, &g.n1mmBroadcasts, false},
        {c.UDPWSJTBroadcastsCheckbox, &g.wsjtUdpBroadcasts, false},
        {c.DXLabTCPServerCheckbox, &g.dxlabTcpServer, false},
        {c.allowSplitViewCheckBox, &g.allowSplitView, false},
        {c.floatingPrefsCB, &g.floatingPrefs, false},
        {c.allowBonjourCheckBox, &g.allowBonjour, false},
        {c.allowUrlPttCheckBox, &g.allowUrlPtt, false},
        {c.peerServerOpenToNetworkCheckBox, &g.peerServerOpenToNetwork, false},
        {c.dxlabServerOpenToNetworkCheckBox, &m_settings.dxlab.openToNetwork, false},
        {c.floatWhenMapDetachedCheckBox, &g.floatWhenMapDetached, false},
        {c.floatWithinAppCheckBox, &g.floatMapWithinApp, false},
        {c.floatingBearingCheckBox, &g.floatBearingDisplay, false},
        {c.floatWhenLogDetachedCheckBox, &g.floatWhenLogDetached, false},
        {c.floatWhenBandsDetachedCheckBox, &g.floatWhenBandsDetached, false},
        {c.ignoreTimeForDuplicateSpotsCheckBox, &spots.ageSpotsIgnoreTime, true},
        {c.ageLookupSpotsCheckbox, &spots.ageLookupSpots, true},
        {c.smartSdrSpotsCheckbox, &spots.smartSdrSpots, true},
        {c.quenbrySdrSpotsCheckbox, &spots.quenbrySdrSpots, true},
        {c.sunSdrSpotsCheckbox, &spots.sunSdrSpots, true},
    };
    StationSettings &st = m_settings.station;
    // The last column asks for capitals, which applies to the POTA and WWFF references only.
    m_stationFields = {
        {c.stationCallSignTextField, &st.callSign, false},
        {c.stationGridSquareTextField, &st.gridSquare, false},
        {c.stationSotaTextField, &st.sota, false},
        {c.stationPotaTextField, &st.pota, true},
        {c.stationWwffTextField, &st.wwff, true},
        {c.stationNameTextField, &st.name, false},
        {c.stationStreetTextField, &st.street, false},
        {c.stationLatitudeTextField, &st.latitude, false},
        {c.stationLongitudeTextField, &st.longitude, false},
        {c.stationCityTextField, &st.city, false},
        {c.stationCountyTextField, &st.county, false},
        {c.stationStateTextField, &st.state, false},
        {c.stationCountryTextField, &st.country, false},
        {c.stationZipTextField, &st.zip, false},
        {c.geonamesUsernameTextField, &st.geonamesUsername, false},
    };
    // The bind functions copy the pointers out of each binding, so their lambdas hold no reference
    // into these vectors.
    for (const SwitchBinding &binding : m_switches)
        bindSwitch(binding);
    for (const StationBinding &binding : m_stationFields)
        bindStationField(binding);
}

void PreferencesController::bindSwitch(const SwitchBinding &binding)
{
    QCheckBox *box = binding.box;
    Setting<bool> *setting = binding.setting;
    // clicked comes from the operator's action and not from setChecked(), so loading a box or
    // showing an outside change does not store the setting again.
    connect(box, &QCheckBox::clicked, this, [this, setting](bool on) {
        setting->set(on);
        // This setting acts on the preferences window itself, so it takes effect with the click
        // instead of at the next load.
        if (setting == &m_settings.general.floatingPrefs)
            m_window.setFloating(on);
    });
    setting->onChanged(box, [box](bool on) { box->setChecked(on); });
}

void PreferencesController::bindStationField(const StationBinding &binding)
{
    QLineEdit *field = binding.field;
    Setting<QString> *setting = binding.setting;
    const bool upperCase = binding.upperCase;
    // Qt emits editingFinished on Return or loss of focus, not on setText(), so filling a field
    // from its setting does not store it back.
    connect(field, &QLineEdit::editingFinished, this, [this, field, setting, upperCase] {
        StationSettings &st = m_settings.station;
        // The setting is recognised by its address. Latitude, longitude and grid square describe
        // one position, so finishing any one of them stores all three.
        if (setting == &st.latitude || setting == &st.longitude || setting == &st.gridSquare) {
            saveLatLonGrid();
            return;
        }
        // Only the stored text is put in capitals here: typing "k-1234" stores "K-1234" while the
        // field keeps "k-1234" until savePrefs rewrites it.
        takeFromWindow(*setting, upperCase ? field->text().toUpper() : field->text());
    });
    // A field that already shows the text keeps its cursor (it may be the
    // one being typed in).
    setting->onChanged(field, [this, field](const QString &text) {
        // The flag covers the case where the stored text differs from the typed one, as with
        // capitals; the comparison covers a change from elsewhere that brings the same text.
        if (!m_takingFromWindow && field->text() != text)
            field->setText(text);
    });
}

void PreferencesController::takeFromWindow(Setting<QString> &setting, const QString &text)
{
    // The flag has to surround set(), since the field's change handler looks at it. It is a plain
    // bool, not a counter, so a nested call would clear it before the outer one ends.
    m_takingFromWindow = true;
    setting.set(text);
    m_takingFromWindow = false;
}

void PreferencesController::connectActions()
{
    const Controls &c = m_window.controls();
    for (int role = 0; role < ColorRoleCount; ++role)
        storeColorOnChange(role);

    SpotSettings &spots = m_settings.spots;
    // activated is emitted when the operator chooses an item, not when code selects one, so
    // restoring the title in loadPrefs does not age the spots.
    connect(c.ageSpotsPopup, &QComboBox::activated, this, [this, &spots] {
        spots.ageSpotsTitle.set(m_window.controls().ageSpotsPopup->currentText());
        // The hours are recomputed before the services are told, so that a call to ageHours() made
        // in response finds the new value.
        updateAgeHours();
        m_services.ageSpotsPopupChanged();
    });
    connect(c.alarmSoundPopUp, &QComboBox::activated, this, &PreferencesController::alarmSoundChanged);
}

// The operator hears the sound chosen before it is kept.
void PreferencesController::alarmSoundChanged(int index)
{
    m_services.playSystemSound(index);
    // The title is stored, not the index, and loadPrefs selects by title too, so the choice does
    // not depend on the item's position in the list.
    m_settings.general.alarmSoundTitle.set(m_window.controls().alarmSoundPopUp->itemText(index));
}

void PreferencesController::storeColorOnChange(int role)
{
    ColorWell *well = m_window.controls().*colorRows[role].well;
    connect(well, &ColorWell::colorPicked, this, [this, role, well](const QColor &picked) {
        // A colour picked with dark windows belongs to the dark set only.
        const ColorRow &row = colorRows[role];
        // m_darkWindows is read when the colour is picked, not when the signal is connected, so
        // one connection serves both appearances.
        saveColorToSetting(well, m_settings.views.*(m_darkWindows ? row.dark : row.light));
        m_colors[role] = picked;
        // Roles below SpotAge1 are table colours: Links (3) emits true, SpotLog (7) emits false.
        emit colorsChanged(role < SpotAge1);
    });
}

void PreferencesController::defaultTableColors()
{
    // The loop covers Confirmed to Links, and the signal follows once after it, so listeners find
    // all four colours already replaced.
    for (int role = Confirmed; role < SpotAge1; ++role)
        putDefaultColor(role);
    emit colorsChanged(true);
}

void PreferencesController::defaultSpotColors()
{
    // Covers SpotAge1 to SpotLog, again with one signal for the whole group.
    for (int role = SpotAge1; role < ColorRoleCount; ++role)
        putDefaultColor(role);
    emit colorsChanged(false);
}

// Sets the well, then saves from it, so the well must hold the default before saveColorToSetting
// reads it. Emitting colorsChanged is left to the caller, which handles a whole group.
void PreferencesController::putDefaultColor(int role)
{
    const ColorRow &row = colorRows[role];
    ColorWell *well = m_window.controls().*row.well;
    well->setColor(defaultColor(static_cast<ColorRole>(role), m_darkWindows));
    m_colors[role] = saveColorToSetting(well, m_settings.views.*(m_darkWindows ? row.dark : row.light));
}

// Only the settings are reset. m_colors is not touched here, so loadTableColorWellPrefs has to run
// before color() answers from the emptied settings.
void PreferencesController::removeLightColorPrefs()
{
    for (const ColorRow &row : colorRows)
        (m_settings.views.*row.light).reset();
}

// The counterpart for the dark set; the light choices stay as they are.
void PreferencesController::removeDarkColorPrefs()
{
    for (const ColorRow &row : colorRows)
        (m_settings.views.*row.dark).reset();
}

void PreferencesController::loadPrefs()
{
    debugLog(QStringLiteral("AppController:loadPrefs"));
    Preferences preferences;
    QString problem;
    // An unreadable store is reported but does not stop the load; the steps below still run.
    if (!preferences.checkReadable(&problem))
        m_services.tellUser(problem);

    const Controls &c = m_window.controls();
    loadSwitches(false);
    // setChecked() in the load does not emit clicked, so the click handler has not run and the
    // floating state must be applied here.
    m_window.setFloating(m_settings.general.floatingPrefs.value());

    loadStationBlock();

    SpotSettings &spots = m_settings.spots;
    if (const std::optional<QString> title = storedValue(spots.ageSpotsTitle))
        setPopupWithTitle(c.ageSpotsPopup, title);
    // Runs whether or not a title was stored, because the hours follow the text the pop-up shows
    // in either case.
    updateAgeHours();

    // The second pass takes the switches marked as spot switches in bindControls.
    loadSwitches(true);

    // The watched calls' controls are the tracker window's; it takes the
    // stored span and floats as stored.
    if (storedValue(spots.watchedTimeInterval))
        m_services.setDXpeditionTimeInterval();
    spots.watchedAlarm.load();
    spots.watchedFloating.load();
    m_services.setWatchedCallsWindowFloating(spots.watchedFloating.value());
    setPopupWithTitle(c.alarmSoundPopUp, storedValue(m_settings.general.alarmSoundTitle));

    // Null tells the services that no list was ever stored. A stored list whose texts all fail to
    // parse still arrives as a pointer, to an empty list.
    if (const std::optional<QStringList> stack = storedValue(m_settings.general.frequencyStack)) {
        const QList<StackObject> entries = stackEntriesFromTexts(*stack);
        // The pointer refers to a local list and is valid only during this call.
        m_services.loadPopupFromStackObjectArray(&entries);
    } else {
        m_services.loadPopupFromStackObjectArray(nullptr);
    }
    m_services.readLocationPrefs();
}

// The settings of the switches into their boxes (a stored value, else the default).
void PreferencesController::loadSwitches(bool spotSwitches)
{
    for (const SwitchBinding &binding : m_switches) {
        // Each call handles one group, so loadPrefs needs both calls to cover the whole table.
        if (binding.spotSwitch != spotSwitches)
            continue;
        binding.setting->load();
        binding.box->setChecked(binding.setting->value());
    }
}

// A field whose key was never stored keeps what it shows.
void PreferencesController::loadStationBlock()
{
    for (const StationBinding &binding : m_stationFields) {
        // Tested before loading, so that a default value does not overwrite the text already in
        // the field.
        if (!binding.setting->isStored())
            continue;
        binding.setting->load();
        binding.field->setText(binding.setting->value());
    }
    const StationSettings &st = m_settings.station;
    // Reported once after the loop, when latitude and longitude are both loaded, so the station is
    // not placed with one new and one old coordinate. It is reported even when neither was stored.
    m_services.stationPositionChanged(st.latitudeDegrees(), st.longitudeDegrees());
}

// The window's station fields and switches are taken into the settings and
// stored, as the operator left them.
void PreferencesController::savePrefs()
{
    const Controls &c = m_window.controls();
    StationSettings &st = m_settings.station;
    // The fields are read again because text still being typed has not emitted editingFinished
    // yet; closing or quitting at that moment would otherwise lose it.
    const auto takeField = [this](Setting<QString> &setting, QLineEdit *field, bool upperCase) {
        const QString text = upperCase ? field->text().toUpper() : field->text();
        // Here the field is rewritten too, so the window shows the capitals that are stored,
        // unlike after a plain edit.
        if (upperCase)
            field->setText(text);
        takeFromWindow(setting, text);
    };
    takeField(st.callSign, c.stationCallSignTextField, false);
    takeField(st.name, c.stationNameTextField, false);
    takeField(st.city, c.stationCityTextField, false);
    takeField(st.county, c.stationCountyTextField, false);
    takeField(st.state, c.stationStateTextField, false);
    GeneralSettings &g = m_settings.general;
    g.kmDistance.set(c.kmDistanceButton->isChecked());
    takeField(st.sota, c.stationSotaTextField, false);
    takeField(st.pota, c.stationPotaTextField, true);
    takeField(st.wwff, c.stationWwffTextField, true);
    // The position is taken as a group, through the same path that an edit of any of its fields
    // uses.
    saveLatLonGrid();
    takeField(st.street, c.stationStreetTextField, false);
    takeField(st.country, c.stationCountryTextField, false);
    takeField(st.zip, c.stationZipTextField, false);
    g.sendDriverData.set(c.sendDriverDataCheckBox->isChecked());
    g.udpBroadcasts.set(c.UDPBroadcastsCheckbox->isChecked());
    g.n1mmBroadcasts.set(c.UDPN1mmBroadcastsCheckbox->isChecked());
    g.sounds.set(c.soundsButton->isChecked());
    m_settings.spots.ageLookupSpots.set(c.ageLookupSpotsCheckbox->isChecked());
    m_settings.spots.ageSpotsTitle.set(c.ageSpotsPopup->currentText());
    // One sync after the last set() covers all the values above.
    Preferences().sync();
}

// Takes the three texts exactly as shown. Nothing is converted between coordinates and grid
// square, so keeping them in agreement is up to whoever fills the fields.
void PreferencesController::saveLatLonGrid()
{
    const Controls &c = m_window.controls();
    StationSettings &st = m_settings.station;
    takeFromWindow(st.latitude, c.stationLatitudeTextField->text());
    takeFromWindow(st.longitude, c.stationLongitudeTextField->text());
    takeFromWindow(st.gridSquare, c.stationGridSquareTextField->text());
}

void PreferencesController::loadTableColorWellPrefs(bool darkWindows)
{
    // Remembered for later: picks and resets go to this appearance's settings until the next call,
    // so this must run whenever the appearance changes.
    m_darkWindows = darkWindows;
    const Controls &c = m_window.controls();
    for (int role = 0; role < ColorRoleCount; ++role) {
        const ColorRow &row = colorRows[role];
        ColorWell *well = c.*row.well;
        const QColor fallback = defaultColor(static_cast<ColorRole>(role), darkWindows);
        const ColorSetting &setting = m_settings.views.*(darkWindows ? row.dark : row.light);
        // A key can be present and still give no colour. That case is logged, while a key that was
        // never stored takes the default silently.
        if (setting.isStored() && !setting.value())
            debugLog(QStringLiteral("loadTableColorWellPrefs:%1 holds no colour; the default is shown")
                         .arg(setting.key()));
        // value_or makes sure m_colors gets a usable colour even when the setting gives none.
        m_colors[role] = setColorWithSetting(well, m_settings.views.*(darkWindows ? row.dark : row.light), fallback)
                             .value_or(fallback);
        well->setToolTip(key(darkWindows ? row.darkToolTip : row.lightToolTip));
    }
}

void PreferencesController::loadTabs(const PreferencesTabViews &tabViews)
{
    debugLog(QStringLiteral("loadTabs"));
    // Kept for saveTabs, which runs at quit and has no other way to the views.
    m_tabViews = tabViews;
    for (const auto &[setting, tabView] : tabSettings()) {
        const std::optional<int> stored = storedValue(*setting);
        // Only logs. With 3 pages, a stored 3 or -1 is reported, since valid indexes run from 0 to
        // 2. A view without pages is not reported, as no index could fit it.
        if (stored && tabView && tabView->count() > 0 && (*stored < 0 || *stored >= tabView->count()))
            debugLog(QStringLiteral("loadTabs:%1 %2 is not one of the %3 pages; the nearest is shown")
                         .arg(setting->key())
                         .arg(*stored)
                         .arg(tabView->count()));
        safeSelectTabView(tabView, stored);
    }
    if (!tabViews.TwoDThreeDTabView)
        return;
    // Read after the loop, so it is the restored page and not the one shown before.
    const int mapIndex = tabViews.TwoDThreeDTabView->currentIndex();
    // A zero timer runs once control returns to the event loop, so the maps are switched after the
    // present call has finished. With this as context, the call is dropped if the controller is
    // destroyed first.
    QTimer::singleShot(0, this, [this, mapIndex] {
        using Map = PreferencesMapView;
        switch (mapIndex) {
        // The case numbers are page positions, so the map tab must keep its pages in the order 2D,
        // 3D, web. Each case wakes one map and quiets the other two.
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
            // Neither snapshot item applies while the web map is shown.
            m_services.setSnapshotMenuItemsEnabled(false, false);
            m_services.makeMapActive(Map::Web);
            m_services.makeMapQuiet(Map::TwoD);
            m_services.makeMapQuiet(Map::ThreeD);
            break;
        // An index outside 0 to 2, such as the -1 of a tab widget without pages, leaves maps and
        // menu items untouched.
        default:
            break;
        }
    });
}

void PreferencesController::saveTabs()
{
    for (const auto &[setting, tabView] : tabSettings()) {
        // The views are null until loadTabs has run, so quitting earlier leaves the stored tabs
        // alone. An empty tab widget reports -1, which is not stored either.
        if (tabView && tabView->currentIndex() >= 0)
            setting->set(tabView->currentIndex());
    }
    Preferences().sync();
}

// The one place that pairs a setting with its view, so loading and saving cannot disagree. Any
// view may be null, and callers must check.
std::array<std::pair<Setting<int> *, QTabWidget *>, 5> PreferencesController::tabSettings() const
{
    ViewSettings &views = m_settings.views;
    return {{{&views.mainTab, m_tabViews.mainTabView},
             {&views.vfoRotatorTab, m_tabViews.vfoRotatorTabView},
             {&views.dxContestTab, m_tabViews.dxContestTabView},
             {&views.awardsTab, m_tabViews.awardsTabView},
             {&views.mapTab, m_tabViews.TwoDThreeDTabView}}};
}

void PreferencesController::updateAgeHours()
{
    // Derived from the text shown rather than from the setting, so it also holds when no title was
    // stored. The member is atomic because ageHours() may be called from another thread.
    m_ageHours = ageHoursForTitle(m_window.controls().ageSpotsPopup->currentText());
}

QColor PreferencesController::defaultColor(ColorRole role, bool darkWindows)
{
    switch (role) {
    case Confirmed:
        return TablePalette::color(TablePalette::Green, darkWindows);
    case UnConfirmed:
        return TablePalette::color(TablePalette::Red, darkWindows);
    case Worked:
        return TablePalette::color(TablePalette::Brown, darkWindows);
    case Links:
        return TablePalette::color(TablePalette::Blue, darkWindows);
    // From here on the colours ignore darkWindows: the spot roles have the same default in both
    // appearances.
    case SpotAge1:
        return TablePalette::systemMagenta();
    case SpotAge5:
        return TablePalette::systemRed();
    case SpotAge30:
        return TablePalette::systemYellow();
    // SpotLog takes the colour after the switch. ColorRoleCount is listed, and there is no default
    // label, so a compiler can warn when a new role is not handled.
    case SpotLog:
    case ColorRoleCount:
        break;
    }
    return TablePalette::calibrated(0.263, 0.416, 1.0);
}

double PreferencesController::ageHoursForTitle(const QString &title) { return SpotStore::ageHoursPopup(title); }

double PreferencesController::leadingNumber(const QString &text)
{
    return StationSettings::leadingNumber(text);
}

QList<StackObject> PreferencesController::stackEntriesFromTexts(const QStringList &texts)
{
    QList<StackObject> entries;
    // Texts that do not parse are skipped and the rest keep their order, so three texts with one
    // bad one give two entries.
    for (const QString &text : texts)
        if (const std::optional<StackObject> entry = StackObject::fromText(text))
            entries.append(*entry);
    return entries;
}
