// The 2D map's world picture: loaded off the main thread at the chosen
// resolution, turned to the station's meridian in a composite built off the
// main thread, and the grid and boundary paths laid over it.

#include "maps/MapViewController.h"

#include "maps/MapComposite.h"
#include "maps/MapGridLines.h"
#include "maps/MapSettings.h"
#include "maps/MapViewHost.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"

#include <QFontMetricsF>

using namespace std::chrono_literals;

// ---- The world picture ----

void MapViewController::loadMap()
{
    const MapImageTable::Choice choice = MapImageTable::choiceForIndex(m_currentMapIndex);
    const QString folder = m_host.mapImagesFolder();
    const double stationLongitude = m_host.stationLongitude();
    // The number taken here travels with the job and is compared in applyLoadedMap. Two quick
    // zooms make loads 4 and 5: whatever comes back for 4 is dropped. makeMapQuiet raises the
    // count too, so a load under way then ends the same way.
    const int generation = ++m_loadGeneration;
    QPointer<MapViewController> guard(this);
    // The job works on values read beforehand on the main thread, so the queue never touches the
    // host or the view's fields.
    m_loadMapQueue->async([guard, choice, folder, stationLongitude, generation] {
        const QImage image = MapImageTable::loadImage(folder, choice);
        // Which file was read says which installed copy the program found.
        if (!image.isNull())
            debugLog(QStringLiteral("2D:loadMap:read [%1]").arg(MapImageTable::imagePath(folder, choice)));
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
    // A failed load leaves the earlier picture, projection and size in place. mapLoaded is still
    // emitted, so it tells that a load ended, not that it succeeded.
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
    // Resized before the next line reads rect(): m_screenBounds gives the composite its size and
    // must be that of the new picture.
    setFixedSize(int(choice.width), int(choice.height));
    m_screenBounds = QRectF(rect());
    m_rebuildMap = true;
    scheduleSettling();
    // The night outline follows the picture's new width at once.
    calculateSunTimer();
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
        // This only queues the spot; the glide starts at a later tick of spotTimer.
        if (guard->m_mainSpot)
            guard->scrollToSpot(guard->m_mainSpot);
        // These delays count from inside the two-second callback, so the rebuilds are asked for
        // about 3, 4 and so on up to 10 seconds after the load.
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
    // If the lock isn't had within the deadline of 2000 ms the answer is false, the same as for an
    // empty slot; the image is never looked at without the lock.
    NamedLockGuard lock(m_composite->lock, "hasComposite", compositeLockDeadline);
    return lock && !m_composite->image.isNull();
}

bool MapViewController::mapNeedsRebuilding() const
{
    return m_rebuildMap || !hasComposite();
}

void MapViewController::createCompositeMap()
{
    // One build at a time. Returning before m_rebuildMap is cleared keeps a rebuild asked for
    // through that flag pending.
    if (m_compositing)
        return;
    m_compositing = true;
    // Cleared before the build, not after it: a flag set meanwhile, as by stationMoved, then
    // outlasts this build and asks for another.
    m_rebuildMap = false;
    // QImage shares its pixels by reference count, so the job keeps this picture even when
    // makeMapQuiet or a new load replaces m_mapImage.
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
            // The build is done by now; the lock covers just the handing over, so a reader on the
            // main thread hardly waits.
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
            // Reset on failure as well, or the check at the top of createCompositeMap would turn
            // away every later build.
            guard->m_compositing = false;
            if (!stored)
                return; // the next draw tries again
            ++guard->m_compositeBuilds;
            // Paths and names come before the signal and the repaint, so both find them matching
            // the current projection.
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
    // Holding the shared pointer keeps the list alive through the loop. With no list or no scale
    // yet, the path stays empty, as it was cleared above.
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
            // The boundary points carry longitude in x and latitude in y, hence the swapped order.
            const QPointF p = m_projection.latLonToPoint(line[i].y(), line[i].x(), w);
            // The projection counts y upward, the widget downward: at a height of 1000, y 900
            // becomes 100.
            const QPointF screen(p.x(), h - p.y());
            // A step from x 1990 to x 10 on a map 2000 wide comes from the wrap, not from the
            // border; joining the two would draw a streak across the whole map. The test needs the
            // previous projected point, so last is kept unflipped.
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
    // The size is cut to a whole number, and Qt wants one above zero: 0.6 would become 0 and is
    // raised to 1.
    font.setPointSize(std::max(1, int(m_countryFontSize)));
    return font;
}

void MapViewController::arrangeCountryLabels()
{
    // Without a scale the names arranged earlier stay as they are.
    if (m_projection.xScale() <= 0.0)
        return;
    const QFontMetricsF metrics(countryFont());
    QList<CountryLabels::Label> labels;
    for (const MapViewHost::CountryName &country : m_host.countryNames()) {
        if (country.name.isEmpty())
            continue;
        const QPointF p = m_projection.latLonToPoint(country.latitude, country.longitude, width());
        const QSizeF size(metrics.horizontalAdvance(country.name), metrics.height());
        // The rectangle is centred on the position: a name 80 wide and 14 high at (500, 300)
        // starts at (460, 293). Its y is still the projection's, not flipped as for the
        // boundaries.
        labels.append({country.name, country.latitude, country.longitude,
                       QRectF(p.x() - size.width() / 2.0, p.y() - size.height() / 2.0, size.width(), size.height())});
    }
    m_countryLabels = CountryLabels::arrange(std::move(labels));
}

void MapViewController::calculateSunTimer()
{
    // Reached from the sun timer, a new picture and the showSun switch, so the checks sit here:
    // nothing is computed while the sun is off or panel 0 is inactive.
    if (m_settings.showSun.value() && m_host.mapPanelActive(0))
        calculateSun();
}
