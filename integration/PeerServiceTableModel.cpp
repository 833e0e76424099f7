/*
 * Keeps a copy of the peer state and draws a one-column table from it. The refresh method fetches
 * a new copy through the callback, and the row count, texts, font and colours are read from that
 * copy alone. A change at the source therefore shows only after the next refresh; the constructor
 * runs the first one.
 */
#include "integration/PeerServiceTableModel.h"

#include <QFont>
#include <QFontDatabase>

PeerServiceTableModel::PeerServiceTableModel(std::function<State()> state, QObject *parent)
    : QAbstractTableModel(parent)
    , m_state(std::move(state))
{
    refresh();
}

void PeerServiceTableModel::refresh()
{
    beginResetModel();
    // Swapped inside the reset, so views drop their old indexes before the row count changes. An
    // empty callback gives a default State, which has no rows.
    m_shown = m_state ? m_state() : State();
    endResetModel();
}

int PeerServiceTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_shown.connected ? 1 : int(m_shown.services.size());
}

int PeerServiceTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 1; }

QVariant PeerServiceTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        if (m_shown.connected || index.row() >= m_shown.services.size())
            return m_shown.clientType;
        return m_shown.services.at(index.row());
    case Qt::FontRole: {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPointSize(11);
        font.setBold(m_shown.connected);
        return font;
    }
    case Qt::ForegroundRole:
        return m_shown.connected ? m_shown.defaultTableTextColor : QColor(Qt::gray);
    case Qt::ToolTipRole:
        return QString();
    default:
        return QVariant();
    }
}

Qt::ItemFlags PeerServiceTableModel::flags(const QModelIndex &index) const
{
    // Shown, never selected: a click leaves the selection as it is.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
