/*
 * Keeps two parallel lists, the radio's mode names and the log mode for each, and translates
 * between them by row. Startup takes the saved list or copies the native one; a row edit then
 * copies the current mapping, changes one entry, publishes the new pair and saves it. Lookups work
 * on one snapshot of the pair, so they hold no lock while searching. Until startupModeMapping has
 * published the radio's modes the lists are empty and no row can be set.
 */
#include "rig/core/LogModeMappingDataSource.h"

#include "core/ArchiveFiles.h"
#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "rig/core/RadioModeNames.h"

#include <QCborArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

// The lists start empty rather than null, so a reader that comes before startup needs no null
// check.
LogModeMappingDataSource::LogModeMappingDataSource(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_lists(std::make_shared<const Lists>())
{
    Preferences prefs;
    m_mappingEnabled.store(prefs.boolValue(QString::fromLatin1(enabledKey), false));
}

// The lock covers only the copy of the pointer; the caller's copy keeps its pair alive after
// publish swaps in another. Take one snapshot and use it throughout, since two calls may return
// different tables.
LogModeMappingDataSource::ListsPtr LogModeMappingDataSource::lists() const
{
    std::lock_guard lock(m_listsMutex);
    return m_lists;
}

void LogModeMappingDataSource::publish(QStringList native, QStringList mapping)
{
    auto fresh = std::make_shared<const Lists>(Lists{std::move(native), std::move(mapping)});
    {
        std::lock_guard lock(m_listsMutex);
        m_lists = std::move(fresh);
    }
    // Emitted after the lock is released: a directly connected slot may call lists(), and a
    // std::mutex cannot be locked twice by the same thread.
    emit mappingReloaded();
}

QStringList LogModeMappingDataSource::mapping_array() const { return lists()->mapping; }

QStringList LogModeMappingDataSource::native_array() const { return lists()->native; }

QString LogModeMappingDataSource::dataFilePath() const
{
    const QString folder = m_services.dataPath ? m_services.dataPath() : QString();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(fileName);
}

// The data folder wins over the log folder. saveMapping writes only to the data folder, so a table
// found in the log folder moves over with the first save.
QString LogModeMappingDataSource::existingFilePath() const
{
    const QString inData = dataFilePath();
    if (!inData.isEmpty() && QFileInfo::exists(inData))
        return inData;
    const QString folder = m_services.logPath ? m_services.logPath() : QString();
    const QString inLog = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(fileName);
    if (!inLog.isEmpty() && QFileInfo::exists(inLog))
        return inLog;
    return QString();
}

void LogModeMappingDataSource::startupModeMapping()
{
    const QStringList native = m_services.radioModes ? m_services.radioModes() : QStringList();
    const QString path = existingFilePath();
    if (!path.isEmpty()) {
        QStringList saved = readMappingFile(path, static_cast<int>(native.size()));
        if (!saved.isEmpty()) {
            publish(native, std::move(saved));
            m_mappingStarted.store(true);
            debugLog(QStringLiteral("startupModeMapping: Load mapping from %1").arg(path));
            return;
        }
    }
    debugLog(QStringLiteral("startupModeMapping: Load factory mapping"));
    publish(native, native);
    saveMapping();
}

// A file we cannot use is renamed aside before the factory mapping replaces
// it, so an operator's hand-made entries can still be recovered.
QStringList LogModeMappingDataSource::readMappingFile(const QString &path, int wanted) const
{
    const QCborValue root = decodeObjectAtPath(path, {});
    if (!root.isArray()) {
        setAside(path, QStringLiteral("not a list"));
        return {};
    }
    QStringList mapping;
    for (const QCborValue &entry : root.toArray()) {
        if (!entry.isString()) {
            setAside(path, QStringLiteral("an entry is not a text"));
            return {};
        }
        mapping.append(entry.toString());
    }
    // Rows pair up by index, so a short file would leave the last radio modes without a log mode.
    // For 8 radio modes, 7 entries are refused, while 9 are accepted and the extra one is kept.
    if (mapping.size() < wanted) {
        setAside(path, QStringLiteral("%1 entries for %2 radio modes").arg(mapping.size()).arg(wanted));
        return {};
    }
    return mapping;
}

void LogModeMappingDataSource::setAside(const QString &path, const QString &why) const
{
    const QString aside =
        path + QStringLiteral(".unusable-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    // QFile::rename does not overwrite an existing file; it fails instead, and the log line then
    // says the file was left in place.
    const bool moved = QFile::rename(path, aside);
    debugLog(QStringLiteral("startupModeMapping: mapping file %1 cannot be used (%2); %3")
                 .arg(path, why, moved ? QStringLiteral("kept as ") + aside : QStringLiteral("left in place")));
}

bool LogModeMappingDataSource::saveMapping()
{
    const QString path = dataFilePath();
    QCborArray entries;
    for (const QString &entry : lists()->mapping)
        entries.append(entry);
    // The path is tested first, so without a data folder nothing is written and the save counts as
    // failed.
    if (path.isEmpty() || !encodeObject(QCborValue(entries), path)) {
        debugLog(QStringLiteral("saveMapping:failed"));
        return false;
    }
    return true;
}

void LogModeMappingDataSource::loadFactoryMapping()
{
    const ListsPtr current = lists();
    publish(current->native, current->native);
}

void LogModeMappingDataSource::shutDown()
{
    debugLog(QStringLiteral("LogModeMapping:shutDown"));
    saveMapping();
}

void LogModeMappingDataSource::setToDefaults()
{
    debugLog(QStringLiteral("LogModeMappingDataSource:setToDefaults"));
    loadFactoryMapping();
    saveMapping();
}

void LogModeMappingDataSource::mappingEnabledChanged(bool on)
{
    Preferences prefs;
    prefs.setBool(QString::fromLatin1(enabledKey), on);
    // The flag is stored before the signal and the reload, so that whatever they trigger already
    // sees the new state.
    m_mappingEnabled.store(on);
    emit mappingEnabledSet(on);
    if (m_services.reloadClusterSpotsData)
        m_services.reloadClusterSpotsData();
}

// Setting an entry turns mapping on; the preference follows only when the
// operator has ever set it, so the default stays a default.
void LogModeMappingDataSource::enableForSetCommand()
{
    if (m_mappingEnabled.load())
        return;
    m_mappingEnabled.store(true);
    Preferences prefs;
    if (prefs.contains(QString::fromLatin1(enabledKey)))
        prefs.setBool(QString::fromLatin1(enabledKey), true);
    emit mappingEnabledSet(true);
}

void LogModeMappingDataSource::setModeMappingCommand(const QString &radioMode, const QString &logMode)
{
    debugLog(QStringLiteral("setModeMappingCommand:mappingEnabledCheckBox:[%1] radio mode:[%2] mappedMode:[%3]")
                 .arg(m_mappingEnabled.load() ? 1 : 0)
                 .arg(radioMode, logMode));
    enableForSetCommand();
    const ListsPtr current = lists();
    // The match is case-sensitive and an unknown name gives -1; no row changes then, though
    // mapping is already on by this point.
    const qsizetype row = current->native.indexOf(radioMode);
    if (row < 0 || row >= current->mapping.size())
        return;
    // Copying, changing and publishing are not one locked step: two threads editing at once could
    // lose a row, so edits belong on one thread.
    QStringList mapping = current->mapping;
    mapping[row] = logMode;
    publish(current->native, std::move(mapping));
    saveMapping();
    // Comes after publish, so a directly connected table has reloaded before it is told which row
    // to select.
    emit rowSet(static_cast<int>(row));
}

bool LogModeMappingDataSource::setLogModeAtRow(int row, const QString &logMode)
{
    const ListsPtr current = lists();
    if (row < 0 || row >= current->mapping.size() || !radioHasModeIndex(row))
        return false;
    QStringList mapping = current->mapping;
    mapping[row] = logMode;
    publish(current->native, std::move(mapping));
    saveMapping();
    return true;
}

int LogModeMappingDataSource::nativeModeStringToNum(const QString &name) const
{
    if (name.isEmpty())
        return 0;
    // Mode numbers start at 1, and 0 means none: the first native mode gives 0 + 1 = 1, and an
    // unknown name gives -1 + 1 = 0.
    return static_cast<int>(lists()->native.indexOf(name)) + 1;
}

// Takes a 0-based index, unlike the 1-based numbers of nativeModeStringToNum. The mapped name is
// used when mapping is on and the row exists, then the native name, and USB for an index outside
// the lists.
QString LogModeMappingDataSource::mappedModeForNativeIndex(int index) const
{
    const ListsPtr current = lists();
    if (index >= 0 && m_mappingEnabled.load() && index < current->mapping.size())
        return current->mapping.at(index);
    if (index < 0)
        return QStringLiteral("USB");
    if (index < current->native.size())
        return current->native.at(index);
    return QStringLiteral("USB");
}

QString LogModeMappingDataSource::mappedModeForString(const QString &radioMode) const
{
    const ListsPtr current = lists();
    if (!m_mappingStarted.load() || !m_mappingEnabled.load())
        return radioMode;
    const int number = radioMode.isEmpty() ? 0 : static_cast<int>(current->native.indexOf(radioMode)) + 1;
    // With native modes LSB, USB and Data-U, "Data-U" is number 3 and reads mapping row 2. A name
    // the radio does not list is returned unchanged.
    if (number > 0 && number - 1 < current->mapping.size())
        return current->mapping.at(number - 1);
    return radioMode;
}

int LogModeMappingDataSource::nativeRadioModeForMappedMode(const QString &logMode) const
{
    const ListsPtr current = lists();
    // Several radio modes may share a log mode, and the first row wins: if rows 2 and 5 both hold
    // FT8, the answer is 3. The enabled flag is not consulted here.
    const qsizetype row = current->mapping.indexOf(logMode);
    if (row < 0 || row >= current->native.size())
        return RadioModeNames::usbMode;
    return static_cast<int>(row) + 1;
}

bool LogModeMappingDataSource::radioHasModeIndex(int index) const
{
    // An empty service answers false, which makes setLogModeAtRow refuse the edit.
    return m_services.radioHasModeIndex && m_services.radioHasModeIndex(index);
}
