/*
 * Turns a double click or a menu position into calls on the hosts. The menu's actions read the
 * current selection from the data source when they run, while the double click is handed its spot.
 * Look-ups, tuning, rotation and status text go to the cell host; pictures, notes, replies,
 * history and the clipboard go to the action host; deletion goes to the spot store, which calls
 * back to refilter the table. A missing selection ends an action early, with a beep in some and
 * silently in others.
 */
#include "spots/views/SpotTableActions.h"

#include "core/DateTimeHelpers.h"
#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "records/SpotOriginLabel.h"
#include "spots/intake/SpotStoreControl.h"
#include "spots/views/ClusterSpotsDataSource.h"
#include "spots/views/SpotTableActionHost.h"
#include "spots/views/SpotTableCellHost.h"
#include "spots/views/SpotTableHost.h"

#include <QPointer>

namespace {

// The order is that of Item, because itemId() indexes with the enum value: 7 gives "tuneToSpot". A
// list longer than ItemCount fails to compile, but a shorter one compiles and leaves null pointers
// at the end.
constexpr std::array<const char *, SpotTableActions::ItemCount> itemIds{
    "hideAlarm",     "showAlarm",   "separator1", "lookUpSpot", "lookUpWeb",     "callHistory",
    "dxccHistory",   "tuneToSpot",  "rotateToSpot", "replyToSpot", "lookUpSpotter", "deleteSpot",
    "showQSLWindow", "openNote",    "separator2", "copyIOTA",   "copySOTA",      "copyPOTA"};

} // namespace

const char *SpotTableActions::itemId(int item)
{
    // The range is tested before the cast, since -1 as size_t would index far outside the array.
    return item >= 0 && item < ItemCount ? itemIds[size_t(item)] : "";
}

SpotTableActions::SpotTableActions(ClusterSpotsDataSource &source, SpotTableHost &tableHost,
                                   SpotTableCellHost &cellHost, SpotTableActionHost &actionHost)
    : m_source(source)
    , m_tableHost(tableHost)
    , m_cellHost(cellHost)
    , m_actionHost(actionHost)
{
}

// May be null, so each action tests it. The shared pointer keeps the spot alive until the action
// ends, even if the table drops it meanwhile.
std::shared_ptr<DXSpotObject> SpotTableActions::selected() const { return m_source.selectedSpot(); }

QString SpotTableActions::originLabel(int origin) { return spotOriginLabel(origin); }

bool SpotTableActions::answerableDecode(const DXSpotObject &spot)
{
    // Only the start of the text counts, and case matters: "CQ DX" passes, "cq dx" and "TNX CQ"
    // don't.
    return spot.comments.startsWith(QLatin1String("CQ")) || spot.comments.startsWith(QLatin1String("QRZ"))
           || spot.comments.startsWith(QLatin1String("DE"));
}

SpotTableActions::MenuState SpotTableActions::menuState(const DXSpotObject *spot) const
{
    MenuState state;
    const QString service = m_actionHost.primaryLookupServiceName();
    // Set before the test for a spot, so the service's name shows in the menu without a selection
    // too.
    if (!service.isEmpty())
        state.lookUpWebTitle = QStringLiteral("Look Up on %1").arg(service);
    // Every entry of enabled starts false, so returning here leaves the whole menu off.
    if (!spot) {
        state.lookUpTitle = QStringLiteral("Look Up Call");
        return state;
    }
    state.lookUpTitle = QStringLiteral("Look Up %1").arg(spot->combinedCallsign);
    auto &on = state.enabled;
    // These items need nothing but a spot. The separators are never switched on.
    for (int item : {LookUpSpot, LookUpWeb, TuneToSpot, RotateToSpot, DeleteSpot, ShowQSLWindow, OpenNote})
        on[size_t(item)] = true;
    // At most one of the pair is on; without a raised alarm both are off.
    on[HideAlarm] = spot->alarm_raised && !spot->alarm_hidden;
    on[ShowAlarm] = spot->alarm_raised && spot->alarm_hidden;
    on[CallHistory] = spot->callStatus != 0;
    on[DxccHistory] = spot->dxccStatus != 0;
    // The same two conditions under which a double click sends a reply.
    on[ReplyToSpot] = spot->origin == DXSpotObject::OriginWSJTX && answerableDecode(*spot);
    on[LookUpSpotter] = !spot->dxde.contains(QLatin1String("Lookup"));
    on[CopyIOTA] = !spot->iota.isEmpty();
    on[CopySOTA] = !spot->sota.isEmpty();
    on[CopyPOTA] = !spot->pota.isEmpty();
    return state;
}

void SpotTableActions::myDoubleClickAction(const std::shared_ptr<DXSpotObject> &spot, bool firstColumn, int row,
                                           int column)
{
    // Nothing is done for a click that hit no row.
    if (row < 0 || !spot)
        return;
    debugLog(QStringLiteral("ClusterSpotsDataSource:myDoubleClickAction:row:[%1] column:[%2] call:[%3] dxde:[%4] "
                            "origin:[%5] comments:[%6]")
                 .arg(row)
                 .arg(column)
                 .arg(spot->combinedCallsign, spot->dxde, originLabel(spot->origin), spot->comments));
    // The first column only shows the picture: it neither looks up nor tunes, even when there is
    // no image.
    if (firstColumn) {
        const QImage image = m_actionHost.fullImageForSpot(*spot);
        if (!image.isNull())
            m_actionHost.openPictureWindow(image, spot->combinedCallsign);
        return;
    }
    // The lookup goes out whatever the origin; only the steps after it depend on where the spot
    // came from.
    m_cellHost.requestLookup(spot);
    // A WSJT-X decode is answered rather than tuned to, and its call is not handed to
    // clusterSpot(). A decode that calls nobody gets just the lookup and the rotation.
    if (spot->origin == DXSpotObject::OriginWSJTX) {
        if (answerableDecode(*spot)) {
            debugLog(QStringLiteral("ClusterSpotsDataSource:myDoubleClickAction:wsjtxReply to %1")
                         .arg(spot->combinedCallsign));
            m_actionHost.wsjtxReply(spot);
        }
    } else {
        // Zero stands for no frequency: the tuning and its status text are skipped, but
        // clusterSpot() still gets the call.
        if (spot->megahertz != 0.0) {
            debugLog(QStringLiteral("ClusterSpotsDataSource:myDoubleClickAction:tuned to %1 on %2 Mhz")
                         .arg(spot->combinedCallsign)
                         .arg(spot->megahertz, 0, 'f', 5));
            m_cellHost.setMainStatusText(QStringLiteral("DXCluster has tuned to %1").arg(spot->combinedCallsign));
            m_cellHost.queueTuneWithSpot(spot);
        }
        m_cellHost.clusterSpot(spot->combinedCallsign);
    }
    rotateTo(*spot, spot->band);
}

void SpotTableActions::rotateTo(const DXSpotObject &spot, const QString &band)
{
    // Only 0/0 counts as no position. A spot on the equator at longitude 30 still turns the
    // antenna, as one coordinate differs from zero.
    if (spot.latitude != 0.0 || spot.longitude != 0.0)
        m_cellHost.autoRotateToLatitude(spot.latitude, spot.longitude, band);
}

void SpotTableActions::trigger(int item)
{
    // Separators and unknown positions reach default and do nothing. The three copy items share a
    // method and pass their position on, so that it can choose the field.
    switch (item) {
    case HideAlarm: hideAlarm(true); break;
    case ShowAlarm: hideAlarm(false); break;
    case LookUpSpot: lookUpSpot(); break;
    case LookUpWeb: lookUpWeb(); break;
    case CallHistory: callHistory(); break;
    case DxccHistory: dxccHistory(); break;
    case TuneToSpot: tuneToSpot(); break;
    case RotateToSpot: rotateToSpot(); break;
    case ReplyToSpot: replyToSpot(); break;
    case LookUpSpotter: lookUpSpotter(); break;
    case DeleteSpot: deleteSpot(); break;
    case ShowQSLWindow: showQSLWindow(); break;
    case OpenNote: openNote(); break;
    case CopyIOTA:
    case CopySOTA:
    case CopyPOTA: copyReference(item); break;
    default: break;
    }
}

void SpotTableActions::hideAlarm(bool hidden)
{
    if (const std::shared_ptr<DXSpotObject> spot = selected()) {
        // Written to the shared spot itself, and before the count, so that countAlarms() finds the
        // new state. alarm_raised stays as it is, which lets Show Alarm undo the hiding.
        spot->alarm_hidden = hidden;
        m_actionHost.countAlarms();
    }
}

void SpotTableActions::lookUpSpot()
{
    if (const std::shared_ptr<DXSpotObject> spot = selected())
        m_cellHost.requestLookup(spot);
}

void SpotTableActions::lookUpWeb()
{
    // The web page is asked for by baseCall, whereas the call history uses combinedCallsign.
    if (const std::shared_ptr<DXSpotObject> spot = selected())
        m_actionHost.lookupWWW(spot->baseCall);
}

void SpotTableActions::callHistory()
{
    if (const std::shared_ptr<DXSpotObject> spot = selected())
        m_actionHost.callProfile(spot->combinedCallsign);
}

void SpotTableActions::dxccHistory()
{
    if (const std::shared_ptr<DXSpotObject> spot = selected())
        m_actionHost.dxccProfile(spot->dxcc_id);
}

// A lookup spot of the spotter, on the selected spot's frequency and mode.
void SpotTableActions::lookUpSpotter()
{
    const std::shared_ptr<DXSpotObject> spot = selected();
    if (!spot)
        return;
    const QString spotter = spot->dxde.toUpper();
    // An empty or one-character spotter can't be a call, so no lookup is made.
    if (spotter.size() < 2)
        return;
    // A new object carries the lookup, leaving the selected spot unaltered.
    auto lookup = std::make_shared<DXSpotObject>();
    lookup->timestamp = Clock::nowUtc();
    lookup->loadSpotWithCall(spotter);
    // These fields are set after loadSpotWithCall(), so they hold whatever the load filled in. The
    // origin marks the spot as a spotter lookup, which the cells colour as a link.
    lookup->origin = DXSpotObject::OriginDXdeLookup;
    lookup->dxde.clear();
    lookup->megahertz = spot->megahertz;
    lookup->band = spot->band;
    lookup->band_numeric = quint32(bandToInteger(spot->band));
    lookup->mode = spot->mode;
    lookup->native_numeric_mode = quint32(m_actionHost.modeStringToNum(spot->mode));
    m_cellHost.requestLookup(lookup);
}

void SpotTableActions::tuneToSpot()
{
    const std::shared_ptr<DXSpotObject> spot = selected();
    if (!spot)
        return;
    // The double click's steps for a spot from outside WSJT-X, minus the lookup; here the origin
    // is not tested.
    if (spot->megahertz != 0.0) {
        m_cellHost.setMainStatusText(QStringLiteral("DXCluster has tuned to %1").arg(spot->combinedCallsign));
        m_cellHost.queueTuneWithSpot(spot);
    }
    m_cellHost.clusterSpot(spot->combinedCallsign);
    rotateTo(*spot, spot->band);
}

void SpotTableActions::rotateToSpot()
{
    const std::shared_ptr<DXSpotObject> spot = selected();
    if (!spot)
        return;
    m_cellHost.setMainStatusText(QStringLiteral("DXCluster has rotated to %1").arg(spot->combinedCallsign));
    // Passes "any" where tuning passes the spot's band, because a plain rotation is not tied to
    // the band.
    rotateTo(*spot, QStringLiteral("any"));
}

void SpotTableActions::replyToSpot()
{
    const std::shared_ptr<DXSpotObject> spot = selected();
    if (spot && answerableDecode(*spot))
        m_actionHost.wsjtxReply(spot);
}

// The removal waits on the spot-store queue, never on the GUI thread; the
// table follows with the refilter once the spot is gone.
void SpotTableActions::deleteSpot()
{
    const std::shared_ptr<DXSpotObject> spot = selected();
    if (!spot) {
        m_actionHost.beep();
        return;
    }
    debugLog(QStringLiteral("deleteSpot:%1").arg(spot->combinedCallsign));
    // The store calls back later, when the data source may already be destroyed. QPointer then
    // reads null and the refilter is skipped; the callback holds no pointer to this object.
    QPointer<ClusterSpotsDataSource> source(&m_source);
    m_tableHost.spotStore().deleteSpot(spot, [source] {
        if (source)
            source->filterAndSortSpots(true);
    });
}

void SpotTableActions::showQSLWindow(bool beepWithout)
{
    const std::shared_ptr<DXSpotObject> spot = selected();
    if (!spot) {
        m_actionHost.beep();
        return;
    }
    const QImage image = m_actionHost.fullImageForSpot(*spot);
    if (image.isNull()) {
        // beepWithout silences only the case of a spot without a picture. A missing selection and
        // a window that can't be opened beep regardless.
        if (beepWithout)
            m_actionHost.beep();
        return;
    }
    if (!m_actionHost.openPictureWindow(image, spot->combinedCallsign))
        m_actionHost.beep();
}

void SpotTableActions::copyReference(int item)
{
    const std::shared_ptr<DXSpotObject> spot = selected();
    if (!spot) {
        // Without a selection the IOTA item stays silent, while SOTA and POTA beep.
        if (item != CopyIOTA)
            m_actionHost.beep();
        return;
    }
    // Any item other than CopyIOTA and CopySOTA is taken as POTA. An empty reference beeps and
    // leaves the clipboard alone.
    const QString reference = item == CopyIOTA ? spot->iota : item == CopySOTA ? spot->sota : spot->pota;
    if (reference.isEmpty())
        m_actionHost.beep();
    else
        m_actionHost.copyToClipboard(reference);
}

QString SpotTableActions::noteLine(const DXSpotObject &spot)
{
    const QString time = DateTimeHelpers::adifDateSeconds(spot.timestamp);
    // Without a first name the brackets are dropped too. Both forms fill all markers in one arg()
    // call, so a "%1" inside the comments is kept as text and not replaced.
    if (spot.first_name.isEmpty())
        return QStringLiteral("%1 from %2, spotted on %3, %4 %5")
            .arg(spot.combinedCallsign, spot.dxcc_country, spot.band, time, spot.comments);
    return QStringLiteral("%1 (%2) from %3, spotted on %4, %5 %6")
        .arg(spot.combinedCallsign, spot.first_name, spot.dxcc_country, spot.band, time, spot.comments);
}

void SpotTableActions::openNote()
{
    const std::shared_ptr<DXSpotObject> spot = selected();
    if (!spot) {
        m_actionHost.beep();
        return;
    }
    // The note is keyed by baseCall, the same key the call column uses when it asks whether a note
    // exists.
    m_actionHost.openNoteForCallSign(spot->baseCall, noteLine(*spot));
}
