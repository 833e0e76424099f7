/*
 * Serves a list of shared spots to Qt's views as a flat table. A column number becomes an
 * identifier, and data() passes that identifier, the row's spot and the row's kept results to
 * SpotTableCells, which decides what the cell shows. setSpots replaces the whole list but carries
 * the kept results over, and it clears the selected row, so a selection has to be set again
 * afterwards. The model does not sort: sortOrderFor only hands out a comparison for whoever orders
 * the list.
 */
#include "spots/views/SpotTableModel.h"

#include "records/DXSpotObject.h"
#include "spots/views/SpotTableSettings.h"

#include <QHash>
#include <algorithm>
#include <cmath>

// The cells keep a reference to the host, so it must outlive the model. The distance function may
// be empty; data() then uses 0.
SpotTableModel::SpotTableModel(SpotTableCellHost &host, std::function<double()> localDistanceKm, QObject *parent)
    : QAbstractTableModel(parent)
    , m_cells(host)
    , m_localDistanceKm(std::move(localDistanceKm))
{
}

// A column out of range gives an empty identifier, and the callers rely on that: data() returns
// nothing, headerData() finds no title and sortOrderFor() finds no order.
QString SpotTableModel::columnIdentifier(int column)
{
    if (column < 0 || column >= SpotTableSettings::columnCount)
        return {};
    return QString::fromLatin1(SpotTableSettings::columnIdentifiers[column]);
}

int SpotTableModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows; a cell as parent has no children, as Qt expects of a
    // table.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SpotTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : SpotTableSettings::columnCount;
}

Qt::ItemFlags SpotTableModel::flags(const QModelIndex &index) const
{
    // No cell is ever edited in place: Return looks the spot up instead.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant SpotTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QHash<QString, QString> titles = {
        {"flag", ""},           {"timestamp", "Time"},      {"call", "Call"},
        {"name", "Name"},       {"dxde", "DX de"},          {"reportingCountry", "Spotter Country"},
        {"grid", "Grid"},       {"state", "State"},         {"dxcc_name", "Country"},
        {"mode", "Mode"},       {"frequency", "Frequency"}, {"band", "Band"},
        {"worked", "Worked"},   {"worked_dxcc", "DXCC Worked"}, {"qsl_via", "QSL Via"},
        {"comments", "Comments"}, {"alarms", "Alarms"},     {"skcc", "SKCC"},
        {"bearing", "Bearing"}, {"distance", "Distance"},   {"dxde_distance", "Spotter Distance"},
        {"sota", "SOTA"},       {"iota", "IOTA"},           {"pota", "POTA"},
        {"wwff", "WWFF"},       {"continent", "Cont"},      {"cq_zone", "CQ"},
        {"source", "Source"}};
    return titles.value(columnIdentifier(section));
}

int SpotTableModel::defaultColumnWidth(int column, const QFontMetrics &metrics, int rowHeight) const
{
    const QString identifier = columnIdentifier(column);
    constexpr int padding = 16; // the cell's margins and the sort arrow's room
    // Integer arithmetic: a row height of 21 gives 31 + 8 = 39 pixels.
    if (identifier == QLatin1String("flag"))
        return rowHeight * 3 / 2 + 8; // flags are about 3:2
    // The widest text the column usually holds.
    static const QHash<QString, QStringList> samples = {
        {QStringLiteral("timestamp"), {QStringLiteral("Wed 00:00:00"), QStringLiteral("2026-12-31 00:00")}},
        {QStringLiteral("call"), {QStringLiteral("VP2V/DL1ABC/P")}},
        {QStringLiteral("dxde"), {QStringLiteral("DL1ABC-#")}},
        {QStringLiteral("frequency"), {QStringLiteral("10368000.000")}},
        {QStringLiteral("band"), {QStringLiteral("2190M")}},
        {QStringLiteral("mode"), {QStringLiteral("FT8")}},
        {QStringLiteral("grid"), {QStringLiteral("JO62QM")}},
        {QStringLiteral("continent"), {QStringLiteral("NA")}},
        {QStringLiteral("cq_zone"), {QStringLiteral("40")}},
    };
    // The header title is the lower limit, and the only measure for a column without samples; a
    // wider sample raises it.
    int width = metrics.horizontalAdvance(headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    for (const QString &sample : samples.value(identifier))
        width = std::max(width, metrics.horizontalAdvance(sample));
    return width + padding;
}

QVariant SpotTableModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, so it ends up with no spot and leaves before m_rows is indexed
    // below.
    const std::shared_ptr<DXSpotObject> spot = spotForRow(index.row());
    const QString column = columnIdentifier(index.column());
    if (!spot || column.isEmpty())
        return {};
    const bool selected = index.row() == m_selectedRow;
    // Passed on as a writable reference, so that what the cells work out for this row is still
    // there at the next call, although data() is const.
    SpotTableRowData &rowData = m_rows[size_t(index.row())].data;
    switch (role) {
    case Qt::DisplayRole:
        return m_cells.value(*spot, column, selected, rowData).text.text;
    case ColouredTextRole: {
        const ColouredText text = m_cells.value(*spot, column, selected, rowData).text;
        // Text without runs gives an invalid value, which is the sign for SpotTableItemDelegate to
        // paint the cell the standard way.
        return text.runs.isEmpty() ? QVariant() : QVariant::fromValue(text);
    }
    case Qt::DecorationRole: {
        if (column != QLatin1String("flag"))
            return {};
        const QImage image = m_cells.value(*spot, column, selected, rowData).image;
        return image.isNull() ? QVariant() : QVariant(image);
    }
    case Qt::FontRole: {
        const SpotTableCell cell = m_cells.value(*spot, column, selected, rowData);
        QFont font = m_font;
        // Bold and italic come from the cell alone; the same traits in m_font are overridden.
        font.setBold(cell.bold);
        font.setItalic(cell.italic);
        return font;
    }
    case Qt::TextAlignmentRole: {
        const SpotTableCell cell = m_cells.value(*spot, column, selected, rowData);
        // The cell's alignment gets vertical centring added; without one the view uses its
        // default.
        return cell.alignment ? QVariant((*cell.alignment | Qt::AlignVCenter).toInt()) : QVariant();
    }
    case Qt::ForegroundRole: {
        const double local = m_localDistanceKm ? m_localDistanceKm() : 0.0;
        const std::optional<QColor> colour = m_cells.textColour(*spot, column, selected, local, rowData);
        return colour ? QVariant(*colour) : QVariant();
    }
    case Qt::ToolTipRole: {
        const QString tip = m_cells.toolTip(*spot, column);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default:
        return {};
    }
}

// A busy node brings a new list of tens of thousands of rows several times
// a second. What the cells worked out for a row goes along with its spot;
// only rows already drawn have any, so only those are looked up.
void SpotTableModel::setSpots(SpotsArray spots)
{
    // Keyed by address, which is sound because m_rows still owns the old spots while the new list
    // is matched against them: an equal address means the same object, never a new spot in freed
    // memory.
    QHash<const DXSpotObject *, SpotTableRowData> kept;
    for (const Row &row : m_rows) {
        if (!row.data.isEmpty())
            kept.insert(row.spot.get(), row.data);
    }
    std::vector<Row> rows;
    rows.reserve(size_t(spots.size()));
    for (std::shared_ptr<DXSpotObject> &spot : spots) {
        // Dropping null entries here lets the find methods dereference each row's spot unchecked.
        // It also means that a row number can be lower than the spot's place in the list passed
        // in.
        if (!spot)
            continue;
        SpotTableRowData data = kept.isEmpty() ? SpotTableRowData() : kept.value(spot.get());
        rows.push_back(Row{std::move(spot), std::move(data)});
    }
    beginResetModel();
    m_rows.swap(rows);
    // The old number would now point at whatever spot landed in that row.
    m_selectedRow = -1;
    endResetModel();
}

std::shared_ptr<DXSpotObject> SpotTableModel::spotForRow(int row) const
{
    // The negative test must come first, since the cast would turn -1 into a huge number.
    if (row < 0 || size_t(row) >= m_rows.size())
        return nullptr;
    return m_rows[size_t(row)].spot;
}

// Looks a spot up by its contents, so a copy finds its stored original even though the addresses
// differ. The frequency must be exactly equal, and the first matching row wins.
int SpotTableModel::findSpotIndex(const DXSpotObject &wanted) const
{
    for (size_t row = 0; row < m_rows.size(); ++row) {
        const DXSpotObject &spot = *m_rows[row].spot;
        if (spot.combinedCallsign != wanted.combinedCallsign || spot.mode != wanted.mode ||
            spot.megahertz != wanted.megahertz || spot.origin != wanted.origin)
            continue;
        // Two spots without a valid time can match, but one with and one without cannot.
        if (spot.timestamp.isValid() != wanted.timestamp.isValid())
            continue;
        // Times 999 ms apart still count as the same spot, 1000 ms apart do not.
        if (spot.timestamp.isValid() && std::llabs(spot.timestamp.msecsTo(wanted.timestamp)) >= 1000)
            continue;
        return int(row);
    }
    return -1;
}

int SpotTableModel::findFirstSpotByCall(const QString &call) const
{
    for (size_t row = 0; row < m_rows.size(); ++row) {
        // The whole call must match apart from case: "dl1abc" finds "DL1ABC" but not "DL1ABC/P".
        if (m_rows[row].spot->combinedCallsign.compare(call, Qt::CaseInsensitive) == 0)
            return int(row);
    }
    return -1;
}

void SpotTableModel::setSelectedRow(int row)
{
    if (row == m_selectedRow)
        return;
    const int before = m_selectedRow;
    m_selectedRow = row;
    // Cell content and colours depend on the selection, so both the row that loses it and the row
    // that gains it are redrawn. The range test skips -1: going from row 4 to none signals row 4
    // alone.
    for (const int changed : {before, row}) {
        if (changed >= 0 && size_t(changed) < m_rows.size())
            emit dataChanged(index(changed, 0), index(changed, columnCount() - 1));
    }
}

void SpotTableModel::setFont(const QFont &font)
{
    // The font affects every cell, so a reset makes the views read everything again; the rows
    // themselves stay.
    beginResetModel();
    m_font = font;
    endResetModel();
}

namespace {

// Descending swaps the operands instead of negating the result. Equal fields then come before each
// other in neither direction, as std::sort and its relatives require of a comparison.
template <typename Field>
SpotTableModel::SpotOrder byField(Field field, bool ascending)
{
    return [field, ascending](const DXSpotObject &a, const DXSpotObject &b) {
        return ascending ? field(a) < field(b) : field(b) < field(a);
    };
}

} // namespace

SpotTableModel::SpotOrder SpotTableModel::sortOrderFor(int column, bool ascending)
{
    const QString id = columnIdentifier(column);
    if (id == QLatin1String("timestamp"))
        return [ascending](const DXSpotObject &a, const DXSpotObject &b) {
            return ascending ? a.compareTimesReversed(b) < 0 : a.compareTimes(b) < 0;
        };
    using Text = QString (*)(const DXSpotObject &);
    // Lambdas without captures convert to plain function pointers, so one table can hold them all.
    // Names are lowered to make their order ignore case; the other texts compare as stored.
    static const QHash<QString, Text> texts = {
        {"call", [](const DXSpotObject &s) { return s.combinedCallsign; }},
        {"name", [](const DXSpotObject &s) { return s.first_name.toLower(); }},
        {"dxde", [](const DXSpotObject &s) { return s.dxde; }},
        {"reportingCountry", [](const DXSpotObject &s) { return s.reportingCountry; }},
        {"grid", [](const DXSpotObject &s) { return s.grid; }},
        {"state", [](const DXSpotObject &s) { return s.state; }},
        {"dxcc_name", [](const DXSpotObject &s) { return s.dxcc_country; }},
        {"mode", [](const DXSpotObject &s) { return s.mode; }},
        {"comments", [](const DXSpotObject &s) { return s.comments; }},
        {"alarms", [](const DXSpotObject &s) { return s.alarms; }},
        {"skcc", [](const DXSpotObject &s) { return s.skcc; }},
        {"sota", [](const DXSpotObject &s) { return s.sota; }},
        {"iota", [](const DXSpotObject &s) { return s.iota; }},
        {"pota", [](const DXSpotObject &s) { return s.pota; }},
        {"wwff", [](const DXSpotObject &s) { return s.wwff; }},
        {"continent", [](const DXSpotObject &s) { return s.continent; }},
        {"cq_zone", [](const DXSpotObject &s) { return s.cq_zone; }},
        {"source", [](const DXSpotObject &s) { return s.source; }}};
    if (const auto text = texts.constFind(id); text != texts.cend())
        return byField(*text, ascending);
    using Number = double (*)(const DXSpotObject &);
    // The worked maps compare as plain numbers, so the highest set bit decides: bit 3 alone (8)
    // sorts above bits 0 to 2 together (7).
    static const QHash<QString, Number> numbers = {
        {"frequency", [](const DXSpotObject &s) { return s.megahertz; }},
        {"band", [](const DXSpotObject &s) { return double(s.band_numeric); }},
        {"worked", [](const DXSpotObject &s) { return double(s.bandWorkedMap); }},
        {"worked_dxcc", [](const DXSpotObject &s) { return double(s.dxccWorkedMap); }},
        {"bearing", [](const DXSpotObject &s) { return s.spotBearing; }},
        {"distance", [](const DXSpotObject &s) { return s.spotDistance; }},
        {"dxde_distance", [](const DXSpotObject &s) { return s.reportersDistanceFromMe; }}};
    if (const auto number = numbers.constFind(id); number != numbers.cend())
        return byField(*number, ascending);
    // Columns in neither table, such as flag and qsl_via, get an empty order, which the caller
    // must test for before using it.
    return {};
}
