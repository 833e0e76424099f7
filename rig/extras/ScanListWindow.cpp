#include "rig/extras/ScanListWindow.h"

#include "rig/extras/ScanListDataSource.h"

#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Takes drops only from another table (the memory list), always as a copy:
// a row dragged within the scan table, or a drop from outside the program,
// is refused.
class ScanDropTableView : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (!acceptsSource(event))
            return event->ignore();
        event->setDropAction(Qt::CopyAction);
        QTableView::dragEnterEvent(event);
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (!acceptsSource(event))
            return event->ignore();
        event->setDropAction(Qt::CopyAction);
        QTableView::dragMoveEvent(event);
    }
    void dropEvent(QDropEvent *event) override
    {
        if (!acceptsSource(event))
            return event->ignore();
        event->setDropAction(Qt::CopyAction);
        QTableView::dropEvent(event);
    }

private:
    bool acceptsSource(const QDropEvent *event) const
    {
        const QObject *source = event->source();
        return source && source != this && source != viewport();
    }
};

} // namespace

ScanListWindow::ScanListWindow(ScanListDataSource &source, QWidget *parent) : QWidget(parent), m_source(source)
{
    setObjectName(QStringLiteral("scanListWindow"));
    setWindowTitle(QStringLiteral("Scan List"));
    auto *layout = new QVBoxLayout(this);

    m_table = new ScanDropTableView(this);
    m_table->setObjectName(QStringLiteral("scanTable"));
    m_table->setModel(&source);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_table->setAcceptDrops(true);
    m_table->setDragDropMode(QAbstractItemView::DropOnly);
    m_table->setDefaultDropAction(Qt::CopyAction);
    m_table->setDropIndicatorShown(true);
    m_table->horizontalHeader()->setSortIndicator(source.sortColumn(), source.sortOrder());
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_table, 1);

    auto *controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Delay (s):"), this));
    m_delayField = new QLineEdit(source.delayText(), this);
    m_delayField->setObjectName(QStringLiteral("scanDelayTextField"));
    m_delayField->setMaximumWidth(80);
    controls->addWidget(m_delayField);
    const auto addButton = [&](const QString &title, auto action) {
        auto *button = new QPushButton(title, this);
        button->setObjectName(title);
        connect(button, &QPushButton::clicked, this, action);
        controls->addWidget(button);
        return button;
    };
    addButton(QStringLiteral("New"), [this] { m_source.doInsert(); });
    addButton(QStringLiteral("Delete"), [this] {
        m_source.doDelete(selectedRows());
        m_table->clearSelection();
    });
    addButton(QStringLiteral("Tune"), [this] { m_source.doTune(-1, selectedRow()); });
    m_scanButton = addButton(QStringLiteral("Scan"), [this](bool on) { m_source.doScan(on); });
    m_scanButton->setCheckable(true);
    controls->addStretch(1);
    layout->addLayout(controls);
    m_statusField = new QLabel(this);
    m_statusField->setObjectName(QStringLiteral("mainStatusField"));
    layout->addWidget(m_statusField);

    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("scanContextMenu"));
    m_contextMenu->addAction(QStringLiteral("Tune"));

    connect(m_delayField, &QLineEdit::editingFinished, this,
            [this] { m_delayField->setText(m_source.delayChanged(m_delayField->text())); });
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { m_source.doTune(index.row(), selectedRow()); });
    connect(m_table, &QTableView::customContextMenuRequested, this, &ScanListWindow::showContextMenu);
    connect(&source, &MemoryListModel::statusChanged, m_statusField, &QLabel::setText);
    connect(&source, &ScanListDataSource::rowTuned, this, &ScanListWindow::selectRowAlone);
    connect(&source, &ScanListDataSource::scanningChanged, m_scanButton, [this](bool on) {
        const QSignalBlocker blocker(m_scanButton);
        m_scanButton->setChecked(on);
    });
    connect(&source, &QAbstractItemModel::modelReset, this, [this] {
        // Only shows the list's sort: the header's signal would sort again.
        const QSignalBlocker blocker(m_table->horizontalHeader());
        m_table->horizontalHeader()->setSortIndicator(m_source.sortColumn(), m_source.sortOrder());
        if (m_delayField->text() != m_source.delayText() && !m_delayField->hasFocus())
            m_delayField->setText(m_source.delayText());
    });
    resize(520, 360);
}

QPushButton *ScanListWindow::button(const QString &title) const { return findChild<QPushButton *>(title); }

QList<int> ScanListWindow::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ScanListWindow::selectedRow() const
{
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.last();
}

void ScanListWindow::selectRowAlone(int row)
{
    m_table->selectionModel()->select(m_source.index(row, 0), QItemSelectionModel::ClearAndSelect
                                                                   | QItemSelectionModel::Rows);
}

void ScanListWindow::showContextMenu(const QPoint &position)
{
    const QModelIndex clicked = m_table->indexAt(position);
    const int clickedRow = clicked.isValid() ? clicked.row() : -1;
    QAction *tune = m_contextMenu->actions().value(0);
    tune->setEnabled(clickedRow >= 0 || selectedRow() >= 0);
    QAction *chosen = m_contextMenu->exec(m_table->viewport()->mapToGlobal(position));
    if (chosen == tune)
        m_source.doTune(clickedRow, selectedRow());
}
