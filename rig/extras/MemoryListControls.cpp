/*
 * Provides the table, button, status line and context menu parts for a page that shows a memory
 * list. The owner is the parent of the widgets made here, and the context of the table and model
 * connections that run lambdas. setUpTable comes first, since the menu code works on the table it
 * stores. A double click and the menu's Tune both end in the handler given to onTune, which
 * receives the clicked row and the selected row.
 */
#include "rig/extras/MemoryListControls.h"

#include "rig/extras/MemoryListModel.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableView>
#include <algorithm>

MemoryListControls::MemoryListControls(QWidget &owner, MemoryListModel &model) : m_owner(owner), m_model(model) {}

QTableView *MemoryListControls::setUpTable(QTableView *table, const QString &name)
{
    m_table = table;
    table->setObjectName(name);
    table->setModel(&m_model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A double click tunes; a cell is edited by a click on a selected row.
    table->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // The indicator first: enabling sorting sorts by it at once.
    table->horizontalHeader()->setSortIndicator(m_model.sortColumn(), m_model.sortOrder());
    table->setSortingEnabled(true);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    // Makes a right click emit customContextMenuRequested, which the last connection here turns
    // into the menu.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // A reset may bring a new sort column or order, so the header's arrow is set again from the
    // model.
    QObject::connect(&m_model, &QAbstractItemModel::modelReset, &m_owner, [this] {
        // Only shows the list's sort: the header's signal would sort again.
        const QSignalBlocker blocker(m_table->horizontalHeader());
        m_table->horizontalHeader()->setSortIndicator(m_model.sortColumn(), m_model.sortOrder());
    });
    QObject::connect(table, &QTableView::doubleClicked, &m_owner, [this](const QModelIndex &index) {
        if (m_tune)
            m_tune(index.row(), selectedRow());
    });
    QObject::connect(table, &QTableView::customContextMenuRequested, &m_owner,
                     [this](const QPoint &position) { showContextMenu(position); });
    return table;
}

QPushButton *MemoryListControls::makeButton(QBoxLayout &row, const QString &title)
{
    auto *button = new QPushButton(title, &m_owner);
    // The title doubles as the object name, so a button can be found by its title.
    button->setObjectName(title);
    row.addWidget(button);
    return button;
}

QLabel *MemoryListControls::addStatusLine(QBoxLayout &layout)
{
    auto *status = new QLabel(&m_owner);
    status->setObjectName(QStringLiteral("mainStatusField"));
    layout.addWidget(status);
    QObject::connect(&m_model, &MemoryListModel::statusChanged, status, &QLabel::setText);
    return status;
}

// Tune must stay the first action, because showContextMenu picks it by position.
QMenu *MemoryListControls::addContextMenu(const QString &name)
{
    m_contextMenu = new QMenu(&m_owner);
    m_contextMenu->setObjectName(name);
    m_contextMenu->addAction(QStringLiteral("Tune"));
    return m_contextMenu;
}

void MemoryListControls::onTune(std::function<void(int, int)> tune) { m_tune = std::move(tune); }

QList<int> MemoryListControls::selectedRows() const
{
    QList<int> rows;
    if (!m_table || !m_table->selectionModel())
        return rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model promises no order. Sorting makes the last entry the lowest row on
    // screen, which selectedRow depends on.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// With rows 5, 2 and 3 selected the answer is 5; with nothing selected, or no table yet, it is -1.
int MemoryListControls::selectedRow() const
{
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.last();
}

void MemoryListControls::showContextMenu(const QPoint &position)
{
    if (!m_contextMenu)
        return;
    const QModelIndex clicked = m_table->indexAt(position);
    // A right click below the last row hits no cell and gives -1, so Tune then works on the
    // selection, if there is one.
    const int clickedRow = clicked.isValid() ? clicked.row() : -1;
    QAction *tune = m_contextMenu->actions().value(0);
    tune->setEnabled(clickedRow >= 0 || selectedRow() >= 0);
    // The position is in the viewport's coordinates, not the table's, so the viewport must map it
    // or the menu would be off by the header's height. exec waits for the choice and returns null
    // when the menu is dismissed, which matches no action.
    QAction *chosen = m_contextMenu->exec(m_table->viewport()->mapToGlobal(position));
    if (chosen == tune && m_tune)
        m_tune(clickedRow, selectedRow());
}
