/*
 * Reads the list of island groups, counts the log against it and answers questions about single
 * groups and table cells. A load puts the list as read into m_list and a sorted copy into m_table;
 * a pass counts from m_list and replaces m_table with its result. Look-ups by reference or
 * position read m_table, while the cell and row methods read m_shown, which changes only when
 * adoptPublishedRows() takes over the latest m_table. m_mutex guards the sort order and the two
 * load flags, through which a pass asked for during a load is put off until that load ends.
 */
#include "awards/AwardsIotaDataSource.h"

#include "awards/AwardTableModel.h"
#include "awards/AwardsHost.h"
#include "awards/IotaTableFile.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

AwardsIotaDataSource::AwardsIotaDataSource(AwardsHost &host, QObject *parent)
    : AwardTableController(host,
                           {QStringLiteral("AwardsIotaDataSource"), QStringLiteral("fillInIotaStats"),
                            QStringLiteral("dxcc Busy"), 3},
                           AwardWords::iota(), parent)
{
    // Called from this body rather than left to the base constructor, where a virtual call would
    // not yet reach the overrides of this class.
    createModel();
}

AwardsIotaDataSource::~AwardsIotaDataSource()
{
    // A load on the worker holds a plain this and writes m_list, m_table and the flags, so loads
    // have to be over before those members are destroyed.
    endListLoads();
}

AwardSortOrder AwardsIotaDataSource::sortOrder() const
{
    // Returns a copy taken under the lock, because loads and passes ask for the order while a
    // header click may be replacing it.
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_sort;
}

// ---- List load ----

QString AwardsIotaDataSource::listPath() const
{
    // The data folder's copy wins if it is a readable file; its content is not looked at here. The
    // shipped path is returned unchecked, so the caller has to test that it exists.
    const QString own = host().dataPath() + QStringLiteral("/fulllist.json");
    const QFileInfo info(own);
    if (info.isFile() && info.isReadable())
        return own;
    return host().shippedDataFilesPath() + QStringLiteral("/fulllist.json");
}

void AwardsIotaDataSource::loadIotaAwards()
{
    setIdle(false);
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Set before the worker is started, so a fillInIotaStatsWhenLoaded() that follows at once
        // already sees the load and waits for it.
        m_loading = true;
    }
    loadOnWorker([this] { loadIotaAwardsJson(); });
}

IotaTable AwardsIotaDataSource::readList(const QString &path) const
{
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        // An unreadable file gives an empty table, not an error: the load goes on and publishes
        // zero rows.
        debugLog(QStringLiteral("parseIotaJson:no file to load:[%1]").arg(path));
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("parseIotaJson:error: %1").arg(file.errorString()));
        return {};
    }
    // Mapped rather than copied: the list runs to megabytes.
    const qint64 size = file.size();
    // An empty file or a refused mapping falls through to readAll(). With a mapping, the byte
    // array only points into it, so it must not be used once the file is closed; both are locals
    // here, and the array, declared later, goes first.
    uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    const QByteArray data = mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size)
                                   : file.readAll();
    QString failure;
    QStringList unbounded;
    IotaTable list = IotaCounting::parseJson(data, &failure, &unbounded);
    // A parse failure is only logged; whatever rows the parser returned are still used.
    if (!failure.isEmpty())
        debugLog(failure);
    for (const QString &reference : std::as_const(unbounded))
        debugLog(QStringLiteral("parseIotaJson:%1: bounds are not numbers, no area kept").arg(reference));
    return list;
}

// Nothing the table held is lost to a bad file: the groups of every good
// line are kept, and the operator is told what was skipped and where.
IotaTable AwardsIotaDataSource::readInstalledTable() const
{
    // The path logged is that of the JSON list, whose absence is the reason for coming here.
    debugLog(QStringLiteral("parseIotaJson:no file to load:[%1]").arg(listPath()));
    const QString path = host().installedIotaTablePath();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        reportListProblem(QStringLiteral("The IOTA list %1 is missing (package cqrlog-data): the IOTA table "
                                         "stays empty until a data-file update")
                              .arg(path));
        return {};
    }
    // Checked before readAll(), so an oversized file is never pulled into memory.
    if (file.size() > IotaTableFile::largestFile) {
        reportListProblem(QStringLiteral("The IOTA list %1 is damaged (%2 bytes, too large to be one): "
                                         "the IOTA table stays empty until a data-file update")
                              .arg(path)
                              .arg(file.size()));
        return {};
    }
    IotaTableFile::Result read = IotaTableFile::parse(file.readAll());
    if (read.table.rows.isEmpty()) {
        reportListProblem(QStringLiteral("The IOTA list %1 is damaged (no island group in it): the IOTA table "
                                         "stays empty until a data-file update")
                              .arg(path));
    } else if (read.damagedLines > 0) {
        reportListProblem(QStringLiteral("The IOTA list %1 is damaged: %2 lines skipped, the first at line %3; "
                                         "%4 island groups read")
                              .arg(path)
                              .arg(read.damagedLines)
                              .arg(read.firstDamagedLine)
                              .arg(read.table.rows.size()));
    }
    debugLog(QStringLiteral("loadIota: %1 island groups read from %2").arg(read.table.rows.size()).arg(path));
    // The table is a member of a local, which a plain return would copy; the move avoids that.
    return std::move(read.table);
}

void AwardsIotaDataSource::reportListProblem(const QString &text) const
{
    debugLog(QStringLiteral("loadIota:%1").arg(text));
    host().listProblem(text);
}

void AwardsIotaDataSource::loadIotaAwardsJson()
{
    setIdle(false);
    QElapsedTimer elapsed;
    elapsed.start();
    const QString path = listPath();
    // Only a missing JSON file leads to the installed table. One that exists but cannot be read or
    // parsed keeps whatever readList() gives.
    const bool haveJson = QFileInfo(path).isFile();
    auto list = std::make_shared<IotaTable>(haveJson ? readList(path) : readInstalledTable());
    m_list.store(list);
    // Once stored, the list is shared with passes on other threads, so the sort works on a copy
    // and m_list stays as it was read.
    auto table = std::make_shared<IotaTable>(*list);
    IotaCounting::sort(*table, sortOrder());
    m_table.store(table);
    debugLog(QStringLiteral("loadIota: %1 Islands loaded, %2 ms elapsed.")
                 .arg(list->rows.size())
                 .arg(double(elapsed.nsecsElapsed()) / 1e6, 0, 'f', 2));
    // Through the main queue, whose hand-over the thread checker sees.
    DispatchQueue::main()->async([self = QPointer(this)] {
        // The block may run after the object is gone; the guarded pointer is then null and nothing
        // is reloaded.
        if (self)
            self->model().reload();
    });
    bool passNow = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_loading = false;
        // Clearing m_loading and taking the request happen under one lock. A request therefore
        // either comes before and is picked up here, or comes after, finds no load and starts its
        // own pass; none is lost or run twice.
        passNow = std::exchange(m_passAfterLoad, false);
        setIdle(true);
    }
    // Started after the lock is released: a pass reads the sort order through m_mutex, which
    // cannot be locked twice by one thread.
    if (passNow)
        fillInAwardStats(nullptr);
}

void AwardsIotaDataSource::fillInIotaStatsWhenLoaded()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_loading) {
            // A flag, not a counter: several requests during one load lead to a single pass after
            // it.
            m_passAfterLoad = true;
            return;
        }
    }
    fillInAwardStats(nullptr);
}

// ---- The pass ----

std::optional<AwardTableController::PassResult> AwardsIotaDataSource::countLog(const std::optional<QSOList> &snapshot,
                                                                              const AwardSearch &search)
{
    IotaCounting::Inputs inputs;
    inputs.search = search;
    inputs.sort = sortOrder();
    inputs.cutShort = [this] { return passCutShort(); };
    // The pointer returned by load() lives until the end of this statement, so the list stays
    // valid for the whole count even if a load publishes another.
    IotaCounting::Result counted = IotaCounting::count(*m_list.load(), snapshot ? &*snapshot : nullptr, inputs);
    const IotaTable &table = counted.table;
    PassResult result;
    result.hadQsos = counted.hadQsos;
    result.cutShort = counted.cutShort;
    result.totals = {table.unitsWorked, table.unitsConfirmed};
    result.totalsText = QStringLiteral("%1 out of %2 islands worked, %3 islands confirmed.")
                            .arg(table.unitsWorked)
                            .arg(table.rows.size())
                            .arg(table.unitsConfirmed);
    // Both numbers are padded to three digits: 7 worked and 2 confirmed give "IOTA: 007/002".
    // Longer numbers are not cut.
    result.summaryText = QStringLiteral("IOTA: %1/%2")
                             .arg(table.unitsWorked, 3, 10, QLatin1Char('0'))
                             .arg(table.unitsConfirmed, 3, 10, QLatin1Char('0'));
    // Has to come after the texts and totals, which read the counted table through a reference
    // that this move empties.
    m_table.store(std::make_shared<const IotaTable>(std::move(counted.table)));
    return result;
}

// ---- Look-ups ----

std::optional<iota_award> AwardsIotaDataSource::getIota(const QString &reference) const
{
    if (reference.isEmpty())
        return std::nullopt;
    const std::shared_ptr<const IotaTable> table = m_table.load();
    const iota_award *row = table->find(reference.toUpper());
    // The row is copied out, since the pointer is good only while the local table pointer holds
    // that table.
    return row ? std::optional<iota_award>(*row) : std::nullopt;
}

qint32 AwardsIotaDataSource::fastIotaStatus(const QString &reference) const
{
    if (reference.isEmpty())
        return 0;
    const std::shared_ptr<const IotaTable> table = m_table.load();
    const iota_award *row = table->find(reference.toUpper());
    if (!row)
        return 0;
    // Confirmation is tested first and decides alone: received 1 gives 2 whatever the worked
    // count, while received 0 with worked 3 gives 1.
    if (row->received >= 1)
        return 2;
    return row->worked > 0 ? 1 : 0;
}

std::optional<iota_award> AwardsIotaDataSource::geolocate_iota(double longitude, double latitude) const
{
    if (!idle())
        return std::nullopt;
    const std::shared_ptr<const IotaTable> table = m_table.load();
    const iota_award *row = IotaCounting::geolocate(*table, longitude, latitude);
    return row ? std::optional<iota_award>(*row) : std::nullopt;
}

// ---- The table ----

QList<AwardColumn> AwardsIotaDataSource::columns() const
{
    // The first text of each entry is the identifier objectValue() compares with; a column added
    // here shows empty cells until it has a branch there.
    return {{QStringLiteral("iota_id"), QStringLiteral("IOTA"), QString()},
            {QStringLiteral("iota_name"), QStringLiteral("Name"), QString()},
            {QStringLiteral("iota_prefix"), QStringLiteral("Comment"), QString()},
            {QStringLiteral("dxcc_num"), QStringLiteral("DXCC"), QString()},
            {QStringLiteral("worked"), QStringLiteral("Worked"), QString()},
            {QStringLiteral("sent"), QStringLiteral("Sent"), QString()},
            {QStringLiteral("received"), QStringLiteral("Received"), QString()},
            {QStringLiteral("confirmed_by"), QStringLiteral("Confirmed By"), QString()},
            {QStringLiteral("calls"), QStringLiteral("Calls"), QString()}};
}

// Counts m_shown rather than m_table, so the row count and the cells agree even when a pass has
// just published a table of another size.
int AwardsIotaDataSource::shownRowCount() const { return int(m_shown->rows.size()); }

void AwardsIotaDataSource::adoptPublishedRows() { m_shown = m_table.load(); }

QString AwardsIotaDataSource::objectValue(const QString &identifier, int rowIndex) const
{
    if (rowIndex < 0 || rowIndex >= shownRowCount())
        return {};
    const iota_award &row = m_shown->rows.at(rowIndex);
    if (identifier == QLatin1String("iota_id"))
        return row.iota_id;
    if (identifier == QLatin1String("iota_name"))
        return row.iota_name;
    if (identifier == QLatin1String("iota_prefix"))
        return row.iota_prefix;
    if (identifier == QLatin1String("worked"))
        return QString::number(row.worked);
    if (identifier == QLatin1String("sent"))
        return QString::number(row.sent);
    if (identifier == QLatin1String("received"))
        return QString::number(row.received);
    if (identifier == QLatin1String("calls")) {
        // Sorted in a copy, because the shown table is const and may be shared with look-ups on
        // other threads.
        QStringList calls = row.calls;
        calls.sort();
        return calls.join(QStringLiteral(", "));
    }
    if (identifier == QLatin1String("dxcc_num"))
        return row.dxcc_num;
    if (identifier == QLatin1String("confirmed_by"))
        return row.confirmed_by;
    return {};
}

void AwardsIotaDataSource::sortDescriptorsDidChange(const QString &identifier, bool ascending)
{
    {
        // Stored before the idle test, so the order is kept even when the method returns early.
        // The block frees the lock before the sort below.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_sort = {identifier, ascending};
    }
    // A pass publishes its own rows sorted by the new order; between passes
    // the sorted copy is published here.
    if (!idle())
        return;
    // The published table is never sorted in place, as other threads may be reading it; a sorted
    // copy replaces it.
    auto sorted = std::make_shared<IotaTable>(*m_table.load());
    IotaCounting::sort(*sorted, {identifier, ascending});
    m_table.store(sorted);
    model().reload();
}

QSet<QString> AwardsIotaDataSource::callsOfShownRow(int row) const
{
    if (row < 0 || row >= shownRowCount())
        return {};
    const QStringList &calls = m_shown->rows.at(row).calls;
    return QSet<QString>(calls.cbegin(), calls.cend());
}

QStringList AwardsIotaDataSource::keyColumns() const { return {QStringLiteral("iota_id"), QStringLiteral("iota_name")}; }

std::pair<int, int> AwardsIotaDataSource::receivedAndSentOfShownRow(int row) const
{
    // Needs a row from 0 to shownRowCount() - 1, since at() requires a valid index. Received comes
    // first in the pair, then sent.
    const iota_award &island = m_shown->rows.at(row);
    return {island.received, island.sent};
}
