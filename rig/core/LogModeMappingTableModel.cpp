/*
 * Turns the data source's parallel lists of radio modes and log modes into table cells, keeping no
 * copy of either. The log mode list sets the number of rows, and data() fetches both lists again
 * for each cell it is asked for. Edits go through setData() to the source, and the source's reload
 * signal resets the whole table.
 */
#include "rig/core/LogModeMappingTableModel.h"

#include "rig/core/LogModeMappingDataSource.h"

#include <QFont>

LogModeMappingTableModel::LogModeMappingTableModel(LogModeMappingDataSource &source,
                                                   std::function<QColor()> defaultTextColor, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
    , m_defaultTextColor(std::move(defaultTextColor))
{
    // A reload may change the number of rows, so the views are told to drop everything they hold,
    // selection included.
    connect(&m_source, &LogModeMappingDataSource::mappingReloaded, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

QString LogModeMappingTableModel::columnIdentifier(int column)
{
    return column == RadioModeColumn ? QStringLiteral("radio_mode") : QStringLiteral("log_mode");
}

int LogModeMappingTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_source.mapping_array().size());
}

int LogModeMappingTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QColor LogModeMappingTableModel::textColor() const
{
    // Asked for at each call, so a changed palette shows at the next repaint; black stands in when
    // no function was given.
    return m_defaultTextColor ? m_defaultTextColor() : QColor(Qt::black);
}

QVariant LogModeMappingTableModel::data(const QModelIndex &index, int role) const
{
    const QStringList native = m_source.native_array();
    const QStringList mapping = m_source.mapping_array();
    const int row = index.row();
    if (!index.isValid() || row >= mapping.size())
        return {};
    // The radio's list may be the shorter one: with 3 radio modes and 4 log modes, row 3 gets an
    // empty radio mode and counts as changed unless its log mode is empty too.
    const QString radioMode = row < native.size() ? native.at(row) : QString();
    const bool supported = m_source.radioHasModeIndex(row);
    const bool isRadioColumn = index.column() == RadioModeColumn;
    const bool changed = mapping.at(row) != radioMode;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return isRadioColumn ? radioMode : mapping.at(row);
    case Qt::FontRole: {
        QFont font;
        font.setBold(isRadioColumn ? supported : changed);
        return font;
    }
    case Qt::ForegroundRole:
        if (isRadioColumn)
            return supported ? textColor() : QColor(Qt::gray);
        // Tested before support, so a changed log mode keeps the full text colour even when the
        // radio lacks the mode.
        if (changed)
            return textColor();
        return supported ? QColor(Qt::darkGray) : QColor(Qt::lightGray);
    default:
        return {};
    }
}

QVariant LogModeMappingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == RadioModeColumn ? tr("Radio Mode") : tr("Log Mode");
}

Qt::ItemFlags LogModeMappingTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == LogModeColumn && m_source.radioHasModeIndex(index.row()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool LogModeMappingTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != LogModeColumn)
        return false;
    return m_source.setLogModeAtRow(index.row(), value.toString());
}
