#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QSet>
#include <QString>

class AwardTableController;

// One column of an award table: its fixed identifier, its title and the
// tool tip of its header.
struct AwardColumn
{
    QString identifier;
    QString title;
    QString toolTip;
};

// The table model every award table shows: the columns its controller names,
// the rows of the controller's last published pass, the row colours, and the
// operator's sorting handed back to the controller. Main thread.
class AwardTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    AwardTableModel(AwardTableController &controller, QList<AwardColumn> columns, QObject *parent = nullptr);

    const QList<AwardColumn> &columns() const { return m_columns; }
    int columnOf(const QString &identifier) const;
    // The rows the view selects now; their key colours are drawn brighter.
    void setSelectedRows(QSet<int> rows);
    // The controller published new rows.
    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    AwardTableController &m_controller;
    QList<AwardColumn> m_columns;
    QSet<int> m_selectedRows;
};
