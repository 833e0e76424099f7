#pragma once

#include "rig/extras/MemoryListControls.h"

#include <QWidget>

class MemoriesDataSource;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;

// The Memories page: the memory table (a double click tunes the row), the
// file's path, the New, Delete, Tune, Defaults and Load buttons, the status
// line and the table's context menu. Rows are dragged from here to the scan
// list.
class MemoriesPanel : public QWidget
{
    Q_OBJECT

public:
    explicit MemoriesPanel(MemoriesDataSource &source, QWidget *parent = nullptr);

    QTableView *memoriesTable() const { return m_list.table(); }
    QLineEdit *pathTextField() const { return m_pathField; }
    QLabel *mainStatusField() const { return m_statusField; }
    QMenu *memoriesContextMenu() const { return m_contextMenu; }
    QPushButton *button(const QString &title) const;

    // The Load button's choice, without its open panel.
    void loadMemoryFileChosen(const QString &path);

private:
    void loadMemoryFile();

    MemoriesDataSource &m_source;
    MemoryListControls m_list;
    QLineEdit *m_pathField = nullptr;
    QLabel *m_statusField = nullptr;
    QMenu *m_contextMenu = nullptr;
};
