/*
 * Connects the map status line to the rest of the program by passing each question or command on
 * to the app controller, or to an object fetched from it at that moment. Fetched objects are not
 * kept, so a log, window or entry panel that does not exist gives null or no action instead of a
 * stale pointer. The alarm count and its badge are replaced as a pair.
 */
#include "app/AppMapStatus.h"

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/MainWindow.h"
#include "log/entry/LookupController.h"
#include "log/store/QSODataSource.h"
#include "maps/NullMapsControl.h"
#include "records/DXSpotObject.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "platform/desktop/UnityLauncherBadge.h"
#include "platform/DispatchQueue.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

// The count is built on *m_badge, so m_badge has to stay declared before m_alarmCount.
AppMapStatus::AppMapStatus(AppController &app)
    : m_app(app)
    , m_line(*this, DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_map_log_positions_queue")))
    , m_badge(std::make_unique<UnityLauncherBadge>())
    , m_alarmCount(std::make_unique<AlarmCount>(*m_badge))
{
}

AppMapStatus::~AppMapStatus() = default;

void AppMapStatus::setLauncherBadge(std::unique_ptr<LauncherBadge> badge)
{
    if (!badge)
        return;
    // The new count replaces the old one while the old badge still exists; the move below then
    // destroys that badge. Moving the pointer leaves the new badge at its address, so the count
    // still refers to a live object.
    m_alarmCount = std::make_unique<AlarmCount>(*badge);
    m_badge = std::move(badge);
}

void AppMapStatus::addToMainWindow(MainWindow &window)
{
    // The QPointer turns null when the field is destroyed, so this stops a second set of items
    // only while the first field lives.
    if (m_toolBarSearchField)
        return;
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("toolBarSearchField"));
    field->setPlaceholderText(QStringLiteral("Search Log"));
    field->setClearButtonEnabled(true);
    field->setMaximumWidth(180);
    QObject::connect(field, &QLineEdit::returnPressed, field, [this] { m_app.toolBarFindAction(); });
    window.toolbar()->addWidget(field);
    m_toolBarSearchField = field;

    QAction *bearing = window.windowsMenu()->addAction(QStringLiteral("Bearing"));
    bearing->setObjectName(QStringLiteral("bearingPanelMenuItem"));
    // The search field is the context here too: once it is destroyed, the Bearing item no longer
    // calls this object.
    QObject::connect(bearing, &QAction::triggered, field, [this] { m_app.openBearingHUD(); });
}

std::optional<SpotsArray> AppMapStatus::tryGetFullSpotsArraySnapShot()
{
    return orNull<NullSpotStoreControl>(m_app.controllers().spotStore).tryGetFullSpotsArraySnapShot();
}

bool AppMapStatus::showLogOnMap() const
{
    return orNull<NullMapsControl>(m_app.controllers().maps).showLogOnMap();
}

std::shared_ptr<const QSOList> AppMapStatus::shownLog() const
{
    // Null when there is no log, which callers have to check before walking the list.
    QSODataSource *log = m_app.qsoDataSource();
    return log ? log->shownLogSnapshot() : nullptr;
}

double AppMapStatus::stationLatitude() const { return m_app.stationLatitude(); }
double AppMapStatus::stationLongitude() const { return m_app.stationLongitude(); }
QString AppMapStatus::distanceString(double kilometres) const { return m_app.distanceString(kilometres); }
int AppMapStatus::modeStringToNum(const QString &mode) const { return m_app.modeStringToNum(mode); }

double AppMapStatus::mapStatusFieldWidth() const
{
    return orNull<NullMapsControl>(m_app.controllers().maps).mapStatusFieldWidth();
}

void AppMapStatus::setMapStatusText(const QString &text, bool richText)
{
    orNull<NullMapsControl>(m_app.controllers().maps).setMapStatusText(text, richText);
}

void AppMapStatus::setEntryCallFields(const QString &call)
{
    AppEntryPanel *panel = m_app.entryPanel();
    if (!panel || !panel->lookupController())
        return;
    // Both call sign fields get the same text, whichever of the two is in use.
    panel->lookupController()->setText(EntryField::callSignTextField, call);
    panel->lookupController()->setText(EntryField::contestCallSignTextField, call);
}

void AppMapStatus::lookupSpot(const std::shared_ptr<DXSpotObject> &spot, bool allowCache)
{
    m_app.requestLookup(spot, allowCache, false);
}

void AppMapStatus::queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot)
{
    m_app.queueTuneWithSpot(spot);
}

void AppMapStatus::setMainStatusText(const QString &text)
{
    if (MainWindow *window = m_app.mainWindow())
        window->setStatusText(text);
}
