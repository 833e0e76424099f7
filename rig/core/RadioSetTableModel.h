#pragma once

#include "rig/core/RadioSetList.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <functional>

// The radio sets as table rows, one column per setting: what each cell
// shows, its colour and tool tip, the custom-name edit and the sort. The
// controller answers for the sets through the source's functions.
class RadioSetTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Source
    {
        std::function<const RadioSetList &()> sets;
        // The set chosen in the rig window's set pop-up.
        std::function<int()> activeIndex;
        // The titles of the rig window's baud pop-up.
        std::function<QStringList()> baudTitles;
        std::function<void(int row, const QString &text)> setCustomName;
        // Sorts the sets themselves by a column.
        std::function<void(const QString &identifier, bool ascending)> sort;
    };
    struct Colours
    {
        QColor active = QColor(0, 128, 0);
        QColor activeSelected = QColor(0, 200, 0);
        QColor neverConfigured = QColor(Qt::gray);
    };

    explicit RadioSetTableModel(Source source, QObject *parent = nullptr);

    static const QStringList &columnIdentifiers();
    // A cell's text by the column's identifier; empty for an unknown one.
    static QString cellText(const RadioSettingObjectNew &set, const QString &identifier,
                            const QStringList &baudTitles);
    static QString toolTip(const QString &identifier);
    // Models 25 to 67 and 145 to 146 speak CI-V.
    static bool isIcomProtocol(const QString &driverName);
    static bool isSerial(const RadioSettingObjectNew &set);

    // The table's selected row, for the colour of the active set's row.
    void setSelectedRow(int row);
    int selectedRow() const { return m_selectedRow; }
    void reload();
    void setColours(const Colours &colours) { m_colours = colours; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    void sort(int column, Qt::SortOrder order) override;

private:
    QVariant foreground(int row) const;

    Source m_source;
    Colours m_colours;
    int m_selectedRow = -1;
};
