#pragma once

#include "spots/intake/SpotStoreControl.h"
#include "spots/views/HistoryDetailsText.h"

#include <QAbstractTableModel>
#include <memory>

class SpotHistoryHost;

// The history table's rows: the shown list the history last published,
// read without a lock. Column "qsl_card" is the station's thumbnail, column
// "details" the details text. Main thread.
class SpotHistoryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { qslCardColumn, detailsColumn, columnTotal };
    static constexpr int thumbnailWidth = 48;

    SpotHistoryTableModel(SpotHistoryHost &host, QObject *parent = nullptr);

    void setSpots(const SpotsArray &spots);
    const SpotsArray &spots() const { return m_spots; }
    std::shared_ptr<DXSpotObject> spotForRow(int row) const;
    int findSpotIndex(const DXSpotObject *spot) const;
    HistoryDetailsText detailsForRow(int row, bool selected) const;
    static QString columnIdentifier(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    SpotHistoryHost &m_host;
    SpotsArray m_spots;
};
