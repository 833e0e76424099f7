#pragma once

#include "log/store/QSOList.h"

#include <QList>
#include <QWidget>

class QSODataSource;
class QLabel;
class QTableView;
class LogTableModel;

// The Logbook tab's table of contacts: the shown list of the log (the search
// result while a search is active), in the log's order, with several rows
// selectable, and the log's status line below it. The log menu commands act on its selection. It
// shows the list as it is at each reload; the log store tells it when.
class LogTablePanel : public QWidget
{
    Q_OBJECT

public:
    explicit LogTablePanel(QSODataSource &dataSource, QWidget *parent = nullptr);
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

signals:
    void selectionChanged();

private:
    QSODataSource &m_dataSource;
    LogTableModel *m_model;
    QTableView *m_table;
    QLabel *m_statusLine;
};
