#include "log/store/LogOpenJob.h"

#include "core/StringToolkit.h"
#include "core/TextLines.h"
#include "log/store/LogBackupCopy.h"
#include "log/store/LogOpenAlerts.h"
#include "log/store/LogIndexSets.h"
#include "log/store/LogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSODatabase.h"
#include "log/store/QSOSchema.h"
#include "log/store/QSOSchemaVersion.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <QLocale>
#include <chrono>

namespace {

struct CommentTag
{
    QString (QSOObject::*get)() const;
    void (QSOObject::*set)(QString);
    const char *tag;
    const char *ownStationTag; // the field is left alone when this is present too
    const char *name;
};

// Older programs kept these references in the comments only. The own
// station's tags contain the worked station's tag ("MY_POTA_REF:" holds
// "POTA_REF:"), so a comment with the own-station tag fills only that field.
const CommentTag commentTags[] = {
    {&QSOObject::pota, &QSOObject::setPota, "POTA_REF:", "MY_POTA_REF:", "pota"},
    {&QSOObject::my_pota, &QSOObject::setMy_pota, "MY_POTA_REF:", nullptr, "my_pota"},
    {&QSOObject::wwff, &QSOObject::setWwff, "WWFF_REF:", "MY_WWFF_REF:", "wwff"},
    {&QSOObject::my_wwff, &QSOObject::setMy_wwff, "MY_WWFF_REF:", nullptr, "my_wwff"},
    {&QSOObject::sig, &QSOObject::setSig, "SIG:", "MY_SIG:", "sig"},
    {&QSOObject::sig_info, &QSOObject::setSig_info, "SIG_INFO:", "MY_SIG_INFO:", "sig_info"},
    {&QSOObject::my_sig, &QSOObject::setMy_sig, "MY_SIG:", nullptr, "my_sig"},
    {&QSOObject::my_sig_info, &QSOObject::setMy_sig_info, "MY_SIG_INFO:", nullptr, "my_sig_info"},
};

QString dateText(const QDateTime &date)
{
    return QLocale::c().toString(date.toUTC(), QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

bool fillFromComments(QSOObject &qso, const QString &comments)
{
    bool changed = false;
    for (const CommentTag &entry : commentTags) {
        // Tested as Latin-1 first: a fifth of a log's contacts carry comments,
        // and nearly none of them a tag, so no text is made for a miss.
        if (!comments.contains(QLatin1StringView(entry.tag)) || !(qso.*entry.get)().isEmpty())
            continue;
        if (entry.ownStationTag && comments.contains(QLatin1StringView(entry.ownStationTag)))
            continue;
        const QString value = TextLines::extractTag(comments, QString::fromLatin1(entry.tag));
        if (value.isEmpty())
            continue;
        (qso.*entry.set)(value);
        changed = true;
        const QString call = qstrcmp(entry.name, "sig_info") == 0 ? StringToolkit::padTo(qso.call(), 10) : qso.call();
        debugLog(QStringLiteral("modifyQSO:%1 %2:%3 added").arg(call, QLatin1String(entry.name), value));
    }
    return changed;
}

} // namespace

LogOpenJob::LogOpenJob(QSODataSource &source, QString path)
    : m_source(source)
    , m_path(std::move(path))
{
}

void LogOpenJob::showStatusText(const QString &text) const
{
    m_source.showStatusText(text);
}

bool LogOpenJob::initializeDatabase()
{
    const auto started = std::chrono::steady_clock::now();
    // A backup copy that a killed run left unfinished is no backup.
    LogBackupCopy::removeStaleCopies(m_path);
    m_database = std::make_shared<QSODatabase>(m_source.host());
    if (!m_database->open(m_path))
        return failed(m_database->lastErrorMessage());

    m_version = m_database->readVersion();
    debugLog(QStringLiteral("initializeDatabase:version:[%1]").arg(m_version));
    if (m_version == QSOSchemaVersion::notADatabase) {
        const QString message = m_database->lastErrorMessage();
        m_source.onMainQueueAndWait([this, message] { m_source.alertDBOpenFailure(message); });
        m_database->close();
        m_database.reset();
        m_errorMessage = message;
        return false;
    }
    if (m_version == QSOSchemaVersion::noLogTable) {
        // Another program's database is refused, never written into.
        const bool otherProgramsDatabase = m_database->holdsAnyTable();
        if (otherProgramsDatabase) {
            const int newer = m_database->newerLogTableVersion();
            if (newer > 0)
                return refuseNewerLog(newer);
        }
        if (!createTable()) {
            if (otherProgramsDatabase)
                UserAlertPresenter::present(LogOpenAlerts::notAVellumarLog(m_path));
            return false;
        }
    }
    if (m_version >= 1 && m_version < QSOSchema::currentVersion && !upgrade())
        return false;
    if (m_version != QSOSchema::currentVersion)
        return refuseNewerLog(m_version);
    if (!primaryKey())
        return false;
    const double elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    debugLog(QStringLiteral("initializeDatabase:elapsed:%1 ms.").arg(elapsed, 0, 'f', 3));
    return true;
}

bool LogOpenJob::refuseNewerLog(int version)
{
    UserAlertPresenter::present(LogOpenAlerts::newerVersion(m_path, version));
    return failed(QStringLiteral("the log was written by a newer program (log version %1), it is left as it is")
                      .arg(version));
}

bool LogOpenJob::createTable()
{
    if (!m_database->createLogTable()) {
        const QString message = m_database->lastErrorMessage();
        debugLog(QStringLiteral("initializeDatabase:Failed to Create Table: %1").arg(message));
        return failed(message);
    }
    m_version = QSOSchema::currentVersion;
    return true;
}

// Each step is announced before it runs, so a step that is announced has
// proven the one before it good.
bool LogOpenJob::upgrade()
{
    const auto converted = [this](int version) {
        debugLog(QStringLiteral("initializeDatabase:[%1] Converted to Version %2 db").arg(m_path).arg(version));
    };
    int reaching = m_version;
    const bool upgraded = m_database->upgrade(m_version, [&](int toVersion) {
        if (reaching != m_version)
            converted(reaching);
        reaching = toVersion;
        // Kept in the debug log as well: the status line shows only the last
        // step, and an upgrade is worth finding again later.
        const QString step = QStringLiteral("Converting Data Base to Version %1 from %2").arg(toVersion).arg(m_path);
        debugLog(step);
        showStatusText(step);
    });
    if (!upgraded) {
        // Stopped before its first step, the chain still failed that step.
        if (reaching == m_version)
            reaching = m_version + 1;
        debugLog(QStringLiteral("initializeDatabase:Failed to Convert [%1] to Version %2 db").arg(m_path).arg(reaching));
        // A step can fail outside SQLite (no backup copy could be made), and
        // SQLite's own answer then says "not an error".
        QString message = m_database->lastErrorMessage();
        if (message.isEmpty() || message == QLatin1String("not an error"))
            message = QStringLiteral("the log could not be converted to version %1 and was left as it was").arg(reaching);
        // A log that cannot be written at all is the operator's to change:
        // the alert says what is wrong and what to do.
        switch (m_database->upgradeBlocker()) {
        case QSOSchemaUpgrader::Blocker::FolderReadOnly:
            UserAlertPresenter::present(
                LogOpenAlerts::cannotBeUpdated(m_path, m_version, message, LogOpenAlerts::folderAdvice(m_path)));
            break;
        case QSOSchemaUpgrader::Blocker::FileNotWritable:
            UserAlertPresenter::present(
                LogOpenAlerts::cannotBeUpdated(m_path, m_version, message, LogOpenAlerts::fileAdvice()));
            break;
        case QSOSchemaUpgrader::Blocker::None:
            break;
        }
        return failed(message);
    }
    converted(reaching);
    m_version = reaching;
    return true;
}

bool LogOpenJob::primaryKey()
{
    const qint64 now = Clock::nowMSecsSinceEpoch();
    qint64 oldestMSecs = now;
    QSOList records;
    QSOList badRecords;
    m_source.onMainQueue([source = &m_source] { emit source->uniqueCallsChanged(QString()); });

    records.reserve(std::max<qint64>(m_database->recordCount(), 0));
    int postalStates = 0;
    const bool read = m_database->loadRecords([&](QSOObject &&row) {
        QSORecord qso = makeQSORecord(std::move(row));
        if (!qso->validQSORecord()) {
            badRecords.append(std::move(qso));
            return;
        }
        // Compared as numbers: a date built per row costs the load more than the test.
        const std::optional<qint64> start = qso->qso_startMSecs();
        if (start && *start < oldestMSecs)
            oldestMSecs = *start;
        qso->setQSOConfirmedByBitField();
        if (modifyQSO(*qso, m_source, &postalStates))
            m_fixedUp.append(qso);
        records.append(std::move(qso));
    });
    m_oldest = QDateTime::fromMSecsSinceEpoch(oldestMSecs, Qt::UTC);
    if (!read) {
        debugLog(QStringLiteral("DB Error:initWithPrimaryKey"));
        const QString message = m_database->lastErrorMessage();
        UserAlertPresenter::present(LogOpenAlerts::damagedLog(
            m_path, message.isEmpty() ? QStringLiteral("the file may be damaged") : message));
        return failed(message.isEmpty() ? QStringLiteral("the contacts of the log could not be read, the file may be damaged")
                                        : message);
    }
    // One line for the whole log: the first open after an upgrade sets the
    // postal state of nearly every contact.
    if (postalStates > 0)
        debugLog(QStringLiteral("modifyQSO:postal state set on %1 QSOs").arg(postalStates));
    // Indexed in one pass once the number of contacts is known, so the sets
    // are sized once instead of growing row by row.
    LogIndexSets sets = LogIndexSets::build(records, now);
    if (!badRecords.isEmpty()) {
        debugLog(QStringLiteral("primaryKey:found %1 bad records in the log").arg(badRecords.size()));
        for (const QSORecord &bad : std::as_const(badRecords))
            debugLog(QStringLiteral("primaryKey:adding bad record call:%1").arg(bad->call()));
        records.append(badRecords);
    }
    // An open that cannot put its log in place is a failed open: the file
    // must not look open while the log shows none of its contacts.
    if (!m_source.replaceLog(std::move(records), std::move(sets))) {
        debugLog(QStringLiteral("primaryKey:timed out waiting for log_sets_lock"));
        debugLog(QStringLiteral("primaryKey:oldest qso %1 in %2").arg(dateText(m_oldest), m_path));
        m_fixedUp.clear();
        return failed(QStringLiteral("timed out waiting for the log's locks"));
    }
    debugLog(QStringLiteral("primaryKey:oldest qso %1 in %2").arg(dateText(m_oldest), m_path));
    m_source.indexingSetsDone();
    return true;
}

bool LogOpenJob::failed(const QString &message)
{
    m_errorMessage = message;
    m_fixedUp.clear();
    if (m_database) {
        m_database->finalizeStatements();
        m_database->close();
        m_database.reset();
    }
    debugLog(QStringLiteral("initializeDatabase:Failed to open database with message:[%1]\n").arg(message));
    return false;
}

bool LogOpenJob::modifyQSO(QSOObject &qso, const QSODataSource &source, int *postalStates)
{
    bool changed = false;
    if (qso.distance() == 0.0) {
        source.calculateDistance(qso);
        if (qso.distance() != 0.0) {
            changed = true;
            debugLog(QStringLiteral("modifyQSO:%1 distance:%2").arg(qso.call(), QString::number(qso.distance(), 'g', 6)));
        }
    }
    if (qso.updatePostalState()) {
        changed = true;
        if (postalStates)
            ++*postalStates;
        else
            debugLog(QStringLiteral("modifyQSO:%1 postal state:%2").arg(qso.call(), qso.ext_val_3()));
    }
    const QString comments = qso.comments();
    if (!comments.isEmpty() && fillFromComments(qso, comments))
        changed = true;
    return changed;
}
