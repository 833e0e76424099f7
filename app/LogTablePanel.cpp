/*
 * Shows the log store's current list in a table and keeps the operator's selection across sorts
 * and reloads. Sorting and reloading follow one path: remember the selected records, give the
 * table model a new snapshot from the store, find the same records in it and select their new
 * rows. A row number holds only for the snapshot now in the model, so records, not rows, are
 * carried over a change.
 */
#include "app/LogTablePanel.h"

#include "app/LogTableDisplayHost.h"
#include "app/LogTableModel.h"
#include "log/store/QSODataSource.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

LogTablePanel::LogTablePanel(QSODataSource &dataSource, std::shared_ptr<const LogTableDisplayHost> display,
                             QWidget *parent)
    : QWidget(parent)
    , m_dataSource(dataSource)
    , m_display(std::move(display))
    , m_model(new LogTableModel(*m_display, this))
    , m_table(new QTableView(this))
    , m_statusLine(new QLabel(this))
{
    setObjectName(QStringLiteral("log_panel"));
    m_table->setObjectName(QStringLiteral("log_table"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The check holds a reference to the store, so the store must outlive the model.
    m_model->setBusyCheck([&dataSource] { return dataSource.dataBaseBusy(); });
    m_model->setLogFont(m_table->font());
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::DescendingOrder);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &LogTablePanel::sortByColumn);
    // Needs the model in place: before setModel the header has no sections to hide.
    hideColumnsHiddenAtFirstStart();
    m_table->verticalHeader()->setDefaultSectionSize(20);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    m_statusLine->setObjectName(QStringLiteral("log_status_text_field"));
    layout->addWidget(m_statusLine);
    // setModel created this selection model, so the connection must come after it. The table model
    // is told the rows before the signal goes out, so listeners that look at it find the new
    // selection.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        QSet<int> rows;
        for (const qsizetype row : selectedRows())
            rows.insert(int(row));
        m_model->setSelectedRows(std::move(rows));
        emit selectionChanged();
    });
}

void LogTablePanel::hideColumnsHiddenAtFirstStart()
{
    static const QStringList hidden = {QStringLiteral("sig"), QStringLiteral("my_sig"), QStringLiteral("my_county"),
                                       QStringLiteral("my_state"), QStringLiteral("postal_state"),
                                       QStringLiteral("qsl_image")};
    for (const QString &identifier : hidden)
        m_table->setColumnHidden(int(LogTableModel::columnIdentifiers().indexOf(identifier)), true);
}

// A header click sorts the shown list by that column (a second click on the
// same column turns the order round) on a copy the store swaps in, and the
// same contacts stay selected at their new rows.
void LogTablePanel::sortByColumn(int column)
{
    if (column < 0 || column >= LogTableModel::columnIdentifiers().size())
        return;
    const QString key = LogTableModel::columnIdentifiers().at(column);
    // Clicking one column twice gives ascending, then descending. A click on another column and
    // back starts at ascending again, since each click replaces the whole list with a single key.
    const bool ascending = m_sortDescriptors.isEmpty() || m_sortDescriptors.first().key() != key
                               ? true
                               : !m_sortDescriptors.first().ascending();
    setSortDescriptors({QSOSortDescriptor(key, ascending)});
    m_table->horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    emit sortDescriptorsChanged(m_sortDescriptors);
}

void LogTablePanel::setSortDescriptors(const QList<QSOSortDescriptor> &descriptors)
{
    // Taken before the sort, while the model's rows still stand for the records the operator
    // selected.
    const QSOList selected = selectedQSOs();
    m_sortDescriptors = descriptors;
    // The order is set before safeSort and the snapshot fetched after it, so the table shows the
    // sorted list. Without keys the store gets a default-constructed order.
    m_dataSource.setRecordOrder(descriptors.isEmpty() ? QSODataSource::RecordOrder()
                                                      : QSODataSource::RecordOrder(QSOSortDescriptor::lessThan(descriptors)));
    m_dataSource.safeSort(m_dataSource.dataFromFindArray());
    m_model->setSnapshot(m_dataSource.shownLogSnapshot());
    reselect(selected);
    // Sent even when nothing was selected. Restoring a selection can already have sent it, so
    // listeners may hear it more than once for one sort.
    emit selectionChanged();
}

void LogTablePanel::reselect(const QSOList &selected)
{
    if (selected.isEmpty())
        return;
    // Records are matched by object, not by content: two contacts with equal fields stay apart,
    // and a record replaced by a new object is no longer selected.
    const QSet<const QSOObject *> wanted = [&selected] {
        QSet<const QSOObject *> set;
        for (const QSORecord &qso : selected)
            set.insert(qso.get());
        return set;
    }();
    QList<qsizetype> rows;
    const QSOList &records = m_model->records();
    for (qsizetype row = 0; row < records.size(); ++row)
        if (wanted.contains(records.at(row).get()))
            rows.append(row);
    // If two contacts stood at rows 0 and 1 and now stand at 5 and 2, rows is 2, 5 and the table
    // scrolls to 2. With none of them left, the empty list clears the selection.
    selectRows(rows);
}

LogTablePanel::~LogTablePanel() = default;

// The selected records stay selected where they are after the reload.
void LogTablePanel::reloadLogTable()
{
    const QSOList selected = selectedQSOs();
    m_model->setSnapshot(m_dataSource.shownLogSnapshot());
    reselect(selected);
    emit selectionChanged();
}

QList<qsizetype> LogTablePanel::selectedRows() const
{
    QList<qsizetype> rows;
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    // Qt gives the selected rows in no promised order; selectedQSOs relies on this sort for its
    // row order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QSOList LogTablePanel::selectedQSOs() const
{
    QSOList selected;
    for (const qsizetype row : selectedRows())
        if (row < m_model->records().size())
            selected.append(m_model->records().at(row));
    return selected;
}

// Rows are numbers of the shown list as it is now, which the table may not
// show yet (the log was sorted since the last reload).
void LogTablePanel::selectRows(const QList<qsizetype> &rows)
{
    if (m_model->snapshot() != m_dataSource.shownLogSnapshot())
        m_model->setSnapshot(m_dataSource.shownLogSnapshot());
    QItemSelection selection;
    for (const qsizetype row : rows) {
        // Rows outside the list are skipped, so a number kept from a longer list selects nothing.
        if (row < 0 || row >= m_model->rowCount())
            continue;
        selection.select(m_model->index(int(row), 0), m_model->index(int(row), m_model->columnCount() - 1));
    }
    // Replaces the old selection in one step; an empty list of rows therefore deselects
    // everything.
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        m_table->scrollTo(m_model->index(int(rows.first()), 0));
}

void LogTablePanel::deselectAllRows()
{
    m_table->clearSelection();
}

void LogTablePanel::focusLogTable()
{
    window()->raise();
    m_table->setFocus();
}

void LogTablePanel::setLogStatusText(const QString &text)
{
    m_statusLine->setText(text);
}

QString LogTablePanel::logStatusText() const
{
    return m_statusLine->text();
}
