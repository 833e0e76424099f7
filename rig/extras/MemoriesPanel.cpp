#include "rig/extras/MemoriesPanel.h"

#include "rig/extras/MemoriesDataSource.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Selected rows in ascending order.
QList<int> rowsOf(const QTableView *table)
{
    QList<int> rows;
    if (!table->selectionModel())
        return rows;
    for (const QModelIndex &index : table->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

MemoriesPanel::MemoriesPanel(MemoriesDataSource &source, QWidget *parent) : QWidget(parent), m_source(source)
{
    setObjectName(QStringLiteral("memoriesPanel"));
    auto *layout = new QVBoxLayout(this);
    m_pathField = new QLineEdit(this);
    m_pathField->setObjectName(QStringLiteral("pathTextField"));
    m_pathField->setReadOnly(true);
    m_pathField->setText(source.shownPath());
    layout->addWidget(m_pathField);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("memoriesTable"));
    m_table->setModel(&source);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A double click tunes; a cell is edited by a click on a selected row.
    m_table->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_table->setDragEnabled(true);
    m_table->setDragDropMode(QAbstractItemView::DragOnly);
    m_table->setDefaultDropAction(Qt::CopyAction);
    // The indicator first: enabling sorting sorts by it at once.
    m_table->horizontalHeader()->setSortIndicator(source.sortColumn(), source.sortOrder());
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_table, 1);

    auto *buttons = new QHBoxLayout;
    const auto addButton = [&](const QString &title, auto action) {
        auto *button = new QPushButton(title, this);
        button->setObjectName(title);
        connect(button, &QPushButton::clicked, this, action);
        buttons->addWidget(button);
    };
    addButton(QStringLiteral("New"), [this] {
        const int row = m_source.doInsert(selectedRow());
        m_table->scrollTo(m_source.index(row, 0));
    });
    addButton(QStringLiteral("Delete"), [this] {
        m_source.doDelete(selectedRows());
        m_table->clearSelection();
    });
    addButton(QStringLiteral("Tune"), [this] { m_source.tuneIt(-1, selectedRow()); });
    addButton(QStringLiteral("Defaults"), [this] { m_source.loadDefaults(); });
    addButton(QStringLiteral("Load"), [this] { loadMemoryFile(); });
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_statusField = new QLabel(this);
    m_statusField->setObjectName(QStringLiteral("mainStatusField"));
    layout->addWidget(m_statusField);

    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("memoriesContextMenu"));
    m_contextMenu->addAction(QStringLiteral("Tune"));

    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { m_source.tuneIt(index.row(), selectedRow()); });
    connect(m_table, &QTableView::customContextMenuRequested, this, &MemoriesPanel::showContextMenu);
    connect(&source, &MemoryListModel::statusChanged, m_statusField, &QLabel::setText);
    connect(&source, &MemoriesDataSource::shownPathChanged, m_pathField, &QLineEdit::setText);
    connect(&source, &QAbstractItemModel::modelReset, this, [this] {
        // Only shows the list's sort: the header's signal would sort again.
        const QSignalBlocker blocker(m_table->horizontalHeader());
        m_table->horizontalHeader()->setSortIndicator(m_source.sortColumn(), m_source.sortOrder());
    });
}

QPushButton *MemoriesPanel::button(const QString &title) const { return findChild<QPushButton *>(title); }

int MemoriesPanel::selectedRow() const
{
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.last();
}

QList<int> MemoriesPanel::selectedRows() const { return rowsOf(m_table); }

void MemoriesPanel::loadMemoryFile()
{
    auto *panel = new QFileDialog(window(), QStringLiteral("Open Memory File"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
    connect(panel, &QFileDialog::fileSelected, this, &MemoriesPanel::loadMemoryFileChosen);
    panel->open();
}

void MemoriesPanel::loadMemoryFileChosen(const QString &path) { m_source.loadMemoryFile(path); }

void MemoriesPanel::showContextMenu(const QPoint &position)
{
    const QModelIndex clicked = m_table->indexAt(position);
    const int clickedRow = clicked.isValid() ? clicked.row() : -1;
    QAction *tune = m_contextMenu->actions().value(0);
    tune->setEnabled(clickedRow >= 0 || selectedRow() >= 0);
    QAction *chosen = m_contextMenu->exec(m_table->viewport()->mapToGlobal(position));
    if (chosen == tune)
        m_source.tuneIt(clickedRow, selectedRow());
}
