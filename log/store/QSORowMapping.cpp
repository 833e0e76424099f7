/*
 * Moves contacts between QSOObject and the rows of qso_table_v008. One fixed order of 61 columns
 * ties everything together: columnNames gives it to the SQL, readRow reads by it and bindColumn
 * writes by it, so a change in one must be made in all. Statements are prepared at first use, kept
 * for later calls and reset after each run, until finalizeStatements releases them. Failures pass
 * through failureDetail, which reads the connection's latest error and so has to run before the
 * next SQLite call.
 */
#include "log/store/QSORowMapping.h"

#include "core/UserAlert.h"
#include "log/store/QSODatabase.h"
#include "log/store/QSOTextInterner.h"
#include "records/QSOSharedText.h"
#include "platform/DebugLog.h"

#include <sqlite3.h>

#include <cmath>

namespace {

using TextField = QSOObject::TextField;

// 33 texts, 12 dates and numbers, 15 more texts and the distance make 61. Each column also has a
// bit in a 64-bit mask, which leaves room for three more.
constexpr int kColumnCount = 61;
constexpr int kFirstDateColumn = 33;
constexpr int kFirstLaterTextColumn = 45;
constexpr int kDistanceColumn = 60;
// In seconds, the unit in which the table holds its dates.
constexpr double kOneDay = 86400.0;

// Columns 0–32, then 45–59, with the field each fills.
constexpr TextField kEarlyTexts[] = {
    TextField::call,         TextField::first_name,   TextField::last_name,      TextField::my_grid,
    TextField::my_call,      TextField::my_rig,       TextField::street,         TextField::city,
    TextField::county,       TextField::state,        TextField::postal_country, TextField::zip,
    TextField::grid,         TextField::dxcc_country, TextField::iota,           TextField::sota,
    TextField::cq_zone,      TextField::itu,          TextField::ten_ten,        TextField::email,
    TextField::url,          TextField::mode,         TextField::band_rx,        TextField::band_tx,
    TextField::rst_sent,     TextField::rst_received, TextField::qsl_via,        TextField::qsl_sent,
    TextField::qsl_received, TextField::srx,          TextField::stx,            TextField::comments,
    TextField::satellite,
};
// The position in these arrays is the column: the first entry here is column 45, the last is
// column 59. Moving an entry changes which field a column is read into and written from.
constexpr TextField kLaterTexts[] = {
    TextField::contest_id, TextField::my_sota,     TextField::skcc,      TextField::pota,
    TextField::my_pota,    TextField::wwff,        TextField::my_wwff,   TextField::sig,
    TextField::my_sig,     TextField::sig_info,    TextField::my_sig_info, TextField::ext_val_1,
    TextField::ext_val_2,  TextField::ext_val_3,   TextField::ext_val_4,
};
// These catch an entry added or dropped without moving the column limits; two entries swapped
// would still compile.
static_assert(std::size(kEarlyTexts) == kFirstDateColumn);
static_assert(std::size(kLaterTexts) == kDistanceColumn - kFirstLaterTextColumn);

// Fields whose values repeat across a whole log (the own station's, modes
// and bands, and what the callbook gives of a station worked again and
// again: its name, address and references); only these are shared through
// the interner, so nearly unique texts (comments, stamps, serial numbers)
// cost no lookup.
bool isRepetitive(TextField field)
{
    // The choice affects sharing, not the value read: a field not listed here gets a text of its
    // own from readText.
    switch (field) {
    case TextField::call:
    case TextField::first_name:
    case TextField::last_name:
    case TextField::street:
    case TextField::city:
    case TextField::zip:
    case TextField::email:
    case TextField::url:
    case TextField::iota:
    case TextField::sota:
    case TextField::ten_ten:
    case TextField::skcc:
    case TextField::pota:
    case TextField::wwff:
    case TextField::my_grid:
    case TextField::my_call:
    case TextField::my_rig:
    case TextField::county:
    case TextField::state:
    case TextField::postal_country:
    case TextField::grid:
    case TextField::dxcc_country:
    case TextField::cq_zone:
    case TextField::itu:
    case TextField::mode:
    case TextField::band_rx:
    case TextField::band_tx:
    case TextField::rst_sent:
    case TextField::rst_received:
    case TextField::qsl_via:
    case TextField::qsl_sent:
    case TextField::qsl_received:
    case TextField::satellite:
    case TextField::contest_id:
    case TextField::my_sota:
    case TextField::my_pota:
    case TextField::my_wwff:
    case TextField::sig:
    case TextField::my_sig:
    case TextField::my_sig_info:
    case TextField::ext_val_1:
    case TextField::ext_val_2:
    case TextField::ext_val_3:
        return true;
    default:
        return false;
    }
}

// Whether bytes are well-formed UTF-8 (no overlongs, surrogates or values
// above U+10FFFF); ASCII runs are skipped quickly.
bool isValidUtf8(const unsigned char *bytes, int length)
{
    int i = 0;
    while (i < length) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The smallest code point that needs this many bytes; a lower result means an overlong
        // form. The bytes C0 80 decode to 0, below 0x80, and are refused.
        int extra;
        unsigned int minimum;
        unsigned int codePoint;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1, minimum = 0x80, codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, minimum = 0x800, codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, minimum = 0x10000, codePoint = lead & 0x07;
        } else {
            // Reached by a continuation byte without a lead (0x80 to 0xBF) and by leads from 0xF8
            // up.
            return false;
        }
        // A sequence cut off by the end is refused before its bytes are read: a three-byte lead at
        // index 0 of a 2-byte value gives 0 + 2 >= 2.
        if (i + extra >= length)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = bytes[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 << 6 | 0x29 gives
            // 0xE9.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Checked on the finished value: ED A0 80 gives 0xD800, a surrogate, and F4 90 80 80 gives
        // 0x110000, past the last code point.
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// NULL reads as the empty text, invalid UTF-8 as an absent one.
QString readText(sqlite3_stmt *statement, int column)
{
    // Empty but not null: bindText writes the two differently, as "" and as NULL. Made once, since
    // many fields of a row are empty.
    static const QString empty = QStringLiteral("");
    const auto *bytes = sqlite3_column_text(statement, column);
    // Asked after sqlite3_column_text, which may convert the value: the length is then that of the
    // UTF-8 bytes just returned.
    const int length = bytes ? sqlite3_column_bytes(statement, column) : 0;
    if (length == 0)
        return empty;
    if (!isValidUtf8(bytes, length))
        return QString();
    // Copies the bytes, which belong to SQLite and are gone once the statement is stepped or
    // reset.
    return QString::fromUtf8(reinterpret_cast<const char *>(bytes), length);
}

// The interner's shared text of a non-empty, well-formed value; null for
// any other, which readText then reads. A value seen before is well-formed
// (the interner keeps no other), so only new ones are checked.
const QSOSharedText *sharedTextOf(sqlite3_stmt *statement, int column, QSOTextInterner &interner)
{
    const auto *bytes = sqlite3_column_text(statement, column);
    const int length = bytes ? sqlite3_column_bytes(statement, column) : 0;
    if (length == 0)
        return nullptr;
    const char *utf8 = reinterpret_cast<const char *>(bytes);
    // Looked up by the raw bytes, so a repeated value costs neither a UTF-8 check nor a new
    // QString.
    if (const QSOSharedText *known = interner.knownText(utf8, length))
        return known;
    if (!isValidUtf8(bytes, length))
        return nullptr;
    return interner.sharedText(utf8, length);
}

void bindText(sqlite3_stmt *statement, int parameter, const QString &text)
{
    // Tested before isEmpty, which is true for a null text as well and would store "" in place of
    // NULL.
    if (text.isNull()) {
        sqlite3_bind_null(statement, parameter);
        return;
    }
    // Most fields of a contact are empty: bound without a conversion.
    if (text.isEmpty()) {
        sqlite3_bind_text(statement, parameter, "", 0, SQLITE_STATIC);
        return;
    }
    // The converted bytes die when this function returns, before the statement is stepped, so
    // SQLITE_TRANSIENT makes SQLite take its own copy. The literal above lives on and needs none.
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, parameter, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// An invalid date is stored as 0, which readRow turns back into an invalid date.
double secondsOf(const QDateTime &date)
{
    return date.isValid() ? double(date.toMSecsSinceEpoch()) / 1000.0 : 0.0;
}

// Rounds to the nearest millisecond, as a fraction is seldom exact in a double: 1.005 * 1000 comes
// out just under 1005 and would be cut to 1004.
QDateTime dateOf(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), Qt::UTC);
}

} // namespace

QSORowMapping::QSORowMapping(sqlite3 *db)
    : m_db(db)
{
}

// Releases the statements but does not close the connection, which the constructor was handed
// already made.
QSORowMapping::~QSORowMapping()
{
    finalizeStatements();
}

// The index of a name in this list is its column number, used for the SELECT, INSERT and UPDATE
// texts and for the bits of columnBits. The list is built once, at the first call.
const QStringList &QSORowMapping::columnNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (TextField field : kEarlyTexts)
            list.append(QSOObject::textFieldName(field));
        // Columns 33 to 44, in the order of the cases in bindColumn and of the reads in readRow.
        // Note that tx_frequency (37) stands before rx_frequency (38).
        for (const char *name : {"qso_start", "qso_done", "latitude", "longitude", "tx_frequency",
                                 "rx_frequency", "azimuth", "elevation", "power", "srx_numeric",
                                 "stx_numeric", "dxcc_id"})
            list.append(QString::fromLatin1(name));
        for (TextField field : kLaterTexts)
            list.append(QSOObject::textFieldName(field));
        list.append(QStringLiteral("distance"));
        return list;
    }();
    return names;
}

// Turns column names into the mask that updateColumns takes: "call" sets bit 0, "qso_start" bit 33
// and "distance" bit 60. Names are matched exactly, and an unknown one adds no bit.
quint64 QSORowMapping::columnBits(const QStringList &names)
{
    quint64 bits = 0;
    for (const QString &name : names) {
        const qsizetype column = columnNames().indexOf(name);
        if (column >= 0)
            bits |= quint64(1) << column;
    }
    return bits;
}

// Reads one contact by its key. A key without a row still returns a contact, carrying the key but
// no values from the table; nothing is returned when the statement cannot be prepared or its step
// fails.
std::optional<QSOObject> QSORowMapping::initWithPrimaryKey(qint64 key, QSODatabase *owner)
{
    QSOObject qso(key, owner);
    if (!m_initStatement
        && !prepare(&m_initStatement,
                    QStringLiteral("SELECT %1 FROM qso_table_v008 WHERE pk=?").arg(columnNames().join(QLatin1Char(','))))) {
        const int result = sqlite3_errcode(m_db);
        reportFailure(QStringLiteral("initWithPrimaryKey:sqlite3_prepare_v2:Error:"), failureDetail(result),
                      QStringLiteral("initWithPrimaryKey:sqlite3_prepare_v2:Error:") + failureDetail(result), true);
        return std::nullopt;
    }
    sqlite3_bind_int64(m_initStatement, 1, key);
    const int result = sqlite3_step(m_initStatement);
    // The values must be read before the reset below, which ends the row. A single contact has
    // nothing to share its texts with, hence no interner.
    if (result == SQLITE_ROW)
        readRow(m_initStatement, 0, qso, nullptr);
    // Done on every outcome, so the statement does not keep its read open and can be bound again
    // for the next key.
    sqlite3_reset(m_initStatement);
    if (result == SQLITE_DONE) {
        debugLog(QStringLiteral("QSOObject:initWithPrimaryKey: primary key:[%1] no data returned").arg(key));
        return qso;
    }
    if (result != SQLITE_ROW) {
        debugLog(QStringLiteral("QSOObject:initWithPrimaryKey:error:[%1]").arg(result));
        return std::nullopt;
    }
    return qso;
}

// Adds the contact as a new row and gives it the key of that row. A contact without a call is
// refused before anything is changed; after that check the owner is set, even if the insert then
// fails.
bool QSORowMapping::insertIntoDatabase(QSOObject &qso, QSODatabase *owner)
{
    if (qso.call().isEmpty())
        return false;
    qso.setDatabase(owner);
    if (!m_insertStatement) {
        QStringList placeholders;
        // One placeholder per column and none for pk, so parameter n holds column n - 1, as
        // bindRow numbers them.
        for (int i = 0; i < kColumnCount; ++i)
            placeholders.append(QStringLiteral("?"));
        if (!prepare(&m_insertStatement, QStringLiteral("INSERT INTO qso_table_v008 (%1) VALUES(%2)")
                                             .arg(columnNames().join(QLatin1Char(',')),
                                                  placeholders.join(QLatin1Char(','))))) {
            const QString detail = failureDetail(sqlite3_errcode(m_db));
            reportFailure(QStringLiteral("insertIntoDatabase:sqlite3_prepare_v2:Error:"), detail,
                          QStringLiteral("insertIntoDatabase:sqlite3_prepare_v2:Error:") + detail, true);
            return false;
        }
    }
    bindRow(m_insertStatement, qso);
    const int result = sqlite3_step(m_insertStatement);
    bool inserted = false;
    if (result == SQLITE_DONE) {
        // The statement names no pk, so the key comes from SQLite. It is read right after the
        // step, before another insert on this connection replaces it.
        qso.setPrimaryKey(sqlite3_last_insert_rowid(m_db));
        qso.setQSOConfirmedByBitField();
        inserted = true;
    } else {
        // Built before the reset, while the connection's message still belongs to the failed step.
        const QString detail = failureDetail(result) + QStringLiteral(", please re-open log");
        reportFailure(QStringLiteral("insertIntoDatabase:sqlite3_step:Error:"), detail,
                      QStringLiteral("insertIntoDatabase:sqlite3_step:Error:") + detail, true);
    }
    // A reset keeps the bound values; that does no harm, as bindRow sets all 61 again before the
    // next insert.
    sqlite3_reset(m_insertStatement);
    return inserted;
}

// Writes all columns of a contact to the row with its key. With verbose false a failure goes to
// the debug log without an alert.
bool QSORowMapping::updateDatabase(QSOObject &qso, bool verbose)
{
    if (!m_updateStatement) {
        QStringList assignments;
        for (const QString &column : columnNames())
            assignments.append(column + QStringLiteral("=?"));
        if (!prepare(&m_updateStatement, QStringLiteral("UPDATE qso_table_v008 SET %1 WHERE pk=?")
                                             .arg(assignments.join(QLatin1Char(','))))) {
            const QString detail = failureDetail(sqlite3_errcode(m_db));
            reportFailure(QStringLiteral("updateDatabase:sqlite3_prepare_v2:Error:"), detail,
                          QStringLiteral("updateDatabase:sqlite3_prepare_v2:Error:") + detail, verbose);
            return false;
        }
    }
    bindRow(m_updateStatement, qso);
    // The columns take parameters 1 to 61, so the key of the WHERE clause is parameter 62.
    return stepUpdate(m_updateStatement, qso, kColumnCount + 1, verbose);
}

// Writes just the columns whose bits are set, leaving the others in the row as they are. The full
// set goes to updateDatabase and its statement; an empty set succeeds without touching the
// database.
bool QSORowMapping::updateColumns(QSOObject &qso, quint64 columns, bool verbose)
{
    // Bits outside the known columns are dropped first: they would hide a full set from the test
    // below and make a second statement for the same columns.
    columns &= allColumns;
    if (columns == allColumns)
        return updateDatabase(qso, verbose);
    if (columns == 0)
        return true;
    // One statement is kept for each set of columns. A set asked for the first time gets a null
    // entry here, which prepare fills through the reference.
    sqlite3_stmt *&statement = m_columnUpdateStatements[columns];
    if (!statement) {
        QStringList assignments;
        for (int column = 0; column < kColumnCount; ++column)
            if (columns & (quint64(1) << column))
                assignments.append(columnNames().at(column) + QStringLiteral("=?"));
        if (!prepare(&statement, QStringLiteral("UPDATE qso_table_v008 SET %1 WHERE pk=?")
                                     .arg(assignments.join(QLatin1Char(','))))) {
            // Takes the unfilled entry out again. The reference is dead from here on and must not
            // be used.
            m_columnUpdateStatements.erase(columns);
            const QString detail = failureDetail(sqlite3_errcode(m_db));
            reportFailure(QStringLiteral("updateDatabase:sqlite3_prepare_v2:Error:"), detail,
                          QStringLiteral("updateDatabase:sqlite3_prepare_v2:Error:") + detail, verbose);
            return false;
        }
    }
    // Parameters are counted over the chosen columns in the same ascending order as the
    // assignments above. For columns 0 and 60 the SQL is "call=?,distance=?": call is parameter 1,
    // distance 2 and the key 3.
    int parameter = 0;
    for (int column = 0; column < kColumnCount; ++column)
        if (columns & (quint64(1) << column))
            bindColumn(statement, ++parameter, qso, column);
    return stepUpdate(statement, qso, parameter + 1, verbose);
}

// The common end of both updates: binds the key, runs the statement and resets it whatever the
// result. The caller has bound the columns already. A key that matches no row also ends in
// SQLITE_DONE and counts as success.
bool QSORowMapping::stepUpdate(sqlite3_stmt *statement, QSOObject &qso, int keyParameter, bool verbose)
{
    sqlite3_bind_int64(statement, keyParameter, qso.primaryKey());
    const int result = sqlite3_step(statement);
    // Taken before the reset, the next call that could change the connection's error message.
    const QString detail = result == SQLITE_DONE ? QString() : failureDetail(result);
    sqlite3_reset(statement);
    if (result != SQLITE_DONE) {
        reportFailure(QStringLiteral("updateDatabase:sqlite3_step:Error:"), detail,
                      QStringLiteral("updateDatabase:sqlite3_step:Error:") + detail, verbose);
        return false;
    }
    // Reached after a successful write, as in insertIntoDatabase; a failed update returns above
    // with the contact unchanged.
    qso.setQSOConfirmedByBitField();
    return true;
}

// Removes the row with the contact's key. The contact itself is const and keeps its key, so the
// caller has to drop it from its own lists.
bool QSORowMapping::deleteFromDatabase(const QSOObject &qso, bool verbose)
{
    if (!m_deleteStatement && !prepare(&m_deleteStatement, QStringLiteral("DELETE FROM qso_table_v008 WHERE pk=?"))) {
        const QString detail = failureDetail(sqlite3_errcode(m_db));
        reportFailure(QStringLiteral("deleteFromDatabase:sqlite3_prepare_v2:Error:"), detail,
                      QStringLiteral("deleteFromDatabase:sqlite3_prepare_v2:Error:") + detail, verbose);
        return false;
    }
    sqlite3_bind_int64(m_deleteStatement, 1, qso.primaryKey());
    const int result = sqlite3_step(m_deleteStatement);
    if (result != SQLITE_DONE) {
        const QString detail = failureDetail(result);
        reportFailure(QStringLiteral("deleteFromDatabase:sqlite3_step:Error:"), detail,
                      QStringLiteral("deleteFromDatabase:sqlite3_step:Error:") + detail, verbose);
    }
    sqlite3_reset(m_deleteStatement);
    // Judged by the saved result of the step, since the statement has been reset by now.
    return result == SQLITE_DONE;
}

// Hands every row to the sink as it is read, in whatever order SQLite returns them, as the query
// asks for none. If a step fails midway the result is false, but the rows before it have already
// gone to the sink. Failures are logged without an alert.
bool QSORowMapping::loadAll(QSODatabase *owner, const std::function<void(QSOObject &&)> &sink)
{
    if (!m_loadStatement
        && !prepare(&m_loadStatement,
                    QStringLiteral("SELECT pk,%1 FROM qso_table_v008").arg(columnNames().join(QLatin1Char(','))))) {
        debugLog(QStringLiteral("loadAll:sqlite3_prepare_v2:Error:") + failureDetail(sqlite3_errcode(m_db)));
        return false;
    }
    // One interner for the whole load, so a value repeated in thousands of rows is checked and
    // converted once.
    QSOTextInterner interner;
    // Each row is read straight into the record the log keeps: no copy.
    int result;
    while ((result = sqlite3_step(m_loadStatement)) == SQLITE_ROW) {
        QSOObject qso(sqlite3_column_int64(m_loadStatement, 0), owner);
        // pk is result column 0 here, which moves the contact's columns up by one.
        readRow(m_loadStatement, 1, qso, &interner);
        sink(std::move(qso));
    }
    const QString detail = result == SQLITE_DONE ? QString() : failureDetail(result);
    // Ends the read, so the statement does not hold the table while the log is in use.
    sqlite3_reset(m_loadStatement);
    if (result != SQLITE_DONE) {
        debugLog(QStringLiteral("loadAll:sqlite3_step:Error:") + detail);
        return false;
    }
    return true;
}

// Releases every kept statement; SQLite will not fully close a connection that still has some. It
// may be called repeatedly: the slots become null and the maps empty, so a later use prepares its
// statement again.
void QSORowMapping::finalizeStatements()
{
    for (sqlite3_stmt **slot : {&m_initStatement, &m_insertStatement, &m_updateStatement, &m_deleteStatement,
                                &m_loadStatement}) {
        if (*slot)
            sqlite3_finalize(*slot);
        *slot = nullptr;
    }
    // Each pointer is finalized before the map is cleared, as the map holds plain pointers and
    // would not release them itself.
    for (const auto &[columns, statement] : m_columnUpdateStatements)
        sqlite3_finalize(statement);
    m_columnUpdateStatements.clear();
    for (const auto &[columns, statement] : m_runUpdateStatements)
        sqlite3_finalize(statement);
    m_runUpdateStatements.clear();
}

void QSORowMapping::alertUser(const QString &title, const QString &detail)
{
    UserAlert alert;
    alert.message = title;
    alert.informativeText = detail;
    // The line the record's alerts have always left when nobody shows them.
    alert.origin = QStringLiteral("runAsyncAlertOnMainThread");
    UserAlertPresenter::present(alert);
}

// Updates a contact through the database object it carries, which then runs updateRecord. Without
// one the result is false; the log line is written in any case, the alert just when verbose.
bool QSORowMapping::updateDatabaseVerbose(QSOObject &qso, bool verbose)
{
    if (!qso.database()) {
        debugLog(QStringLiteral("updateDatabase:sqlite3 db missing"));
        if (verbose)
            alertUser(QStringLiteral("db missing"), QStringLiteral("updateDatabase:sqlite3 db missing"));
        return false;
    }
    return qso.database()->updateRecord(qso, verbose);
}

// The counterpart for deleting, with the same answer for a contact that has no database.
bool QSORowMapping::deleteFromDatabaseVerbose(const QSOObject &qso, bool verbose)
{
    if (!qso.database()) {
        debugLog(QStringLiteral("deleteFromDatabase:sqlite3 db missing"));
        if (verbose)
            alertUser(QStringLiteral("db missing"), QStringLiteral("deleteFromDatabase:sqlite3 db missing"));
        return false;
    }
    return qso.database()->deleteRecord(qso, verbose);
}

// Compiles the SQL into the slot. After a failure the slot is null, and as the callers test it
// before use, the next call tries again.
bool QSORowMapping::prepare(sqlite3_stmt **slot, const QString &sql)
{
    // Held in a named variable so the bytes live through the call; the -1 makes SQLite read up to
    // the closing zero.
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), -1, slot, nullptr) == SQLITE_OK)
        return true;
    if (*slot)
        sqlite3_finalize(*slot);
    *slot = nullptr;
    return false;
}

// Fills the contact from the current row. The parameter first is where column 0 lies in the
// result: 0 for initWithPrimaryKey, 1 for loadAll, whose result starts with pk.
void QSORowMapping::readRow(sqlite3_stmt *statement, int first, QSOObject &qso, QSOTextInterner *interner) const
{
    // Every logged text is read first and set in one step, so the record's
    // text slots are allocated once, at their final size.
    // The values the log repeats are held as shared texts of the interner.
    QString texts[QSOObject::textFieldCount];
    // Left unset on purpose of speed or not, an entry holds a pointer just where its bit is set in
    // sharedFields; the others must not be read.
    const QSOSharedText *shared[QSOObject::textFieldCount];
    quint64 fields = 0;
    quint64 sharedFields = 0;
    const auto read = [&](int column, TextField field) {
        // The bit is the field's number, not its column; the text arrays are indexed by the same
        // number.
        const quint64 mask = quint64(1) << int(field);
        fields |= mask;
        if (interner && isRepetitive(field)) {
            if (const QSOSharedText *text = sharedTextOf(statement, first + column, *interner)) {
                shared[int(field)] = text;
                sharedFields |= mask;
                return;
            }
        }
        // Also the way for a repetitive field whose value is empty or malformed, for which
        // sharedTextOf gives null.
        texts[int(field)] = readText(statement, first + column);
    };
    for (int i = 0; i < kFirstDateColumn; ++i)
        read(i, kEarlyTexts[i]);
    for (int i = kFirstLaterTextColumn; i < kDistanceColumn; ++i)
        read(i, kLaterTexts[i - kFirstLaterTextColumn]);
    // Shared fields have their bit in both masks: the first names every field read, the second
    // those whose text comes from the shared array.
    qso.setTexts(fields, texts, sharedFields, shared);

    // A NULL column reads as 0.0, so a missing time and a stored 0 are treated alike.
    const double start = sqlite3_column_double(statement, first + 33);
    // With a start of 1,000,000 an end of 1,090,000 is 90,000 seconds away, over 86,400, and
    // becomes 1,000,000. The distance counts in both directions, so an end up to a day before the
    // start is kept. Without a start the end stays as read.
    double done = sqlite3_column_double(statement, first + 34);
    // An end missing or more than a day from the start is a damaged time: the
    // contact is taken to have ended when it started.
    if (start != 0.0 && (done == 0.0 || std::fabs(done - start) > kOneDay))
        done = start;
    qso.setQso_start(start != 0.0 ? dateOf(start) : QDateTime());
    qso.setQso_done(done != 0.0 ? dateOf(done) : QDateTime());

    // The numbers 35 to 44 follow the name list in columnNames; NULL reads as 0 in each of them.
    qso.setLatitude(sqlite3_column_double(statement, first + 35));
    qso.setLongitude(sqlite3_column_double(statement, first + 36));
    qso.setTx_frequency(sqlite3_column_double(statement, first + 37));
    qso.setRx_frequency(sqlite3_column_double(statement, first + 38));
    qso.setAzimuth(sqlite3_column_double(statement, first + 39));
    qso.setElevation(sqlite3_column_double(statement, first + 40));
    qso.setPower(sqlite3_column_double(statement, first + 41));
    qso.setSrx_numeric(sqlite3_column_int(statement, first + 42));
    qso.setStx_numeric(sqlite3_column_int(statement, first + 43));
    qso.setDxcc_id(sqlite3_column_int(statement, first + 44));
    qso.setDistance(sqlite3_column_double(statement, first + kDistanceColumn));
}

// Binds the whole row to parameters 1 to 61, leaving any key parameter after them to the caller.
void QSORowMapping::bindRow(sqlite3_stmt *statement, const QSOObject &qso) const
{
    for (int column = 0; column < kColumnCount; ++column)
        bindColumn(statement, column + 1, qso, column);
}

// Binds one column to the given parameter. The two numbers are separate because updateColumns
// skips columns: distance is column 60, yet may be parameter 1.
void QSORowMapping::bindColumn(sqlite3_stmt *statement, int parameter, const QSOObject &qso, int column) const
{
    if (column < kFirstDateColumn) {
        bindText(statement, parameter, qso.text(kEarlyTexts[column]));
        return;
    }
    // The position in the second array is the column less 45: column 50 is entry 5, wwff.
    if (column >= kFirstLaterTextColumn && column < kDistanceColumn) {
        bindText(statement, parameter, qso.text(kLaterTexts[column - kFirstLaterTextColumn]));
        return;
    }
    // Left over are columns 33 to 44 and 60. A new column needs a case of its own, as any number
    // not listed is written as the distance.
    switch (column) {
    case 33: sqlite3_bind_double(statement, parameter, secondsOf(qso.qso_start())); break;
    case 34: sqlite3_bind_double(statement, parameter, secondsOf(qso.qso_done())); break;
    case 35: sqlite3_bind_double(statement, parameter, qso.latitude()); break;
    case 36: sqlite3_bind_double(statement, parameter, qso.longitude()); break;
    case 37: sqlite3_bind_double(statement, parameter, qso.tx_frequency()); break;
    case 38: sqlite3_bind_double(statement, parameter, qso.rx_frequency()); break;
    case 39: sqlite3_bind_double(statement, parameter, qso.azimuth()); break;
    case 40: sqlite3_bind_double(statement, parameter, qso.elevation()); break;
    case 41: sqlite3_bind_double(statement, parameter, qso.power()); break;
    case 42: sqlite3_bind_int(statement, parameter, qso.srx_numeric()); break;
    case 43: sqlite3_bind_int(statement, parameter, qso.stx_numeric()); break;
    case 44: sqlite3_bind_int(statement, parameter, qso.dxcc_id()); break;
    default: sqlite3_bind_double(statement, parameter, qso.distance()); break; // kDistanceColumn
    }
}

// The log line is written for every failure; the flag decides just about the alert.
void QSORowMapping::reportFailure(const QString &title, const QString &detail, const QString &logLine, bool alert) const
{
    debugLog(logLine);
    if (alert)
        alertUser(title, detail);
}

// Joins the result code and SQLite's message, as in "5 - database is locked". The message is that
// of the connection's latest call, so ask for it before making another.
QString QSORowMapping::failureDetail(int result) const
{
    return QStringLiteral("%1 - %2").arg(result).arg(QString::fromUtf8(sqlite3_errmsg(m_db)));
}
