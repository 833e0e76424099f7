#pragma once

#include <QList>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <functional>

class MemoryListModel;
class QBoxLayout;
class QLabel;
class QMenu;
class QPoint;
class QTableView;
class QWidget;

// Builds and wires what the memory list's panel and the scan list's window
// share: the table of their list (whole rows selected, a cell edited by a
// click on a selected row, the header showing the list's own sort), the push
// buttons named by their titles, the status line the list writes, and the
// table's context menu with its one "Tune" item. The widgets belong to the
// owner; this only keeps pointers to them.
class MemoryListControls
{
public:
    MemoryListControls(QWidget &owner, MemoryListModel &model);

    // Sets up the table the owner made (its own class decides drags and
    // drops) under the object name given.
    QTableView *setUpTable(QTableView *table, const QString &name);
    // A button named by its title at the end of the row; the action runs on
    // its click (given the checked state if it takes one).
    template <typename Action> QPushButton *addButton(QBoxLayout &row, const QString &title, Action action)
    {
        QPushButton *button = makeButton(row, title);
        QObject::connect(button, &QPushButton::clicked, &m_owner, std::move(action));
        return button;
    }
    QLabel *addStatusLine(QBoxLayout &layout);
    QMenu *addContextMenu(const QString &name);
    // A double click on a row and the context menu's "Tune" both call tune
    // with the row clicked (-1: none) and the last selected row (-1: none).
    void onTune(std::function<void(int clickedRow, int selectedRow)> tune);

    QTableView *table() const { return m_table; }
    // Selected rows in ascending order.
    QList<int> selectedRows() const;
    int selectedRow() const;

private:
    QPushButton *makeButton(QBoxLayout &row, const QString &title);
    void showContextMenu(const QPoint &position);

    QWidget &m_owner;
    MemoryListModel &m_model;
    QTableView *m_table = nullptr;
    QMenu *m_contextMenu = nullptr;
    std::function<void(int, int)> m_tune;
};
