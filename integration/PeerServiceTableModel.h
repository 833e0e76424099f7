#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <functional>

// The peer server's table of services: while connected one row, the peer's
// description, in bold in the default table colour; otherwise the
// discovered services by name, in gray. Nothing in it can be selected or
// edited.
class PeerServiceTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct State
    {
        bool connected = false;
        QStringList services;
        QString clientType;
        QColor defaultTableTextColor;
    };

    explicit PeerServiceTableModel(std::function<State()> state, QObject *parent = nullptr);

    // The peer server changed its services or its connection.
    void refresh();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::function<State()> m_state;
    State m_shown;
};
