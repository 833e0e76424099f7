#pragma once

#include <QAbstractTableModel>

struct BandPlan;
class BandPlanController;

// The entry panel's band-plan table: one row per segment of the plan in the
// table's order, columns lowerLimit, upperLimit, band, modeStr, bandStr and
// comment. Sorting by a column re-sorts the plan itself. Edges show to five
// decimals; the mode is bold when the connected radio offers it and grey
// when not; a "BROADCAST" row is grey.
class BandPlanTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit BandPlanTableModel(BandPlanController *plan, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // An edit goes to the plan, which checks it (a refused one beeps).
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    // The column identifiers, as the segment's members are named.
    static QString columnIdentifier(int column);

private:
    QVariant look(const BandPlan &segment, int column, int role) const;

    BandPlanController *m_plan;
};
