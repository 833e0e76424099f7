/*
 * Serves the state award table from three tables: m_list as loaded, m_table as last counted or
 * sorted, and m_shown, which the model draws. A load fills the first two, a pass counts the log
 * against m_list into a new m_table, and a sort change replaces m_table with a sorted copy.
 * m_shown moves on to m_table in adoptPublishedRows alone. The validity look-ups read m_list, so
 * counting does not affect them. The options and the sort order cross threads in m_flags, under
 * m_flagsMutex.
 */
#include "awards/AwardsStateDataSource.h"

#include "awards/AwardListFile.h"
#include "awards/AwardTableModel.h"
#include "awards/AwardsHost.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <algorithm>

#include <QFile>
#include <QMetaObject>
#include <QPointer>

const AwardTableController::Option AwardsStateDataSource::checkGridsOption{
    QStringLiteral("awardCheckGridsCheckBox"), QStringLiteral("awards_states_check_grids"),
    QStringLiteral("Only From My Location"), QString()};
const AwardTableController::Option AwardsStateDataSource::anyBandOption{
    QStringLiteral("awardAnyBandCheckBox"), QStringLiteral("awards_states_any_band"), QStringLiteral("Any Band"),
    QString()};

namespace {

// Ignores case but does not trim: "dc" matches, " DC" does not. The look-ups ask this before they
// touch the list, so the answer for DC needs no row in it.
bool isDistrictOfColumbia(const QString &abbreviation)
{
    return abbreviation.compare(QLatin1String("DC"), Qt::CaseInsensitive) == 0;
}

} // namespace

AwardsStateDataSource::AwardsStateDataSource(AwardsHost &host, QObject *parent)
    : AwardTableController(host,
                           {QStringLiteral("AwardsStateDataSource"), QStringLiteral("fillInStateStats"),
                            QStringLiteral("dxcc Busy"), 1},
                           AwardWords::state(), parent)
{
    m_flags.checkLocation = optionValue(checkGridsOption);
    m_flags.anyBand = optionValue(anyBandOption);
    // During the base constructor a virtual call would not yet reach this class's overrides; from
    // this body it does.
    createModel();
}

AwardsStateDataSource::~AwardsStateDataSource()
{
    // Has to happen in this destructor: a load on the worker uses m_list, m_table and m_flags,
    // which are already destroyed when the base destructor runs.
    endListLoads();
}

QList<AwardTableController::Option> AwardsStateDataSource::options() const
{
    return {checkGridsOption, anyBandOption};
}

AwardsStateDataSource::Flags AwardsStateDataSource::flags() const
{
    // Hands out a copy, so a pass works with one set of options from start to end, whatever is
    // switched meanwhile.
    QMutexLocker locker(&m_flagsMutex);
    return m_flags;
}

void AwardsStateDataSource::applyOption(const Option &option, bool on)
{
    QMutexLocker locker(&m_flagsMutex);
    if (option.key == checkGridsOption.key)
        m_flags.checkLocation = on;
    else if (option.key == anyBandOption.key)
        m_flags.anyBand = on;
}

// ---- List load ----

void AwardsStateDataSource::loadStateAwards()
{
    // Busy from the moment of the call, not from when the worker gets to the job, so no pass slips
    // in between.
    setIdle(false);
    loadOnWorker([this] { loadStateAwardsNow(); });
}

bool AwardsStateDataSource::loadStateAwardsNow()
{
    setIdle(false);
    // A state's row names it and gives its two-letter abbreviation.
    const auto states = [](const QString &text) {
        // Counts the usable rows of a candidate file: a name that is not blank and, after
        // trimming, an abbreviation of two letters. "CA" counts, "C1" does not. Rejected lines are
        // not collected here; the parse of the chosen file logs them.
        const StateTable rows = StateCounting::parseList(text, nullptr);
        return qsizetype(std::count_if(rows.rows.cbegin(), rows.rows.cend(), [](const state_award &row) {
            const QString abbreviation = row.abbreviation.trimmed();
            return !row.state_name.trimmed().isEmpty() && abbreviation.size() == 2 && abbreviation.at(0).isLetter()
                   && abbreviation.at(1).isLetter();
        }));
    };
    const QString path = AwardListFile::checkedListPath(
        host().dataPath(), host().shippedDataFilesPath(), QStringLiteral("us_states.dat"), states,
        [this](const QString &fileName, const QString &reason) { host().shippedListInUse(fileName, reason); });
    if (path.isEmpty()) {
        // Without any list the table stays busy: every pass is refused.
        debugLog(QStringLiteral("AwardsStateDataSource:loadStateAwards:error:no us_states.dat in the data folder or "
                                "data_files"));
        return false;
    }
    QFile file(path);
    auto list = std::make_shared<StateTable>();
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("AwardsStateDataSource:loadStateAwards:error:[%1] file:[%2]")
                     .arg(file.errorString(), path));
    } else {
        QStringList rejected;
        *list = StateCounting::parseList(QString::fromUtf8(file.readAll()), &rejected);
        for (const QString &line : std::as_const(rejected))
            debugLog(QStringLiteral("AwardsStateDataSource:loadStateAwards:no abbreviation, line skipped:[%1]")
                         .arg(line));
    }
    m_list.store(list);
    // The list just stored may already be in use by a look-up on another thread, so a copy of it
    // is sorted.
    auto table = std::make_shared<StateTable>(*list);
    StateCounting::sort(*table, flags().sort);
    m_table.store(table);
    // Through the main queue, whose hand-over the thread checker sees.
    DispatchQueue::main()->async([self = QPointer(this)] {
        // The pointer is null when the object was destroyed before the main queue reached this
        // job.
        if (self)
            self->model().reload();
    });
    // Comes after both stores: idle lets a pass start, and a pass needs the new m_list.
    setIdle(true);
    return true;
}

// ---- The pass ----

std::optional<AwardTableController::PassResult> AwardsStateDataSource::countLog(const std::optional<QSOList> &snapshot,
                                                                               const AwardSearch &search)
{
    const Flags now = flags();
    StateCounting::Inputs inputs;
    inputs.search = search;
    inputs.sort = now.sort;
    inputs.anyBand = now.anyBand;
    if (now.checkLocation)
        inputs.stationLatitudeLongitude = std::make_pair(host().stationLatitude(), host().stationLongitude());
    inputs.cutShort = [this] { return passCutShort(); };
    // The shared pointer from load() lives until this statement ends, so the list survives the
    // whole count even if a load replaces m_list meanwhile. Without a snapshot the count gets a
    // null pointer.
    StateCounting::Result counted = StateCounting::count(*m_list.load(), snapshot ? &*snapshot : nullptr, inputs);
    const StateTable &table = counted.table;
    PassResult result;
    result.hadQsos = counted.hadQsos;
    result.cutShort = counted.cutShort;
    result.totals = {table.unitsWorked, table.unitsConfirmed};
    // The confirmed number alone picks the wording: 12 worked and 1 confirmed of 50 rows gives "12
    // out of 50 states worked, 1 state confirmed.", while 0 confirmed takes the plural.
    result.totalsText = (table.unitsConfirmed == 1 ? QStringLiteral("%1 out of %2 states worked, %3 state confirmed.")
                                                   : QStringLiteral("%1 out of %2 states worked, %3 states confirmed."))
                            .arg(table.unitsWorked)
                            .arg(table.rows.size())
                            .arg(table.unitsConfirmed);
    // Pads both numbers to two digits: 7 worked and 3 confirmed gives "WAS: 07/03".
    result.summaryText = QStringLiteral("WAS: %1/%2")
                             .arg(table.unitsWorked, 2, 10, QLatin1Char('0'))
                             .arg(table.unitsConfirmed, 2, 10, QLatin1Char('0'));
    // Moved out last, because table refers to counted.table and the texts above read it.
    m_table.store(std::make_shared<const StateTable>(std::move(counted.table)));
    return result;
}

// ---- Look-ups ----

bool AwardsStateDataSource::validUSStateAbbreviation(const QString &text) const
{
    if (text.isEmpty())
        return false;
    if (isDistrictOfColumbia(text))
        return true;
    // The look-up ignores case, as "ca" is searched as "CA", but surrounding blanks make it fail.
    return m_list.load()->index.contains(text.toUpper());
}

bool AwardsStateDataSource::validUSStateAbbreviation(const QString &text, qint32 dxcc) const
{
    if (text.isEmpty())
        return false;
    // DC is settled here whether or not the list has a row for it; any entity but 291 is refused.
    if (isDistrictOfColumbia(text))
        return dxcc == 291;
    const state_award *row = m_list.load()->find(text.toUpper());
    return row && row->dxcc == dxcc;
}

bool AwardsStateDataSource::validUSStateName(const QString &text) const
{
    if (text.isEmpty())
        return false;
    if (text.compare(QLatin1String("District of Columbia"), Qt::CaseInsensitive) == 0)
        return true;
    return m_list.load()->upperCaseNames.contains(text.toUpper());
}

// Checks the name against m_list but takes the abbreviation from m_table, so the current sort
// decides between rows of the same name.
QString AwardsStateDataSource::stateNameToAbbreviation(const QString &name) const
{
    if (!validUSStateName(name))
        return QString();
    // Holding the pointer keeps these rows alive through the loop while a pass may publish another
    // table.
    const std::shared_ptr<const StateTable> table = m_table.load();
    for (const state_award &row : table->rows) {
        if (row.state_name.compare(name, Qt::CaseInsensitive) == 0)
            return row.abbreviation;
    }
    return QString();
}

// ---- The table ----

QList<AwardColumn> AwardsStateDataSource::columns() const
{
    // The identifiers must match the branches in objectValue; a column without a branch there
    // shows empty cells.
    return {{QStringLiteral("abbreviation"), QStringLiteral("State"), QString()},
            {QStringLiteral("state_name"), QStringLiteral("Name"), QString()},
            {QStringLiteral("dxcc"), QStringLiteral("DXCC"), QString()},
            {QStringLiteral("worked"), QStringLiteral("Worked"), QString()},
            {QStringLiteral("sent"), QStringLiteral("Sent"), QString()},
            {QStringLiteral("received"), QStringLiteral("Received"), QString()},
            {QStringLiteral("bands_worked"), QStringLiteral("Bands Worked"), QString()},
            {QStringLiteral("bands_confirmed"), QStringLiteral("Bands Confirmed"), QString()},
            {QStringLiteral("confirmed_by"), QStringLiteral("Confirmed By"), QString()},
            {QStringLiteral("calls"), QStringLiteral("Calls"), QString()}};
}

int AwardsStateDataSource::shownRowCount() const { return int(m_shown->rows.size()); }

// Until the next call m_shown stays on one table, so row numbers keep their meaning while passes
// publish new ones.
void AwardsStateDataSource::adoptPublishedRows() { m_shown = m_table.load(); }

QString AwardsStateDataSource::objectValue(const QString &identifier, int rowIndex) const
{
    if (rowIndex < 0 || rowIndex >= shownRowCount())
        return {};
    const state_award &row = m_shown->rows.at(rowIndex);
    if (identifier == QLatin1String("abbreviation"))
        return row.abbreviation;
    if (identifier == QLatin1String("state_name"))
        return row.state_name;
    if (identifier == QLatin1String("dxcc"))
        return QString::number(row.dxcc);
    if (identifier == QLatin1String("worked"))
        return QString::number(row.worked);
    if (identifier == QLatin1String("sent"))
        return QString::number(row.sent);
    if (identifier == QLatin1String("received"))
        return QString::number(row.received);
    if (identifier == QLatin1String("calls")) {
        // The calls are a set without a stable order, so they are sorted to read the same each
        // time.
        QStringList calls = row.calls.values();
        calls.sort();
        return calls.join(QStringLiteral(", "));
    }
    if (identifier == QLatin1String("bands_worked"))
        return row.bands_worked;
    if (identifier == QLatin1String("bands_confirmed"))
        return row.bands_confirmed;
    if (identifier == QLatin1String("confirmed_by"))
        return row.confirmed_by;
    return {};
}

void AwardsStateDataSource::sortDescriptorsDidChange(const QString &identifier, bool ascending)
{
    // A sort change takes effect only between passes.
    if (!idle())
        return;
    {
        // The block frees the mutex before the copy and sort below. Later passes and loads read
        // this order through flags().
        QMutexLocker locker(&m_flagsMutex);
        m_flags.sort = {identifier, ascending};
    }
    auto sorted = std::make_shared<StateTable>(*m_table.load());
    StateCounting::sort(*sorted, {identifier, ascending});
    m_table.store(sorted);
    model().reload();
}

QSet<QString> AwardsStateDataSource::callsOfShownRow(int row) const
{
    return row >= 0 && row < shownRowCount() ? m_shown->rows.at(row).calls : QSet<QString>();
}

QStringList AwardsStateDataSource::keyColumns() const
{
    return {QStringLiteral("state_name"), QStringLiteral("abbreviation")};
}

// Received comes first in the pair, although the columns show Sent first. The row must be a shown
// one, as the range is not checked here.
std::pair<int, int> AwardsStateDataSource::receivedAndSentOfShownRow(int row) const
{
    const state_award &state = m_shown->rows.at(row);
    return {state.received, state.sent};
}
