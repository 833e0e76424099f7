#pragma once

#include "spots/intake/SpotStoreControl.h"
#include "spots/views/SpotTableCells.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QFontMetrics>
#include <functional>
#include <memory>
#include <vector>

// The spot table's rows: the list the filter job last published, one spot a
// row and one column per identifier of SpotTableSettings. The rows are the
// model's own copy of that list, taken without waiting, so painting, tool
// tips and the Return key never wait on the store's or the table's lock.
class SpotTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The colour runs of a cell's text (a ColouredText), for the delegate.
    static constexpr int ColouredTextRole = Qt::UserRole + 1;

    SpotTableModel(SpotTableCellHost &host, std::function<double()> localDistanceKm, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Takes a newly published list; the rows' own data follows their spots.
    void setSpots(SpotsArray spots);
    // Nothing for a row past the end.
    std::shared_ptr<DXSpotObject> spotForRow(int row) const;
    // The row of the same spot (call, mode, frequency and origin alike, time
    // within 1 s), or -1.
    int findSpotIndex(const DXSpotObject &spot) const;
    // The first row of the call (any case), or -1.
    int findFirstSpotByCall(const QString &call) const;

    void setSelectedRow(int row);
    void setFont(const QFont &font);
    QFont font() const { return m_font; }
    SpotTableCells &cells() { return m_cells; }
    static QString columnIdentifier(int column);
    // A column's width before the operator widens it: its title and its
    // widest usual text whole in the font, the flag at the row's height.
    int defaultColumnWidth(int column, const QFontMetrics &metrics, int rowHeight) const;
    // The table's order by a column's spot field; nothing for a column
    // without one (the flag, the QSL route).
    using SpotOrder = std::function<bool(const DXSpotObject &a, const DXSpotObject &b)>;
    static SpotOrder sortOrderFor(int column, bool ascending);

private:
    struct Row
    {
        std::shared_ptr<DXSpotObject> spot;
        mutable SpotTableRowData data;
    };

    SpotTableCells m_cells;
    std::function<double()> m_localDistanceKm;
    std::vector<Row> m_rows;
    int m_selectedRow = -1;
    QFont m_font;
};
