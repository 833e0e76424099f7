/*
 * Shows the controller's entry list as a table without holding any entries itself. Reads go
 * directly to that list, while edits and drops are passed on to the controller, which decides and
 * changes it. Once the list has changed, the controller calls reload so that attached views read
 * it again.
 */
#include "rig/core/StackSortTableModel.h"

#include "rig/core/StackSortController.h"

#include <QMimeData>
#include <algorithm>

StackSortTableModel::StackSortTableModel(StackSortController &editor) : QAbstractTableModel(&editor), m_editor(editor) {}

// The list lives in the controller and is already changed when this runs; the reset only tells
// views to discard their indexes and fetch counts and cells anew.
void StackSortTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int StackSortTableModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent has no rows; Qt asks for this of flat tables.
    return parent.isValid() ? 0 : int(m_editor.sourceDataArray().size());
}

int StackSortTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(StackSortController::columnIdentifiers().size());
}

QVariant StackSortTableModel::data(const QModelIndex &index, int role) const
{
    // The row is compared with the live list, so an index kept from a longer list yields an empty
    // value instead of reading past the end. Both roles give the same text, so an edit starts from
    // what is shown.
    if (!index.isValid() || index.row() >= m_editor.sourceDataArray().size()
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const StackObject &entry = m_editor.sourceDataArray().at(index.row());
    const QString column = StackSortController::columnIdentifiers().value(index.column());
    if (column == QLatin1String("call"))
        return entry.call;
    if (column == QLatin1String("mhz"))
        return entry.mhz;
    if (column == QLatin1String("split"))
        return entry.split;
    return QString();
}

bool StackSortTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A false result, here or from the controller, means the entry keeps its old text.
    if (role != Qt::EditRole || !index.isValid())
        return false;
    return m_editor.setObjectValue(index.row(), StackSortController::columnIdentifiers().value(index.column()),
                                   value.toString());
}

Qt::ItemFlags StackSortTableModel::flags(const QModelIndex &index) const
{
    // The drop flag is also set for the invalid index, which stands for the table itself. Without
    // it the view would refuse drops between rows and on the empty area.
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    return index.isValid() ? flags | Qt::ItemIsEditable | Qt::ItemIsDragEnabled : flags;
}

QVariant StackSortTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // These titles follow the order of columnIdentifiers; the two lists have to change together.
    static const QStringList titles{QStringLiteral("Call"), QStringLiteral("MHz"), QStringLiteral("Split")};
    return titles.value(section);
}

QStringList StackSortTableModel::mimeTypes() const { return {StackSortController::rowsMimeType()}; }

QMimeData *StackSortTableModel::mimeData(const QModelIndexList &indexes) const
{
    QList<int> rows;
    // The view passes one index per cell, so selecting rows 4 and 1 brings six indexes that reduce
    // to 1 and 4.
    for (const QModelIndex &index : indexes)
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return m_editor.writeRowsWithIndexes(rows);
}

bool StackSortTableModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const
{
    // Only the format is tested while dragging; whether the rows came from this editor is settled
    // in acceptDrop.
    return data && data->hasFormat(StackSortController::rowsMimeType());
}

// With five entries, a drop between rows 2 and 3 arrives as row 3. A drop onto row 2 arrives as
// row -1 with that row as parent and gives 2, and one below the last entry gives 5.
bool StackSortTableModel::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &parent)
{
    // Dropped on a row: in front of it; on the empty area: at the end.
    const int target = row >= 0 ? row : parent.isValid() ? parent.row() : int(m_editor.sourceDataArray().size());
    // Rows are dragged as copies only, so the view removes none after the editor moved them.
    return m_editor.acceptDrop(data, target);
}

Qt::DropActions StackSortTableModel::supportedDropActions() const { return Qt::CopyAction | Qt::MoveAction; }
Qt::DropActions StackSortTableModel::supportedDragActions() const { return Qt::CopyAction; }
