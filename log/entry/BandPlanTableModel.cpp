/*
 * Presents the band plan as an editable table of six text columns. The model keeps no rows of its
 * own: each read goes to the controller's current array, and sorting and edits are passed to the
 * controller, whose tableReset signal makes the views read everything again. Row numbers are
 * therefore positions in that array and hold only until the next reset.
 */
#include "log/entry/BandPlanTableModel.h"

#include "log/entry/BandPlanController.h"

namespace {
constexpr int columns = 6;
}

BandPlanTableModel::BandPlanTableModel(BandPlanController *plan, QObject *parent)
    : QAbstractTableModel(parent)
    , m_plan(plan)
{
    connect(plan, &BandPlanController::tableReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int BandPlanTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(m_plan->bandPlanArray().size());
}

int BandPlanTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columns; }

QString BandPlanTableModel::columnIdentifier(int column)
{
    // These keys tell setValue which member to change, so their order must match the cases in
    // data() and the titles in headerData().
    static const char *const names[columns] = {"lowerLimit", "upperLimit", "band", "modeStr", "bandStr", "comment"};
    return column >= 0 && column < columns ? QLatin1String(names[column]) : QString();
}

QVariant BandPlanTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_plan->bandPlanArray().size()
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const BandPlan &segment = m_plan->bandPlanArray().at(index.row());
    switch (index.column()) {
    // Six decimals show a MHz value down to 1 Hz: 14.07 reads "14.070000".
    case 0: return QString::number(segment.lowerLimit, 'f', 6);
    case 1: return QString::number(segment.upperLimit, 'f', 6);
    case 2: return segment.band;
    case 3: return segment.modeStr;
    case 4: return segment.bandStr;
    case 5: return segment.comment;
    default: return {};
    }
}

QVariant BandPlanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const titles[columns] = {"Lower MHz", "Upper MHz", "Band #", "Mode", "Band", "Comment"};
    return section >= 0 && section < columns ? QString::fromLatin1(titles[section]) : QVariant();
}

void BandPlanTableModel::sort(int column, Qt::SortOrder order) { m_plan->sortBy(column, order); }

Qt::ItemFlags BandPlanTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsEditable : flags;
}

bool BandPlanTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // False tells the view that nothing was changed, as it does when the plan refuses the value.
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // The plan resets the table after an accepted edit.
    return m_plan->setValue(index.row(), columnIdentifier(index.column()), value.toString());
}
