#include "maps/MapViewController.h"

#include "maps/MapSettings.h"
#include "maps/MapViewHost.h"
#include "maps/NewestUniqueSpots.h"
#include "maps/NightSideOutline.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeLine>
#include <QTimer>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

using namespace std::chrono_literals;

constexpr int largestMapIndex = 3;
// The spots drawn and their count ask about every spot held, tens of
// thousands in a contest: the first change after a quiet second shows within
// a tenth of a second, a stream of changes once a second, the last one always.
constexpr std::chrono::milliseconds firstSpotRefresh = 100ms;
constexpr std::chrono::milliseconds busySpotRefresh = 1000ms;
// A slice of the choice of spots drawn looks at this many, a millisecond or
// so of work.
constexpr qsizetype spotsPerChoiceSlice = 2000;
// Following spots, the map glides 0.8 s to each one, back to back under a
// busy node. Each step moves the map and repaints the strip it uncovers and
// both scroll bars; thirty steps a second look smooth for a pan and cost half
// of what the display's rate would.
constexpr int glideMsecs = 800;
constexpr int glideStepMsecs = 33;
// The scroll bars follow the glide at every fourth step and at its end:
// drawing a scroll bar (a tall gradient) costs more than the strip of map a
// step uncovers, and a thumb moving seven times a second still shows where
// the map is going.
constexpr int glideStepsPerScrollBarDraw = 4;

std::uint64_t nanoseconds(std::chrono::milliseconds ms)
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(ms).count());
}

} // namespace

MapViewController::MapViewController(MapViewHost &host, MapSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_settings(settings)
    , m_composite(std::make_shared<CompositeSlot>())
    , m_backgroundQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_2d_map_background_queue")))
    , m_loadMapQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_2d_load_map_queue")))
{
    setObjectName(QStringLiteral("mapViewController"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::CrossCursor);
    connect(&m_settings, &SettingsGroup::changed, this, &MapViewController::settingChanged);
    m_spotRefresh = new QTimer(this);
    m_spotRefresh->setSingleShot(true);
    connect(m_spotRefresh, &QTimer::timeout, this, &MapViewController::refreshSpots);
    m_spotChoiceSlices = new QTimer(this);
    m_spotChoiceSlices->setSingleShot(true);
    m_spotChoiceSlices->setInterval(0);
    connect(m_spotChoiceSlices, &QTimer::timeout, this, &MapViewController::continueSpotChoice);

    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("map2DContextMenu"));
    QAction *zoomInItem = m_contextMenu->addAction(QStringLiteral("Zoom In"));
    QAction *zoomOutItem = m_contextMenu->addAction(QStringLiteral("Zoom Out"));
    m_contextMenu->addSeparator();
    QAction *snapshotItem = m_contextMenu->addAction(QStringLiteral("Save Snapshot"));
    QAction *printItem = m_contextMenu->addAction(QStringLiteral("Print..."));
    connect(zoomInItem, &QAction::triggered, this, &MapViewController::zoomIn);
    connect(zoomOutItem, &QAction::triggered, this, &MapViewController::zoomOut);
    connect(snapshotItem, &QAction::triggered, this,
            [this] { snapShot2d(QApplication::keyboardModifiers().testFlag(Qt::AltModifier)); });
    connect(printItem, &QAction::triggered, this, &MapViewController::print);
    connect(m_contextMenu, &QMenu::aboutToShow, this, [this] { menuWillOpen(*m_contextMenu); });
}

MapViewController::~MapViewController()
{
    for (DispatchTimerPtr *timer : {&m_sunTimer, &m_spotTimer}) {
        if (*timer)
            (*timer)->cancel();
    }
    // Load and composite jobs still queued hold no reference to the view
    // but a guarded one, read only on the main thread.
    if (m_fullScreenWindow)
        delete m_fullScreenWindow.data();
}

// ---- The preferences followed ----

// The grid, the names and the propagation lines are drawn over the
// composite; the traffic's switches and limits rebuild it; a new resolution
// loads its picture.
void MapViewController::settingChanged(const QString &key)
{
    const MapSettings &s = m_settings;
    if (key == s.mapResolution.key()) {
        showResolution();
    } else if (key == s.gridSquares.key() || key == s.countryNames.key() || key == s.showPropagation.key()) {
        update();
    } else if (key == s.followSpots.key() || key == s.showLog.key() || key == s.showLogLabels.key()
               || key == s.showSpots.key() || key == s.showSpotLabels.key() || key == s.showSkimmers.key()
               || key == s.showSun.key() || key == s.numberOfSpots.key() || key == s.numberOfLogSpots.key()) {
        createCompositeMap();
        if (key == s.showSun.key())
            calculateSunTimer();
    }
}

// The view's own zoom has shown its choice already.
void MapViewController::showResolution()
{
    const int index = m_settings.resolutionSelection();
    if (index == m_currentMapIndex)
        return;
    m_currentMapIndex = index;
    loadMap();
}

bool MapViewController::followSpots() const
{
    return m_settings.followSpots.value();
}

bool MapViewController::showSkimmers() const
{
    return m_settings.showSkimmers.value();
}

bool MapViewController::showLogOnMap() const
{
    return m_settings.showLog.value();
}

// ---- The read-outs ----

// The same text again is not set: a label's new text lays out its row
// again, and the map beside it would draw once more.
void MapViewController::showSpotTotal()
{
    m_spotTotalStale = false;
    if (!m_controls.spotTotalTextField)
        return;
    const QString total = QStringLiteral("(%1/%2)").arg(m_host.qualifiedSpotsCount()).arg(m_host.fullSpotsCount());
    if (m_controls.spotTotalTextField->text() != total)
        m_controls.spotTotalTextField->setText(total);
}

// A draw shows the count only when no refresh is on its way: under a busy
// node each draw would count every spot again.
void MapViewController::showSpotTotalIfStale()
{
    if (m_spotTotalStale && !m_spotRefresh->isActive())
        showSpotTotal();
}

void MapViewController::showPropagationDistance(const QString &text)
{
    if (m_controls.propagationDistanceTextField)
        m_controls.propagationDistanceTextField->setText(text);
}

// ---- The map protocol ----

void MapViewController::startMapController()
{
    NightSideOutline::fillSinCosTable();
    debugLog(QStringLiteral("MapController:SinCosTable inited"));
    m_mapReadyToShowSpots = true;
}

void MapViewController::makeMapActive()
{
    m_screenBounds = QRectF(rect());
    m_currentMapIndex = m_settings.resolutionSelection();
    loadMap();
    // Timers an earlier activation left are stopped first.
    for (DispatchTimerPtr *timer : {&m_sunTimer, &m_spotTimer}) {
        if (*timer)
            (*timer)->cancel();
    }
    QPointer<MapViewController> guard(this);
    m_sunTimer = DispatchTimer::start(nanoseconds(5s), nanoseconds(500ms), DispatchQueue::main(), [guard] {
        if (guard)
            guard->calculateSunTimer();
    });
    m_spotTimer = DispatchTimer::start(nanoseconds(1s), nanoseconds(100ms), DispatchQueue::main(), [guard] {
        if (guard)
            guard->spotTimer();
    });
    debugLog(QStringLiteral("makeMapActive: 2D Map"));
}

void MapViewController::makeMapQuiet()
{
    m_mapImage = QImage();
    {
        NamedLockGuard lock(m_composite->lock, "makeMapQuiet", compositeLockDeadline);
        if (lock)
            m_composite->image = QImage();
    }
    for (DispatchTimerPtr *timer : {&m_sunTimer, &m_spotTimer}) {
        if (*timer)
            (*timer)->cancel();
        timer->reset();
    }
    // A load still on its way is not taken in.
    ++m_loadGeneration;
    debugLog(QStringLiteral("makeMapQuiet: 2D Map"));
}

void MapViewController::spotsChanged()
{
    m_spotTotalStale = true;
    if (m_spotRefresh->isActive())
        return;
    const auto sinceLast = std::chrono::steady_clock::now() - m_lastSpotRefresh;
    const auto wait = std::max<std::chrono::steady_clock::duration>(firstSpotRefresh, busySpotRefresh - sinceLast);
    m_spotRefresh->start(std::chrono::duration_cast<std::chrono::milliseconds>(wait));
}

// A hidden map counts and chooses when it is drawn next.
void MapViewController::refreshSpots()
{
    m_drawnSpotsStale = true;
    if (!isVisible())
        return;
    m_lastSpotRefresh = std::chrono::steady_clock::now();
    showSpotTotal();
    update();
}

// The spots a draw walks are chosen again at a refresh after the store
// changed, or when a second has passed (a filter or a spot's worked state may
// have changed meanwhile without the store telling). The map also draws as it
// scrolls to follow spots, many times a second, and those draws walk the same
// spots. A choice looks at every spot held, tens of thousands under a busy
// node, many sharing a square: it is made in slices between other work while
// the draws keep the last one. The first choice, and one for a new skimmer
// setting, is made at once.
const SpotsArray &MapViewController::drawnSpots(bool skimmers)
{
    if (!m_hasDrawnSpots || skimmers != m_drawnWithSkimmers) {
        startSpotChoice(skimmers);
        m_spotChoice->take(std::numeric_limits<qsizetype>::max(), m_chosenSoFar);
        continueSpotChoice();
        return m_drawnSpots;
    }
    const bool due = m_drawnSpotsStale || std::chrono::steady_clock::now() - m_drawnSpotsChosen >= busySpotRefresh;
    if (due && !m_spotChoice)
        startSpotChoice(skimmers);
    return m_drawnSpots;
}

void MapViewController::startSpotChoice(bool skimmers)
{
    m_spotChoice = std::make_unique<NewestUniqueSpots>(
        m_host.allMapSpots(), skimmers, [this](const DXSpotObject &spot) { return m_host.mapSpotQualifies(spot); });
    m_chosenSoFar.clear();
    m_choosingWithSkimmers = skimmers;
    m_drawnSpotsStale = false;
    m_drawnSpotsChosen = std::chrono::steady_clock::now();
    m_spotChoiceSlices->start();
}

// One slice of the choice; the whole of it is drawn once it is done.
void MapViewController::continueSpotChoice()
{
    if (!m_spotChoice)
        return;
    if (!m_spotChoice->take(spotsPerChoiceSlice, m_chosenSoFar)) {
        m_spotChoiceSlices->start();
        return;
    }
    m_spotChoiceSlices->stop();
    m_spotChoice.reset();
    m_drawnSpots = std::exchange(m_chosenSoFar, {});
    m_drawnWithSkimmers = m_choosingWithSkimmers;
    m_hasDrawnSpots = true;
    update();
}

void MapViewController::saveSpot(const std::shared_ptr<const DXSpotObject> &spot)
{
    m_mainSpot = spot;
}

// The delegate's last spot, else the one the map was centred on.
void MapViewController::showLastSpot()
{
    if (std::shared_ptr<const DXSpotObject> last = m_host.lastSpot())
        m_mainSpot = std::move(last);
    if (m_mainSpot)
        scrollToSpot(m_mainSpot);
}

void MapViewController::shutDown()
{
    debugLog(QStringLiteral("MapViewController:shutDown"));
    m_shutDown = true;
    if (fullScreenWindowVisible())
        exitFullScreenMapMode();
}

// ---- Zoom ----

void MapViewController::menuWillOpen(QMenu &menu)
{
    const QList<QAction *> items = menu.actions();
    if (items.size() > 1) {
        items.at(0)->setEnabled(m_currentMapIndex != largestMapIndex);
        items.at(1)->setEnabled(m_currentMapIndex != 0);
    }
}

void MapViewController::selectResolution(int index)
{
    if (index < 0 || index >= MapSettings::resolutionTitles().size())
        return; // a selection outside the pop-up is ignored
    m_currentMapIndex = index;
    m_settings.mapResolution.set(index);
    loadMap();
}

void MapViewController::zoomIn() { selectResolution(m_currentMapIndex + 1); }
void MapViewController::zoomOut() { selectResolution(m_currentMapIndex - 1); }

// ---- Following spots ----

void MapViewController::scrollToSpot(const std::shared_ptr<const DXSpotObject> &spot)
{
    if (!m_mapReadyToShowSpots || !spot)
        return;
    m_scrollSpots.push_back(spot);
    // The one being scrolled to stays; the oldest waiting one goes.
    if (m_scrollSpots.size() >= 6)
        m_scrollSpots.erase(m_scrollSpots.begin() + 1);
}

void MapViewController::spotTimer()
{
    if (!m_host.mapPanelActive(0) || m_animating || m_scrollSpots.empty())
        return;
    animatedScroll(m_scrollSpots.front());
}

void MapViewController::animatedScroll(const std::shared_ptr<const DXSpotObject> &spot)
{
    m_mainSpot = spot;
    QScrollArea *scroller = m_controls.mapScrollerView;
    if (!m_mapReadyToShowSpots || !scroller || m_mapImage.isNull()) {
        animationCompleted(spot);
        return;
    }
    const QPointF point = latLonToViewPoint(spot->latitude, spot->longitude);
    const QSize visible = scroller->viewport()->size();
    const QPoint target(int(point.x() - visible.width() / 2.0), int(point.y() - visible.height() / 2.0));
    m_animating = true;
    const QPointer<QScrollBar> horizontal = scroller->horizontalScrollBar();
    const QPointer<QScrollBar> vertical = scroller->verticalScrollBar();
    const QPoint from(horizontal->value(), vertical->value());
    const QPoint to(std::clamp(target.x(), horizontal->minimum(), horizontal->maximum()),
                    std::clamp(target.y(), vertical->minimum(), vertical->maximum()));
    auto *glide = new QTimeLine(glideMsecs, this);
    glide->setUpdateInterval(glideStepMsecs);
    glide->setEasingCurve(QEasingCurve::Linear);
    const auto drawScrollBars = [horizontal, vertical](bool draw) {
        for (QScrollBar *bar : {horizontal.data(), vertical.data()})
            if (bar)
                bar->setUpdatesEnabled(draw);
    };
    connect(glide, &QTimeLine::valueChanged, this,
            [horizontal, vertical, from, to, drawScrollBars, step = 0](qreal progress) mutable {
                drawScrollBars(++step % glideStepsPerScrollBarDraw == 0 || progress >= 1.0);
                if (horizontal)
                    horizontal->setValue(from.x() + qRound((to.x() - from.x()) * progress));
                if (vertical)
                    vertical->setValue(from.y() + qRound((to.y() - from.y()) * progress));
            });
    // However the glide ends, even with the view, the scroll bars draw again.
    connect(glide, &QObject::destroyed, scroller, [drawScrollBars] { drawScrollBars(true); });
    connect(glide, &QTimeLine::finished, this, [this, glide, spot] {
        glide->deleteLater();
        animationCompleted(spot);
    });
    glide->start();
}

void MapViewController::animationCompleted(const std::shared_ptr<const DXSpotObject> &spot)
{
    m_animating = false;
    const auto found = std::find(m_scrollSpots.begin(), m_scrollSpots.end(), spot);
    if (found != m_scrollSpots.end())
        m_scrollSpots.erase(found);
    update();
}
