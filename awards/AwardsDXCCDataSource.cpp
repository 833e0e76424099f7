/*
 * Loads the DXCC entity list, counts the log against it, and serves the result to the awards
 * table, the status look-ups and the report. A load publishes the uncounted list in m_list and a
 * first table in m_table; a pass counts from m_list and replaces m_table whole. The table view
 * reads m_shown instead, which changes only in adoptPublishedRows(). Options and sort order are
 * kept under m_optionsMutex and copied out for use, and drawn flags are cached under m_flagsMutex.
 * A list must be loaded before a pass can run, because refusePass() turns passes away while it is
 * empty.
 */
#include "awards/AwardsDXCCDataSource.h"

#include "awards/AwardListFile.h"
#include "awards/AwardTableModel.h"
#include "awards/AwardsHost.h"
#include "awards/DxccListFile.h"
#include "core/TextEncodings.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <algorithm>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QMetaObject>
#include <QFontDatabase>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>

// applyOption() tells the four options apart by their key alone, so each key has to stay unique
// among them.
const AwardTableController::Option AwardsDXCCDataSource::hideDeletedOption{
    QStringLiteral("hideDeletedEntitiesLogButton"), QStringLiteral("awards_dxcc_ignore_deleted_entities"),
    QStringLiteral("Hide Deleted Entities"),
    QStringLiteral("AwardsDXCCDataSource:hideDeletedEntitiesChanged:busy")};
const AwardTableController::Option AwardsDXCCDataSource::marathonOption{
    QStringLiteral("marathonButton"), QStringLiteral("awards_dxcc_marathon_entities"), QStringLiteral("Marathon"),
    QStringLiteral("AwardsDXCCDataSource:marathonChanged:busy")};
const AwardTableController::Option AwardsDXCCDataSource::currentOption{
    QStringLiteral("currentDXCCsButton"), QStringLiteral("awards_current_dxccs_only"),
    QStringLiteral("Current Entities Only"), QStringLiteral("AwardsDXCCDataSource:currentDXCCsButton:busy")};
const AwardTableController::Option AwardsDXCCDataSource::allBandsOption{
    QStringLiteral("allBandsButton"), QStringLiteral("awards_all_bands_valid"), QStringLiteral("All Bands"),
    QStringLiteral("AwardsDXCCDataSource:allBandsValidChanged:busy")};

AwardsDXCCDataSource::AwardsDXCCDataSource(AwardsHost &host, QObject *parent)
    : AwardTableController(host,
                           {QStringLiteral("AwardsDXCCDataSource"), QStringLiteral("fillInDXCCStats"),
                            QStringLiteral("already running"), 0},
                           AwardWords::dxcc(), parent)
{
    // The stored settings are copied into m_options once; from here on applyOption() keeps the
    // copy current, and loads and passes read it through dxccOptions().
    m_options.hideDeleted = optionValue(hideDeletedOption);
    m_options.marathon = optionValue(marathonOption);
    m_options.currentOnly = optionValue(currentOption);
    m_options.allBands = optionValue(allBandsOption);
    createModel();
}

AwardsDXCCDataSource::~AwardsDXCCDataSource()
{
    // Has to happen in this destructor: a load on the worker uses members of this class, and those
    // are already gone when the base destructor runs.
    endListLoads();
}

QList<AwardTableController::Option> AwardsDXCCDataSource::options() const
{
    return {hideDeletedOption, marathonOption, currentOption, allBandsOption};
}

QString AwardsDXCCDataSource::allBandsToolTip(bool on)
{
    return on ? QStringLiteral("Show all bands, not just valid DXCC bands")
              : QStringLiteral("Only 160, 80, 40, 30, 20, 17, 15, 12, 10 and 6 meter bands qualify");
}

DxccOptions AwardsDXCCDataSource::dxccOptions() const
{
    // The whole set is copied under the lock, so a load or pass works with one consistent set even
    // if an option is switched while it runs.
    QMutexLocker locker(&m_optionsMutex);
    return m_options;
}

DxccSortOrder AwardsDXCCDataSource::sortOrder() const
{
    QMutexLocker locker(&m_optionsMutex);
    return m_sort;
}

void AwardsDXCCDataSource::applyOption(const Option &option, bool on)
{
    {
        // The lock covers only the change of the flag. It is released before the signal below,
        // because a slot that calls dxccOptions() on this thread would otherwise block on the
        // non-recursive mutex.
        QMutexLocker locker(&m_optionsMutex);
        if (option.key == hideDeletedOption.key)
            m_options.hideDeleted = on;
        else if (option.key == marathonOption.key)
            m_options.marathon = on;
        else if (option.key == currentOption.key)
            m_options.currentOnly = on;
        else if (option.key == allBandsOption.key)
            m_options.allBands = on;
    }
    // Only the All Bands button has a tool tip that depends on its state, so it is the only option
    // that announces a new one.
    if (option.key == allBandsOption.key) {
        debugLog(QStringLiteral("AwardsDXCCDataSource:allBandsValidChanged:_allBandsValid:%1")
                     .arg(on ? QStringLiteral("YES") : QStringLiteral("NO")));
        emit optionToolTipChanged(option.name, allBandsToolTip(on));
    }
}

// ---- List load ----

QString AwardsDXCCDataSource::listPath() const
{
    // An entity's row has its name and a number above 0.
    const auto entities = [](const QString &text) {
        const QList<dxcc_award> rows = DxccListFile::parse(text);
        // Counts the usable rows of a candidate file: a row numbered 0, or one whose name is only
        // spaces, does not count.
        return qsizetype(std::count_if(rows.cbegin(), rows.cend(), [](const dxcc_award &row) {
            return row.dxcc_id > 0 && !row.dxcc_name.trimmed().isEmpty();
        }));
    };
    // The data folder and the shipped folder are both offered, together with the row counter
    // above. An empty path means that no list was found, which loadDXCCAwardsNow() reports as a
    // failure.
    return AwardListFile::checkedListPath(host().dataPath(), host().shippedDataFilesPath(),
                                          QStringLiteral("dxccnumeric_1.dat"), entities,
                                          [this](const QString &fileName, const QString &reason) {
                                              host().shippedListInUse(fileName, reason);
                                          });
}

void AwardsDXCCDataSource::loadDXCCAwards()
{
    // The lambda holds a plain pointer to this object, which is why the destructor ends list loads
    // first. The load's true or false is dropped here; call loadDXCCAwardsNow() directly to get
    // it.
    loadOnWorker([this] { loadDXCCAwardsNow(); });
}

// Builds a new list, publishes it, then publishes a first table made from it, and declares the
// source idle last. The result is true only when at least one row was read. A file that cannot be
// opened, or that has no valid row, gives an empty list and false; the source still turns idle,
// but refusePass() then refuses its passes.
bool AwardsDXCCDataSource::loadDXCCAwardsNow()
{
    const QString path = listPath();
    if (path.isEmpty()) {
        // Without any list the table stays busy: every pass is refused.
        debugLog(QStringLiteral("AwardsDXCCDataSource:loadDXCCAwards:error:no dxccnumeric_1.dat in the data folder "
                                "or data_files"));
        return false;
    }
    QFile file(path);
    // Filled in private and published only when complete, so a reader on another thread sees
    // either the earlier list or this one, not a half-read file.
    auto list = std::make_shared<DxccTable>();
    int lineCount = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("AwardsDXCCDataSource:loadDXCCAwards:error:[%1] file:[%2]").arg(file.errorString(), path));
    } else {
        const QString text = QString::fromUtf8(file.readAll());
        lineCount = int(text.split(QLatin1Char('\n')).size());
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            std::optional<dxcc_award> row = DxccListFile::parseLine(line);
            if (!row)
                continue;
            // Only a line with all its fields gets its prefixes from the host; a shorter one keeps
            // what parseLine() gave it.
            if (DxccListFile::hasAllFields(line))
                row->prefix = host().getDXCCPrefixList(row->dxcc_id);
            // Both indexes must be filled before the append: the current size is the position the
            // row is about to take, 0 for the first row, and the name has to be read before the
            // row is moved away.
            list->byNumber.insert(row->dxcc_id, int(list->rows.size()));
            // The name is stored in upper case, so a look-up by name must use upper case as well.
            list->byName.insert(row->dxcc_name.toUpper(), int(list->rows.size()));
            list->rows.append(std::move(*row));
        }
    }
    debugLog(QStringLiteral("AwardsDXCCDataSource:loadDXCCAwards: %1 DXCC entities loaded.").arg(lineCount));
    // Later passes start from this list, and getDXCCName(), dxccValidForDate() and flagForISO()
    // look entities up in it.
    m_list.store(list);
    if (list->rows.isEmpty()) {
        debugLog(QStringLiteral("AwardsDXCCDataSource:filterAndResetDXCCAwards:_full_dxcc_award_array is empty"));
        debugLog(QStringLiteral("AwardsDXCCDataSource:loadDXCCAwards:Could not load Specific DXCC Alarm popup"));
    } else {
        // Gives the view and the status look-ups a table under the current options and sort order
        // without waiting for a pass. It is sorted before it is stored, because a published table
        // is shared with readers and must not change.
        auto table = std::make_shared<DxccTable>(DxccCountingPass::resetTable(*list, dxccOptions()));
        DxccCountingPass::sortShown(*table, sortOrder());
        m_table.store(table);
        QStringList current;
        for (const dxcc_award &row : std::as_const(list->rows)) {
            // The alarm popup offers only current entities, so deleted and provisional ones are
            // left out.
            if (!row.deleted && !row.provisional)
                current.append(row.dxcc_name);
        }
        // The load may run on a worker, while the popup and the model belong to this object's
        // thread, so this part is queued there. The names are captured by value because the local
        // list is gone by then, and Qt drops the call if this object is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, current] {
                host().loadDXCCPopupFromArray(current);
                debugLog(QStringLiteral("AwardsDXCCDataSource:loadDXCCAwards:Specific DXCC Alarm popup loaded with %1 "
                                        "dxccs")
                             .arg(current.size()));
                model().reload();
            },
            Qt::QueuedConnection);
    }
    {
        QMutexLocker locker(&m_flagsMutex);
        m_flags.clear();
    }
    // Must stay last: an idle source may start a pass, and that pass needs the list and table
    // stored above.
    setIdle(true);
    return !list->rows.isEmpty();
}

// ---- The pass ----

bool AwardsDXCCDataSource::refusePass() const
{
    // An empty list would give a pass nothing to count, and its result would replace the published
    // table with an empty one.
    if (!m_list.load()->rows.isEmpty())
        return false;
    debugLog(QStringLiteral("AwardsDXCCDataSource:fillInDXCCStats:_full_dxcc_award_array not loaded"));
    return true;
}

// Gathers the inputs, lets DxccCountingPass do the counting, then turns its totals into texts and
// publishes the table. An absent snapshot is passed on as a null pointer, which keeps it distinct
// from a log with no contacts.
std::optional<AwardTableController::PassResult> AwardsDXCCDataSource::countLog(const std::optional<QSOList> &snapshot,
                                                                              const AwardSearch &search)
{
    DxccCountingPass::Inputs inputs;
    inputs.options = dxccOptions();
    inputs.search = search;
    // Set on the pass's own copy of the search, and after the assignment above, which would
    // overwrite it.
    inputs.search.satelliteMatchesByBand = true;
    inputs.sort = sortOrder();
    // Read once, so a pass that runs across New Year keeps to one year.
    inputs.year = QDate::currentDate().year();
    // A callback and not a value, so that the count can ask again while it runs and stop early.
    inputs.cutShort = [this] { return passCutShort(); };
    inputs.prefixList = [this](int dxcc) { return host().getDXCCPrefixList(dxcc); };
    // The temporary shared pointer from load() lives until this whole statement ends, so the list
    // stays alive during the count even if a new load replaces it.
    DxccCountingPass::Result counted =
        DxccCountingPass::count(*m_list.load(), snapshot ? &*snapshot : nullptr, inputs);
    if (counted.cutShort)
        debugLog(QStringLiteral("AwardsDXCCDataSource:fillInDXCCStats:dataBaseBusy"));
    const DxccTable &table = counted.table;
    PassResult result;
    result.hadQsos = counted.hadQsos;
    result.cutShort = counted.cutShort;
    result.totals = {table.entitiesWorked, table.entitiesConfirmed};
    // The "out of" figure is the number of rows shown under the current options, not the length of
    // the full list. The challenge figures are padded to three digits: 45 and 7 read 045/007,
    // while 1234 stays as it is.
    result.totalsText = QStringLiteral("%1 out of %2 worked, %3 confirmed. DXCC Challenge: %4/%5")
                            .arg(table.entitiesWorked)
                            .arg(table.shown.size())
                            .arg(table.entitiesConfirmed)
                            .arg(table.challengeWorked, 3, 10, QLatin1Char('0'))
                            .arg(table.challengeConfirmed, 3, 10, QLatin1Char('0'));
    result.summaryText = QStringLiteral("DXCC: %1/%2")
                             .arg(table.entitiesWorked, 3, 10, QLatin1Char('0'))
                             .arg(table.entitiesConfirmed, 3, 10, QLatin1Char('0'));
    // The table is moved out here, so the totals and texts above, which read it through a
    // reference, have to be finished first.
    m_table.store(std::make_shared<const DxccTable>(std::move(counted.table)));
    return result;
}

// ---- Look-ups ----

qint32 AwardsDXCCDataSource::getFastDxccStatus(qint32 dxcc) const
{
    // Holding the shared pointer keeps the row valid until its status is read, even if a pass
    // publishes a new table meanwhile. Both an empty table and an entity without a row give 0.
    const std::shared_ptr<const DxccTable> table = m_table.load();
    if (table->rows.isEmpty()) {
        debugLog(QStringLiteral("AwardsDXCCDataSource:getDxccStatus:filtered_dxcc_award_array not loaded yet"));
        return 0;
    }
    const dxcc_award *row = table->forNumber(dxcc);
    return row ? row->dxcc_status : 0;
}

QString AwardsDXCCDataSource::getDXCCName(qint32 dxcc) const
{
    const dxcc_award *row = m_list.load()->forNumber(dxcc);
    return row ? row->dxcc_name : QStringLiteral("Unknown DXCC");
}

std::optional<dxcc_award> AwardsDXCCDataSource::getDXCCAwardById(qint32 dxcc) const
{
    const std::shared_ptr<const DxccTable> table = m_table.load();
    const dxcc_award *row = table->forNumber(dxcc);
    // Returns a copy, since a pointer into the table would be good only as long as this snapshot
    // is held.
    return row ? std::optional<dxcc_award>(*row) : std::nullopt;
}

bool AwardsDXCCDataSource::dxccValidForDate(qint32 dxcc, const QDateTime &date) const
{
    const dxcc_award *row = m_list.load()->forNumber(dxcc);
    return row ? row->validForDate(date) : true;
}

// Finds the entity by name and returns its flag from the cache, or draws and caches it. An unknown
// entity, or one whose code is shorter than two characters, gives a null image.
QImage AwardsDXCCDataSource::flagForISO(const QString &entityName) const
{
    const std::shared_ptr<const DxccTable> list = m_list.load();
    const dxcc_award *row = list->forName(entityName);
    if (!row || row->iso.size() < 2)
        return {};
    {
        // The lock is not held while drawing, so a slow drawing does not hold up other callers.
        // Two threads may then draw the same flag; the later insert simply replaces an equal
        // image.
        QMutexLocker locker(&m_flagsMutex);
        if (const auto it = m_flags.constFind(row->iso); it != m_flags.cend())
            return it.value();
    }
    // A code of exactly two characters is turned into its flag emoji; anything longer is taken as
    // the text to draw.
    const QString text = row->iso.size() == 2 ? TextEncodings::emojiFlagForISOCountryCode(row->iso) : row->iso;
    const QImage image = emojiImage(text);
    QMutexLocker locker(&m_flagsMutex);
    m_flags.insert(row->iso, image);
    return image;
}

bool AwardsDXCCDataSource::emojiFlagsDrawable()
{
    // Asks for the same family that emojiImage() draws with. Without it Qt substitutes another
    // font, which may show the letters of the pair instead of a flag.
    return QFontDatabase::hasFamily(QStringLiteral("Noto Color Emoji"));
}

QImage AwardsDXCCDataSource::emojiImage(const QString &text)
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared first; an empty text then gives a
    // fully transparent image.
    image.fill(Qt::transparent);
    if (text.isEmpty())
        return image;
    QPainter painter(&image);
    // A colour emoji font draws the regional-indicator pair as a flag.
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(100);
    painter.setFont(font);
    const QRect bounds = image.rect().adjusted(2, 2, -2, -2);
    const QFontMetrics metrics(font);
    const int height = metrics.boundingRect(bounds, Qt::AlignHCenter | Qt::TextWordWrap, text).height();
    QRect drawn = bounds;
    // Centres the text by its measured height and moves it 13 pixels down. The bounds start at 2
    // and are 124 high, so a text 100 high starts at 2 + 12 + 13 = 27. setTop() leaves the bottom
    // edge where it is.
    drawn.setTop(bounds.top() + (bounds.height() - height) / 2 + 13);
    painter.drawText(drawn, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    return image;
}

// ---- The table ----

QList<AwardColumn> AwardsDXCCDataSource::columns() const
{
    // The identifiers tie the table together: objectValue() has a branch for each of them but the
    // flag, which imageValue() serves. A new column without a branch there would show empty cells.
    return {{QStringLiteral("flag"), QString(), QString()},
            {QStringLiteral("dxcc_id"), QStringLiteral("DXCC"), QString()},
            {QStringLiteral("prefix"), QStringLiteral("Prefix"), QString()},
            {QStringLiteral("dxcc_name"), QStringLiteral("Entity"), QString()},
            {QStringLiteral("worked"), QStringLiteral("Worked"), QString()},
            {QStringLiteral("sent"), QStringLiteral("Sent"), QString()},
            {QStringLiteral("received"), QStringLiteral("Received"), QString()},
            {QStringLiteral("bands_worked"), QStringLiteral("Bands Worked"), QStringLiteral("Challenge Bands Worked")},
            {QStringLiteral("bands_confirmed"), QStringLiteral("Bands Confirmed"),
             QStringLiteral("Challenge Bands Confirmed")},
            {QStringLiteral("bands_unconfirmed"), QStringLiteral("Bands Unconfirmed"), QString()},
            {QStringLiteral("bands_worked_unconfirmed"), QStringLiteral("Worked Unconfirmed"), QString()},
            {QStringLiteral("modes_worked"), QStringLiteral("Modes Worked"), QString()},
            {QStringLiteral("modes_confirmed"), QStringLiteral("Modes Confirmed"), QString()},
            {QStringLiteral("confirmed_by"), QStringLiteral("Confirmed By"), QString()},
            {QStringLiteral("calls"), QStringLiteral("Calls"), QString()},
            {QStringLiteral("dxcc_comment"), QStringLiteral("Comment"), QString()},
            {QStringLiteral("start_date"), QStringLiteral("Start"), QString()},
            {QStringLiteral("end_date"), QStringLiteral("End"), QString()}};
}

int AwardsDXCCDataSource::shownRowCount() const { return int(m_shown->shown.size()); }

// The view moves to the newest table only here, so row numbers keep their meaning while a pass
// publishes in the background.
void AwardsDXCCDataSource::adoptPublishedRows() { m_shown = m_table.load(); }

QString AwardsDXCCDataSource::objectValue(const QString &identifier, int rowIndex) const
{
    // A row outside the shown table gives an empty text, as an unknown identifier does at the end.
    if (rowIndex < 0 || rowIndex >= shownRowCount())
        return {};
    const dxcc_award &row = m_shown->shownRow(rowIndex);
    // Formatted in UTC, so a start at midnight UTC on 1 January shows that day and not 31 December
    // on a computer west of Greenwich.
    static const auto day = [](const QDateTime &date) { return date.toUTC().toString(QStringLiteral("yyyy-MM-dd")); };
    // Padded to three digits, so entity 6 shows as 006 and 291 stays 291.
    if (identifier == QLatin1String("dxcc_id"))
        return QStringLiteral("%1").arg(row.dxcc_id, 3, 10, QLatin1Char('0'));
    if (identifier == QLatin1String("prefix"))
        return row.prefix;
    if (identifier == QLatin1String("dxcc_name"))
        return row.dxcc_name;
    if (identifier == QLatin1String("dxcc_comment"))
        return row.dxcc_comment;
    if (identifier == QLatin1String("worked"))
        return QString::number(row.worked);
    if (identifier == QLatin1String("sent"))
        return QString::number(row.sent);
    if (identifier == QLatin1String("received"))
        return QString::number(row.received);
    if (identifier == QLatin1String("calls")) {
        // A QSet has no fixed order; sorting keeps the cell's text the same from one reading to
        // the next.
        QStringList calls = row.calls.values();
        calls.sort();
        return calls.join(QStringLiteral(", "));
    }
    if (identifier == QLatin1String("bands_worked"))
        return row.bands_worked;
    if (identifier == QLatin1String("bands_confirmed"))
        return row.bands_confirmed;
    if (identifier == QLatin1String("bands_unconfirmed"))
        return row.bands_unconfirmed;
    if (identifier == QLatin1String("bands_worked_unconfirmed"))
        return row.bands_worked_unconfirmed;
    if (identifier == QLatin1String("modes_worked"))
        return row.modes_worked;
    if (identifier == QLatin1String("modes_confirmed"))
        return row.modes_confirmed;
    if (identifier == QLatin1String("confirmed_by"))
        return row.confirmed_by;
    // An entity without a start or end date shows an empty cell.
    if (identifier == QLatin1String("start_date"))
        return row.start_date.isValid() ? day(row.start_date) : QString();
    if (identifier == QLatin1String("end_date"))
        return row.end_date.isValid() ? day(row.end_date) : QString();
    return {};
}

QVariant AwardsDXCCDataSource::imageValue(const QString &identifier, int rowIndex) const
{
    if (identifier != QLatin1String("flag") || rowIndex < 0 || rowIndex >= shownRowCount())
        return {};
    const QImage flag = host().flagImage(m_shown->shownRow(rowIndex).dxcc_name, QStringLiteral("Awards"));
    // Scaled to 20 pixels high with the proportions kept, so a 128 by 128 image becomes 20 by 20.
    // A missing flag gives an empty variant and not a null image.
    return flag.isNull() ? QVariant() : QVariant(flag.scaledToHeight(20, Qt::SmoothTransformation));
}

QColor AwardsDXCCDataSource::textColor(const QString &identifier, int row, bool selected) const
{
    if (row < 0 || row >= shownRowCount())
        return {};
    // Only the confirmed and the worked-but-unconfirmed columns have colours of their own here;
    // the base class decides for the rest.
    if (identifier == QLatin1String("bands_confirmed") || identifier == QLatin1String("modes_confirmed"))
        return confirmedColour(selected);
    if (identifier == QLatin1String("bands_worked_unconfirmed"))
        return unconfirmedColour(selected);
    return AwardTableController::textColor(identifier, row, selected);
}

void AwardsDXCCDataSource::sortDescriptorsDidChange(const QString &identifier, bool ascending)
{
    {
        QMutexLocker locker(&m_optionsMutex);
        // Stored before the idle check, so the choice is kept for later loads and passes even when
        // nothing is sorted now.
        m_sort = {identifier, ascending};
    }
    // A pass publishes its own rows sorted by the new order; between passes
    // the sorted copy is published here.
    if (!idle())
        return;
    // Sorts a copy, because the published table may be in use by the view, a report or a look-up
    // on another thread.
    auto sorted = std::make_shared<DxccTable>(*m_table.load());
    DxccCountingPass::sortShown(*sorted, {identifier, ascending});
    m_table.store(sorted);
    model().reload();
}

QSet<QString> AwardsDXCCDataSource::callsOfShownRow(int row) const
{
    return row >= 0 && row < shownRowCount() ? m_shown->shownRow(row).calls : QSet<QString>();
}

QStringList AwardsDXCCDataSource::keyColumns() const
{
    return {QStringLiteral("dxcc_id"), QStringLiteral("dxcc_name")};
}

std::pair<int, int> AwardsDXCCDataSource::receivedAndSentOfShownRow(int row) const
{
    const dxcc_award &award = m_shown->shownRow(row);
    // Received comes first and sent second, the reverse of the column order; both are ints, so a
    // swap would compile unnoticed.
    return {award.received, award.sent};
}

// ---- The report ----

QString AwardsDXCCDataSource::writeReport(const DxccTable &table, const QString &path, DxccReport::Form form)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // export leaves an earlier report at this path untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        debugLog(QStringLiteral("exportReport: Failed to open report file, Error:%1(%2) path:%3")
                     .arg(file.errorString())
                     .arg(int(file.error()))
                     .arg(path));
        return QStringLiteral("The report file could not be created: %1").arg(file.errorString());
    }
    debugLog(QStringLiteral("dxccReport: exporting %1 DXCCs to path:%2").arg(table.shown.size()).arg(path));
    file.write(DxccReport::text(table, form).toUtf8());
    // Also catches a failed write() above, since QSaveFile remembers a write error and then
    // refuses to commit. The empty text returned below means success.
    if (!file.commit())
        return QStringLiteral("The report file could not be written: %1").arg(file.errorString());
    return {};
}

// Writes the report on a background queue and calls done on the main queue, with an empty text on
// success. If this object is destroyed before then, done is not called, though the file may still
// have been written.
void AwardsDXCCDataSource::dxccReport(const QString &path, DxccReport::Form form,
                                      std::function<void(const QString &error)> done)
{
    // The rows the table shows now, whole; a pass running meanwhile
    // publishes its own and leaves these alone.
    const std::shared_ptr<const DxccTable> shown = m_shown;
    QPointer<AwardsDXCCDataSource> self(this);
    // The lambda captures no plain this: the table is kept alive by its shared pointer and
    // writeReport() needs no object, so the export can finish after the source is gone.
    DispatchQueue::global()->async([self, shown, path, form, done = std::move(done)] {
        const QString error = writeReport(*shown, path, form);
        // The source may be gone by then: asked on the main queue, where it dies.
        DispatchQueue::main()->async([self, done, error] {
            // An empty done is allowed and skipped, for a caller that does not want the outcome.
            if (self && done)
                done(error);
        });
    });
}
