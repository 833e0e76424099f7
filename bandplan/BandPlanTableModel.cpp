/*
 * Presents the controller's segments as an editable table without keeping a copy. Cells are read
 * straight from the controller's list, while sorting and edits are handed to the controller, whose
 * tableReset signal makes the views read everything again. The column order is shared by the
 * identifiers, the header titles, the cell switch and the mode column's index, so these have to
 * change together.
 */
#include "bandplan/BandPlanTableModel.h"

#include "bandplan/BandPlanController.h"
#include "bandplan/BandPlanHost.h"

#include <QColor>
#include <QFont>

namespace {
constexpr int columns = 6;
constexpr int modeColumnIndex = 3;
}

BandPlanTableModel::BandPlanTableModel(BandPlanController *plan, QObject *parent)
    : QAbstractTableModel(parent)
    , m_plan(plan)
{
    // Row count and contents come from the controller, so by the time this runs the list has
    // already changed; the reset makes views drop their old indexes and selection.
    connect(plan, &BandPlanController::tableReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int BandPlanTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_plan->bandPlanArray().size());
}

int BandPlanTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columns; }

QString BandPlanTableModel::columnIdentifier(int column)
{
    // These strings are what setValue() receives to pick the member to change, unlike the header
    // titles, which are only shown.
    static const char *const names[columns] = {"lowerLimit", "upperLimit", "band", "modeStr", "bandStr", "comment"};
    return column >= 0 && column < columns ? QLatin1String(names[column]) : QString();
}

QVariant BandPlanTableModel::data(const QModelIndex &index, int role) const
{
    // An index kept from before the list shrank may point past its end.
    if (!index.isValid() || index.row() >= m_plan->bandPlanArray().size())
        return {};
    const BandPlan &segment = m_plan->bandPlanArray().at(index.row());
    if (role == Qt::FontRole || role == Qt::ForegroundRole)
        return look(segment, index.column(), role);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Shown to 10 Hz; edited with every digit the plan holds.
    const int decimals = role == Qt::DisplayRole ? 5 : 6;
    // 14.074 MHz shows as 14.07400 and opens in the editor as 14.074000; six decimals of a
    // megahertz are the whole hertz the file stores.
    switch (index.column()) {
    case 0: return QString::number(segment.lowerLimit, 'f', decimals);
    case 1: return QString::number(segment.upperLimit, 'f', decimals);
    case 2: return segment.band;
    case 3: return segment.modeStr;
    case 4: return segment.bandStr;
    case 5: return segment.comment;
    default: return {};
    }
}

// A mode the connected radio offers is bold, any other grey; a broadcast
// band's row is grey throughout, every other row in the tables' colour.
QVariant BandPlanTableModel::look(const BandPlan &segment, int column, int role) const
{
    const bool modeColumn = column == modeColumnIndex;
    const bool radioMode = modeColumn && m_plan->host().radioHasModeString(segment.modeStr);
    if (role == Qt::FontRole) {
        // An empty value leaves the view's own font in place.
        if (!modeColumn)
            return {};
        QFont font;
        font.setBold(radioMode);
        return font;
    }
    // The broadcast test also covers the mode column, so a mode the radio offers is bold but still
    // grey in such a row.
    if (segment.comment == QLatin1String("BROADCAST") || (modeColumn && !radioMode))
        return QColor(Qt::gray);
    return m_plan->host().defaultTableTextColor();
}

QVariant BandPlanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const titles[columns] = {"Lower MHz", "Upper MHz", "Band #", "Mode", "Band", "Comment"};
    return section >= 0 && section < columns ? QString::fromLatin1(titles[section]) : QVariant();
}

// Emits nothing itself; the view is refreshed through tableReset.
void BandPlanTableModel::sort(int column, Qt::SortOrder order) { m_plan->sortBy(column, order); }

Qt::ItemFlags BandPlanTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Cells of all columns are editable, the band number included; whether a text is accepted is
    // decided in setValue().
    return index.isValid() ? flags | Qt::ItemIsEditable : flags;
}

bool BandPlanTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // False for a refused edit as well, since the controller's answer is returned unchanged.
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // The plan resets the table after an accepted edit.
    return m_plan->setValue(index.row(), columnIdentifier(index.column()), value.toString());
}
