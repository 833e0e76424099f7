/*
 * Builds the log table with its search row, column boxes and status line, and keeps its selection
 * in step with the data source. The table shows a snapshot; sorting and reloading swap in a newer
 * one and then select the same contacts again, because a swap drops the selection. Selection
 * changes are published to m_selection, which the buttons, status text and other callers read
 * instead of the table. Sorts run on a serial queue and return to the main queue, where a
 * generation number discards outdated results. Other parts of the program are reached through
 * m_services, whose callbacks may be unset.
 */
#include "log/window/LogTablePanel.h"

#include "log/window/LogCellEditor.h"
#include "log/window/LogColumnBoxes.h"
#include "log/window/LogSearchFields.h"
#include "log/window/LogTableDisplayHost.h"
#include "log/window/LogTableModel.h"
#include "log/window/LogWindowSettings.h"
#include "core/UserAlert.h"
#include "log/store/QSODataSource.h"
#include "platform/DispatchQueue.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// Without settings from the caller the panel creates and owns a set, and m_settings refers to
// whichever is in use. The model holds a plain reference to the display host, which the panel's
// shared pointer keeps alive. The data source is borrowed and must outlive the panel.
LogTablePanel::LogTablePanel(QSODataSource &dataSource, std::shared_ptr<const LogTableDisplayHost> display,
                             LogWindowSettings *settings, QWidget *parent)
    : QWidget(parent)
    , m_dataSource(dataSource)
    , m_display(std::move(display))
    , m_ownSettings(settings ? nullptr : std::make_unique<LogWindowSettings>())
    , m_settings(settings ? *settings : *m_ownSettings)
    , m_model(new LogTableModel(*m_display, this))
    , m_table(new QTableView(this))
    , m_statusLine(new QLabel(this))
{
    // A serial queue runs one sort at a time and in click order, and gives the destructor a single
    // place to wait on.
    m_sortQueue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_log_table_sort_queue"));
    setObjectName(QStringLiteral("log_panel"));
    m_table->setObjectName(QStringLiteral("log_table"));
    // The model is set before the selection signals are connected further down, because setModel
    // gives the view a new selection model and connections to the former one would not carry over.
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_model->setBusyCheck([&dataSource] { return dataSource.dataBaseBusy(); });
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 shows no sort arrow until a column has been clicked.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::DescendingOrder);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &LogTablePanel::sortByColumn);
    m_table->verticalHeader()->setDefaultSectionSize(20);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buildControls());
    layout->addLayout(buildSearchRow());
    m_columnBoxes = new LogColumnBoxes(*m_table, m_settings, this);
    m_columnBoxes->setVisible(false);
    layout->addWidget(m_columnBoxes);
    layout->addWidget(m_table);
    auto *statusRow = new QHBoxLayout;
    m_statusLine->setObjectName(QStringLiteral("log_status_text_field"));
    statusRow->addWidget(m_statusLine, 1);
    m_uniqueCalls = new QLabel(this);
    m_uniqueCalls->setObjectName(QStringLiteral("log_unique_calls_text_field"));
    statusRow->addWidget(m_uniqueCalls);
    layout->addLayout(statusRow);
    // Until the preferences are read at start: the boxes' own defaults.
    m_columnBoxes->readColumnPrefs();
    m_model->setLogFont(m_table->font());
    fitDateColumns();

    buildContextMenu();
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LogTablePanel::tableViewSelectionDidChange);
    // A reload drops the table's selection without a selection change.
    connect(m_model, &QAbstractItemModel::modelReset, this, &LogTablePanel::publishSelection);
    // Double clicks also start editing, so the QSL image is opened for its own column alone;
    // value() gives an empty string for a column out of range.
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (LogTableModel::columnIdentifiers().value(index.column()) == QLatin1String("qsl_image"))
            showQSLImage(index.row());
    });
    // No selection change has happened yet, so the buttons are brought to their state for an empty
    // selection here.
    enableSelectionButtons();
}

// A sort under way still reads the data source: wait for it.
LogTablePanel::~LogTablePanel() { m_sortQueue->sync([] {}); }

// Besides the search fields this sets up the search engine and the cell editor, and joins the
// editor to the table through callbacks, so that the editor needs no knowledge of this panel.
QLayout *LogTablePanel::buildSearchRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_searchFields = new LogSearchFields(this);
    row->addWidget(m_searchFields);
    m_search = std::make_unique<LogSearch>(m_dataSource);
    // The search's kept copy of a log would keep that log's contacts in memory.
    connect(&m_dataSource, &QSODataSource::opening, this, [this] { m_search->forgetKeptSnapshot(); });
    connect(&m_dataSource, &QSODataSource::closed, this, [this] { m_search->forgetKeptSnapshot(); });
    // Calls are indexed as soon as the log changed, not at the first search.
    connect(&m_dataSource, &QSODataSource::recordsChanged, this, [this] { m_search->prepareCallIndex(); });
    // The callbacks look into m_services when they are called, not now, so services may be filled
    // in after construction.
    LogCellEditor::Host host;
    host.kmDistance = [this] { return m_display->kmDistance(); };
    host.beep = [this] {
        if (m_services.beep)
            m_services.beep();
    };
    // With no service to ask, the answer is false: a call edit that can't be confirmed counts as
    // refused.
    host.confirmCallEdit = [this](const QString &call) {
        return m_services.confirmCallEdit && m_services.confirmCallEdit(call);
    };
    host.reloadLogTable = [this] { m_model->refreshRows(); };
    // Leaves the given contact as the sole selection. It is found by object identity, and when it
    // is not in the table nothing remains selected.
    host.selectOnly = [this](const QSORecord &qso) {
        deselectAllRows();
        const qsizetype row = LogSelection::rowOfQSO(m_model->records(), qso.get());
        if (row >= 0)
            selectRows({row});
    };
    host.updateSelectedQSOs = [this](const QSOList &qsos) {
        if (m_services.updateSelectedQSOs)
            m_services.updateSelectedQSOs(qsos);
    };
    host.databaseChanged = [this](const QString &reason) {
        if (m_services.databaseChanged)
            m_services.databaseChanged(reason);
    };
    host.showStatusText = [this](const QString &text) { setLogStatusText(text); };
    m_cellEditor = std::make_unique<LogCellEditor>(m_dataSource, std::move(host));
    // The answer is true as soon as the edit is queued, before setObjectValue has run, so it
    // doesn't tell whether the text was accepted.
    m_model->setEditHandler([this](int row, const QString &identifier, const QString &text) {
        // Applied after the editor's commit has finished: a call edit asks
        // the operator, and the editor must not commit again meanwhile.
        QMetaObject::invokeMethod(
            this, [this, row, identifier, text] { setObjectValue(row, identifier, text); }, Qt::QueuedConnection);
        return true;
    });
    connectSearchFields();
    return row;
}

void LogTablePanel::readColumnPrefs()
{
    m_columnBoxes->readColumnPrefs();
}

// A header click sorts the shown list by that column (a second click on the
// same column turns the order round) on a copy the store swaps in, and the
// same contacts stay selected at their new rows.
void LogTablePanel::sortByColumn(int column)
{
    if (column < 0 || column >= LogTableModel::columnIdentifiers().size())
        return;
    const QString key = LogTableModel::columnIdentifiers().at(column);
    // A new column starts ascending and the same one flips: clicking Call, Call, Mode sorts Call
    // ascending, Call descending, then Mode ascending.
    const bool ascending = m_sortDescriptors.isEmpty() || m_sortDescriptors.first().key() != key
                               ? true
                               : !m_sortDescriptors.first().ascending();
    setSortDescriptors({QSOSortDescriptor(key, ascending)});
    m_table->horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    emit sortDescriptorsChanged(m_sortDescriptors);
}

void LogTablePanel::setSortDescriptors(const QList<QSOSortDescriptor> &descriptors)
{
    m_sortDescriptors = descriptors;
    // The order is stored before the sort is queued, since safeSort receives no order of its own.
    // No descriptors means an empty RecordOrder.
    m_dataSource.setRecordOrder(descriptors.isEmpty() ? QSODataSource::RecordOrder()
                                                      : QSODataSource::RecordOrder(QSOSortDescriptor::lessThan(descriptors)));
    sortShownList();
}

// The sort runs off the GUI thread, on a copy the store swaps in; until it
// is done the table keeps showing the list as it was. Of several clicks in
// a row only the last one's result is shown (each sort takes the order set
// last, so the list is right either way).
void LogTablePanel::sortShownList()
{
    // Contacts are remembered, not row numbers, which mean something else after the sort.
    const QSOList selected = selectedQSOs();
    const bool findArray = m_dataSource.dataFromFindArray();
    // Two quick clicks may take numbers 5 and 6; when result 5 arrives the counter stands at 6, so
    // it is dropped and 6 is shown.
    const quint64 generation = ++m_sortGeneration;
    QSODataSource *dataSource = &m_dataSource;
    // The task posted to the main queue can run after the panel is gone, so it carries a weak
    // pointer to check first.
    std::weak_ptr<int> alive = m_alive;
    m_sortQueue->async([this, dataSource, findArray, selected, generation, alive] {
        dataSource->safeSort(findArray);
        DispatchQueue::main()->async([this, selected, generation, alive] {
            // The expiry test has to come first: reading m_sortGeneration would already touch a
            // destroyed panel.
            if (alive.expired() || generation != m_sortGeneration)
                return;
            showSortedList(selected);
        });
    });
}

void LogTablePanel::showSortedList(const QSOList &selected)
{
    // Swapping the snapshot resets the model and publishes an empty selection, which is why the
    // contacts come in as an argument.
    m_model->setSnapshot(m_dataSource.shownLogSnapshot());
    reselect(selected);
    emit selectionChanged();
}

// Selects the given contacts wherever they now stand, matching by object and not by content.
// Contacts missing from the new list are dropped silently.
void LogTablePanel::reselect(const QSOList &selected)
{
    if (selected.isEmpty())
        return;
    // A hash set lets one pass over the list find them all, instead of a search of the list per
    // contact.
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
    selectRows(rows);
}

// The selected records stay selected where they are after the reload.
void LogTablePanel::reloadLogTable()
{
    // Has to be read before setSnapshot, whose reset empties the published selection.
    const QSOList selected = selectedQSOs();
    m_model->setSnapshot(m_dataSource.shownLogSnapshot());
    reselect(selected);
    // Sent even when reselect had nothing to do and so caused no selection change of its own.
    emit selectionChanged();
}

QList<qsizetype> LogTablePanel::selectedRows() const
{
    QList<qsizetype> rows;
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    // The selection model gives no promise about row order, so the rows are sorted here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QSOList LogTablePanel::selectedQSOs() const
{
    // Answers from the published rows and the list they were chosen in, so it stays correct when
    // the store has already sorted or replaced its own list.
    return m_selection.selectedQSOs();
}

// Rows are numbers of the shown list as it is now, which the table may not
// show yet (the log was sorted since the last reload).
void LogTablePanel::selectRows(const QList<qsizetype> &rows)
{
    if (m_model->snapshot() != m_dataSource.shownLogSnapshot())
        m_model->setSnapshot(m_dataSource.shownLogSnapshot());
    QItemSelection selection;
    // Rows out of range are skipped. The rest are gathered into one selection and applied in one
    // call, so listeners don't get a change per row; an empty list clears the selection.
    for (const qsizetype row : rows) {
        if (row < 0 || row >= m_model->rowCount())
            continue;
        selection.select(m_model->index(int(row), 0), m_model->index(int(row), m_model->columnCount() - 1));
    }
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        m_table->scrollTo(m_model->index(int(rows.first()), 0));
}

void LogTablePanel::addRowToSelection(qsizetype row)
{
    // Unlike selectRows this adds to the selection, so the contacts already chosen must be carried
    // over when the snapshot is replaced.
    if (m_model->snapshot() != m_dataSource.shownLogSnapshot()) {
        const QSOList selected = selectedQSOs();
        m_model->setSnapshot(m_dataSource.shownLogSnapshot());
        reselect(selected);
    }
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_table->selectionModel()->select(m_model->index(int(row), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_table->scrollTo(m_model->index(int(row), 0));
}

void LogTablePanel::deselectAllRows()
{
    m_table->clearSelection();
}

// Selects a contact by identity, either alone or added to the selection. The work is queued to run
// after the current event, with a first check that skips contacts not in the shown list.
void LogTablePanel::selectQSOinTable(const QSORecord &qso, bool extend)
{
    if (!qso || LogSelection::rowOfQSO(*m_dataSource.shownLogSnapshot(), qso.get()) < 0)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, qso, extend] {
            if (m_model->snapshot() != m_dataSource.shownLogSnapshot())
                reloadLogTable();
            // Looked up again because the list may have been sorted or replaced between the
            // request and this call.
            const qsizetype row = LogSelection::rowOfQSO(m_model->records(), qso.get());
            if (row < 0)
                return;
            const QModelIndex index = m_model->index(int(row), 0);
            const auto mode = extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
            m_table->selectionModel()->select(index, mode | QItemSelectionModel::Rows);
            m_table->scrollTo(index);
        },
        Qt::QueuedConnection);
}

void LogTablePanel::deSelectQSOinTable(const QSORecord &qso)
{
    if (!qso || LogSelection::rowOfQSO(*m_dataSource.shownLogSnapshot(), qso.get()) < 0)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, qso] {
            // Searches the list the table has now and doesn't reload it; a contact that is not in
            // it needs no deselecting.
            const qsizetype row = LogSelection::rowOfQSO(m_model->records(), qso.get());
            if (row >= 0)
                m_table->selectionModel()->select(m_model->index(int(row), 0),
                                                  QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        },
        Qt::QueuedConnection);
}

QSORecord LogTablePanel::returnFirstSelectedQSO()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return {};
    // Rows are published in ascending order, so the first contact is the topmost selected one.
    const QSOList selected = selectedQSOs();
    return selected.isEmpty() ? QSORecord() : selected.first();
}

// Tells how many contacts an action would cover. With 500 shown and 3 selected it gives 3; with
// none selected it gives 500 or 0, depending on the flag. An empty list beeps if it can, alerts
// the operator and gives 0.
qsizetype LogTablePanel::logSelectionCountWithAlert(bool useAllWhenNoneSelected)
{
    const qsizetype shown = m_dataSource.shownLogSnapshot()->size();
    if (shown == 0) {
        if (m_services.beep)
            m_services.beep();
        UserAlert alert;
        alert.message = QStringLiteral("The Log is empty");
        alert.informativeText = QStringLiteral("The Log is empty or there are no QSOs matching the search criteria.");
        alert.style = UserAlert::Style::Warning;
        alert.origin = QStringLiteral("logSelectionCountWithAlert");
        UserAlertPresenter::present(alert);
        return 0;
    }
    const quint64 selected = m_selection.number_of_rows_selected();
    if (selected > 0)
        return qsizetype(selected);
    return useAllWhenNoneSelected ? shown : 0;
}

// The row returned counts in the store's published list, which the table may not show yet;
// selectRows switches to that list before it selects. A closed or busy log gives -1, the same as
// no match.
qsizetype LogTablePanel::selectUnconfirmedCallInTable(const QString &call)
{
    if (!m_dataSource.dataBaseOpen() || m_dataSource.dataBaseBusy())
        return -1;
    // The shown list as published: the search result while one is shown.
    return LogSelection::firstUnconfirmedRowForCall(*m_dataSource.shownLogSnapshot(), call);
}

void LogTablePanel::addQSOToSelection()
{
    if (m_clickedRow < 0 || m_clickedRow >= m_model->rowCount())
        return;
    // Works as a toggle: a clicked row that is already selected is taken out again, and the other
    // rows keep their state.
    const bool selected = m_table->selectionModel()->isRowSelected(m_clickedRow, {});
    m_table->selectionModel()->select(m_model->index(m_clickedRow, 0),
                                      (selected ? QItemSelectionModel::Deselect : QItemSelectionModel::Select)
                                          | QItemSelectionModel::Rows);
}

// The selection every other part reads: the rows with the list they are
// rows of, published together as one frozen copy.
void LogTablePanel::publishSelection()
{
    const QList<qsizetype> rows = selectedRows();
    QSet<int> drawn;
    for (const qsizetype row : rows)
        drawn.insert(int(row));
    m_model->setSelectedRows(std::move(drawn));
    // Paired with the model's snapshot, not the store's current one, because the row numbers were
    // read from the table and count in its list.
    m_selection.setSelectedRows(rows, m_model->snapshot());
}

void LogTablePanel::tableViewSelectionDidChange()
{
    // Publishing comes first, since the buttons and the status text below read m_selection and
    // would otherwise show the previous selection.
    publishSelection();
    enableSelectionButtons();
    enableLogMenuItems();
    showSelectionStatus();
    if (m_services.selectionChanged)
        m_services.selectionChanged();
    emit selectionChanged();
}

void LogTablePanel::enableSelectionButtons()
{
    const quint64 selected = m_selection.number_of_rows_selected();
    if (selected > 0) {
        if (m_deleteQSOMenuItem)
            m_deleteQSOMenuItem->setEnabled(true);
        m_deleteButton->setEnabled(true);
        m_showSelectedButton->setEnabled(true);
    } else {
        m_deleteButton->setEnabled(false);
        if (m_deleteQSOMenuItem)
            m_deleteQSOMenuItem->setEnabled(false);
        // A list shown by the button can always be left again.
        m_showSelectedButton->setEnabled(m_showSelectedButton->isChecked());
    }
    // Display works on a single contact, so two or more selected rows disable it just as none
    // does.
    m_displayButton->setEnabled(selected == 1);
}

void LogTablePanel::showSelectionStatus()
{
    const quint64 selected = m_selection.number_of_rows_selected();
    const int calls = distinctCallCount();
    const QString text = calls == 1 ? QStringLiteral("%1 of %2 QSOs (%3 call) selected in %4")
                                    : QStringLiteral("%1 of %2 QSOs (%3 calls) selected in %4");
    // A typical text is "3 of 120 QSOs (95 calls) selected in" and the file name. The name is
    // filled in last, because each arg() replaces the lowest marker left, and a name containing
    // "%1" would otherwise catch a later value.
    setLogStatusText(text.arg(selected).arg(m_model->rowCount()).arg(calls).arg(m_dataSource.getDBFileName()));
}

// The distinct calls of the search result while one is shown (counted once
// per result), else those of the whole log.
int LogTablePanel::distinctCallCount() const
{
    // The whole log's calls are already indexed by the store, so the size of that set is enough.
    if (!m_dataSource.dataFromFindArray()) {
        int count = 0;
        m_dataSource.readIndexSets([&count](const LogIndexSets &sets) { count = int(sets.callsInLogSet.size()); });
        return count;
    }
    const std::shared_ptr<const QSOList> shown = m_model->snapshot();
    // The count is kept per snapshot and repeated selection changes reuse it. Holding the shared
    // pointer also keeps the old list's address from being reused by a new list, which would make
    // the comparison match wrongly.
    if (shown != m_countedSnapshot) {
        QSet<QString> calls;
        // Upper case makes dl1abc and DL1ABC count as one call.
        for (const QSORecord &qso : *shown)
            calls.insert(qso->call().toUpper());
        m_countedSnapshot = shown;
        m_countedCalls = int(calls.size());
    }
    return m_countedCalls;
}

QSORecord LogTablePanel::recordAtRow(qsizetype row) const
{
    const QSOList &records = m_model->records();
    // A row out of range, such as the -1 of a failed lookup, gives an empty record.
    return row >= 0 && row < records.size() ? records.at(row) : QSORecord();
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

void LogTablePanel::setUniqueCallsText(const QString &text)
{
    m_uniqueCalls->setText(text);
}
