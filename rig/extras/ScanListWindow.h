#pragma once

#include "rig/extras/MemoryListControls.h"

#include <QWidget>

class ScanListDataSource;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;

// The scan list window: the scan table (memories are dropped on it from the
// memory list; a double click tunes the row), the delay field, the New,
// Delete, Tune and Scan buttons, the status line and the table's context
// menu.
class ScanListWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ScanListWindow(ScanListDataSource &source, QWidget *parent = nullptr);

    QTableView *scanTable() const { return m_list.table(); }
    QLineEdit *scanDelayTextField() const { return m_delayField; }
    QLabel *mainStatusField() const { return m_statusField; }
    QMenu *scanContextMenu() const { return m_contextMenu; }
    QPushButton *button(const QString &title) const;

private:
    void selectRowAlone(int row);

    ScanListDataSource &m_source;
    MemoryListControls m_list;
    QLineEdit *m_delayField = nullptr;
    QLabel *m_statusField = nullptr;
    QMenu *m_contextMenu = nullptr;
    QPushButton *m_scanButton = nullptr;
};
