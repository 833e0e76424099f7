/*
 * Builds the Schedules page and wires it both ways to the data source: operator actions go to its
 * slots, and its signals update the widgets. The selection, switches and sort are held by the data
 * source, and the page copies them into its controls. While doing so it mostly blocks the
 * controls' signals, so that showing a state is not taken for an operator action. The data source
 * is held by reference and has to outlive the page.
 */
#include "schedules/SchedulesWindow.h"

#include "schedules/ScheduleFiles.h"
#include "schedules/SchedulesDataSource.h"
#include "schedules/SchedulesTableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

SchedulesWindow::SchedulesWindow(SchedulesDataSource &source, QWidget *parent) : QWidget(parent), m_source(source)
{
    setObjectName(QStringLiteral("schedules_page"));
    // The widgets have to exist before they are connected. The current state is then read
    // directly, because signals sent before this point did not reach the page.
    buildControls();
    connectSource();
    showSwitches();
    m_status->setText(m_source.statusText());
    m_clock->setText(m_source.utcText());
}

void SchedulesWindow::buildControls()
{
    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("utcTextField"));
    QFont clockFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    clockFont.setPointSize(clockFont.pointSize() + 6);
    m_clock->setFont(clockFont);
    m_schedulesBox = new QCheckBox(QStringLiteral("Schedules"), this);
    m_beaconsBox = new QCheckBox(QStringLiteral("Beacons"), this);
    m_bandPopup = new QComboBox(this);
    // Filled before the pop-up is connected: the first item added becomes current, and that change
    // would otherwise replace the band held by the data source.
    m_bandPopup->addItems(ScheduleFiles::beaconBandTitles());
    m_ncdxfButton = new QPushButton(QStringLiteral("NCDXF"), this);
    m_nowButton = new QPushButton(QStringLiteral("Now"), this);
    m_addButton = new QPushButton(QStringLiteral("Add"), this);
    m_deleteButton = new QPushButton(QStringLiteral("Delete"), this);
    m_deleteButton->setEnabled(false);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("schedulesTable"));
    // setModel gives the table a new selection model, so it has to come before connectSource,
    // which connects to the one in place.
    m_table->setModel(m_source.model());
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Enabling sorting sorts at once by the header's arrow, so the arrow is set first; otherwise
    // the header's default column would replace the data source's sort.
    showSortIndicator();
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    // With this policy the table emits customContextMenuRequested, which openContextMenu answers.
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_contextMenu = new QMenu(this);
    m_tuneToItem = m_contextMenu->addAction(QStringLiteral("Tune to"));
    m_status = new QLabel(this);

    auto *top = new QHBoxLayout;
    top->addWidget(m_clock);
    top->addStretch();
    top->addWidget(m_schedulesBox);
    top->addWidget(m_beaconsBox);
    top->addWidget(m_bandPopup);
    top->addWidget(m_ncdxfButton);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_nowButton);
    bottom->addWidget(m_addButton);
    bottom->addWidget(m_deleteButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);
}

void SchedulesWindow::connectSource()
{
    SchedulesDataSource *source = &m_source;
    connect(m_schedulesBox, &QCheckBox::toggled, source, &SchedulesDataSource::schedulesChanged);
    connect(m_beaconsBox, &QCheckBox::toggled, source, &SchedulesDataSource::beaconsChanged);
    connect(m_bandPopup, &QComboBox::currentIndexChanged, source, &SchedulesDataSource::beaconBandChanged);
    connect(m_nowButton, &QPushButton::clicked, source, [source] { source->scrollToNow(true); });
    connect(m_addButton, &QPushButton::clicked, source, &SchedulesDataSource::addSchedule);
    connect(m_deleteButton, &QPushButton::clicked, source, &SchedulesDataSource::deleteSchedule);
    connect(m_ncdxfButton, &QPushButton::clicked, source, &SchedulesDataSource::gotoNCDXFUrl);
    // Reports the complete selection each time, not the difference. The rows are put in ascending
    // order because tuneTo takes the first one, which then is the topmost.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        QList<int> rows;
        for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        m_source.tableViewSelectionDidChange(rows);
    });
    connect(m_table, &QTableView::customContextMenuRequested, this, &SchedulesWindow::openContextMenu);
    connect(source, &SchedulesDataSource::utcTextChanged, m_clock, &QLabel::setText);
    connect(source, &SchedulesDataSource::statusTextChanged, m_status, &QLabel::setText);
    connect(source, &SchedulesDataSource::rowSelected, this, &SchedulesWindow::selectRow);
    connect(source, &SchedulesDataSource::selectionCleared, m_table, &QTableView::clearSelection);
    // The column is fixed at 0 because just the row matters here; the row is placed at the top
    // edge of the table.
    connect(source, &SchedulesDataSource::scrollToRow, this, [this](int row) {
        m_table->scrollTo(m_table->model()->index(row, 0), QAbstractItemView::PositionAtTop);
    });
    connect(source, &SchedulesDataSource::switchesChanged, this, &SchedulesWindow::showSwitches);
    connect(source, &SchedulesDataSource::deleteButtonEnabledChanged, m_deleteButton, &QPushButton::setEnabled);
    // A reload clears the view's selection but not the rows the data source works on: show them again.
    connect(m_source.model(), &QAbstractItemModel::modelReset, this, &SchedulesWindow::showSelection);
}

void SchedulesWindow::showSelection()
{
    // Unblocked, clearSelection would report an empty selection to the data source and wipe the
    // very rows the loop is about to read.
    const QSignalBlocker quiet(m_table->selectionModel());
    m_table->clearSelection();
    for (int row : m_source.selectedRows())
        m_table->selectionModel()->select(m_table->model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The view also learns of selection changes through the blocked signals, so it has to be told
    // to repaint.
    m_table->viewport()->update();
}

// Once sorting is enabled, moving the arrow makes the table sort the model, which sorts and saves
// in the data source. The comparison avoids that extra round when the header already agrees.
void SchedulesWindow::showSortIndicator()
{
    const int column = int(SchedulesDataSource::columnIdentifiers().indexOf(m_source.sortColumn()));
    const Qt::SortOrder order = m_source.sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder;
    QHeaderView *header = m_table->horizontalHeader();
    if (header->sortIndicatorSection() != column || header->sortIndicatorOrder() != order)
        header->setSortIndicator(column, order);
}

// Without the blockers, setting a control would call the data source's handlers as if the operator
// had clicked; beaconsChanged, for one, clears the selection and saves the preferences.
void SchedulesWindow::showSwitches()
{
    const QSignalBlocker schedules(m_schedulesBox);
    const QSignalBlocker beacons(m_beaconsBox);
    const QSignalBlocker band(m_bandPopup);
    m_schedulesBox->setChecked(m_source.schedulesEnabled());
    m_beaconsBox->setChecked(m_source.beaconMode());
    m_bandPopup->setCurrentIndex(m_source.beaconBand());
    showSortIndicator();
}

// Follows a selection the data source has already recorded, so the echo is blocked and the repaint
// requested by hand. Scrolling here moves the table no further than needed to show the row.
void SchedulesWindow::selectRow(int row)
{
    const QSignalBlocker quiet(m_table->selectionModel());
    m_table->selectRow(row);
    m_table->scrollTo(m_table->model()->index(row, 0));
    m_table->viewport()->update();
}

// The position is relative to the viewport, so it serves indexAt directly and is mapped to the
// screen for the menu. A click below the last row gives -1, which menuWillOpen and tuneTo both
// treat as a request for the selected rows.
void SchedulesWindow::openContextMenu(const QPoint &position)
{
    const QModelIndex clicked = m_table->indexAt(position);
    const int row = clicked.isValid() ? clicked.row() : -1;
    m_tuneToItem->setEnabled(m_source.menuWillOpen(row));
    // exec waits until the menu closes and returns null if nothing was chosen, in which case no
    // tuning follows.
    if (m_contextMenu->exec(m_table->viewport()->mapToGlobal(position)) == m_tuneToItem)
        m_source.tuneTo(row);
}
