/*
 * Presents the report's contacts as a flat table, one row per contact and one section per entry of
 * ReportColumns::identifiers(). Cell values come from ReportFields, colours from the host
 * according to the contact's QSL state. The list is replaced or reordered solely inside a model
 * reset, so views never see it half changed. Sorting reorders the stored list itself, which is why
 * an export follows the order on screen.
 */
#include "awards/report/ReportTableModel.h"

#include "awards/report/ReportColumns.h"
#include "awards/report/ReportFields.h"
#include "awards/report/ReportHost.h"
#include "core/LogFieldRules.h"

#include <algorithm>

ReportTableModel::ReportTableModel(ReportHost &host, QObject *parent)
    : QAbstractTableModel(parent), m_host(host)
{
}

// Takes the list by value, so a caller may pass this model's own list back in to force a refresh.
void ReportTableModel::setQSOs(QSOList qsos)
{
    beginResetModel();
    m_qsos = std::move(qsos);
    endResetModel();
}

// A row outside the list gives a null record, which callers must test before using it.
QSORecord ReportTableModel::safeQSOForRow(qsizetype row) const
{
    if (row < 0 || row >= m_qsos.size())
        return {};
    return m_qsos.at(row);
}

// A column outside the list gives an empty identifier, on which sort() relies.
QString ReportTableModel::identifier(int column) const { return ReportColumns::identifiers().value(column); }

int ReportTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_qsos.size()); }

int ReportTableModel::columnCount(const QModelIndex &parent) const
{
    // Counts hidden columns too, since visibility is not the model's concern. A valid parent has
    // no children in a flat table.
    return parent.isValid() ? 0 : int(ReportColumns::identifiers().size());
}

QVariant ReportTableModel::data(const QModelIndex &index, int role) const
{
    const QSORecord qso = safeQSOForRow(index.row());
    if (!qso)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return ReportFields::cellValue(*qso, identifier(index.column()), m_host.kmDistance());
    case Qt::ForegroundRole:
        return textColor(*qso);
    case BrightenWhenSelectedRole:
        return brightenWhenSelected(*qso);
    default:
        return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return ReportColumns::title(identifier(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

QColor ReportTableModel::textColor(const QSOObject &qso) const
{
    // The order of the tests sets the priority: an ignored QSL on either side greys the row even
    // if the other side is confirmed, and received wins over sent.
    if (LogFieldRules::ignoreQsl(qso.qsl_sent()) || LogFieldRules::ignoreQsl(qso.qsl_received()))
        return QColor(Qt::gray);
    if (qso.qslReceivedStatus())
        return m_host.confirmedColor();
    if (qso.qslSentStatus())
        return m_host.unConfirmedColor();
    return m_host.defaultTableTextColor();
}

bool ReportTableModel::brightenWhenSelected(const QSOObject &qso) const
{
    // Must follow the same order as textColor(): true comes back for just those rows that get the
    // confirmed or unconfirmed colour.
    if (LogFieldRules::ignoreQsl(qso.qsl_sent()) || LogFieldRules::ignoreQsl(qso.qsl_received()))
        return false;
    return qso.qslReceivedStatus() || qso.qslSentStatus();
}

namespace {

// Numbers by value, texts without regard to case; an empty cell sorts first.
int compareCells(const QVariant &a, const QVariant &b)
{
    // Two numbers compare by value, so 9 comes before 10. One string among the two is enough to
    // compare both as text.
    const bool numeric = a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString;
    if (numeric) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

} // namespace

void ReportTableModel::sort(int column, Qt::SortOrder order)
{
    const QString id = identifier(column);
    // Column -1, which Qt uses for no sorting, ends here and leaves the present order.
    if (id.isEmpty())
        return;
    const bool km = m_host.kmDistance();
    beginResetModel();
    // The sort is stable, so rows with equal cells keep their earlier order: sorting by call and
    // then by mode leaves the calls in order within each mode.
    std::stable_sort(m_qsos.begin(), m_qsos.end(), [&](const QSORecord &a, const QSORecord &b) {
        const QVariant x = ReportFields::cellValue(*a, id, km);
        const QVariant y = ReportFields::cellValue(*b, id, km);
        // Distance shows as text; it sorts by its value.
        const int order_ = id == QLatin1String("distance") ? (a->distance() < b->distance() ? -1 : (b->distance() < a->distance() ? 1 : 0))
                                                            : compareCells(x, y);
        // Descending order flips the test instead of reversing the result. Equal rows give false
        // either way, as a strict ordering requires, and so stay in place.
        return order == Qt::AscendingOrder ? order_ < 0 : order_ > 0;
    });
    endResetModel();
}
