#pragma once

#include <QAbstractTableModel>

class StackSortController;

// The stack editor's table: columns "call", "mhz" and "split" over the
// editor's list; rows are dragged as the editor's own row-number type and
// every drop is handed to the editor, which moves them.
class StackSortTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit StackSortTableModel(StackSortController &editor);

    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

private:
    StackSortController &m_editor;
};
