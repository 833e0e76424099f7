/*
 * Presents the station profiles as an editable table without keeping rows of its own. Each read,
 * edit and sort is passed to StationProfiles, addressed by row number and by the identifier of the
 * column. When the profiles emit reloadTable, the model resets and its views read everything
 * again.
 */
#include "station/LocationsTableModel.h"

#include "station/StationProfiles.h"

namespace {

// Titles are matched to StationProfiles::columnIdentifiers() by position, so both lists must keep
// the same order and length. headerData checks a section only against columnCount before it
// indexes this array.
const char *const columnTitles[] = {"Call",       "Grid",          "City",           "County",
                                    "State",      "Country",       "LoTW Location",  "eQSL User",
                                    "eQSL Nickname", "QRZ Logbook Key", "HRDLOG Code"};

} // namespace

LocationsTableModel::LocationsTableModel(StationProfiles &profiles, QObject *parent)
    : QAbstractTableModel(parent)
    , m_profiles(profiles)
{
    connect(&profiles, &StationProfiles::reloadTable, this, [this] {
        // The rows live in the profiles, so nothing has to happen between the two calls. A reset
        // also makes the views drop their selection.
        beginResetModel();
        endResetModel();
    });
}

QString LocationsTableModel::maskedText(const QString &secret)
{
    // Eight bullets stand for a key of any length, so a key of 3 characters looks like one of 40
    // and its length stays hidden. An empty key shows empty, which tells the user that none is
    // entered.
    return secret.isEmpty() ? QString() : QString(8, QChar(0x2022));
}

int LocationsTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_profiles.locations_array().size());
}

int LocationsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(StationProfiles::columnIdentifiers().size());
}

QVariant LocationsTableModel::data(const QModelIndex &index, int role) const
{
    // The column is checked because it indexes the identifier list below; the row is passed on as
    // it is.
    if (!index.isValid() || index.column() >= columnCount())
        return {};
    const QString identifier = StationProfiles::columnIdentifiers().at(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = m_profiles.value(index.row(), identifier);
        return StationProfiles::isSecretColumn(identifier) ? maskedText(text) : text;
    }
    case Qt::EditRole:
        // The edit role gives the real text even for a masked column. Otherwise an editor would
        // start with bullets, and committing it would store them as the key.
        return m_profiles.value(index.row(), identifier);
    case Qt::ToolTipRole: {
        const QString tip = StationProfiles::toolTip(identifier);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default:
        return {};
    }
}

QVariant LocationsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range are left to the base class, which numbers rows from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(columnTitles[section]);
    if (role == Qt::ToolTipRole) {
        const QString tip = StationProfiles::toolTip(StationProfiles::columnIdentifiers().at(section));
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    return {};
}

bool LocationsTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() >= columnCount())
        return false;
    // The value is stored as text whatever type the editor delivers.
    m_profiles.setValue(index.row(), StationProfiles::columnIdentifiers().at(index.column()), value.toString());
    return true;
}

Qt::ItemFlags LocationsTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void LocationsTableModel::sort(int column, Qt::SortOrder order)
{
    // A header without a sort indicator reports column -1, which leaves the order alone. A real
    // column reorders the profiles themselves, so a table row remains the profile's index and no
    // mapping is needed.
    if (column < 0 || column >= columnCount())
        return;
    m_profiles.sortBy(StationProfiles::columnIdentifiers().at(column), order == Qt::AscendingOrder);
}
