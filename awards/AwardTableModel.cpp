/*
 * Adapts the controller's shown rows to Qt's table model without keeping rows of its own. Each
 * cell is asked of the controller by column identifier, and new rows come in only through
 * reload(), inside a model reset. Sorting goes the other way: the clicked column is translated to
 * its identifier and the controller reorders the rows.
 */
#include "awards/AwardTableModel.h"

#include "awards/AwardTableController.h"

AwardTableModel::AwardTableModel(AwardTableController &controller, QList<AwardColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_controller(controller)
    , m_columns(std::move(columns))
{
}

int AwardTableModel::columnOf(const QString &identifier) const
{
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns.at(column).identifier == identifier)
            return column;
    }
    return -1;
}

void AwardTableModel::setSelectedRows(QSet<int> rows)
{
    // Rows that lose the selection need redrawing as much as those that gain it, so the whole
    // table is announced, for the text colour only. An empty table has no valid corner indexes and
    // is left out.
    m_selectedRows = std::move(rows);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void AwardTableModel::reload()
{
    // The row count may change in adoptPublishedRows(), so it has to happen between these two
    // calls. Otherwise views would keep indexes to rows that are gone.
    beginResetModel();
    m_controller.adoptPublishedRows();
    endResetModel();
}

int AwardTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_controller.shownRowCount();
}

int AwardTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant AwardTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= m_columns.size())
        return {};
    const QString &identifier = m_columns.at(index.column()).identifier;
    switch (role) {
    case Qt::DisplayRole:
        return m_controller.objectValue(identifier, index.row());
    case Qt::DecorationRole:
        return m_controller.imageValue(identifier, index.row());
    case Qt::ForegroundRole: {
        const QColor colour = m_controller.textColor(identifier, index.row(), m_selectedRows.contains(index.row()));
        // An invalid colour becomes an empty value, which leaves the view to use its own text
        // colour.
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    default:
        return {};
    }
}

QVariant AwardTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == Qt::ToolTipRole && !m_columns.at(section).toolTip.isEmpty())
        return m_columns.at(section).toolTip;
    return {};
}

void AwardTableModel::sort(int column, Qt::SortOrder order)
{
    // Qt passes -1 to ask for no sorting; the rows then keep their present order.
    if (column < 0 || column >= m_columns.size())
        return;
    m_controller.sortDescriptorsDidChange(m_columns.at(column).identifier, order == Qt::AscendingOrder);
}
