#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <functional>

class LogModeMappingDataSource;

// The mapping as a two-column table, "radio_mode" and "log_mode". Supported
// modes are bold; a log mode that differs from its radio mode stands out in
// bold, one left as it is stays grey. Only the log modes of supported modes
// can be edited.
class LogModeMappingTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { RadioModeColumn = 0, LogModeColumn = 1 };

    LogModeMappingTableModel(LogModeMappingDataSource &source, std::function<QColor()> defaultTextColor,
                             QObject *parent = nullptr);

    static QString columnIdentifier(int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    QColor textColor() const;

    LogModeMappingDataSource &m_source;
    std::function<QColor()> m_defaultTextColor;
};
