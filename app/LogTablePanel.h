#pragma once

#include "log/store/QSOList.h"
#include "log/store/QSOSortDescriptor.h"

#include <QList>
#include <QWidget>
#include <memory>

class QSODataSource;
class QLabel;
class QTableView;
class LogTableModel;
class LogTableDisplayHost;

// The Logbook tab's table of contacts: the shown list of the log (the search
// result while a search is active), in the log's order, with several rows
// selectable, and the log's status line below it. The log menu commands act on its selection. It
// shows the list as it is at each reload; the log store tells it when.
class LogTablePanel : public QWidget
{
    Q_OBJECT

public:
    // The panel keeps the display host for as long as its table may draw.
    LogTablePanel(QSODataSource &dataSource, std::shared_ptr<const LogTableDisplayHost> display,
                  QWidget *parent = nullptr);
    ~LogTablePanel() override;

    void reloadLogTable();
    // The selected records of the shown list, in row order.
    QSOList selectedQSOs() const;
    QList<qsizetype> selectedRows() const;
    void selectRows(const QList<qsizetype> &rows);
    void deselectAllRows();
    void focusLogTable();
    // The log's own status line below the table.
    void setLogStatusText(const QString &text);
    QString logStatusText() const;
    QTableView *table() const { return m_table; }
    LogTableModel *model() const { return m_model; }
    // The shown list's sort keys: setting them sorts it and keeps the
    // selected contacts selected.
    QList<QSOSortDescriptor> sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(const QList<QSOSortDescriptor> &descriptors);
    void sortByColumn(int column);

signals:
    void selectionChanged();
    void sortDescriptorsChanged(const QList<QSOSortDescriptor> &descriptors);

private:
    void hideColumnsHiddenAtFirstStart();
    void reselect(const QSOList &selected);

    QSODataSource &m_dataSource;
    std::shared_ptr<const LogTableDisplayHost> m_display;
    LogTableModel *m_model;
    QTableView *m_table;
    QLabel *m_statusLine;
    QList<QSOSortDescriptor> m_sortDescriptors;
};
