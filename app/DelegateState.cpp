/*
 * Gives the rest of the program one place to read and change shared state. Controllers, station
 * data and colours of tables are passed through to the objects that own them, without a lock here.
 * Services, client type, spots, settable colours, sets, continent counts and boundaries are held
 * in this class under m_mutex. The larger containers are handed out as shared pointers to constant
 * data: a setter builds a new object and swaps the pointer, so a reader keeps a steady snapshot
 * while others write.
 */
#include "app/DelegateState.h"

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppFormatters.h"
#include "app/AppSetUpOperations.h"
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "app/Waking.h"
#include "core/widgets/TablePalette.h"
#include "core/widgets/WindowHelpers.h"

#include <QGuiApplication>
#include <QPalette>

// Starts with empty counts and empty sets, not null pointers, so readers can use them before the
// first setter call.
DelegateState::DelegateState(AppController &app)
    : m_app(app)
    , m_continents(std::make_shared<const ContinentCounts>())
{
    for (StringSetPtr &set : m_sets)
        set = std::make_shared<const StringSet>();
}

DelegateState::~DelegateState() = default;

// The order fixes the meaning of the positions in the worked and confirmed counts. Changing it
// here would move existing numbers to other continents.
const std::array<QString, 7> &DelegateState::ContinentCounts::codes()
{
    static const std::array<QString, 7> continents{QStringLiteral("AS"), QStringLiteral("EU"), QStringLiteral("AF"),
                                                   QStringLiteral("OC"), QStringLiteral("NA"), QStringLiteral("SA"),
                                                   QStringLiteral("AN")};
    return continents;
}

// The match is exact: "EU" gives 1, while "eu" or an unknown code gives -1. Callers must test for
// -1 before using the result as an index.
int DelegateState::ContinentCounts::indexOf(const QString &code)
{
    const auto &all = codes();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == code)
            return int(i);
    }
    return -1;
}

// ---- Controllers and shared views ----

LookupController *DelegateState::lookupController() const
{
    const AppEntryPanel *panel = m_app.entryPanel();
    return panel ? panel->lookupController() : nullptr;
}

// This and the accessors below read and write the shared controller set directly, so a change is
// seen by every user of that set. The pointers are not owned, and null means the controller is
// absent.
MapsControl *DelegateState::mapViewController() const { return m_app.controllers().maps; }
void DelegateState::setMapViewController(MapsControl *maps) { m_app.controllers().maps = maps; }
AwardsControl *DelegateState::awardsStateDataSource() const { return m_app.controllers().awards; }
void DelegateState::setAwardsStateDataSource(AwardsControl *awards) { m_app.controllers().awards = awards; }
RotorControl *DelegateState::compassView() const { return m_app.controllers().rotor; }
PeerServerControl *DelegateState::server() const { return m_app.controllers().peerServer; }
void DelegateState::setServer(PeerServerControl *server) { m_app.controllers().peerServer = server; }

QTextToSpeech *DelegateState::speech_synthesizer() const
{
    AppSetUpOperations *setUp = m_app.setUpOperations();
    // Null before the set-up operations exist, so callers can ask at any time during start-up.
    return setUp ? setUp->speech().synthesizer() : nullptr;
}

// The reference comes from the formatters of the set-up operations, which must exist before this
// is called. The same holds for utcZone and sounds.
const QCalendar &DelegateState::gregorianCalendar() const { return m_app.setUpOperations()->formatters().gregorian(); }
const QTimeZone &DelegateState::utcZone() const { return m_app.setUpOperations()->formatters().utcZone(); }
QWidget *DelegateState::mainVLMRWindow() const { return m_app.mainWindow(); }
AppSounds &DelegateState::sounds() const { return m_app.setUpOperations()->sounds(); }

// ---- Peer services ----

QStringList DelegateState::services() const
{
    std::lock_guard lock(m_mutex);
    // The copy is made while the lock is still held, so the caller's list is independent of later
    // changes.
    return m_services;
}

void DelegateState::setServices(const QStringList &names)
{
    std::lock_guard lock(m_mutex);
    m_services = names;
}

QString DelegateState::clientType() const
{
    std::lock_guard lock(m_mutex);
    return m_clientType;
}

void DelegateState::setClientType(const QString &type)
{
    std::lock_guard lock(m_mutex);
    m_clientType = type;
}

// ---- Station: the active station as the station settings hold it ----

QString DelegateState::stationCallSign() const { return m_app.settings().station.callSign.value(); }
// Writes straight to the station setting that the getter reads; no second copy is kept here that
// could drift apart. The other station pairs work the same way.
void DelegateState::setStationCallSign(const QString &call) { m_app.settings().station.callSign.set(call); }
QString DelegateState::stationGridSquare() const { return m_app.settings().station.gridSquare.value(); }
void DelegateState::setStationGridSquare(const QString &grid) { m_app.settings().station.gridSquare.set(grid); }
QString DelegateState::stationName() const { return m_app.settings().station.name.value(); }
void DelegateState::setStationName(const QString &name) { m_app.settings().station.name.set(name); }
QString DelegateState::stationCity() const { return m_app.settings().station.city.value(); }
void DelegateState::setStationCity(const QString &city) { m_app.settings().station.city.set(city); }
QString DelegateState::stationCounty() const { return m_app.settings().station.county.value(); }
void DelegateState::setStationCounty(const QString &county) { m_app.settings().station.county.set(county); }
QString DelegateState::stationState() const { return m_app.settings().station.state.value(); }
void DelegateState::setStationState(const QString &state) { m_app.settings().station.state.set(state); }
QString DelegateState::stationCountry() const { return m_app.settings().station.country.value(); }
void DelegateState::setStationCountry(const QString &country) { m_app.settings().station.country.set(country); }
QString DelegateState::stationSota() const { return m_app.settings().station.sota.value(); }
void DelegateState::setStationSota(const QString &reference) { m_app.settings().station.sota.set(reference); }
QString DelegateState::stationPota() const { return m_app.settings().station.pota.value(); }
void DelegateState::setStationPota(const QString &reference) { m_app.settings().station.pota.set(reference); }
QString DelegateState::stationWwff() const { return m_app.settings().station.wwff.value(); }
void DelegateState::setStationWwff(const QString &reference) { m_app.settings().station.wwff.set(reference); }

// The lock covers only copying the pointer. The spot itself is shared with the caller and stays
// alive as long as the caller holds it.
DelegateState::SpotPtr DelegateState::stationSpot() const
{
    std::lock_guard lock(m_mutex);
    return m_stationSpot;
}

void DelegateState::setStationSpot(SpotPtr spot)
{
    std::lock_guard lock(m_mutex);
    m_stationSpot = std::move(spot);
}

bool DelegateState::kmDistance() const { return m_app.settings().general.kmDistance.value(); }
void DelegateState::setKmDistance(bool kilometres) { m_app.settings().general.kmDistance.set(kilometres); }

// Takes kilometres in every case and converts only for display: 100 becomes 62.13711 miles before
// formatDistance shapes the number.
QString DelegateState::distanceString(double kilometres) const
{
    if (kmDistance())
        return QStringLiteral("%1 km").arg(AppFormatters::formatDistance(kilometres));
    return QStringLiteral("%1 mi").arg(AppFormatters::formatDistance(kilometres * 0.6213711));
}

// ---- Appearance ----

QString DelegateState::window_appearance() const { return m_app.waking().darkWindowsChoice(); }

QColor DelegateState::defaultTableTextColor() const
{
    // The palette needs a GUI application. With a plain core application, or none at all, the cast
    // gives null and black is used.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::palette().color(
                                                                                QPalette::WindowText)
                                                                          : QColor(Qt::black);
}

// Looked up at each call from the present dark or light state, so a colour should be asked for
// again after the appearance changes and not stored.
QColor DelegateState::tableRed() const { return TablePalette::color(TablePalette::Red, m_app.darkWindows()); }
QColor DelegateState::tableRedSelected() const
{
    return TablePalette::color(TablePalette::RedSelected, m_app.darkWindows());
}
QColor DelegateState::tableGreen() const { return TablePalette::color(TablePalette::Green, m_app.darkWindows()); }
QColor DelegateState::tableGreenSelected() const
{
    return TablePalette::color(TablePalette::GreenSelected, m_app.darkWindows());
}
QColor DelegateState::tableYellow() const { return TablePalette::color(TablePalette::Yellow, m_app.darkWindows()); }
QColor DelegateState::tableYellowSelected() const
{
    return TablePalette::color(TablePalette::YellowSelected, m_app.darkWindows());
}
QColor DelegateState::tableBlue() const { return TablePalette::color(TablePalette::Blue, m_app.darkWindows()); }
QColor DelegateState::tableBrown() const { return TablePalette::color(TablePalette::Brown, m_app.darkWindows()); }
QColor DelegateState::tableBrownSelected() const
{
    return TablePalette::color(TablePalette::BrownSelected, m_app.darkWindows());
}
QColor DelegateState::tableGrey() const { return TablePalette::color(TablePalette::Grey, m_app.darkWindows()); }
QColor DelegateState::tableGreySelected() const
{
    return TablePalette::color(TablePalette::GreySelected, m_app.darkWindows());
}
QColor DelegateState::tableBlack() const { return TablePalette::color(TablePalette::Black, m_app.darkWindows()); }

// The value doubles as the array index. The colour is returned as a copy taken under the lock.
QColor DelegateState::colour(Colour which) const
{
    std::lock_guard lock(m_mutex);
    return m_colours[which];
}

void DelegateState::setColour(Colour which, const QColor &c)
{
    std::lock_guard lock(m_mutex);
    m_colours[which] = c;
}

// ---- Shared containers ----

DelegateState::ContinentCountsPtr DelegateState::continentCounts() const
{
    std::lock_guard lock(m_mutex);
    return m_continents;
}

void DelegateState::setContinentCounts(const ContinentCounts &counts)
{
    // Built before the lock is taken, so other threads wait only for the pointer swap and not for
    // the copying.
    auto replacement = std::make_shared<const ContinentCounts>(counts);
    std::lock_guard lock(m_mutex);
    m_continents = std::move(replacement);
}

// Turns positions into codes: 12 at position 1 becomes "EU" with 12. Continents with a count of
// zero are entered too.
QHash<QString, int> DelegateState::workedContinents() const
{
    // One snapshot serves the whole loop, so the numbers belong together even if new counts are
    // set meanwhile, and the loop needs no lock.
    const ContinentCountsPtr counts = continentCounts();
    QHash<QString, int> byCode;
    for (size_t i = 0; i < counts->worked.size(); ++i)
        byCode.insert(ContinentCounts::codes()[i], counts->worked[i]);
    return byCode;
}

// Takes its own snapshot. A caller that needs worked and confirmed counts from the same moment
// should read both from a single continentCounts result.
QHash<QString, int> DelegateState::confirmedContinents() const
{
    const ContinentCountsPtr counts = continentCounts();
    QHash<QString, int> byCode;
    for (size_t i = 0; i < counts->confirmed.size(); ++i)
        byCode.insert(ContinentCounts::codes()[i], counts->confirmed[i]);
    return byCode;
}

// The returned set does not change any more; a caller must ask again to see a later one.
DelegateState::StringSetPtr DelegateState::spotSet(SetKind kind) const
{
    std::lock_guard lock(m_mutex);
    return m_sets[kind];
}

// Replaces the whole set of this kind. To add one entry, a caller has to copy the present set,
// extend it and pass it back, and the last call wins.
void DelegateState::setSpotSet(SetKind kind, StringSet set)
{
    auto replacement = std::make_shared<const StringSet>(std::move(set));
    std::lock_guard lock(m_mutex);
    m_sets[kind] = std::move(replacement);
}

DelegateState::SpotPtr DelegateState::lastSpot() const
{
    std::lock_guard lock(m_mutex);
    return m_lastSpot;
}

// Swaps only the pointer; anyone still holding the previous spot keeps it unchanged.
void DelegateState::setLastSpot(SpotPtr spot)
{
    std::lock_guard lock(m_mutex);
    m_lastSpot = std::move(spot);
}

// The constructor puts no list in here, so a caller should check the pointer before the boundaries
// have been set.
DelegateState::BoundariesPtr DelegateState::countryBoundaries() const
{
    std::lock_guard lock(m_mutex);
    return m_countryBoundaries;
}

void DelegateState::setCountryBoundaries(QList<QPolygonF> boundaries)
{
    // The list is moved, not copied, into the new object, and this happens before the lock for the
    // same reason as with the continent counts.
    auto replacement = std::make_shared<const QList<QPolygonF>>(std::move(boundaries));
    std::lock_guard lock(m_mutex);
    m_countryBoundaries = std::move(replacement);
}
