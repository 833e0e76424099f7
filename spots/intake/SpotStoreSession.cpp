// The spot store's two files: the session spots kept from one run to the
// next, and the fellow users' list.
#include "spots/intake/SpotStore.h"

#include "core/ArchiveFiles.h"
#include "platform/DebugLog.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"
#include "records/DXSpotStreamReader.h"
#include "spots/intake/CustomerListFile.h"
#include "spots/intake/SpotArchiveFiles.h"
#include "spots/intake/SpotSettings.h"
#include "spots/intake/SpotStoreHost.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr double bytesInAMebibyte = 1048576.0;

double elapsedSeconds(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e9; }

} // namespace

// Empty while the program has no data folder (nothing is then read or
// written, rather than a file at the root).
QString SpotStore::sessionSpotsPath() const
{
    const QString folder = m_host.dataPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(sessionSpotsFileName);
}

void SpotStore::onMain(std::function<void(SpotStore &)> job)
{
    m_queues.main->async([alive = std::weak_ptr<SpotStore *>(m_alive), job = std::move(job)] {
        if (const std::shared_ptr<SpotStore *> store = alive.lock())
            job(**store);
    });
}

void SpotStore::showProgressPanelOnMain(const QString &text)
{
    onMain([text](SpotStore &store) { store.m_host.showProgressPanel(text); });
}

void SpotStore::hideProgressPanelOnMain()
{
    onMain([](SpotStore &store) { store.m_host.hideProgressPanel(); });
}

// ---- Saving ----

void SpotStore::saveSessionsSpots()
{
    if (!m_queues.store) {
        m_host.setSessionSpotsSaved(true);
        return;
    }
    // Behind the stores already queued, so their spots are saved too.
    m_queues.store->async([this] {
        writeSessionSpots();
        m_host.setSessionSpotsSaved(true);
    });
}

void SpotStore::writeSessionSpots()
{
    QElapsedTimer timer;
    timer.start();
    const QString path = sessionSpotsPath();
    if (path.isEmpty()) {
        debugLog(QStringLiteral("saveSessionsSpots: no data folder, nothing saved"));
        return;
    }
    if (m_count.load() == 0) {
        // The next run starts empty rather than with spots of an older run.
        QFile file(path);
        if (file.exists() && !file.remove())
            debugLog(QStringLiteral("saveSessionsSpots:Error: %1").arg(file.errorString()));
        debugLog(QStringLiteral("saveSessionsSpots:0 spots saved from this session"));
        return;
    }
    const bool showPanel = m_count.load() > progressPanelSpots;
    if (showPanel)
        showProgressPanelOnMain(QStringLiteral("Saving Session Spots"));
    {
        NamedLockGuard guard(m_locks.spots, "saveSessionsSpots", m_deadline);
        if (!guard) {
            debugLog(QStringLiteral("saveSessionsSpots:1 Timed out locking _dx_spots_array_lock %1 seconds")
                         .arg(double(m_deadline.count()) / 1000.0, 0, 'f', 6));
        } else {
            const bool saved = encodeSpots(m_spots, path, true);
            debugLog(QStringLiteral("saveSessionsSpots:%1 spots saved from this session %2 s. elapsed. Success:%3")
                         .arg(m_spots.size())
                         .arg(elapsedSeconds(timer), 0, 'f', 2)
                         .arg(saved ? QStringLiteral("YES") : QStringLiteral("NO")));
        }
    }
    if (showPanel)
        hideProgressPanelOnMain();
}

// ---- Loading ----

void SpotStore::loadSessionSpots()
{
    if (m_queues.store)
        m_queues.store->async([this] { readSessionSpots(); });
}

void SpotStore::readSessionSpots()
{
    QElapsedTimer timer;
    timer.start();
    const QString path = sessionSpotsPath();
    if (path.isEmpty()) {
        debugLog(QStringLiteral("loadSessionSpots: no data folder, nothing loaded"));
        return;
    }
    const qint64 bytes = QFileInfo(path).size();
    const bool showPanel = bytes > progressPanelBytes;
    if (showPanel)
        showProgressPanelOnMain(QStringLiteral("Loading Session Spots"));
    // Decoded before the lock is taken: readers need not wait for the file.
    std::optional<SpotsArray> restored = decodeSessionSpots(path);
    bool filled = false;
    {
        NamedLockGuard guard(m_locks.spots, "loadSessionSpots", m_deadline);
        if (!guard) {
            debugLog(QStringLiteral("loadSessionSpots:1 Timed out locking _dx_spots_array_lock %1 seconds")
                         .arg(double(m_deadline.count()) / 1000.0, 0, 'f', 6));
        } else if (restored) {
            m_spots = std::move(*restored);
            m_order.rebuild(m_spots);
            publishCount();
            filled = !m_spots.isEmpty();
        }
    }
    if (filled) {
        // The restored spots were worked against the log of the last run;
        // they are not aged until the next pass.
        onMain([](SpotStore &store) {
            store.m_host.databaseChangedAfter(sessionSpotsRecalculationDelay, QStringLiteral("loadSessionSpots"));
        });
        displayModifiedSpotsListOnMainQueue(nullptr);
    }
    debugLog(QStringLiteral("loadSessionSpots:%1 spots loaded from last session (%2 MB), %3 s. elapsed.")
                 .arg(m_count.load())
                 .arg(double(bytes) / bytesInAMebibyte, 0, 'f', 2)
                 .arg(elapsedSeconds(timer), 0, 'f', 2));
    if (showPanel)
        hideProgressPanelOnMain();
}

// The list of the file, or none when it is missing, too large, damaged or
// holds anything but spots: the list is then kept as it was.
std::optional<SpotsArray> SpotStore::decodeSessionSpots(const QString &path) const
{
    return decodeSpotsAtPath(path, "loadSessionSpots", maxSessionSpotsBytes);
}

// ---- Fellow users ----

void SpotStore::loadCustomerList()
{
    const QString path = CustomerListFile::locate(m_host.dataPath(), m_host.shippedDataFilesPath());
    if (path.isEmpty()) {
        debugLog(QStringLiteral("QB_DEV:loadCustomerList:no file to load:[%1]")
                     .arg(QLatin1String(CustomerListFile::fileName)));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("loadCustomerList: cannot read %1: %2").arg(path, file.errorString()));
        return;
    }
    QString error;
    const std::optional<QSet<QString>> users =
        CustomerListFile::decipher(file.readAll(), m_settings.customerListKey.value(), &error);
    if (!users) {
        debugLog(QStringLiteral("loadCustomerList: %1 not used, the list stays as it was: %2").arg(path, error));
        return;
    }
    m_host.setRegisteredUsersSet(*users);
}
