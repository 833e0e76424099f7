/*
 * Supplies the zone award's rows, from the list file to the table on screen. The load stores the
 * parsed list in m_list and a sorted copy in m_table; a pass counts from m_list into a fresh table
 * and puts that in m_table; the main thread then takes it into m_shown when the model reloads. A
 * stored table is replaced and not altered, so a reader holding its pointer keeps a consistent set
 * of rows. The marathon option and the sort order are read by passes and loads as well, and have a
 * mutex of their own.
 */
#include "awards/AwardsCQZONEDataSource.h"

#include "awards/AwardListFile.h"
#include "awards/AwardTableModel.h"
#include "awards/AwardsHost.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <algorithm>

#include <QDate>
#include <QFile>
#include <QMetaObject>

// The busy line is empty, so changing the option during a pass logs nothing. The default is left
// out and is therefore off.
const AwardTableController::Option AwardsCQZONEDataSource::marathonOption{
    QStringLiteral("marathonButton"), QStringLiteral("awards_cqwaz_marathon_entities"), QStringLiteral("Marathon"),
    QString()};

AwardsCQZONEDataSource::AwardsCQZONEDataSource(AwardsHost &host, QObject *parent)
    : AwardTableController(host,
                           {QStringLiteral("AwardsCQZONEDataSource"), QStringLiteral("fillInCQZONEStats"),
                            QStringLiteral("dxcc Busy"), 2},
                           AwardWords::cqZone(), parent)
{
    // Read without the mutex, as no load or pass can have been started on this object yet.
    m_marathon = optionValue(marathonOption);
    createModel();
}

AwardsCQZONEDataSource::~AwardsCQZONEDataSource()
{
    // The load works on this object through a plain pointer, so it has to be over before the
    // members are destroyed. The base destructor would be too late for that.
    endListLoads();
}

QList<AwardTableController::Option> AwardsCQZONEDataSource::options() const { return {marathonOption}; }

bool AwardsCQZONEDataSource::marathon() const
{
    QMutexLocker locker(&m_optionsMutex);
    return m_marathon;
}

AwardSortOrder AwardsCQZONEDataSource::sortOrder() const
{
    QMutexLocker locker(&m_optionsMutex);
    return m_sort;
}

void AwardsCQZONEDataSource::applyOption(const Option &option, bool on)
{
    if (option.key != marathonOption.key)
        return;
    // The lock guards against a pass reading the option on another thread. A pass reads it once at
    // its start, so a change made later shows in the next one.
    QMutexLocker locker(&m_optionsMutex);
    m_marathon = on;
}

// ---- List load ----

void AwardsCQZONEDataSource::loadCQZONEAwards()
{
    // Marked busy before the worker is even queued, so no pass can slip in ahead of the load. The
    // load sets it again for callers that run it directly.
    setIdle(false);
    loadOnWorker([this] { loadCQZONEAwardsNow(); });
}

bool AwardsCQZONEDataSource::loadCQZONEAwardsNow()
{
    setIdle(false);
    // A zone's row starts with its number, 1 to 40.
    const auto zones = [](const QString &text) {
        // Counts the usable rows of a candidate list for checkedListPath(): zones 1, 40 and 41
        // give 2. Rejected lines are not collected here, only when the chosen file is read below.
        const CqZoneTable rows = CqZoneCounting::parseList(text, nullptr);
        return qsizetype(std::count_if(rows.rows.cbegin(), rows.rows.cend(),
                                       [](const cqzone_award &row) { return row.zone_num >= 1 && row.zone_num <= 40; }));
    };
    const QString path = AwardListFile::checkedListPath(
        host().dataPath(), host().shippedDataFilesPath(), QStringLiteral("cq_zone.dat"), zones,
        [this](const QString &fileName, const QString &reason) { host().shippedListInUse(fileName, reason); });
    if (path.isEmpty()) {
        // Without any list the table stays busy: every pass is refused.
        debugLog(QStringLiteral("AwardsCQZONEDataSource:loadCQZONEAwards:error:no cq_zone.dat in the data folder or "
                                "data_files"));
        return false;
    }
    QFile file(path);
    auto list = std::make_shared<CqZoneTable>();
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("AwardsCQZONEDataSource:loadCQZONEAwards:error:[%1] file:[%2]")
                     .arg(file.errorString(), path));
    } else {
        // Lines the parser rejects are logged one by one; the remaining rows are still used.
        QStringList rejected;
        *list = CqZoneCounting::parseList(QString::fromUtf8(file.readAll()), &rejected);
        for (const QString &line : std::as_const(rejected))
            debugLog(QStringLiteral("AwardsCQZONEDataSource:loadCQZONEAwards:zone is not a number, line skipped:[%1]")
                         .arg(line));
    }
    // m_list stays as parsed, as the starting point of every pass. The table gets its own copy, so
    // sorting does not touch the list and the zones can be shown before the first count.
    m_list.store(list);
    auto table = std::make_shared<CqZoneTable>(*list);
    CqZoneCounting::sort(*table, sortOrder());
    m_table.store(table);
    // Queued because the load may be on a worker thread, while the model must be reset on the
    // thread this object lives in. Qt drops the call if the object is destroyed first.
    QMetaObject::invokeMethod(this, [this] { model().reload(); }, Qt::QueuedConnection);
    // Idle comes last: countLog() dereferences m_list without a test, so the list must be stored
    // before a pass can be claimed.
    setIdle(true);
    return true;
}

// ---- The pass ----

std::optional<AwardTableController::PassResult> AwardsCQZONEDataSource::countLog(
    const std::optional<QSOList> &snapshot, const AwardSearch &search)
{
    CqZoneCounting::Inputs inputs;
    inputs.search = search;
    inputs.sort = sortOrder();
    // The year is taken once, so a pass running across New Year counts with a single year
    // throughout.
    inputs.marathonYear = marathon() ? QDate::currentDate().year() : 0;
    // The WAZ pass stops early for a busy log only.
    inputs.cutShort = [this] { return host().dataBaseBusy(); };
    // The pointer returned by load() lives until the end of this statement, which keeps the list
    // alive for the whole count. A missing snapshot is handed on as null.
    CqZoneCounting::Result counted = CqZoneCounting::count(*m_list.load(), snapshot ? &*snapshot : nullptr, inputs);
    const CqZoneTable &table = counted.table;
    PassResult result;
    result.hadQsos = counted.hadQsos;
    result.cutShort = counted.cutShort;
    result.totals = {table.unitsWorked, table.unitsConfirmed};
    result.totalsText = QStringLiteral("%1 out of %2 zones worked, %3 zones confirmed.")
                            .arg(table.unitsWorked)
                            .arg(table.rows.size())
                            .arg(table.unitsConfirmed);
    // Both numbers are padded to two digits: 7 worked and 3 confirmed give "WAZ: 07/03".
    result.summaryText = QStringLiteral("WAZ: %1/%2")
                             .arg(table.unitsWorked, 2, 10, QLatin1Char('0'))
                             .arg(table.unitsConfirmed, 2, 10, QLatin1Char('0'));
    // The move comes after the texts and totals are built, because table refers to what is moved
    // away here. The screen does not change until showPass() reloads the model.
    m_table.store(std::make_shared<const CqZoneTable>(std::move(counted.table)));
    return result;
}

// ---- Look-ups ----

std::optional<cqzone_award> AwardsCQZONEDataSource::findCQZone(qint32 zone) const
{
    // The local pointer keeps the table alive while row points into it, even if a pass stores a
    // new one meanwhile. The caller gets a copy that depends on neither, and an unknown zone gives
    // no value.
    const std::shared_ptr<const CqZoneTable> table = m_table.load();
    const cqzone_award *row = table->find(zone);
    return row ? std::optional<cqzone_award>(*row) : std::nullopt;
}

// ---- The table ----

QList<AwardColumn> AwardsCQZONEDataSource::columns() const
{
    // objectValue() matches these identifiers one by one, so a column added here stays blank until
    // it has a branch there.
    return {{QStringLiteral("zone_num"), QStringLiteral("Zone"), QString()},
            {QStringLiteral("name"), QStringLiteral("Name"), QString()},
            {QStringLiteral("prefixes"), QStringLiteral("Prefixes"), QString()},
            {QStringLiteral("worked"), QStringLiteral("Worked"), QString()},
            {QStringLiteral("sent"), QStringLiteral("Sent"), QString()},
            {QStringLiteral("received"), QStringLiteral("Received"), QString()},
            {QStringLiteral("confirmed_by"), QStringLiteral("Confirmed By"), QString()},
            {QStringLiteral("calls"), QStringLiteral("Calls"), QString()}};
}

int AwardsCQZONEDataSource::shownRowCount() const { return int(m_shown->rows.size()); }

// Called from inside the model's reset. A table stored by a pass stays out of sight until then, so
// the row count cannot change under the view.
void AwardsCQZONEDataSource::adoptPublishedRows() { m_shown = m_table.load(); }

QString AwardsCQZONEDataSource::objectValue(const QString &identifier, int rowIndex) const
{
    if (rowIndex < 0 || rowIndex >= shownRowCount())
        return {};
    const cqzone_award &row = m_shown->rows.at(rowIndex);
    // Padded to three digits, so zone 5 shows as "005".
    if (identifier == QLatin1String("zone_num"))
        return QStringLiteral("%1").arg(row.zone_num, 3, 10, QLatin1Char('0'));
    if (identifier == QLatin1String("name"))
        return row.name;
    if (identifier == QLatin1String("prefixes"))
        return row.prefixes;
    if (identifier == QLatin1String("worked"))
        return QString::number(row.worked);
    if (identifier == QLatin1String("sent"))
        return QString::number(row.sent);
    if (identifier == QLatin1String("received"))
        return QString::number(row.received);
    if (identifier == QLatin1String("calls")) {
        // A set has no fixed order; sorting gives the same text each time the cell is drawn.
        QStringList calls = row.calls.values();
        calls.sort();
        return calls.join(QStringLiteral(", "));
    }
    if (identifier == QLatin1String("confirmed_by"))
        return row.confirmed_by;
    return {};
}

void AwardsCQZONEDataSource::sortDescriptorsDidChange(const QString &identifier, bool ascending)
{
    // A sort change takes effect only between passes.
    if (!idle())
        return;
    {
        // Kept for later loads and passes, which read it through sortOrder() and so bring their
        // rows in the same order.
        QMutexLocker locker(&m_optionsMutex);
        m_sort = {identifier, ascending};
    }
    // Sorts a copy, because the stored table may be the one on screen or in use by a look-up. The
    // reload then adopts the copy.
    auto sorted = std::make_shared<CqZoneTable>(*m_table.load());
    CqZoneCounting::sort(*sorted, {identifier, ascending});
    m_table.store(sorted);
    model().reload();
}

QSet<QString> AwardsCQZONEDataSource::callsOfShownRow(int row) const
{
    return row >= 0 && row < shownRowCount() ? m_shown->rows.at(row).calls : QSet<QString>();
}

QStringList AwardsCQZONEDataSource::keyColumns() const { return {QStringLiteral("zone_num"), QStringLiteral("name")}; }

std::pair<int, int> AwardsCQZONEDataSource::receivedAndSentOfShownRow(int row) const
{
    // The row must be within the shown rows; textColor() has tested that before it calls. Received
    // comes first in the pair and sent second, as keyColour() expects them.
    const cqzone_award &zone = m_shown->rows.at(row);
    return {zone.received, zone.sent};
}
