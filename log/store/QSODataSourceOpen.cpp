#include "log/store/QSODataSource.h"

#include "core/ThreadChecks.h"
#include "log/store/LogOpenHost.h"
#include "log/store/LogOpenJob.h"
#include "log/store/LogStoreHost.h"
#include "log/store/QSODatabase.h"
#include "log/store/QSOSchema.h"
#include "platform/DebugLog.h"
#include "platform/Preferences.h"

#include <QFileInfo>

namespace {

const QString dbPathKey = QStringLiteral("qso_data_source_sql_db_path");
const QString defaultLogFileName = QStringLiteral("/Vellumar.sql");
const QString okButton = QStringLiteral("OK");

// Stands in until the application installs its own: no window, no alerts.
class NoLogOpenHost final : public LogOpenHost
{
public:
    QString logPath() const override { return QString(); }
    bool shuttingDown() const override { return false; }
    void showModalAlert(const QString &message, const QString &text, const QString &) override
    {
        debugLog(QStringLiteral("alert:%1: %2").arg(message, text));
    }
    void beep() override {}
    void showLogBusyIndicator(bool) override {}
    void cancelAnySearch() override {}
    void noteRecentDocument(const QString &) override {}
    void setFuzzyModeSwitch(bool) override {}
    bool setLogTableFont(const QString &, double) override { return true; }
    Font setDefaultLogTableFont() override { return {QStringLiteral("Helvetica"), 14.0}; }
    void applyLogTableColumnPreferences() override {}
    void createDateRangeWindow() override {}
    void closeDateRangeWindow() override {}
    QString chooseLogFileToOpen() override { return QString(); }
};

LogOpenHost &orDefault(LogOpenHost *host)
{
    static NoLogOpenHost none;
    return host ? *host : none;
}

double elapsedMSecs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

void QSODataSource::onMainQueueAndWait(const std::function<void()> &job) const
{
    DispatchQueue::main()->sync(job);
}

void QSODataSource::setOpenErrorMessage(const QString &message)
{
    std::lock_guard lock(m_open.mutex);
    m_open.openErrorMessage = message;
}

QDateTime QSODataSource::oldestQSOInLog() const
{
    std::lock_guard lock(m_open.mutex);
    return m_open.oldestQSOInLog;
}

QSOList QSODataSource::openQSOsToSaveToDisk() const
{
    std::lock_guard lock(m_open.mutex);
    return m_open.openQSOsToSaveToDisk;
}

void QSODataSource::startQSODataSource(bool openSynchronously)
{
    threadCheckWarning();
    LogOpenHost &host = orDefault(m_open.openHost);
    Preferences preferences;
    m_open.updateConfirmedQSOLocationData = preferences.boolValue(QStringLiteral("update_confirmed_qso"), true);
    const bool fuzzy = preferences.boolValue(QStringLiteral("fuzzy_mode_switch"), true);
    host.setFuzzyModeSwitch(fuzzy);
    setUseFuzzyModes(fuzzy);

    const QString defaultPath = host.logPath() + defaultLogFileName;
    QString path = defaultPath;
    if (preferences.contains(dbPathKey)) {
        path = preferences.stringValue(dbPathKey, defaultPath);
        const QFileInfo file(path);
        if (file.exists() && file.isReadable() && file.isWritable()) {
            debugLog(QStringLiteral("startQSODataSource:dbname:[%1] is readable and writeable").arg(path));
        } else if (file.exists() && file.isReadable()) {
            debugLog(QStringLiteral("startQSODataSource:dbname:[%1] not writeable. Check file permissions").arg(path));
            host.showModalAlert(QStringLiteral("Log File Not Writeable"),
                                QStringLiteral("%1 is not writeable. Check file permissions").arg(path), okButton);
        } else if (file.exists()) {
            debugLog(QStringLiteral("startQSODataSource:dbname:[%1] is not readable. Check file permissions").arg(path));
            host.showModalAlert(QStringLiteral("Log File Not Readable"),
                                QStringLiteral("%1 is not readable. Check file permissions").arg(path), okButton);
        } else {
            debugLog(QStringLiteral("startQSODataSource:dbname:[%1] no longer exists").arg(path));
            host.showModalAlert(QStringLiteral("Log File is Missing"),
                                QStringLiteral("%1 No longer exists. Open Default log %2").arg(path, defaultPath),
                                okButton);
            path = defaultPath;
        }
    }
    preferences.setString(dbPathKey, path);
    if (QFileInfo::exists(path)) {
        debugLog(QStringLiteral("startQSODataSource:open dbname:[%1]").arg(path));
        m_host->setLogStatusText(QStringLiteral("Opening %1").arg(path));
    } else {
        debugLog(QStringLiteral("startQSODataSource:create dbname:[%1]").arg(path));
        m_host->setLogStatusText(QStringLiteral("Creating %1").arg(path));
    }
    if (openSynchronously)
        openDBSync(path);
    else
        openDB(path);

    if (preferences.boolValue(QStringLiteral("persist_qso_order"), false)) {
        debugLog(QStringLiteral("startQSODataSource:persist_qso_order"));
    } else {
        debugLog(QStringLiteral("startQSODataSource:sort qsos by qso_start"));
        m_host->setLogTableSortDescriptors({QSOSortDescriptor(QStringLiteral("qso_start"), false)});
    }

    const QString fontName = preferences.stringValue(QStringLiteral("log_font_name"));
    const bool fontKnown = !fontName.isEmpty() && preferences.contains(QStringLiteral("log_font_size"));
    const double fontSize = preferences.doubleValue(QStringLiteral("log_font_size"), 0.0);
    if (!fontKnown) {
        host.setDefaultLogTableFont();
    } else if (!host.setLogTableFont(fontName, fontSize)) {
        debugLog(QStringLiteral("startQSODataSource:font: %1 size: %2 not found").arg(fontName).arg(fontSize, 0, 'f', 6));
        const LogOpenHost::Font replacement = host.setDefaultLogTableFont();
        preferences.setString(QStringLiteral("log_font_name"), replacement.name);
        preferences.setInt(QStringLiteral("log_font_size"), qRound(replacement.size));
    }
    host.applyLogTableColumnPreferences();
    host.createDateRangeWindow();
}

void QSODataSource::openDB(const QString &path)
{
    debugLog(QStringLiteral("openDB: filePath:[%1]").arg(path));
    onMainQueue([this, path] {
        const LogBusyToken token = lockDatabaseWithin(lockDeadline());
        if (!token) {
            debugLog(QStringLiteral("openDB:the log stayed busy, [%1] not opened").arg(path));
            m_host->setLogStatusText(QStringLiteral("Database is busy"));
            return;
        }
        prepareOpen(path, token);
        m_queues.openDB->async([this, path, token] { openDBThread(path, token); });
    });
}

void QSODataSource::openDBSync(const QString &path)
{
    threadCheckWarning();
    debugLog(QStringLiteral("openDBSync: filePath:[%1]").arg(path));
    const LogBusyToken token = lockDatabaseWithin(lockDeadline());
    if (!token) {
        debugLog(QStringLiteral("openDBSync:the log stayed busy, [%1] not opened").arg(path));
        m_host->setLogStatusText(QStringLiteral("Database is busy"));
        return;
    }
    prepareOpen(path, token);
    openDBThread(path, token);
}

// Main thread, holding the busy mark taken for the open: the old log goes
// before the new one is read.
void QSODataSource::prepareOpen(const QString &path, const LogBusyToken &)
{
    orDefault(m_open.openHost).cancelAnySearch();
    if (dataBaseOpen())
        closeDB();
    m_open.qsosWereDeleted = false;
    setDataBaseOpen(false);
    setMainDatabase(nullptr, path);
    Preferences().setString(dbPathKey, path);
}

void QSODataSource::openDBThread(const QString &path, const LogBusyToken &token)
{
    setDataBaseOpen(false);
    const QFileInfo file(path);
    if (file.exists() && !file.isReadable()) {
        debugLog(QStringLiteral("openDBThread:dbname:[%1] is not readable").arg(path));
        showStatusText(QStringLiteral("%1 is not readable").arg(path));
        // The open ends here, and must not leave the log marked busy.
        unlockDatabase(token);
        return;
    }
    debugLog(QStringLiteral("openDBThread:dbname:[%1]").arg(path));
    onMainQueue([this, path] {
        showLogBusyIndicator(true);
        m_host->setLogStatusText(QStringLiteral("Retrieving Data Base from %1").arg(path));
    });

    LogOpenJob job(*this, path);
    const bool opened = job.initializeDatabase();
    m_open.dbVersion = job.version();
    {
        std::lock_guard lock(m_open.mutex);
        m_open.openErrorMessage = opened ? QString() : job.errorMessage();
        m_open.oldestQSOInLog = job.oldestQSOInLog();
        m_open.openQSOsToSaveToDisk = job.fixedUp();
    }
    setMainDatabase(opened ? job.database() : nullptr, opened ? path : QString());
    setDataBaseOpen(opened);
    unlockDatabase(token);

    onMainQueue([this, path, opened] {
        const qsizetype toUpdate = openQSOsToSaveToDisk().size();
        if (!opened || toUpdate == 0) {
            finishOpenDB(path);
            return;
        }
        m_host->setLogStatusText(QStringLiteral("%1 QSOs to update").arg(toUpdate));
        m_queues.updateDB->async([this, path] {
            QSOList toSave;
            {
                std::lock_guard lock(m_open.mutex);
                toSave.swap(m_open.openQSOsToSaveToDisk);
            }
            debugLog(QStringLiteral("openDBThread:%1 QSOs to update").arg(toSave.size()));
            writeQSOsToDisk(toSave, QStringLiteral("openDB:Update"));
            if (!toSave.isEmpty()) {
                // Kept for a later try on this same file; a close or another
                // open drops them.
                std::lock_guard lock(m_open.mutex);
                m_open.openQSOsToSaveToDisk = toSave + m_open.openQSOsToSaveToDisk;
            }
            onMainQueue([this, path] { finishOpenDB(path); });
        });
    });
}

void QSODataSource::finishOpenDB(const QString &path)
{
    threadCheckWarning();
    m_host->reloadLogTable();
    QString result;
    if (dataBaseOpen()) {
        safeSort(false);
        orDefault(m_open.openHost).noteRecentDocument(path);
        result = QStringLiteral("%1 Records read from v%2 db: %3")
                     .arg(getFullLogArrayPointer().size())
                     .arg(db_version())
                     .arg(path);
    } else {
        std::lock_guard lock(m_open.mutex);
        result = QStringLiteral("Error Opening %1 : %2").arg(path, m_open.openErrorMessage);
    }
    showLogBusyIndicator(false);
    m_host->setLogStatusText(result);
    debugLog(QStringLiteral("finishOpenDB:result:[%1]").arg(result));
    m_host->databaseChanged(QStringLiteral("openDBThread"));
}

void QSODataSource::closeDB()
{
    const std::shared_ptr<QSODatabase> database = main_database();
    if (!dataBaseOpen() || !database)
        return;
    {
        NamedLockGuard arrayLock(m_qsoArrayLock, "closeDB", lockDeadline());
        if (arrayLock)
            m_qsoArray.clear();
        else
            debugLog(QStringLiteral("closeDB:time out trying to empty qso_array"));
    }
    {
        NamedLockGuard setsLock(m_logSetsLock, "closeDB", lockDeadline());
        if (setsLock)
            emptyIndexSets();
        else
            debugLog(QStringLiteral("closeDB:timed out waiting for log_sets_lock"));
    }
    LogOpenHost &host = orDefault(m_open.openHost);
    if (!host.shuttingDown())
        m_host->reloadLogTable();

    const QString path = dbname();
    if (m_open.qsosWereDeleted) {
        const auto started = std::chrono::steady_clock::now();
        const qint64 sizeBefore = QFileInfo(path).size();
        if (database->vacuum()) {
            const qint64 recovered = sizeBefore - QFileInfo(path).size();
            debugLog(QStringLiteral("closeDB: %1 [%2] bytes recovered by vacuum, [%3] ms elapsed.")
                         .arg(path)
                         .arg(recovered)
                         .arg(elapsedMSecs(started), 0, 'f', 4));
        }
    }
    database->finalizeStatements();
    if (database->close())
        debugLog(QStringLiteral("closeDB: %1 closed.").arg(path));
    else
        debugLog(QStringLiteral("closeDB:failed to close database with message '%1'.").arg(database->lastErrorMessage()));

    setDataBaseOpen(false);
    setMainDatabase(nullptr, path);
    if (dataFromFindArray())
        clearFindArray();
    m_open.dbVersion = 0;
    std::lock_guard lock(m_open.mutex);
    if (!m_open.openQSOsToSaveToDisk.isEmpty()) {
        debugLog(QStringLiteral("closeDB:%1 fixed-up QSOs of %2 were not saved").arg(m_open.openQSOsToSaveToDisk.size()).arg(path));
        m_open.openQSOsToSaveToDisk.clear();
    }
}

void QSODataSource::shutDown()
{
    lockDatabaseForGood();
    debugLog(QStringLiteral("QSODataSource:shutDown"));
    closeDB();
    onMainQueue([this] { orDefault(m_open.openHost).closeDateRangeWindow(); });
}

bool QSODataSource::validLogFile(const QString &path)
{
    threadCheckWarning();
    // Read-only: testing a file must neither create it nor change it.
    QSODatabase database;
    int version = 0;
    bool valid = false;
    if (database.open(path, QSODatabase::OpenMode::ReadOnly)) {
        version = database.readVersion();
        valid = version >= 1 && version <= QSOSchema::newestKnownVersion;
        if (version == -1)
            orDefault(m_open.openHost)
                .showModalAlert(QStringLiteral("Error Opening Log"), QStringLiteral("No valid Vellumar table in file."),
                                okButton);
        if (!database.close())
            debugLog(QStringLiteral("validLogFile:Error: failed to close database with message '%1'.")
                         .arg(database.lastErrorMessage()));
    }
    if (valid)
        debugLog(QStringLiteral("validLogFile:Version:[%1] Log is Valid [%2] ").arg(version).arg(path));
    else
        debugLog(QStringLiteral("validLogFile:Version:[%1] Log NOT Valid [%2] ").arg(version).arg(path));
    return valid;
}

bool QSODataSource::dbAvailableWithAlert()
{
    const bool open = dataBaseOpen();
    if (open && !dataBaseBusy())
        return true;
    LogOpenHost &host = orDefault(m_open.openHost);
    const bool onMainThread = DispatchQueue::isMainThread();
    if (onMainThread)
        host.beep();
    else
        onMainQueue([this] { orDefault(m_open.openHost).beep(); });

    QString title;
    QString text;
    if (open) {
        debugLog(QStringLiteral("dbAvailableWithAlert: data base is busy."));
        title = QStringLiteral("The Log Database is busy");
        text = QStringLiteral("Please try again when the operation is complete.");
    } else {
        debugLog(QStringLiteral("dbAvailableWithAlert: data base is closed."));
        title = QStringLiteral("The Log Database is not open");
        text = onMainThread ? QStringLiteral("Please Open a log from the File Menu.")
                            : QStringLiteral("Please Open a log from the File Menu");
    }
    if (onMainThread) {
        host.showModalAlert(title, text, okButton);
    } else {
        threadCheckWarning();
        onMainQueue([this, title, text] { m_host->showNotificationWithTitle(title, text); });
    }
    return false;
}

void QSODataSource::alertDBOpenFailure(const QString &message)
{
    orDefault(m_open.openHost)
        .showModalAlert(QStringLiteral("Error Opening the Database"), QStringLiteral("%1: %2").arg(dbname(), message),
                        okButton);
}

void QSODataSource::logFileInitError(const QString &path)
{
    orDefault(m_open.openHost)
        .showModalAlert(QStringLiteral("Log File Init error"), QStringLiteral("Unable to init this log:[%1]").arg(path),
                        okButton);
}

void QSODataSource::showLogBusyIndicator(bool on)
{
    orDefault(m_open.openHost).showLogBusyIndicator(on);
}

QString QSODataSource::getDBFileName() const
{
    const QString path = dbname();
    return path.isEmpty() ? QString(QLatin1String("")) : QFileInfo(path).fileName();
}

void QSODataSource::openDBFile()
{
    threadCheckWarning();
    if (!dbAvailableWithAlert())
        return;
    const QString path = orDefault(m_open.openHost).chooseLogFileToOpen();
    if (path.isEmpty())
        return;
    closeDB();
    openDB(path);
}
