/*
 * Serves a list of spots to a table view as two columns, a thumbnail and a details text, both
 * asked of the host or built with its help at each request. The list is replaced whole, never
 * edited row by row, and row lookups out of range give null, which the other methods turn into
 * empty results.
 */
#include "spots/views/SpotHistoryTableModel.h"

#include "records/DXSpotObject.h"
#include "spots/views/SpotHistoryHost.h"

#include <QImage>

SpotHistoryTableModel::SpotHistoryTableModel(SpotHistoryHost &host, QObject *parent)
    : QAbstractTableModel(parent)
    , m_host(host)
{
}

void SpotHistoryTableModel::setSpots(const SpotsArray &spots)
{
    // The reset makes attached views drop their indexes and selection, so whoever calls this has
    // to select the row again afterwards.
    beginResetModel();
    m_spots = spots;
    endResetModel();
}

std::shared_ptr<DXSpotObject> SpotHistoryTableModel::spotForRow(int row) const
{
    return row >= 0 && row < m_spots.size() ? m_spots.at(row) : nullptr;
}

int SpotHistoryTableModel::findSpotIndex(const DXSpotObject *spot) const
{
    // Rows are matched by object address, not by call: two spots of one station stay distinct, and
    // an equal copy is not found. Null gives -1.
    if (!spot)
        return -1;
    for (int row = 0; row < m_spots.size(); ++row) {
        if (m_spots.at(row).get() == spot)
            return row;
    }
    return -1;
}

HistoryDetailsText SpotHistoryTableModel::detailsForRow(int row, bool selected) const
{
    const std::shared_ptr<DXSpotObject> spot = spotForRow(row);
    return spot ? HistoryDetailsText::build(*spot, m_host, selected) : HistoryDetailsText{};
}

QString SpotHistoryTableModel::columnIdentifier(int column)
{
    return column == qslCardColumn ? QStringLiteral("qsl_card") : QStringLiteral("details");
}

int SpotHistoryTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_spots.size());
}

int SpotHistoryTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(columnTotal); }

QVariant SpotHistoryTableModel::data(const QModelIndex &index, int role) const
{
    const std::shared_ptr<DXSpotObject> spot = spotForRow(index.row());
    if (!spot)
        return {};
    if (index.column() == qslCardColumn && role == Qt::DecorationRole) {
        const QImage image = m_host.thumbnailImageForSpot(*spot);
        if (image.isNull())
            return {};
        // Scaled down (or up) to the column only when wider than it.
        return image.width() > thumbnailWidth ? image.scaledToWidth(thumbnailWidth, Qt::SmoothTransformation) : image;
    }
    // The model does not know the selection, so this is the plain text for an unselected row; the
    // coloured runs come through detailsForRow.
    if (index.column() == detailsColumn && role == Qt::DisplayRole)
        return HistoryDetailsText::build(*spot, m_host, false).text;
    if (role == Qt::TextAlignmentRole)
        return index.column() == qslCardColumn ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant SpotHistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == qslCardColumn ? tr("QSL") : tr("Details");
}
