/*
 * Lays out the memories page and passes its button presses and table gestures to the data source.
 * The page holds no memory data: m_list reports which rows are selected, the source acts on them,
 * and the path and status texts come back through signals. A double click and the context menu
 * tune through the same handler.
 */
#include "rig/extras/MemoriesPanel.h"

#include "rig/extras/MemoriesDataSource.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

MemoriesPanel::MemoriesPanel(MemoriesDataSource &source, QWidget *parent)
    : QWidget(parent), m_source(source), m_list(*this, source)
{
    setObjectName(QStringLiteral("memoriesPanel"));
    auto *layout = new QVBoxLayout(this);
    m_pathField = new QLineEdit(this);
    m_pathField->setObjectName(QStringLiteral("pathTextField"));
    m_pathField->setReadOnly(true);
    // The source may have read its file before this page existed; the signal connected below
    // reports later changes only.
    m_pathField->setText(source.shownPath());
    layout->addWidget(m_pathField);

    QTableView *table = m_list.setUpTable(new QTableView(this), QStringLiteral("memoriesTable"));
    table->setDragEnabled(true);
    // Rows can leave this table but nothing can be dropped on it, and the copy action keeps a
    // dragged row here.
    table->setDragDropMode(QAbstractItemView::DragOnly);
    table->setDefaultDropAction(Qt::CopyAction);
    layout->addWidget(table, 1);

    auto *buttons = new QHBoxLayout;
    m_list.addButton(*buttons, QStringLiteral("New"), [this] {
        // The source may choose another row than the selected one, so the row it returns is
        // scrolled to.
        const int row = m_source.doInsert(m_list.selectedRow());
        m_list.table()->scrollTo(m_source.index(row, 0));
    });
    m_list.addButton(*buttons, QStringLiteral("Delete"), [this] {
        m_source.doDelete(m_list.selectedRows());
        m_list.table()->clearSelection();
    });
    // -1 stands for no clicked row, which makes the source use the selection.
    m_list.addButton(*buttons, QStringLiteral("Tune"), [this] { m_source.tuneIt(-1, m_list.selectedRow()); });
    m_list.addButton(*buttons, QStringLiteral("Defaults"), [this] { m_source.loadDefaults(); });
    m_list.addButton(*buttons, QStringLiteral("Load"), [this] { loadMemoryFile(); });
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_statusField = m_list.addStatusLine(*layout);
    m_contextMenu = m_list.addContextMenu(QStringLiteral("memoriesContextMenu"));
    m_list.onTune([this](int clickedRow, int selectedRow) { m_source.tuneIt(clickedRow, selectedRow); });
    connect(&source, &MemoriesDataSource::shownPathChanged, m_pathField, &QLineEdit::setText);
}

// Relies on the buttons having their titles as object names; an unknown title gives null.
QPushButton *MemoriesPanel::button(const QString &title) const { return findChild<QPushButton *>(title); }

void MemoriesPanel::loadMemoryFile()
{
    // A new dialog is made for each press and deletes itself on closing. open returns at once and
    // the choice arrives by signal; cancelling sends no fileSelected, so the list stays as it is.
    auto *panel = new QFileDialog(window(), QStringLiteral("Open Memory File"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
    connect(panel, &QFileDialog::fileSelected, this, &MemoriesPanel::loadMemoryFileChosen);
    panel->open();
}

void MemoriesPanel::loadMemoryFileChosen(const QString &path) { m_source.loadMemoryFile(path); }
