#include "rig/core/RadioSetTableModel.h"

#include "rig/core/RadioModelTable.h"

namespace {

struct Column
{
    const char *identifier;
    const char *title;
    const char *toolTip;
};

// The bound GUI client's column carries "boundGuiClient" for its cells and
// its tool tip alike.
constexpr Column columns[] = {
    {"settingName", "Setting", "Radio setting name"},
    {"portType", "Port Type", "Radio Port Type"},
    {"baudRate", "Baud", "Radio setting Baud Rate"},
    {"portName", "Port", "Radio setting Port Name"},
    {"pttPortName", "PTT Port", "Radio setting PTT Port Name"},
    {"boundGuiClient", "GUI Client", "Radio setting bound Flex Gui Client"},
    {"driverName", "Model", "Radio setting Driver name"},
    {"icomAddress", "CI-V", "Radio setting Icom CI-V address"},
    {"requiresIcomEcho", "CI-V Echo", "Radio setting Icom CI-V aEcho required"},
    {"pttMethod", "PTT Method", "Radio setting PTT Method"},
    {"cwMethod", "CW Method", "Radio setting CW Method"},
    {"speechChannel", "Speech", "Radio setting Speech Channel"},
    {"customName", "Custom Name", "Radio Custom Name to log in My Rig"},
    {"splitDelay", "Split Delay", ""},
};
constexpr int columnTotal = int(sizeof(columns) / sizeof(columns[0]));

const QString serialPort = QStringLiteral("Serial Port");

} // namespace

RadioSetTableModel::RadioSetTableModel(Source source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(std::move(source))
{
}

const QStringList &RadioSetTableModel::columnIdentifiers()
{
    static const QStringList identifiers = [] {
        QStringList list;
        for (const Column &column : columns)
            list << QString::fromLatin1(column.identifier);
        return list;
    }();
    return identifiers;
}

bool RadioSetTableModel::isIcomProtocol(const QString &driverName)
{
    const std::optional<int> type = RadioModelTable::typeOfTitle(driverName);
    return type && ((*type >= 25 && *type <= 67) || (*type >= 145 && *type <= 146));
}

bool RadioSetTableModel::isSerial(const RadioSettingObjectNew &set) { return set.portType == serialPort; }

QString RadioSetTableModel::cellText(const RadioSettingObjectNew &set, const QString &identifier,
                                     const QStringList &baudTitles)
{
    if (identifier == QLatin1String("settingName"))
        return set.settingName;
    if (identifier == QLatin1String("portType"))
        return set.portType;
    if (identifier == QLatin1String("baudRate"))
        return isSerial(set) && set.baudRate >= 0 && set.baudRate < baudTitles.size() ? baudTitles.at(set.baudRate)
                                                                                      : QString();
    if (identifier == QLatin1String("portName"))
        return set.portName;
    if (identifier == QLatin1String("pttPortName"))
        return set.pttPortName;
    if (identifier == QLatin1String("boundGuiClient"))
        return set.portType.contains(QLatin1String("FlexRadio")) ? set.boundGuiClient : QString();
    if (identifier == QLatin1String("driverName"))
        return set.driverName;
    if (identifier == QLatin1String("icomAddress"))
        return isSerial(set) && isIcomProtocol(set.driverName) ? QString::number(uint(set.icomAddress), 16)
                                                               : QString();
    if (identifier == QLatin1String("requiresIcomEcho")) {
        if (!isIcomProtocol(set.driverName))
            return QString();
        return set.requiresIcomEcho ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    if (identifier == QLatin1String("pttMethod"))
        return set.pttMethodName;
    if (identifier == QLatin1String("cwMethod"))
        return set.cwMethodName;
    if (identifier == QLatin1String("speechChannel"))
        return set.speechChannel;
    if (identifier == QLatin1String("customName"))
        return set.customName;
    if (identifier == QLatin1String("splitDelay"))
        return set.splitDelay == 0.0 ? QString() : QString::asprintf("%0.1f", set.splitDelay);
    return QString();
}

QString RadioSetTableModel::toolTip(const QString &identifier)
{
    for (const Column &column : columns) {
        if (identifier == QLatin1String(column.identifier))
            return QString::fromLatin1(column.toolTip);
    }
    return QString();
}

void RadioSetTableModel::setSelectedRow(int row)
{
    const int before = m_selectedRow;
    m_selectedRow = row;
    for (int changed : {before, row}) {
        if (changed >= 0 && changed < rowCount())
            emit dataChanged(index(changed, 0), index(changed, columnTotal - 1), {Qt::ForegroundRole});
    }
}

void RadioSetTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int RadioSetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_source.sets().count();
}

int RadioSetTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columnTotal; }

QVariant RadioSetTableModel::foreground(int row) const
{
    const RadioSetList &sets = m_source.sets();
    if (row == m_source.activeIndex())
        return row == m_selectedRow ? m_colours.activeSelected : m_colours.active;
    if (sets.at(row).portType.isEmpty())
        return m_colours.neverConfigured;
    return QVariant(); // the view's own text colour
}

QVariant RadioSetTableModel::data(const QModelIndex &index, int role) const
{
    const RadioSetList &sets = m_source.sets();
    if (!index.isValid() || !sets.isValidIndex(index.row()) || index.column() >= columnTotal)
        return QVariant();
    const QString identifier = columnIdentifiers().at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(sets.at(index.row()), identifier, m_source.baudTitles());
    case Qt::ForegroundRole:
        return foreground(index.row());
    case Qt::ToolTipRole:
        return toolTip(identifier);
    default:
        return QVariant();
    }
}

QVariant RadioSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnTotal)
        return QVariant();
    if (role == Qt::DisplayRole)
        return tr(columns[section].title);
    if (role == Qt::ToolTipRole)
        return toolTip(columnIdentifiers().at(section));
    return QVariant();
}

Qt::ItemFlags RadioSetTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (columnIdentifiers().value(index.column()) == QLatin1String("customName"))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool RadioSetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_source.sets().isValidIndex(index.row())
        || columnIdentifiers().value(index.column()) != QLatin1String("customName"))
        return false;
    m_source.setCustomName(index.row(), value.toString());
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnTotal - 1));
    return true;
}

void RadioSetTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnTotal || !m_source.sort)
        return;
    beginResetModel();
    m_source.sort(columnIdentifiers().at(column), order == Qt::AscendingOrder);
    endResetModel();
}
