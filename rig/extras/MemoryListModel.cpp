/*
 * Shows a list of memories as a flat table and keeps views informed of each change to it. A cell
 * is found by row in the list and by the column's identifier, which MemoryObject turns into a
 * field, so the model itself knows no field types. Only an edit through setData calls listChanged;
 * after setMemories, insertMemory or keepRowsExcept the subclass must save by itself. The last
 * sort is remembered, so it can be applied again to a newly loaded list.
 */
#include "rig/extras/MemoryListModel.h"

#include "platform/KeyedArchive.h"

#include <QMimeData>
#include <algorithm>

MemoryListModel::MemoryListModel(QStringList columnIdentifiers, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columnIdentifiers))
{
}

std::optional<MemoryObject> MemoryListModel::memoryFromMimeData(const QMimeData *data)
{
    if (!data || !data->hasFormat(mimeType()))
        return std::nullopt;
    // Having the format is not enough: fromArchive still checks the class tag and gives nothing
    // for another kind of object.
    const QCborValue root = KeyedArchive::decode(data->data(mimeType()), {MemoryObject::className()});
    return MemoryObject::fromArchive(root);
}

std::optional<MemoryObject> MemoryListModel::safeMemoryForRow(int row) const
{
    if (row < 0 || row >= m_memories.size())
        return std::nullopt;
    return m_memories.at(row);
}

int MemoryListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(m_memories.size());
}

int MemoryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant MemoryListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const std::optional<MemoryObject> memory = safeMemoryForRow(index.row());
    if (!memory)
        return {};
    return memory->fieldText(columnIdentifier(index.column()));
}

bool MemoryListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.row() < 0 || index.row() >= m_memories.size())
        return false;
    if (!m_memories[index.row()].setFieldText(columnIdentifier(index.column()), value.toString()))
        return false;
    // Reached only when the field took the text, so an unknown column neither signals nor saves.
    // The row keeps its place even if the edit changes its sort value.
    emit dataChanged(index, index);
    listChanged();
    return true;
}

QVariant MemoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QHash<QString, QString> titles{{QStringLiteral("megahertz"), QStringLiteral("MHz")},
                                                {QStringLiteral("mode"), QStringLiteral("Mode")},
                                                {QStringLiteral("notes"), QStringLiteral("Notes")},
                                                {QStringLiteral("enabled"), QStringLiteral("Enabled")}};
    return titles.value(columnIdentifier(section), columnIdentifier(section));
}

Qt::ItemFlags MemoryListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid())
        flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    return flags;
}

void MemoryListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // Set only for a real column, so a bad one leaves the last sort standing.
    m_sortColumn = column;
    m_sortOrder = order;
    sortWithDescriptors();
}

void MemoryListModel::sortWithDescriptors()
{
    if (m_sortColumn < 0)
        return;
    const QString identifier = columnIdentifier(m_sortColumn);
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    beginResetModel();
    // Stable, so sorting by notes and then by mode keeps the notes' order within each mode.
    // Descending flips the test instead of reversing the result, so ties keep their order there
    // too.
    std::stable_sort(m_memories.begin(), m_memories.end(), [&](const MemoryObject &a, const MemoryObject &b) {
        const int order = MemoryObject::compareField(identifier, a, b);
        return ascending ? order < 0 : order > 0;
    });
    endResetModel();
}

QStringList MemoryListModel::mimeTypes() const { return {mimeType()}; }

QMimeData *MemoryListModel::mimeData(const QModelIndexList &indexes) const
{
    // The indexes hold one entry per selected cell, so rows repeat and may come in any order: rows
    // 4, 1, 4 give 4. No indexes leave -1, which yields no memory and so no drag.
    int lastRow = -1;
    for (const QModelIndex &index : indexes)
        lastRow = std::max(lastRow, index.row());
    const std::optional<MemoryObject> memory = safeMemoryForRow(lastRow);
    if (!memory)
        return nullptr;
    const QByteArray archive = KeyedArchive::encode(memory->toArchive());
    if (archive.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(mimeType(), archive);
    return data;
}

void MemoryListModel::setMemories(QList<MemoryObject> memories)
{
    beginResetModel();
    m_memories = std::move(memories);
    endResetModel();
}

void MemoryListModel::insertMemory(int row, const MemoryObject &memory)
{
    // With three memories, row 9 becomes 3 (the end) and row -2 becomes 0.
    row = std::clamp(row, 0, int(m_memories.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_memories.insert(row, memory);
    endInsertRows();
}

void MemoryListModel::keepRowsExcept(const QList<int> &rows)
{
    // Building a new list keeps the given row numbers valid throughout, where removing one by one
    // would shift them. Duplicate or out-of-range numbers do no harm.
    QList<MemoryObject> kept;
    for (int row = 0; row < m_memories.size(); ++row) {
        if (!rows.contains(row))
            kept.append(m_memories.at(row));
    }
    setMemories(std::move(kept));
}
