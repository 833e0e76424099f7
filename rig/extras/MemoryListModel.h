#pragma once

#include "rig/extras/MemoryObject.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <optional>

class QMimeData;

// A table of memories whose columns name the field they show. Every cell is
// editable; an edit is stored into its field and the list saved at once
// (listChanged). Sorting reorders the list itself, so the next save writes
// that order. Rows are dragged out as an archived memory under mimeType().
class MemoryListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The type the rows travel under between the memory and scan tables.
    static QString mimeType() { return QStringLiteral("application/x-vellumar-memory"); }
    // The archived memory of a drag; nothing when the data holds none.
    static std::optional<MemoryObject> memoryFromMimeData(const QMimeData *data);

    explicit MemoryListModel(QStringList columnIdentifiers, QObject *parent = nullptr);

    const QList<MemoryObject> &memories() const { return m_memories; }
    // The memory of a row; nothing when the row is out of range.
    std::optional<MemoryObject> safeMemoryForRow(int row) const;
    QString columnIdentifier(int column) const { return m_columns.value(column); }
    int columnOf(const QString &identifier) const { return int(m_columns.indexOf(identifier)); }

    // The sort the table asked for last; -1 for none.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Sorts by the last sort asked for (nothing without one) and reloads.
    void sortWithDescriptors();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QStringList mimeTypes() const override;
    // The memory of the last selected row, archived.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

signals:
    // The status field's text.
    void statusChanged(const QString &text);

protected:
    // The list changed by an edit: the subclass saves it.
    virtual void listChanged() = 0;
    void setMemories(QList<MemoryObject> memories);
    void insertMemory(int row, const MemoryObject &memory);
    // Keeps the rows not named, in order.
    void keepRowsExcept(const QList<int> &rows);

private:
    QStringList m_columns;
    QList<MemoryObject> m_memories;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
