#include "maps/MapViewController.h"

#include "core/DateStamps.h"
#include "maps/MapComposite.h"
#include "maps/MapGridLines.h"
#include "maps/MapSettings.h"
#include "maps/MapViewHost.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/desktop/OpenFileWithApp.h"
#include "records/DXSpotObject.h"

#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPrintDialog>
#include <QPrinter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {

using namespace std::chrono_literals;

constexpr int largestMapIndex = 3;

// (sin θ, cos θ) for θ = 0…359 degrees, shared by every map; the night side
// draws from it.
std::array<std::pair<double, double>, 360> &sinCosTable()
{
    static std::array<std::pair<double, double>, 360> table{};
    return table;
}

void fillSinCosTable()
{
    for (int degree = 0; degree < 360; ++degree) {
        const double radians = degree * M_PI / 180.0;
        sinCosTable()[std::size_t(degree)] = {std::sin(radians), std::cos(radians)};
    }
}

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

void MapViewController::showSpotTotal()
{
    if (m_controls.spotTotalTextField) {
        m_controls.spotTotalTextField->setText(
            QStringLiteral("(%1/%2)").arg(m_host.qualifiedSpotsCount()).arg(m_host.fullSpotsCount()));
    }
}

void MapViewController::showPropagationDistance(const QString &text)
{
    if (m_controls.propagationDistanceTextField)
        m_controls.propagationDistanceTextField->setText(text);
}

// ---- The map protocol ----

void MapViewController::startMapController()
{
    fillSinCosTable();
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
    showSpotTotal();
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
    auto *group = new QParallelAnimationGroup(this);
    const std::pair<QScrollBar *, int> moves[] = {{scroller->horizontalScrollBar(), target.x()},
                                                  {scroller->verticalScrollBar(), target.y()}};
    for (auto [bar, value] : moves) {
        auto *animation = new QPropertyAnimation(bar, "value", group);
        animation->setDuration(800);
        animation->setEndValue(std::clamp(value, bar->minimum(), bar->maximum()));
        group->addAnimation(animation);
    }
    connect(group, &QAbstractAnimation::finished, this, [this, spot] { animationCompleted(spot); });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void MapViewController::animationCompleted(const std::shared_ptr<const DXSpotObject> &spot)
{
    m_animating = false;
    const auto found = std::find(m_scrollSpots.begin(), m_scrollSpots.end(), spot);
    if (found != m_scrollSpots.end())
        m_scrollSpots.erase(found);
    update();
}

// ---- The world picture ----

void MapViewController::loadMap()
{
    const MapImageTable::Choice choice = MapImageTable::choiceForIndex(m_currentMapIndex);
    const QString folder = m_host.mapImagesFolder();
    const double stationLongitude = m_host.stationLongitude();
    const int generation = ++m_loadGeneration;
    QPointer<MapViewController> guard(this);
    m_loadMapQueue->async([guard, choice, folder, stationLongitude, generation] {
        const QImage image = MapImageTable::loadImage(folder, choice);
        // Sizes, scales and offset are taken in on the main thread, where
        // the draw reads them.
        DispatchQueue::main()->async([guard, choice, image, stationLongitude, generation] {
            if (guard)
                guard->applyLoadedMap(choice, image, stationLongitude, generation);
        });
    });
}

void MapViewController::applyLoadedMap(const MapImageTable::Choice &choice, const QImage &image,
                                       double stationLongitude, int generation)
{
    if (generation != m_loadGeneration)
        return;
    if (image.isNull()) {
        debugLog(QStringLiteral("loadMap:mapImage: failed: width:[%1] height:[%2]").arg(choice.width).arg(choice.height));
        emit mapLoaded();
        return;
    }
    m_mapImage = image;
    m_choice = choice;
    debugLog(QStringLiteral("2D:loadMap:width:[%1] height:[%2]").arg(choice.width).arg(choice.height));
    m_projection.setImageSize(choice.width, choice.height);
    m_projection.setStationLongitude(stationLongitude);
    m_gridFontSize = choice.gridFontSize;
    m_countryFontSize = choice.countryFontSize;
    setFixedSize(int(choice.width), int(choice.height));
    m_screenBounds = QRectF(rect());
    m_rebuildMap = true;
    scheduleSettling();
    update();
    emit mapLoaded();
}

// While the view settles to its new size the composite is rebuilt once a
// second for eight seconds, after the map has scrolled to the main spot.
void MapViewController::scheduleSettling()
{
    QPointer<MapViewController> guard(this);
    DispatchQueue::main()->after(2s, [guard] {
        if (!guard)
            return;
        if (guard->m_mainSpot)
            guard->scrollToSpot(guard->m_mainSpot);
        for (int second = 1; second <= 8; ++second) {
            DispatchQueue::main()->after(std::chrono::seconds(second), [guard] {
                if (!guard)
                    return;
                guard->m_rebuildMap = true;
                guard->update();
            });
        }
    });
}

void MapViewController::stationMoved()
{
    if (m_mapImage.isNull())
        return;
    m_projection.setStationLongitude(m_host.stationLongitude());
    m_rebuildMap = true;
    update();
}

// ---- The composite ----

bool MapViewController::hasComposite() const
{
    NamedLockGuard lock(m_composite->lock, "hasComposite", compositeLockDeadline);
    return lock && !m_composite->image.isNull();
}

bool MapViewController::mapNeedsRebuilding() const
{
    return m_rebuildMap || !hasComposite();
}

void MapViewController::createCompositeMap()
{
    if (m_compositing)
        return;
    m_compositing = true;
    m_rebuildMap = false;
    const QImage image = m_mapImage;
    const double offset = m_projection.offsetPixels();
    const QSizeF size = m_screenBounds.size();
    const std::shared_ptr<CompositeSlot> slot = m_composite;
    QPointer<MapViewController> guard(this);
    m_backgroundQueue->async([guard, image, offset, size, slot] {
        QString error;
        const QImage built = MapComposite::build(image, offset, size, &error);
        bool stored = false;
        if (built.isNull()) {
            debugLog(error);
            debugLog(QStringLiteral("createCompositeMap:compositeMap failed"));
        } else {
            NamedLockGuard lock(slot->lock, "createCompositeMap", compositeLockDeadline);
            if (lock) {
                slot->image = built;
                stored = true;
            } else {
                debugLog(QStringLiteral("createCompositeMap:lock timed out"));
            }
        }
        DispatchQueue::main()->async([guard, stored] {
            if (!guard)
                return;
            guard->m_compositing = false;
            if (!stored)
                return; // the next draw tries again
            ++guard->m_compositeBuilds;
            guard->rebuildPaths();
            emit guard->compositeBuilt();
            guard->update();
        });
    });
}

void MapViewController::rebuildPaths()
{
    const QRectF bounds(rect());
    m_worldGrid = MapGridLines::fieldGrid(m_projection, bounds);
    m_worldLatLon = MapGridLines::graticule(m_projection, bounds);
    constructCountryBoundaries();
    arrangeCountryLabels();
}

// Each boundary line projected, broken where it crosses the date line.
void MapViewController::constructCountryBoundaries()
{
    m_countryBoundaryPath = QPainterPath();
    const std::shared_ptr<const QList<QPolygonF>> boundaries = m_host.countryBoundaries();
    if (!boundaries || m_projection.xScale() <= 0.0)
        return;
    const double w = width();
    const double h = height();
    for (const QPolygonF &line : *boundaries) {
        if (m_host.shuttingDown())
            break;
        QPointF last;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QPointF p = m_projection.latLonToPoint(line[i].y(), line[i].x(), w);
            const QPointF screen(p.x(), h - p.y());
            if (i == 0 || m_projection.isWrapStep(p.x() - last.x(), w))
                m_countryBoundaryPath.moveTo(screen);
            else
                m_countryBoundaryPath.lineTo(screen);
            last = p;
        }
    }
}

QFont MapViewController::countryFont() const
{
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setWeight(QFont::Light);
    font.setPointSize(std::max(1, int(m_countryFontSize)));
    return font;
}

void MapViewController::arrangeCountryLabels()
{
    if (m_projection.xScale() <= 0.0)
        return;
    const QFontMetricsF metrics(countryFont());
    QList<CountryLabels::Label> labels;
    for (const MapViewHost::CountryName &country : m_host.countryNames()) {
        if (country.name.isEmpty())
            continue;
        const QPointF p = m_projection.latLonToPoint(country.latitude, country.longitude, width());
        const QSizeF size(metrics.horizontalAdvance(country.name), metrics.height());
        labels.append({country.name, country.latitude, country.longitude,
                       QRectF(p.x() - size.width() / 2.0, p.y() - size.height() / 2.0, size.width(), size.height())});
    }
    m_countryLabels = CountryLabels::arrange(std::move(labels));
}

// The sun and moon positions are not computed yet: the night side, sun and
// moon are not drawn. This is where that computation is called from.
void MapViewController::calculateSun() {}

void MapViewController::calculateSunTimer()
{
    if (m_settings.showSun.value() && m_host.mapPanelActive(0))
        calculateSun();
}

// ---- Drawing ----

void MapViewController::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_shutDown || m_host.shuttingDown())
        return;
    m_screenBounds = QRectF(rect());
    painter.fillRect(event->rect(), QColor::fromRgbF(0.0, 0.14, 0.21, 1.0));
    if (m_mapImage.isNull())
        return;
    if (!m_compositing && mapNeedsRebuilding())
        createCompositeMap();
    QImage composite;
    {
        NamedLockGuard lock(m_composite->lock, "drawRect", compositeLockDeadline);
        if (lock)
            composite = m_composite->image;
        else
            debugLog(QStringLiteral("drawRect:failed to get _mapImageCompositeLock in %1 seconds").arg(2));
    }
    if (composite.isNull())
        return;
    if (composite.size() == size())
        painter.drawImage(event->rect(), composite, event->rect());
    else
        painter.drawImage(QRectF(rect()), composite, QRectF(composite.rect()));

    if (m_mapReadyToShowSpots && !m_countryBoundaryPath.isEmpty()) {
        QPen pen(QColor::fromRgbF(0.8, 0.8, 0.8, 0.75));
        pen.setWidthF(0.75);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(m_countryBoundaryPath);
    }
    if (m_settings.countryNames.value() && !m_animating)
        drawCountryLabels(painter, event->rect());
    if (m_mapReadyToShowSpots) {
        // The paths are in the map's upward coordinates.
        painter.save();
        painter.translate(0.0, height());
        painter.scale(1.0, -1.0);
        const bool gridSquares = m_settings.gridSquares.value();
        QPen pen(gridSquares ? QColor::fromRgbF(0.0, 1.0, 0.0, 1.0) : QColor::fromRgbF(0.8, 0.8, 0.8, 1.0));
        pen.setWidthF(0.33);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(gridSquares ? m_worldGrid : m_worldLatLon);
        painter.restore();
        if (gridSquares && !m_animating)
            drawVuccSquares(painter, event->rect());
    }
    drawTrafficLayers(painter, event->rect());
    if (m_host.mapPanelActive(0))
        showSpotTotal();
    if (m_snapping || fullScreenWindowVisible())
        drawStamp(painter);
}

// "Vellumar <time stamp>" at the visible bottom left of snapshots and the
// full-screen map.
void MapViewController::drawStamp(QPainter &painter)
{
    const QRect visible = visibleRegion().boundingRect();
    const QString text = QStringLiteral("Vellumar %1").arg(debugTimeStamp());
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setPointSize(std::max(1, int(m_countryFontSize)));
    painter.setFont(font);
    const double bottom = visible.bottom();
    painter.setPen(Qt::black);
    painter.drawText(QPointF(visible.left() + 9, bottom - 3), text);
    painter.setPen(QColor::fromRgbF(0.8, 0.8, 0.8, 1.0));
    painter.drawText(QPointF(visible.left() + 7, bottom - 5), text);
}

// The worked squares outlined, each marked with its locator on the large
// pictures or a check mark on the small ones: brown while only worked, green
// once confirmed, over a black shadow.
void MapViewController::drawVuccSquares(QPainter &painter, const QRect &dirty)
{
    const std::optional<QList<MapViewHost::VuccSquare>> squares = m_host.vuccSquares();
    if (!squares) {
        debugLog(QStringLiteral("drawRect:vucc_lock timeout"));
        return;
    }
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setWeight(QFont::Light);
    font.setPointSize(std::max(1, int(m_gridFontSize)));
    painter.setFont(font);
    const QColor worked = QColor::fromRgbF(0.6, 0.4, 0.2, 1.0);
    const QColor confirmed = QColor::fromRgbF(0.0, 1.0, 0.0, 1.0);
    const double middle = std::trunc(width() / 2.0);
    const double s = m_projection.width() >= 8192.0 ? 2.0 : 1.0;
    const bool locatorText = m_projection.width() >= 4096.0;
    QPainterPath outlines;
    for (const MapViewHost::VuccSquare &square : *squares) {
        if (m_host.shuttingDown())
            break;
        // The south-west corner, in the view's coordinates the bottom left.
        const QPointF corner = latLonToViewPoint(square.latitude - 0.5, square.longitude - 1.0);
        const QRectF box(corner.x(), corner.y() - m_projection.yScale(), 2.0 * m_projection.xScale(),
                         m_projection.yScale());
        if (!dirty.intersects(box.toAlignedRect()))
            continue;
        outlines.addRect(box);
        const QRectF text = box.translated(0.0, -1.0);
        const QRectF shadow = text.translated(corner.x() < middle ? s : -s, square.latitude < 0.0 ? -s : s);
        const QString mark = locatorText ? square.grid : QStringLiteral("\u221A");
        const auto drawMark = [&](const QRectF &rect, const QColor &colour) {
            painter.setPen(colour);
            if (locatorText)
                painter.drawText(rect, Qt::AlignCenter, mark);
            else
                painter.drawText(QPointF(rect.left() + rect.width() / 3.0, rect.bottom()), mark);
        };
        drawMark(shadow, Qt::black);
        drawMark(text, square.received < 1 ? worked : confirmed);
    }
    QPen pen(Qt::green);
    pen.setWidthF(0.33);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outlines);
}

// A shadow one point away from the map's middle and the equator, then the
// name in light grey.
void MapViewController::drawCountryLabels(QPainter &painter, const QRect &dirty)
{
    const QFont font = countryFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    const double middle = std::trunc(width() / 2.0);
    const double h = height();
    for (const CountryLabels::Label &label : m_countryLabels) {
        const QRectF screen(label.rect.x(), h - label.rect.y() - label.rect.height(), label.rect.width(),
                            label.rect.height());
        if (!dirty.intersects(screen.toAlignedRect()))
            continue;
        const QPointF baseline(screen.left(), screen.bottom() - metrics.descent());
        const QPointF shadow(label.rect.x() < middle ? -1.0 : 1.0, label.latitude >= 0.0 ? 1.0 : -1.0);
        painter.setPen(Qt::black);
        painter.drawText(baseline + shadow, label.name);
        painter.setPen(QColor::fromRgbF(0.8, 0.8, 0.8, 1.0));
        painter.drawText(baseline, label.name);
    }
}

// ---- Pointer ----

void MapViewController::viewPointToLatLon(QPointF point, double *latitude, double *longitude) const
{
    // The widget's y grows downward; the map's upward.
    const QPointF upward(point.x(), height() - point.y());
    m_projection.pointToLatLon(upward, height(), latitude, longitude);
}

QPointF MapViewController::latLonToViewPoint(double latitude, double longitude) const
{
    const QPointF p = m_projection.latLonToPoint(latitude, longitude, width());
    return {p.x(), height() - p.y()};
}

void MapViewController::pointerAt(QPointF point, int clicks)
{
    if (m_mapImage.isNull())
        return;
    double latitude = 0.0;
    double longitude = 0.0;
    viewPointToLatLon(point, &latitude, &longitude);
    const bool found = m_host.showMapStatusClicks(clicks, latitude, longitude);
    setCursor(found ? Qt::PointingHandCursor : Qt::CrossCursor);
}

void MapViewController::enterEvent(QEnterEvent *)
{
    m_mouseOverMap = true;
    if (m_host.mapPanelActive(0) && !fullScreenWindowVisible())
        setCursor(Qt::CrossCursor);
}

void MapViewController::leaveEvent(QEvent *)
{
    m_mouseOverMap = false;
    if (m_host.mapPanelActive(0) && !fullScreenWindowVisible())
        setCursor(Qt::ArrowCursor);
}

void MapViewController::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        m_mouseOverMap = true;
        dragTo(event->scenePosition().toPoint());
        return;
    }
    m_mouseOverMap = rect().contains(event->position().toPoint());
    if (m_mouseOverMap && m_host.mapPanelActive(0) && !fullScreenWindowVisible())
        pointerAt(event->position(), 0);
}

void MapViewController::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_mouseOverMap = true;
    setFocus(Qt::MouseFocusReason);
    m_lastWindowPoint = event->scenePosition().toPoint();
    if (!fullScreenWindowVisible())
        pointerAt(event->position(), 1);
}

void MapViewController::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_lastWindowPoint = event->scenePosition().toPoint();
    if (!fullScreenWindowVisible())
        pointerAt(event->position(), 2);
}

void MapViewController::mouseReleaseEvent(QMouseEvent *event)
{
    m_lastWindowPoint = event->scenePosition().toPoint();
}

// The visible part moves by half the way from the mouse-down point, which
// stays the reference for the whole drag.
void MapViewController::dragTo(QPoint windowPoint)
{
    const QPoint delta = windowPoint - m_lastWindowPoint;
    QPointer<QScrollArea> scroller = m_controls.mapScrollerView;
    DispatchQueue::main()->async([scroller, delta] {
        if (!scroller)
            return;
        QScrollBar *h = scroller->horizontalScrollBar();
        QScrollBar *v = scroller->verticalScrollBar();
        h->setValue(h->value() - int(std::lround(0.5 * delta.x())));
        v->setValue(v->value() - int(std::lround(0.5 * delta.y())));
    });
}

void MapViewController::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && fullScreenWindowVisible()) {
        exitFullScreenMapMode();
        m_host.fullScreenMenu(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Zoom and the context menu ----

void MapViewController::contextMenuEvent(QContextMenuEvent *event)
{
    m_contextMenu->popup(event->globalPos());
}

// ---- Full screen ----

QWidget *MapViewController::fullScreenWindow() const
{
    return m_fullScreenWindow;
}

bool MapViewController::fullScreenWindowVisible() const
{
    return m_fullScreenWindow && m_fullScreenWindow->isVisible();
}

// A frameless window covering the main window's screen takes the scroll
// view; the desktop has no display capture to ask for.
void MapViewController::enterFullScreenMapMode()
{
    m_host.enableAllDetachedMenus(false);
    if (fullScreenWindowVisible()) {
        m_host.beep();
        return;
    }
    QScrollArea *scroller = m_controls.mapScrollerView;
    if (!scroller)
        return;
    QScreen *screen = window()->screen();
    if (!m_fullScreenWindow) {
        m_fullScreenWindow = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        m_fullScreenWindow->setObjectName(QStringLiteral("fullScreenMapWindow"));
        m_fullScreenWindow->setStyleSheet(QStringLiteral("background-color: black;"));
        auto *layout = new QVBoxLayout(m_fullScreenWindow);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_savedFrameRect = scroller->geometry();
    m_savedScrollPosition = QPoint(scroller->horizontalScrollBar()->value(), scroller->verticalScrollBar()->value());
    m_fullScreenWindow->layout()->addWidget(scroller);
    if (screen)
        m_fullScreenWindow->setGeometry(screen->geometry());
    m_fullScreenWindow->showFullScreen();
    m_fullScreenWindow->raise();
    m_fullScreenWindow->activateWindow();
    setCursor(Qt::ArrowCursor);
    makeMapActive();
    setFocus(Qt::OtherFocusReason);
    update();
}

void MapViewController::exitFullScreenMapMode()
{
    m_host.enableAllDetachedMenus(true);
    if (!fullScreenWindowVisible())
        return;
    m_fullScreenWindow->hide();
    QScrollArea *scroller = m_controls.mapScrollerView;
    if (scroller && m_controls.scrollerHome) {
        if (auto *layout = qobject_cast<QBoxLayout *>(m_controls.scrollerHome->layout()))
            layout->insertWidget(0, scroller, 1);
        else
            scroller->setParent(m_controls.scrollerHome);
        scroller->setGeometry(m_savedFrameRect);
        scroller->show();
        scroller->horizontalScrollBar()->setValue(m_savedScrollPosition.x());
        scroller->verticalScrollBar()->setValue(m_savedScrollPosition.y());
    }
    makeMapActive();
    update();
}

// ---- Snapshots ----

void MapViewController::snapShot2d(bool optionHeld)
{
    const QString folder = m_host.snapShotPath();
    if (folder.isEmpty()) {
        m_host.beep();
        debugLog(QStringLiteral("snapShot2d:no snapShotPath"));
        return;
    }
    const QString path = QStringLiteral("%1/%2_2D.png").arg(folder, debugTimeStamp());
    m_snapping = true;
    const QByteArray data = get2dPngData(1.0);
    m_snapping = false;
    if (data.isEmpty()) {
        m_host.beep();
        debugLog(QStringLiteral("snapShot2d:no image"));
        return;
    }
    m_host.playCameraShutterSound();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        debugLog(QStringLiteral("snapShot2d:write failed %1").arg(file.errorString()));
        m_host.beep();
        return;
    }
    file.close();
    if (!optionHeld)
        openFileWithApp(path, QStringLiteral("Preview"), true);
}

QByteArray MapViewController::get2dPngData(double compressionFactor)
{
    const QRect visible = visibleRegion().boundingRect();
    if (visible.isEmpty()) {
        debugLog(QStringLiteral("get2dPngData:no imageRep"));
        return {};
    }
    QImage image(visible.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    render(&image, QPoint(), QRegion(visible));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(std::clamp(int(compressionFactor * 100.0), 0, 100));
    if (!writer.write(image)) {
        debugLog(QStringLiteral("get2dPngData:no pngData"));
        return {};
    }
    return data;
}

void MapViewController::print()
{
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter(&printer);
    const QRect visible = visibleRegion().boundingRect();
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double scale = std::min(page.width() / std::max(1, visible.width()),
                                  page.height() / std::max(1, visible.height()));
    painter.scale(scale, scale);
    render(&painter, QPoint(), QRegion(visible));
}
