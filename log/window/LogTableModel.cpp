/*
 * Turns a frozen list of contacts into the cells of a Qt table view. A column number is translated
 * through columnTable into a field identifier, and data() picks text, image, style, colour or tool
 * tip for that identifier according to the role. Plain fields go through a map of getters, the
 * others are formatted in cellText, and the host supplies colours, units and lookups. A new
 * snapshot resets the model, while committed edits are handed to the installed handler instead of
 * being written here.
 */
#include "log/window/LogTableModel.h"

#include "log/window/LogCellEditor.h"
#include "log/window/LogTableDisplayHost.h"
#include "core/CallSign.h"
#include "core/LogFieldRules.h"
#include "core/widgets/WindowHelpers.h"
#include "records/QSOObject.h"

#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QTimeZone>
#include <QPalette>

namespace {

struct ColumnInfo
{
    const char *identifier;
    const char *title;
};

// The position in this table is the model's column number, so moving an entry moves the column. An
// identifier added here also needs a getter in plainTextColumns or a branch in cellText; without
// one its cells stay blank.
constexpr ColumnInfo columnTable[] = {
    {"call", "Call"}, {"qso_start", "Start (UTC)"}, {"qso_done", "End (UTC)"}, {"band_rx", "Band"},
    {"band_tx", "Band TX"}, {"mode", "Mode"}, {"rx_frequency", "Freq RX"}, {"tx_frequency", "Freq TX"},
    {"rst_sent", "RST S"}, {"rst_received", "RST R"}, {"first_name", "First Name"}, {"last_name", "Last Name"},
    {"dxcc_country", "Country"}, {"dxcc_id", "DXCC"}, {"qsl_sent", "QSL S"}, {"qsl_received", "QSL R"},
    {"qsl_via", "QSL Via"}, {"grid", "Grid"}, {"distance", "Distance"}, {"cq_zone", "CQ"}, {"itu", "ITU"},
    {"street", "Street"}, {"city", "City"}, {"county", "County"}, {"state", "State"},
    {"postal_state", "Postal State"}, {"postal_country", "Postal Country"}, {"zip", "Zip"}, {"iota", "IOTA"},
    {"sota", "SOTA"}, {"my_sota", "My SOTA"}, {"pota", "POTA"}, {"my_pota", "My POTA"}, {"wwff", "WWFF"},
    {"my_wwff", "My WWFF"}, {"sig", "SIG"}, {"my_sig", "My SIG"}, {"skcc", "SKCC"}, {"ten_ten", "10-10"},
    {"email", "Email"}, {"url", "URL"}, {"comments", "Comments"}, {"my_grid", "My Grid"}, {"my_call", "My Call"},
    {"my_rig", "My Rig"}, {"my_county", "My County"}, {"my_state", "My State"}, {"contest_id", "Contest"},
    {"srx", "SRX"}, {"stx", "STX"}, {"srx_numeric", "SRX #"}, {"stx_numeric", "STX #"},
    {"satellite", "Satellite"}, {"power", "Power"}, {"latitude", "Lat"}, {"longitude", "Lon"},
    {"azimuth", "Azimuth"}, {"elevation", "Elevation"}, {"qsl_image", "QSL"},
};

// The fields a column shows as stored.
using TextGetter = QString (QSOObject::*)() const;
// Maps an identifier to the getter whose string is shown unchanged; the map is built on the first
// call and shared afterwards. Three columns read generic fields: postal_state comes from
// ext_val_3, my_county from ext_val_1 and my_state from ext_val_2.
const QHash<QString, TextGetter> &plainTextColumns()
{
    static const QHash<QString, TextGetter> columns = {
        {QStringLiteral("first_name"), &QSOObject::first_name}, {QStringLiteral("last_name"), &QSOObject::last_name},
        {QStringLiteral("mode"), &QSOObject::mode}, {QStringLiteral("band_rx"), &QSOObject::band_rx},
        {QStringLiteral("band_tx"), &QSOObject::band_tx}, {QStringLiteral("rst_sent"), &QSOObject::rst_sent},
        {QStringLiteral("rst_received"), &QSOObject::rst_received}, {QStringLiteral("qsl_via"), &QSOObject::qsl_via},
        {QStringLiteral("qsl_sent"), &QSOObject::qsl_sent}, {QStringLiteral("qsl_received"), &QSOObject::qsl_received},
        {QStringLiteral("dxcc_country"), &QSOObject::dxcc_country}, {QStringLiteral("street"), &QSOObject::street},
        {QStringLiteral("city"), &QSOObject::city}, {QStringLiteral("county"), &QSOObject::county},
        {QStringLiteral("state"), &QSOObject::state}, {QStringLiteral("postal_country"), &QSOObject::postal_country},
        {QStringLiteral("zip"), &QSOObject::zip}, {QStringLiteral("iota"), &QSOObject::iota},
        {QStringLiteral("sota"), &QSOObject::sota}, {QStringLiteral("my_sota"), &QSOObject::my_sota},
        {QStringLiteral("pota"), &QSOObject::pota}, {QStringLiteral("my_pota"), &QSOObject::my_pota},
        {QStringLiteral("wwff"), &QSOObject::wwff}, {QStringLiteral("my_wwff"), &QSOObject::my_wwff},
        {QStringLiteral("skcc"), &QSOObject::skcc}, {QStringLiteral("cq_zone"), &QSOObject::cq_zone},
        {QStringLiteral("itu"), &QSOObject::itu}, {QStringLiteral("ten_ten"), &QSOObject::ten_ten},
        {QStringLiteral("grid"), &QSOObject::grid}, {QStringLiteral("email"), &QSOObject::email},
        {QStringLiteral("url"), &QSOObject::url}, {QStringLiteral("comments"), &QSOObject::comments},
        {QStringLiteral("my_grid"), &QSOObject::my_grid}, {QStringLiteral("my_call"), &QSOObject::my_call},
        {QStringLiteral("my_rig"), &QSOObject::my_rig}, {QStringLiteral("contest_id"), &QSOObject::contest_id},
        {QStringLiteral("srx"), &QSOObject::srx}, {QStringLiteral("stx"), &QSOObject::stx},
        {QStringLiteral("satellite"), &QSOObject::satellite}, {QStringLiteral("postal_state"), &QSOObject::ext_val_3},
        {QStringLiteral("my_county"), &QSOObject::ext_val_1}, {QStringLiteral("my_state"), &QSOObject::ext_val_2},
        {QStringLiteral("sig"), &QSOObject::sigString}, {QStringLiteral("my_sig"), &QSOObject::mySigString},
    };
    return columns;
}

// An invalid date gives an empty cell. The C locale keeps the digits and layout the same under
// every system language, and the conversion to UTC matches the column titles.
QString tableDate(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    return QLocale::c().toString(date.toUTC(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Distances are stored in kilometres, so 100 km is shown as 62.1 miles.
constexpr double milesPerKilometre = 0.6213711;
// Twenty minutes; a contact lasting longer has its start time drawn in bold.
constexpr qint64 longContactSeconds = 1200;

} // namespace

// Starts with an empty list instead of a null pointer, since records() and rowCount() dereference
// the snapshot unchecked. The host is kept by reference and must outlive the model.
LogTableModel::LogTableModel(const LogTableDisplayHost &host, QObject *parent)
    : QAbstractTableModel(parent)
    , m_host(host)
    , m_snapshot(std::make_shared<const QSOList>())
{
}

QString LogTableModel::sampleDateText()
{
    // Formatted by the same function as the real cells, so a change of the date format carries
    // over to widths measured from this sample.
    return tableDate(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58), QTimeZone::utc()));
}

const QStringList &LogTableModel::columnIdentifiers()
{
    // Built once from columnTable, in the same order, so an index into this list is a column
    // number.
    static const QStringList identifiers = [] {
        QStringList list;
        for (const ColumnInfo &column : columnTable)
            list.append(QString::fromLatin1(column.identifier));
        return list;
    }();
    return identifiers;
}

QString LogTableModel::columnTitle(const QString &identifier)
{
    for (const ColumnInfo &column : columnTable)
        if (identifier == QLatin1String(column.identifier))
            return QString::fromLatin1(column.title);
    return QString();
}

void LogTableModel::setSnapshot(Snapshot snapshot)
{
    // The list is swapped between the begin and end of the reset, so that views drop their indexes
    // into the old rows. A null snapshot becomes an empty list.
    beginResetModel();
    m_snapshot = snapshot ? std::move(snapshot) : std::make_shared<const QSOList>();
    // These row numbers belonged to the old list and would brighten the wrong contacts in the new
    // one.
    m_selectedRows.clear();
    endResetModel();
}

void LogTableModel::setLeadingZeros(bool on)
{
    m_leadingZeros = on;
    // An empty table has no last row: rowCount() - 1 would be -1 and give an invalid index.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void LogTableModel::setLogFont(const QFont &font)
{
    m_logFont = font;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void LogTableModel::setSelectedRows(QSet<int> rows)
{
    // Emits no signal; the new set takes effect when the view next asks for the text colours.
    m_selectedRows = std::move(rows);
}

int LogTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent, which is a cell, has no children.
    return parent.isValid() ? 0 : int(m_snapshot->size());
}

int LogTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columnIdentifiers().size());
}

// Gives the contact behind a cell, or null while the log is busy or when the row is out of range.
// The pointer is borrowed from the snapshot, so don't keep it beyond the next setSnapshot.
const QSOObject *LogTableModel::recordAt(const QModelIndex &index) const
{
    if (dataBaseBusy() || !index.isValid() || index.row() >= m_snapshot->size())
        return nullptr;
    return m_snapshot->at(index.row()).get();
}

QString LogTableModel::cellText(const QSOObject &qso, const QString &identifier) const
{
    // Plain fields are answered from the map first; what follows are the columns that need
    // formatting or a lookup. An identifier known to neither gives an empty string.
    const auto plain = plainTextColumns().constFind(identifier);
    if (plain != plainTextColumns().cend())
        return (qso.*plain.value())();
    if (identifier == QLatin1String("call")) {
        // Note files are looked up by base call, while the cell shows the full call, followed by a
        // small dot when a note exists.
        const bool note = m_host.noteFileExists(CallSign::getBaseCall(qso.call()));
        return note ? qso.call() + QChar(0x2219) : qso.call();
    }
    if (identifier == QLatin1String("qso_start"))
        return tableDate(qso.qso_start());
    if (identifier == QLatin1String("qso_done"))
        return tableDate(qso.qso_done());
    if (identifier == QLatin1String("rx_frequency"))
        return QString::asprintf("%0.5f", qso.rx_frequency());
    if (identifier == QLatin1String("tx_frequency"))
        return QString::asprintf("%0.5f", qso.tx_frequency());
    if (identifier == QLatin1String("power"))
        return QString::asprintf("%g", qso.power());
    if (identifier == QLatin1String("dxcc_id"))
        return QString::number(qso.dxcc_id());
    if (identifier == QLatin1String("latitude"))
        return QString::asprintf("%0.2f", qso.latitude());
    if (identifier == QLatin1String("longitude"))
        return QString::asprintf("%0.2f", qso.longitude());
    if (identifier == QLatin1String("azimuth"))
        return QString::asprintf("%0.3f", qso.azimuth());
    if (identifier == QLatin1String("elevation"))
        return QString::asprintf("%0.3f", qso.elevation());
    if (identifier == QLatin1String("srx_numeric") || identifier == QLatin1String("stx_numeric")) {
        const int number = identifier == QLatin1String("srx_numeric") ? qso.srx_numeric() : qso.stx_numeric();
        // With leading zeros on, 7 is shown as 007; the width is a minimum, so 1234 stays 1234.
        return m_leadingZeros ? QString::asprintf("%03d", number) : QString::number(number);
    }
    if (identifier == QLatin1String("distance")) {
        // Zero counts as no distance and leaves the cell blank instead of showing 0.0.
        if (qso.distance() == 0.0)
            return QString();
        const double shown = m_host.kmDistance() ? qso.distance() : qso.distance() * milesPerKilometre;
        return QString::asprintf("%0.1f", shown);
    }
    return QString();
}

// Decides weight, slant and alignment for cells that stand out. A Style left at its defaults has
// styled false, and data() then returns nothing, which leaves the cell to the view's own font and
// alignment. The braces fill styled, bold, italic and alignment in that order.
LogTableModel::Style LogTableModel::cellStyle(const QSOObject &qso, const QString &identifier) const
{
    Style style;
    const auto centred = Qt::AlignHCenter | Qt::AlignVCenter;
    if (identifier == QLatin1String("call")) {
        if (m_host.isRegisteredUser(CallSign::getBaseCall(qso.call())))
            style = {true, true, true, Qt::AlignLeft | Qt::AlignVCenter};
    } else if (identifier == QLatin1String("qso_start") && qso.qso_start().isValid()) {
        // A DXCC entity not valid on the date wins over the length test, so such a start is italic
        // even for a long contact. The limit itself still passes: 12:00:00 to 12:20:00 is 1200
        // seconds and unstyled, 12:20:01 is bold.
        if (!m_host.dxccValidForDate(qso.dxcc_id(), qso.qso_start()))
            style = {true, false, true, centred};
        else if (qso.qso_done().isValid() && qso.qso_start().secsTo(qso.qso_done()) > longContactSeconds)
            style = {true, true, false, centred};
    } else if (identifier == QLatin1String("qso_done") && qso.qso_done().isValid()) {
        // The same date test as for the start, but an end that lies before the start is what turns
        // bold here.
        if (!m_host.dxccValidForDate(qso.dxcc_id(), qso.qso_done()))
            style = {true, false, true, centred};
        else if (qso.qso_start().isValid() && qso.qso_done() < qso.qso_start())
            style = {true, true, false, centred};
    } else if (identifier == QLatin1String("tx_frequency") && qso.tx_frequency() != qso.rx_frequency()) {
        // Marks split operation; the two frequencies are compared exactly, so the smallest
        // difference counts.
        style = {true, true, false, centred};
    }
    return style;
}

// Picks the colour by falling priority: red for a DXCC that is wrong for the date, gray for
// contacts whose QSL state doesn't count, then confirmed, sent and default. The first match
// returns, so the order of the tests is the rule.
QVariant LogTableModel::textColour(const QSOObject &qso, const QString &identifier, int row) const
{
    if (identifier == QLatin1String("qsl_image"))
        return {};
    const bool validOnStart = m_host.dxccValidForDate(qso.dxcc_id(), qso.qso_start());
    // Red is limited to the two DXCC columns; the other text columns of the same contact turn gray
    // further down. An id of 0 means there is no entity to be wrong, so it falls through to gray
    // as well.
    if ((identifier == QLatin1String("dxcc_id") || identifier == QLatin1String("dxcc_country")) && !validOnStart
        && qso.dxcc_id() != 0)
        return m_host.tableRed();
    const QColor gray = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    if (LogFieldRules::ignoreQsl(qso.qsl_sent()) || LogFieldRules::ignoreQsl(qso.qsl_received()))
        return gray;
    if (qso.dxcc_id() == 0 || !validOnStart)
        return gray;
    QColor colour;
    // A received QSL outranks a sent one, so a contact with both takes the confirmed colour.
    if (qso.qslReceivedStatus())
        colour = m_host.confirmedColor();
    else if (qso.qslSentStatus())
        colour = m_host.unConfirmedColor();
    else
        return m_host.defaultTableTextColor();
    // Brightening applies to the confirmed and sent colours; the gray, red and default cases have
    // returned before this point.
    return m_selectedRows.contains(row) ? brighterColor(colour, 0.25) : colour;
}

QString LogTableModel::toolTip(const QSOObject &qso, const QString &identifier) const
{
    if (identifier == QLatin1String("call")) {
        const QString base = CallSign::getBaseCall(qso.call());
        // The note hint takes precedence over the contact count, which appears from two contacts
        // on, since a count of one tells nothing new.
        if (m_host.noteFileExists(base))
            return QStringLiteral("Note file available for %1").arg(base);
        const int count = m_host.baseCallSignCount(base);
        return count >= 2 ? QStringLiteral("%1 QSOs with %2").arg(count).arg(base) : QString();
    }
    if (identifier == QLatin1String("qso_start"))
        return QStringLiteral("QSO Start time UTC");
    if (identifier == QLatin1String("qso_done"))
        return QStringLiteral("QSO Finish time UTC");
    if (identifier == QLatin1String("dxcc_id") || identifier == QLatin1String("dxcc_country"))
        return m_host.dxccValidForDate(qso.dxcc_id(), qso.qso_start()) ? QString()
                                                                        : QStringLiteral("DXCC Is not valid for QSO date");
    if (identifier == QLatin1String("srx"))
        return QStringLiteral("Contest exchange received");
    if (identifier == QLatin1String("stx"))
        return QStringLiteral("Contest exchange sent");
    if (identifier == QLatin1String("srx_numeric"))
        return QStringLiteral("Numeric Contest exchange received");
    if (identifier == QLatin1String("stx_numeric"))
        return QStringLiteral("Numeric Contest exchange sent");
    if (identifier == QLatin1String("distance"))
        return m_host.kmDistance() ? QStringLiteral("DIstance in kilometers") : QStringLiteral("DIstance in miles");
    return QString();
}

// Entry point for the view. A null record, as while the log is busy, blanks the cell for every
// role, so no host lookup or contact access happens then.
QVariant LogTableModel::data(const QModelIndex &index, int role) const
{
    const QSOObject *qso = recordAt(index);
    if (!qso || index.column() >= columnCount())
        return {};
    const QString &identifier = columnIdentifiers().at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The image column has no text; its thumbnail is served under the decoration role below.
        return identifier == QLatin1String("qsl_image") ? QVariant() : QVariant(cellText(*qso, identifier));
    case Qt::DecorationRole:
        if (identifier == QLatin1String("qsl_image")) {
            const QImage image = m_host.thumbnailImageForQSO(*qso);
            return image.isNull() ? QVariant() : QVariant(image);
        }
        return {};
    case Qt::FontRole: {
        const Style style = cellStyle(*qso, identifier);
        if (!style.styled)
            return {};
        // Starts from the log font so that a styled cell keeps its family and size and differs in
        // weight and slant alone.
        QFont font = m_logFont;
        font.setBold(style.bold);
        font.setItalic(style.italic);
        return font;
    }
    case Qt::TextAlignmentRole: {
        const Style style = cellStyle(*qso, identifier);
        return style.styled ? QVariant(int(style.alignment)) : QVariant();
    }
    case Qt::ForegroundRole:
        return textColour(*qso, identifier, index.row());
    case Qt::ToolTipRole: {
        const QString tip = toolTip(*qso, identifier);
        // An empty tip is turned into an invalid QVariant, which tells the view there is none.
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default:
        return {};
    }
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers, other roles and sections out of range are left to Qt's default, which numbers
    // the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return columnTitle(columnIdentifiers().at(section));
}

Qt::ItemFlags LogTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // A cell can be edited when the log is idle, a handler is installed and LogCellEditor accepts
    // the column; if one of these fails, the view opens no editor.
    if (!dataBaseBusy() && m_editHandler && index.isValid() && index.column() < columnCount()
        && LogCellEditor::editable(columnIdentifiers().at(index.column())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool LogTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !m_editHandler || !index.isValid() || index.column() >= columnCount())
        return false;
    // The contact is not changed and no dataChanged is emitted here. The handler may apply the
    // text later, after which refreshRows makes the cells read their fields again.
    return m_editHandler(index.row(), columnIdentifiers().at(index.column()), value.toString());
}

void LogTableModel::refreshRows()
{
    // Announces changed cells instead of resetting the model, so the view keeps its selection and
    // scroll position.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
