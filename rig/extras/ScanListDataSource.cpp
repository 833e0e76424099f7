/*
 * Keeps the scan list, stores it as an archive and steps the radio through its enabled entries.
 * startScanListController loads the stored delay and the entries; after that each action changes
 * the model and then saves the whole list. doScan starts or cancels a repeating timer whose ticks
 * run scanTimer, and m_scanIndex carries the place to continue from one tick to the next. The
 * window learns of progress only through signals.
 */
#include "rig/extras/ScanListDataSource.h"

#include "core/ArchiveFiles.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/DispatchTimer.h"
#include "platform/Preferences.h"

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <algorithm>

namespace {

// The order here is the order of the columns; each name must be one that MemoryObject knows, or
// its cells stay empty and refuse edits.
const QStringList scanColumns{QStringLiteral("enabled"), QStringLiteral("megahertz"), QStringLiteral("mode"),
                              QStringLiteral("notes")};

ScanListDataSource::StartTimer mainQueueTimer()
{
    return [](std::uint64_t intervalNs, std::uint64_t leewayNs, std::function<void()> tick) {
        DispatchTimerPtr timer = DispatchTimer::start(intervalNs, leewayNs, DispatchQueue::main(), std::move(tick));
        // The returned call holds its own copy of the timer handle, so it can cancel the timer
        // later without the caller knowing its type.
        return std::function<void()>([timer] {
            if (timer)
                timer->cancel();
        });
    };
}

} // namespace

ScanListDataSource::ScanListDataSource(Services services, QObject *parent)
    : MemoryListModel(scanColumns, parent), m_services(std::move(services))
{
    // Filled in here because startTimer calls it unchecked; the other services are tested at each
    // use and may be left out.
    if (!m_services.startTimer)
        m_services.startTimer = mainQueueTimer();
}

ScanListDataSource::~ScanListDataSource() { stopTimer(); }

QString ScanListDataSource::archivePath() const
{
    // Without a log folder the path is empty: loading then gives an empty list and saving only
    // logs a failure.
    const QString logPath = m_services.logPath ? m_services.logPath() : QString();
    return logPath.isEmpty() ? QString() : QDir(logPath).filePath(QString::fromLatin1(fileName));
}

void ScanListDataSource::startScanListController()
{
    m_scanning = false;
    // Records the column and order for sortWithDescriptors below, which applies them once the
    // entries are loaded.
    sort(columnOf(QStringLiteral("megahertz")), Qt::AscendingOrder);
    Preferences preferences;
    const QString key = QString::fromLatin1(delayKey);
    // Read before setMemories, whose model reset makes the window fetch the delay text again.
    // Without a stored value the delay keeps its present setting.
    if (preferences.contains(key)) {
        m_delayText = preferences.stringValue(key);
        m_delay = std::clamp(m_delayText.toDouble(), minimumDelay, maximumDelay);
    }
    const QString path = archivePath();
    QList<MemoryObject> entries;
    if (QFileInfo(path).isFile()) {
        const QCborValue root = decodeObjectAtPath(path, {MemoryObject::className()});
        if (root.isArray()) {
            for (const QCborValue &value : root.toArray()) {
                // An element that is no memory is left out and the rest still load.
                if (std::optional<MemoryObject> entry = MemoryObject::fromArchive(value))
                    entries.append(*entry);
            }
        } else {
            // The next save would overwrite it: kept aside for the operator.
            const QString aside = path + QStringLiteral(".damaged");
            // QFile::rename does not overwrite, so an earlier damaged copy has to go first.
            QFile::remove(aside);
            QFile::rename(path, aside);
            debugLog(QStringLiteral("ScanListDataSource:scan list unreadable, kept as:%1").arg(aside));
        }
    }
    setMemories(std::move(entries));
    sortWithDescriptors();
}

void ScanListDataSource::saveScanList()
{
    QCborArray entries;
    for (const MemoryObject &entry : memories())
        entries.append(entry.toArchive());
    const QString path = archivePath();
    if (path.isEmpty() || !encodeObject(entries, path))
        debugLog(QStringLiteral("ScanListDataSource:saveScanList failed path:%1").arg(path));
}

void ScanListDataSource::tune(const MemoryObject &memory)
{
    if (m_services.queueFrequencyAndModeString)
        m_services.queueFrequencyAndModeString(memory.megahertz, memory.mode);
}

void ScanListDataSource::scanTimer()
{
    const QList<MemoryObject> &entries = memories();
    if (!m_scanning || entries.isEmpty())
        return;
    // The search below ends only at an enabled entry, so with none it would loop forever.
    if (std::none_of(entries.begin(), entries.end(), [](const MemoryObject &entry) { return entry.enabled; }))
        return;
    // The index may lie past the end after the last row was tuned or after rows were deleted.
    if (m_scanIndex >= entries.size() || m_scanIndex < 0)
        m_scanIndex = 0;
    // With rows 0 and 2 of three enabled and the index at 1, row 1 is passed over, row 2 is tuned
    // and the index becomes 3, so the next tick starts again at 0.
    int row = m_scanIndex;
    while (!entries.at(row).enabled)
        row = (row + 1) % int(entries.size());
    // A copy, so the entry stays whole if the tuning call or a slot changes the list.
    const MemoryObject entry = entries.at(row);
    tune(entry);
    emit rowTuned(row);
    emit statusChanged(QStringLiteral("Memories has tuned to %1").arg(entry.notes));
    m_scanIndex = row + 1;
}

void ScanListDataSource::startTimer()
{
    // Cancels a running timer first, so there is at most one and a new delay takes effect at once.
    stopTimer();
    const auto intervalNs = std::uint64_t(m_delay * 1e9);
    // A tick that arrives after this object is gone finds a null pointer and does nothing.
    QPointer<ScanListDataSource> self(this);
    m_cancelTimer = m_services.startTimer(intervalNs, intervalNs / 10, [self] {
        if (self)
            self->scanTimer();
    });
}

void ScanListDataSource::stopTimer()
{
    // The member is emptied before the call runs, so a second stop finds nothing to cancel.
    if (m_cancelTimer)
        std::exchange(m_cancelTimer, nullptr)();
}

void ScanListDataSource::doScan(bool on)
{
    // Set before the timer starts, since scanTimer ignores ticks while this is false and the first
    // one is due at once.
    m_scanning = on;
    if (on)
        startTimer();
    else
        stopTimer();
    emit scanningChanged(on);
}

QString ScanListDataSource::delayChanged(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Text that is no number converts to 0 and so becomes 0.5; "900" becomes 300. An empty field
    // also means 0.5 but stays empty.
    m_delay = std::clamp(trimmed.toDouble(), minimumDelay, maximumDelay);
    m_delayText = trimmed.isEmpty() ? QString() : QString::number(m_delay);
    if (m_scanning)
        startTimer();
    Preferences().setString(QString::fromLatin1(delayKey), m_delayText);
    return m_delayText;
}

void ScanListDataSource::doInsert()
{
    // Appended without sorting, so the new row stays at the end until the next sort.
    insertMemory(int(memories().size()), MemoryObject());
    saveScanList();
}

void ScanListDataSource::doDelete(const QList<int> &selectedRows)
{
    if (selectedRows.isEmpty()) {
        if (m_services.beep)
            m_services.beep();
        return;
    }
    keepRowsExcept(selectedRows);
    saveScanList();
}

void ScanListDataSource::doTune(int clickedRow, int selectedRow)
{
    // The clicked row wins: 4 and 1 tune row 4, -1 and 1 tune row 1, and -1 twice finds no entry
    // and beeps. The scan's own place does not move.
    const std::optional<MemoryObject> entry = safeMemoryForRow(clickedRow >= 0 ? clickedRow : selectedRow);
    if (!entry) {
        if (m_services.beep)
            m_services.beep();
        return;
    }
    debugLog(QString::asprintf("ScanListDataSource:doTune:mhz:[%f] mode:[", entry->megahertz) + entry->mode
             + QStringLiteral("]"));
    tune(*entry);
    emit statusChanged(QStringLiteral("Memories has tuned to %1").arg(entry->notes));
}

bool ScanListDataSource::acceptDrop(const QMimeData *data, int row)
{
    const std::optional<MemoryObject> memory = memoryFromMimeData(data);
    if (!memory) {
        debugLog(QStringLiteral("ScanListDataSource:acceptDrop:object is nil"));
        emit statusChanged(QStringLiteral("The dropped row holds no memory."));
        return false;
    }
    insertMemory(row < 0 ? int(memories().size()) : row, *memory);
    saveScanList();
    return true;
}

Qt::ItemFlags ScanListDataSource::flags(const QModelIndex &index) const
{
    // Added for the invalid index too, which stands for the space outside the rows, so an empty
    // list can take a drop.
    return MemoryListModel::flags(index) | Qt::ItemIsDropEnabled;
}

bool ScanListDataSource::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                         const QModelIndex &) const
{
    // Looks at the format only, as this is asked repeatedly during a drag; the archive is decoded
    // at the drop.
    return action == Qt::CopyAction && data && data->hasFormat(mimeType());
}

bool ScanListDataSource::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                      const QModelIndex &parent)
{
    if (action != Qt::CopyAction)
        return false;
    // A drop on a row goes above it.
    return acceptDrop(data, parent.isValid() ? parent.row() : row);
}
