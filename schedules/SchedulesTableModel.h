#pragma once

#include <QAbstractTableModel>

class SchedulesDataSource;

// The schedules table over the data source's list of the current mode:
// the "enabled" column as a check box, the frequency as "%08.2f", grey text
// for factory entries the operator has not changed. Edits (schedule mode
// only) and header sorts go to the data source.
class SchedulesTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit SchedulesTableModel(SchedulesDataSource &source);

    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    SchedulesDataSource &m_source;
};
