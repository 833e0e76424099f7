/*
 * Presents whichever list the data source currently shows as a flat table, without keeping a copy.
 * Cell edits and header sorts are passed to the data source, which changes its list and then calls
 * reload, so attached views read everything afresh.
 */
#include "schedules/SchedulesTableModel.h"

#include "schedules/SchedulesDataSource.h"

SchedulesTableModel::SchedulesTableModel(SchedulesDataSource &source) : m_source(source) {}

// A full reset covers changed cells, reordered rows and a switch to the other list alike. Views
// lose their selection by it, and the page restores that from the data source.
void SchedulesTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int SchedulesTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_source.shownList().size());
}

int SchedulesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(SchedulesDataSource::columnIdentifiers().size());
}

QVariant SchedulesTableModel::data(const QModelIndex &index, int role) const
{
    const QList<schedule> &list = m_source.shownList();
    if (!index.isValid() || index.row() >= list.size())
        return {};
    const schedule &record = list.at(index.row());
    const QString column = SchedulesDataSource::columnIdentifiers().value(index.column());
    // Column 0 answers the check state role and no other, so no text appears beside the box.
    if (column == QLatin1String("enabled"))
        return role == Qt::CheckStateRole ? QVariant(record.enabled != 0 ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role == Qt::ForegroundRole)
        return m_source.textColor(record);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Eight characters with leading zeros and two decimals: 9410 shows as 09410.00 and 14.1 as
    // 00014.10. The editor starts from the same text, which setObjectValue parses back.
    if (column == QLatin1String("frequency"))
        return QString::asprintf("%08.2f", record.frequency);
    if (column == QLatin1String("start_time"))
        return record.start_time;
    if (column == QLatin1String("end_time"))
        return record.end_time;
    if (column == QLatin1String("country"))
        return record.country;
    if (column == QLatin1String("station"))
        return record.station;
    if (column == QLatin1String("notes"))
        return record.notes;
    return {};
}

bool SchedulesTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QString column = SchedulesDataSource::columnIdentifiers().value(index.column());
    // Qt::Checked has the value 2, while a record stores 1 or 0, so the state is converted here.
    if (column == QLatin1String("enabled")) {
        if (role != Qt::CheckStateRole)
            return false;
        return m_source.setObjectValue(index.row(), column, value.toInt() == Qt::Checked ? 1 : 0);
    }
    return role == Qt::EditRole && m_source.setObjectValue(index.row(), column, value);
}

// Beacon rows get no edit flags. Column 0 is toggled as a check box and the others open an editor,
// which relies on "enabled" being first in columnIdentifiers.
Qt::ItemFlags SchedulesTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || m_source.beaconMode())
        return flags;
    if (index.column() == 0)
        return flags | Qt::ItemIsUserCheckable;
    return flags | Qt::ItemIsEditable;
}

QVariant SchedulesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Must stay in the same order as columnIdentifiers, since a section number indexes both.
    static const QStringList titles{QStringLiteral("On"),      QStringLiteral("Start"), QStringLiteral("End"),
                                    QStringLiteral("Country"), QStringLiteral("Station"), QStringLiteral("Notes"),
                                    QStringLiteral("Frequency")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return titles.value(section);
}

void SchedulesTableModel::sort(int column, Qt::SortOrder order)
{
    m_source.sortDescriptorsDidChange(SchedulesDataSource::columnIdentifiers().value(column), order == Qt::AscendingOrder);
}
