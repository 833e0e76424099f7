/*
 * Keeps the memory rows in step with one file on disk and sends a chosen row to the tuner.
 * m_masterListPath is the file that loads and saves use, so copying a list means loading from one
 * path, changing the member and saving. A start with no stored path does this to make the
 * operator's copy, and loadDefaults does it on request. The path is kept in the preferences, so
 * the next start opens the same file.
 */
#include "rig/extras/MemoriesDataSource.h"

#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "rig/extras/MemoryListFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// startMemoriesController finds its sort column by the name megahertz, so a rename here must be
// made there too.
const QStringList memoryColumns{QStringLiteral("megahertz"), QStringLiteral("mode"), QStringLiteral("notes")};

} // namespace

MemoriesDataSource::MemoriesDataSource(Services services, QObject *parent)
    : MemoryListModel(memoryColumns, parent), m_services(std::move(services))
{
}

QString MemoriesDataSource::shippedDefaultPath() const
{
    if (m_services.shippedDataFilesPath.isEmpty())
        return {};
    return QDir(m_services.shippedDataFilesPath).filePath(QString::fromLatin1(defaultFileName));
}

// Asks for the log folder at each call, so a folder changed while the program runs is followed.
// Empty means there is no log folder.
QString MemoriesDataSource::operatorListPath() const
{
    const QString logPath = m_services.logPath ? m_services.logPath() : QString();
    return logPath.isEmpty() ? QString() : QDir(logPath).filePath(QString::fromLatin1(operatorFileName));
}

void MemoriesDataSource::beep() const
{
    if (m_services.beep)
        m_services.beep();
}

// Chooses the sort first, then the file, then loads. With a stored path it is simply read; without
// one the defaults are copied, and the copy is read back so that the shown path names the
// operator's file.
void MemoriesDataSource::startMemoriesController()
{
    Preferences preferences;
    const QString persistKey = QString::fromLatin1(persistOrderKey);
    if (preferences.contains(persistKey) && preferences.boolValue(persistKey, false))
        debugLog(QStringLiteral("MemoriesDataSource:persist_memories_order"));
    else
        sort(columnOf(QStringLiteral("megahertz")), Qt::AscendingOrder);
    const QString key = QString::fromLatin1(pathKey);
    // An empty stored path names no file: the operator's copy is made again.
    if (!preferences.stringValue(key).isEmpty()) {
        m_masterListPath = preferences.stringValue(key);
    } else {
        const QString dataPath = m_services.dataPath ? m_services.dataPath() : QString();
        const QString dataCopy =
            dataPath.isEmpty() ? QString() : QDir(dataPath).filePath(QString::fromLatin1(defaultFileName));
        // A readable memories.dat in the data folder wins over the shipped one. An empty dataCopy
        // is not readable, so it leads to the shipped file as well.
        m_masterListPath = QFileInfo(dataCopy).isReadable() ? dataCopy : shippedDefaultPath();
        loadMemories();
        // Without a log folder there is nowhere to keep the operator's copy:
        // the defaults are shown, and nothing is stored that would stop the
        // copy being made at the next start.
        if (operatorListPath().isEmpty()) {
            sortWithDescriptors();
            return;
        }
        m_masterListPath = operatorListPath();
        saveMemories();
        preferences.setString(key, m_masterListPath);
    }
    loadMemories();
    sortWithDescriptors();
}

// A failed read leaves the rows and the shown path as they were; m_shownPath changes once the file
// has been read.
void MemoriesDataSource::loadMemories()
{
    if (m_masterListPath.isEmpty()) {
        debugLog(QStringLiteral("loadMemories:can't find memories.dat"));
        return;
    }
    std::optional<QList<MemoryObject>> memories = MemoryListFile::read(m_masterListPath);
    if (!memories) {
        debugLog(QStringLiteral("loadMemories:can't read:%1").arg(m_masterListPath));
        emit statusChanged(QStringLiteral("Memory file could not be read: %1").arg(m_masterListPath));
        return;
    }
    m_shownPath = m_masterListPath;
    emit shownPathChanged(m_shownPath);
    setMemories(std::move(*memories));
}

void MemoriesDataSource::saveMemories()
{
    QString error;
    // With no path the write is skipped and the logged error is empty. A failure is only logged,
    // and the rows stay in memory.
    if (m_masterListPath.isEmpty() || !MemoryListFile::write(memories(), m_masterListPath, &error))
        debugLog(QStringLiteral("saveMemories: Open failed, Error:%1 path:%2").arg(error, m_masterListPath));
}

int MemoriesDataSource::doInsert(int selectedRow)
{
    // With 3 rows, a selection of 2 inserts at 2 and pushes the selected row down; -1, 0 or
    // anything above 3 inserts at 0.
    const int row = selectedRow > 0 && selectedRow <= memories().size() ? selectedRow : 0;
    insertMemory(row, MemoryObject());
    saveMemories();
    return row;
}

void MemoriesDataSource::doDelete(const QList<int> &selectedRows)
{
    if (selectedRows.isEmpty()) {
        beep();
        return;
    }
    keepRowsExcept(selectedRows);
    saveMemories();
}

void MemoriesDataSource::tuneIt(int clickedRow, int selectedRow)
{
    // A clicked row wins: clicked 4 with 2 selected tunes row 4, while clicked -1 tunes row 2.
    const int row = clickedRow >= 0 ? clickedRow : selectedRow;
    const std::optional<MemoryObject> memory = safeMemoryForRow(row);
    if (!memory) {
        beep();
        return;
    }
    // The mode is joined on outside the format call because a QString cannot be passed as a printf
    // argument.
    debugLog(QString::asprintf("MemoriesDataSource:doTune:mhz:[%f] mode:[", memory->megahertz) + memory->mode
             + QStringLiteral("]"));
    if (m_services.queueFrequencyAndModeString)
        m_services.queueFrequencyAndModeString(memory->megahertz, memory->mode);
    emit statusChanged(QStringLiteral("Memories has tuned to %1").arg(memory->notes));
}

void MemoriesDataSource::loadDefaults()
{
    m_masterListPath = shippedDefaultPath();
    loadMemories();
    m_masterListPath = operatorListPath();
    // This overwrites the operator's own list with the defaults.
    saveMemories();
    Preferences().setString(QString::fromLatin1(pathKey), m_masterListPath);
    sortWithDescriptors();
}

void MemoriesDataSource::loadMemoryFile(const QString &path)
{
    if (path.isEmpty())
        return;
    m_masterListPath = path;
    Preferences().setString(QString::fromLatin1(pathKey), m_masterListPath);
    loadMemories();
    sortWithDescriptors();
}
