#pragma once

#include <QAbstractTableModel>

class StationProfiles;

// The locations table: one row per station profile, one column per column
// identifier. The upload keys show masked; every cell may be edited (an edit
// writes the file at once); sorting orders the list itself.
class LocationsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit LocationsTableModel(StationProfiles &profiles, QObject *parent = nullptr);

    // What a masked key shows.
    static QString maskedText(const QString &secret);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    StationProfiles &m_profiles;
};
