/*
 * Sets up and winds down the service that the loaders and lookups share. Construction creates one
 * serial queue per loader and puts empty tables in place, and startLoads then walks a fixed table
 * and queues each loader. The jobs hold a bare pointer to the service, so destruction drains the
 * queues first. Path selection prefers an updated list over the shipped one, and a fallback is
 * reported to the application once per list name.
 */
#include "reference/QBDXCCController.h"

#include "platform/DebugLog.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Indexed by the numeric value of LoaderQueue, so both must keep the same order: "zips" is entry 4
// and so is LoaderQueue::Zips.
const char *const queueShortNames[QBDXCCController::loaderQueueCount] = {
    "dxcc", "coun", "city", "bear", "zips", "cwops", "suggestions", "pota", "sota", "club", "skcc", "lotw", "eqsl",
};

// The start-up order of the loaders: the prefix list first, since nearly
// every other component resolves calls.
struct StartupLoader
{
    const char *name;
    void (QBDXCCController::*load)();
};

// This fixes the order of queuing, not of finishing, because loaders on different queues can
// overlap. The CQ and ITU loaders share the Suggestions queue and so run one after the other.
constexpr StartupLoader startupOrder[] = {
    {"loadDxccs", &QBDXCCController::loadDxccs},
    {"loadCountries", &QBDXCCController::loadCountries},
    {"loadBearings", &QBDXCCController::loadBearings},
    {"loadCQSuggestions", &QBDXCCController::loadCQSuggestions},
    {"loadITUSuggestions", &QBDXCCController::loadITUSuggestions},
    {"loadClubLogCountries", &QBDXCCController::loadClubLogCountries},
    {"loadLotw", &QBDXCCController::loadLotw},
    {"loadeQSL_AG", &QBDXCCController::loadeQSL_AG},
    {"loadCities", &QBDXCCController::loadCities},
    {"loadZips", &QBDXCCController::loadZips},
    {"loadSkccs", &QBDXCCController::loadSkccs},
    {"loadCWops", &QBDXCCController::loadCWops},
    {"loadParks", &QBDXCCController::loadParks},
    {"loadSummits", &QBDXCCController::loadSummits},
};

} // namespace

QBDXCCController::QBDXCCController(ReferenceDataHost *appDelegate)
    : m_appDelegate(appDelegate)
    , m_dxccCollectionsLock(QStringLiteral("com.quenbrysoftware.vlmr_dxccCollectionsLock"))
    , m_zoneSuggestionsLock(QStringLiteral("com.quenbrysoftware.vlmr_zoneSuggestionsLock"))
    , m_clubLogCollectionsLock(QStringLiteral("com.quenbrysoftware.vlmr_clubLogCollectionsLock"))
    , m_skccLock(QStringLiteral("com.quenbrysoftware.vlmr_skccLock"))
    , m_cwopsLock(QStringLiteral("com.quenbrysoftware.vlmr_cwopsLock"))
    , m_sotaLock(QStringLiteral("com.quenbrysoftware.vlmr_sotaLock"))
    , m_potaLock(QStringLiteral("com.quenbrysoftware.vlmr_potaLock"))
{
    for (int i = 0; i < loaderQueueCount; ++i)
        m_queues[size_t(i)] = createQueue(queueShortNames[i]);

    // One empty object serves the locked member, the snapshot and the call cache, so a lookup
    // before the first load finds an empty list instead of a null pointer.
    const auto emptyPrefixList = std::make_shared<const DxccPrefixTables>();
    m_dxccCollections = emptyPrefixList;
    m_dxccSnapshot.store(emptyPrefixList);
    m_callCache.adoptPrefixList(emptyPrefixList);
    m_clubLogCalls = std::make_shared<const ClubLogCallTables>();
    m_clubLogEntities = std::make_shared<const ClubLogEntities>();
    createReferenceLists();

    if (m_devDebugVerbose)
        debugLog(QStringLiteral("QB_DEV:dxccController:initWithDelegate"));
}

// The body runs before the members are destroyed, so the locks and tables used by the remaining
// jobs still exist while the queues drain.
QBDXCCController::~QBDXCCController()
{
    // Queued loads point at this service; let them finish first.
    for (const DispatchQueuePtr &queue : m_queues)
        queue->drain();
}

DispatchQueuePtr QBDXCCController::createQueue(const char *shortName)
{
    return DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_dxcc_controller_%1_queue")
                                           .arg(QLatin1String(shortName)));
}

void QBDXCCController::startLoads()
{
    for (const StartupLoader &loader : startupOrder)
        (this->*loader.load)();
}

void QBDXCCController::shutDown()
{
    // Set before the write, so that a maintenance run starting from now on returns at its first
    // check.
    m_shuttingDown = true;
    debugLog(QStringLiteral("dxccController:DXCC shutDown"));
    writeDXCCCache();
}

void QBDXCCController::noteShippedListInUse(const QString &fileName, const char *method, const QString &reason)
{
    debugLog(QStringLiteral("%1:%2 of the data folder refused (%3), the shipped copy is used")
                 .arg(QLatin1String(method), fileName, reason));
    {
        std::lock_guard lock(m_shippedListsMutex);
        if (m_shippedListsNoted.contains(fileName))
            return;
        // Recorded under the same lock as the test, so two loaders reporting one name at once
        // cannot both go on to the application.
        m_shippedListsNoted.insert(fileName);
    }
    // Called with the mutex released, because a host that came back into this method would
    // otherwise deadlock.
    m_appDelegate->shippedListInUse(fileName, reason);
}

// The data folder's copy when it is readable there, else the shipped one;
// empty when neither exists.
QString QBDXCCController::listPath(const QString &fileName) const
{
    const QString updated = QDir(m_appDelegate->dataPath()).filePath(fileName);
    if (QFileInfo(updated).isReadable())
        return updated;
    const QString shipped = QDir(m_appDelegate->shippedDataFilesPath()).filePath(fileName);
    // Only existence is tested here, so a caller must still handle a failing open as well as an
    // empty path.
    if (QFileInfo::exists(shipped))
        return shipped;
    return QString();
}
