/*
 * Builds the spot table's window and keeps its rows, selection, scrolling and lamps in step with
 * the data source. A published list arrives through takeShownList, which swaps the model's rows,
 * selects the remembered spot again and then settles the scroll position. The selected spot lives
 * in m_source, while the view and the model hold just its present row, so it can be found again
 * after the rows change. m_takingList marks selection changes made by the code itself, which
 * selectionChanged must ignore. The periodic oneSecondTimer call retries a missed list, refreshes
 * the counts and blinks the lamps.
 */
#include "spots/views/SpotTableWindow.h"

#include "core/widgets/TableFont.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotStoreControl.h"
#include "spots/views/ClusterSpotsDataSource.h"
#include "spots/views/RoundLampIcon.h"
#include "spots/views/SpotFilterPanel.h"
#include "spots/views/SpotTableCellHost.h"
#include "spots/views/SpotTableHost.h"
#include "spots/views/SpotTableActions.h"
#include "spots/views/SpotTableItemDelegate.h"
#include "spots/views/SpotTableModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

// How long after a tuning change oneSecondTimer still repaints, in milliseconds. The bound is
// exclusive: a change 999 ms ago repaints the table, one 1000 ms ago does not.
constexpr qint64 frequencyFollowMs = 1000;


} // namespace

// The order of the steps matters: the model supplies the column titles that buildControls reads,
// setLamp needs the loaded pictures, and the preferences need the widgets. m_keyDebounce starts at
// the present time, so a Return key pressed within returnKeyDebounceMs of construction is ignored.
SpotTableWindow::SpotTableWindow(ClusterSpotsDataSource &source, SpotTableHost &tableHost,
                                 SpotTableCellHost &cellHost, SpotTableSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
    , m_tableHost(tableHost)
    , m_cellHost(cellHost)
    , m_settings(settings)
    , m_keyDebounce(Clock::nowMSecsSinceEpoch())
{
    // The lambda holds source by reference, so the source must outlive the model. The distance is
    // read afresh at each call and so follows a changed filter state.
    m_model = new SpotTableModel(cellHost, [&source] { return source.filterState().localDistanceKm; }, this);
    loadLampImages();
    buildControls();
    readColumnPrefs();
    readFont();
    connectControls();
    setLamp(m_pauseLamp, Lamp::grey);
    m_pauseLamp->setToolTip(QStringLiteral("Scrolling Enabled"));
    m_allowSuspend->setChecked(m_settings.allowSuspend.value());
    // Called directly because setChecked signals a change only: a box that starts unchecked and is
    // stored as off emits nothing, and the lamp would then stay visible.
    setScrollingSuspensionOption(m_allowSuspend->isChecked());
    showColumnVisibility();
    // A list published before tableReloaded was connected sent no signal to this window, so it is
    // fetched here once.
    takeShownList();
}

// The five lamp pictures, once; a picture missing from the shipped folder
// is drawn as a plain ball of its colour.
void SpotTableWindow::loadLampImages()
{
    const QString folder = m_cellHost.lampFolder();
    for (const auto &[name, colour] : {std::pair{"gray_ball", QColor(Qt::gray)},
                                       std::pair{"gray_ball_dark", QColor(Qt::darkGray)},
                                       std::pair{"gray_ball_light", QColor(Qt::lightGray)},
                                       std::pair{"red_ball", QColor(Qt::red)},
                                       std::pair{"yellow_ball", QColor(Qt::yellow)}}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
        // Without the test for an empty folder the path would become "/red_ball.png" and be looked
        // up at the root of the file system.
        const bool found = !folder.isEmpty() && QFileInfo::exists(path);
        m_lampImages.insert(QLatin1String(name), found ? QIcon(path) : roundLampIcon(colour));
    }
}

// The shade of grey is asked for at each call, so a switch between dark and light windows shows
// the next time a grey lamp is set, which for an unpaused pause lamp is the next blink.
QString SpotTableWindow::lampImageName(Lamp lamp) const
{
    switch (lamp) {
    case Lamp::red: return QStringLiteral("red_ball");
    case Lamp::yellow: return QStringLiteral("yellow_ball");
    case Lamp::grey: break;
    }
    return m_cellHost.darkWindows() ? QStringLiteral("gray_ball_dark") : QStringLiteral("gray_ball_light");
}

// ---- Building ----

void SpotTableWindow::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_filterPanel = new SpotFilterPanel(m_source, this);
    layout->addWidget(m_filterPanel);
    // The status row is built before the table exists, so buildStatusRow may use m_model but not
    // m_table.
    layout->addWidget(buildStatusRow());

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("clusterSpotsTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new SpotTableItemDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Kept in place by pixels when new spots push the selected row down.
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionsMovable(true);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    // Set before connectControls links the header to sortByColumn, so this first indicator neither
    // sorts the source nor overwrites the saved sort order.
    m_table->horizontalHeader()->setSortIndicator(SpotTableSettings::timestampColumn, Qt::DescendingOrder);
    // Two filters are needed because a scroll area's key presses reach the table itself, while its
    // mouse events go to the viewport.
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
    layout->addWidget(m_table, 1);
}

// Qt's one width for every column cut the time, the frequency and the
// longer titles short: each column starts wide enough for its text.
void SpotTableWindow::applyDefaultColumnWidths()
{
    // Measures with the model's font, so readFont calls this after it has set that font; with an
    // earlier call the widths would fit the wrong text size.
    const QFontMetrics metrics(m_model->font());
    const int rowHeight = m_table->verticalHeader()->defaultSectionSize();
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_table->horizontalHeader()->resizeSection(column, m_model->defaultColumnWidth(column, metrics, rowHeight));
}

QWidget *SpotTableWindow::buildStatusRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    m_countLabel = new QLabel(row);
    m_perMinuteLabel = new QLabel(row);
    m_autoScrollLamp = new QToolButton(row);
    m_autoScrollLamp->setAutoRaise(true);
    m_pauseLamp = new QToolButton(row);
    m_pauseLamp->setAutoRaise(true);
    m_pauseLamp->setCheckable(true);
    m_allowSuspend = new QCheckBox(tr("Selection suspends scrolling"), row);

    m_columnsButton = new QToolButton(row);
    m_columnsButton->setText(tr("Columns"));
    m_columnsButton->setPopupMode(QToolButton::InstantPopup);
    auto *columns = new QMenu(m_columnsButton);
    for (int column = 0; column < SpotTableSettings::columnCount; ++column) {
        QString title = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // The flag column has no header title, and an empty menu entry could not be recognised.
        if (title.isEmpty())
            title = tr("Flag");
        QAction *box = columns->addAction(title);
        box->setCheckable(true);
        box->setData(SpotTableModel::columnIdentifier(column));
        // The array index is the model's column number, which readColumnPrefs and
        // showColumnVisibility rely on. Dragging a header section changes its visual place, not
        // this number.
        m_columnBoxes[size_t(column)] = box;
    }
    m_columnsButton->setMenu(columns);

    m_fontButton = new QPushButton(tr("Font…"), row);
    m_clearLookups = new QPushButton(tr("Clear Lookups"), row);
    m_clearLookups->setToolTip(tr("Remove the spots of looked-up calls"));
    m_clearAll = new QPushButton(tr("Clear All"), row);
    m_clearAll->setToolTip(tr("Remove every spot"));
    m_hideAlarms = new QPushButton(tr("Hide Alarms"), row);
    m_hideAlarms->setToolTip(tr("Hide every raised alarm"));

    for (QWidget *widget : std::initializer_list<QWidget *>{m_countLabel, m_perMinuteLabel, m_autoScrollLamp,
                                                            m_pauseLamp, m_allowSuspend})
        layout->addWidget(widget);
    layout->addStretch();
    for (QWidget *widget : std::initializer_list<QWidget *>{m_columnsButton, m_fontButton, m_clearLookups,
                                                            m_clearAll, m_hideAlarms})
        layout->addWidget(widget);
    return row;
}

void SpotTableWindow::connectControls()
{
    connect(&m_source, &ClusterSpotsDataSource::tableReloaded, this, &SpotTableWindow::takeShownList);
    connect(m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, &SpotTableWindow::sortByColumn);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SpotTableWindow::selectionChanged);
    // Any single box runs the whole of showColumnVisibility, which reads every box again, so the
    // slot need not know which one changed.
    for (QAction *box : m_columnBoxes)
        connect(box, &QAction::toggled, this, &SpotTableWindow::showColumnVisibility);
    connect(m_fontButton, &QPushButton::clicked, this, [this] {
        QFontDialog *panel = fontPanel();
        panel->show();
        panel->raise();
        panel->activateWindow();
    });
    connect(m_pauseLamp, &QToolButton::toggled, this, &SpotTableWindow::setScrollingPause);
    // A click drops the selected spot and returns to the top, which resumes scrolling. A disabled
    // lamp emits no click, so this needs a selection to have enabled it.
    connect(m_autoScrollLamp, &QToolButton::clicked, this, [this] {
        if (!m_allowSuspend->isChecked())
            return;
        clearSelectedSpot();
        scrollToTop();
    });
    connect(m_allowSuspend, &QCheckBox::toggled, this, [this](bool allowed) {
        setScrollingSuspensionOption(allowed);
        m_settings.allowSuspend.set(allowed);
    });
    connect(m_clearLookups, &QPushButton::clicked, this, [this] { m_tableHost.spotStore().clearLookupSpots(); });
    connect(m_clearAll, &QPushButton::clicked, this, [this] { m_tableHost.spotStore().clearAllSpots(); });
    connect(m_hideAlarms, &QPushButton::clicked, this, [this] { m_tableHost.spotStore().hideAllAlarms(); });
}

// ---- Columns and font ----

void SpotTableWindow::readColumnPrefs()
{
    for (int column = 0; column < SpotTableSettings::columnCount; ++column) {
        // With signals on, each setChecked could run showColumnVisibility and save the boxes not
        // yet loaded over their stored values.
        QSignalBlocker blocker(m_columnBoxes[size_t(column)]);
        m_columnBoxes[size_t(column)]->setChecked(m_settings.columnShown(column));
    }
}

// Takes the boxes as the truth, applies them to the table and stores them all in one write. It
// therefore also writes when nothing has changed, as at construction and in startClusterTable.
void SpotTableWindow::showColumnVisibility()
{
    std::array<bool, SpotTableSettings::columnCount> shown{};
    for (int column = SpotTableSettings::columnCount - 1; column >= 0; --column) {
        shown[size_t(column)] = m_columnBoxes[size_t(column)]->isChecked();
        m_table->setColumnHidden(column, !shown[size_t(column)]);
    }
    m_settings.saveColumns(shown);
}

// Uses the stored font if both its name and its size are stored, the family is installed and the
// size is above zero. Otherwise the application's family at 14 points is used.
void SpotTableWindow::readFont()
{
    QFont fallback = QApplication::font();
    fallback.setPointSizeF(SpotTableSettings::defaultFontSize);
    QFont font = fallback;
    if (m_settings.fontName.isStored() && m_settings.fontSize.isStored()) {
        const QString name = m_settings.fontName.value();
        const double size = m_settings.fontSize.value();
        if (QFontDatabase::families().contains(name) && size > 0) {
            font = QFont(name);
            font.setPointSizeF(size);
        } else {
            debugLog(QStringLiteral("ClusterSpotsDataSource:font: %1 size: %2 not found").arg(name).arg(size));
            // The replacement is stored, so the next start finds a usable font and does not log
            // the same miss again. This happens just for a stored but unusable pair; with either
            // key absent nothing is written.
            m_settings.fontName.set(fallback.family());
            m_settings.fontSize.set(fallback.pointSizeF());
        }
    }
    m_model->setFont(font);
    TableFont::setTableFont(m_table, font);
    applyDefaultColumnWidths();
}

// Applies and stores a font picked in the panel. Unlike readFont it does not call
// applyDefaultColumnWidths, which would discard the widths the operator has dragged.
void SpotTableWindow::changeFont(const QFont &font)
{
    m_model->setFont(font);
    TableFont::setTableFont(m_table, font);
    m_settings.fontName.set(font.family());
    m_settings.fontSize.set(font.pointSizeF());
    restoreSelection();
}

// The filter job sorts the table's own list; a column without a field to
// sort by keeps the order in force.
void SpotTableWindow::sortByColumn(int column, Qt::SortOrder order)
{
    const SpotTableModel::SpotOrder spotOrder = SpotTableModel::sortOrderFor(column, order == Qt::AscendingOrder);
    if (!spotOrder)
        return;
    m_source.setSortOrder(spotOrder);
    if (column >= 0 && column < SpotTableSettings::columnCount) {
        // The identifier is stored rather than the column number, so a saved order still finds its
        // column through columnOf if the columns are rearranged. It is saved whether or not
        // "persist_spots_order" is on; that setting decides at the start if it is used.
        m_settings.savedSortColumn.set(QLatin1String(SpotTableSettings::columnIdentifiers[column]));
        m_settings.savedSortAscending.set(order == Qt::AscendingOrder);
    }
}

// ---- The delegate's calls ----

void SpotTableWindow::startClusterTable()
{
    // Newest first is the order unless a saved one applies; it also stands when the saved
    // identifier matches no column and columnOf gives -1.
    int column = SpotTableSettings::timestampColumn;
    Qt::SortOrder order = Qt::DescendingOrder;
    if (m_settings.persistSpotsOrder.value()) {
        debugLog(QStringLiteral("startClusterTable:persist_spots_order"));
        const int saved = SpotTableSettings::columnOf(m_settings.savedSortColumn.value());
        if (saved >= 0) {
            column = saved;
            order = m_settings.savedSortAscending.value() ? Qt::AscendingOrder : Qt::DescendingOrder;
        }
    } else {
        debugLog(QStringLiteral("startClusterTable:sort spots by timestamp"));
    }
    QHeaderView *header = m_table->horizontalHeader();
    // The header signals just a changed indicator. If it already shows the wanted column and
    // order, as with the default set in buildControls, sortByColumn has to be called by hand or
    // the source would get no order.
    if (header->sortIndicatorSection() != column || header->sortIndicatorOrder() != order)
        header->setSortIndicator(column, order); // sorts through sortByColumn
    else
        sortByColumn(column, order);
    showColumnVisibility();
}

void SpotTableWindow::oneSecondTimer()
{
    // A list that takeShownList could not get at once is tried again here, so a missed reload is
    // made up at a later tick.
    if (m_listStale)
        takeShownList();
    const qint64 sinceTune = Clock::nowMSecsSinceEpoch() - m_cellHost.lastFrequencyChangeMSecs();
    // A zero time counts as no tuning change. For a change at 5000 ms, a tick at 5600 repaints
    // (600 is below 1000) and one at 6600 does not.
    if (m_cellHost.lastFrequencyChangeMSecs() > 0 && sinceTune < frequencyFollowMs)
        m_table->viewport()->update(); // the tuned frequency and band follow the radio
    showSpotCounts();
    blinkLamps();
}

// Selects the first row of the call and scrolls to it. An empty call, or one not in the shown
// rows, leaves the selection as it is.
void SpotTableWindow::selectSpotByCall(const QString &call)
{
    if (call.isEmpty())
        return;
    debugLog(QStringLiteral("selectSpotByCall:[%1]").arg(call));
    const int row = m_model->findFirstSpotByCall(call);
    if (row >= 0)
        selectRow(row, true);
}

void SpotTableWindow::findAction() { m_filterPanel->searchField()->setFocus(Qt::ShortcutFocusReason); }

// The table's font panel: made on first need, it shows the table's font and
// every font picked in it goes to the table at once. It stays open while
// the operator works elsewhere, like any tool window.
QFontDialog *SpotTableWindow::fontPanel()
{
    if (!m_fontPanel) {
        m_fontPanel = new QFontDialog(m_model->font(), this);
        m_fontPanel->setObjectName(QStringLiteral("spotsFontPanel"));
        m_fontPanel->setWindowTitle(tr("Spot Table Font"));
        // No buttons, since each change takes effect at once and there is nothing left to accept
        // or cancel.
        m_fontPanel->setOption(QFontDialog::NoButtons);
        m_fontPanel->setModal(false);
        // The flag tells the operator's choice from selectedPanel loading the table's font into
        // the panel; without it that loading would store the font again as if it had been picked.
        connect(m_fontPanel, &QFontDialog::currentFontChanged, this, [this](const QFont &font) {
            if (!m_loadingFontPanel)
                changeFont(font);
        });
    }
    return m_fontPanel;
}

// The tab came to the front: the font panel follows this table, showing its
// font, and the table takes its font again.
void SpotTableWindow::selectedPanel()
{
    // The block runs later on the main queue, when the window may already be destroyed. The
    // QPointer turns null then, where a plain this would dangle.
    QPointer<SpotTableWindow> self(this);
    DispatchQueue::main()->async([self] {
        if (!self)
            return;
        QFontDialog *panel = self->fontPanel();
        TableFont::setTableFont(self->m_table, self->m_model->font());
        self->m_loadingFontPanel = true;
        panel->setCurrentFont(self->m_model->font());
        self->m_loadingFontPanel = false;
        self->m_table->viewport()->update();
    });
}

// ---- The shown list ----

// The filter job's list, tried once: a list being swapped in is taken at
// the next tick, so the GUI thread never waits for it.
void SpotTableWindow::takeShownList()
{
    std::optional<SpotsArray> spots = m_source.findSpotsArraySnapShot(std::chrono::milliseconds(0));
    // On a failed try the old rows stay in place and the flag makes oneSecondTimer ask again. A
    // successful try clears it.
    m_listStale = !spots;
    if (spots) {
        // Both positions must be read before setSpots, while the old rows still stand;
        // keepSelectedRowInPlace compares them with the new ones.
        const int scrolledTo = m_table->verticalScrollBar()->value();
        const std::optional<int> selectedAt = selectedRowPosition();
        m_takingList = true;
        m_model->setSpots(std::move(*spots));
        // Cleared before restoreSelection, because selectRow raises and lowers the same flag
        // itself and the flag does not count nested uses.
        m_takingList = false;
        restoreSelection();
        keepSelectedRowInPlace(scrolledTo, selectedAt);
    }
    showSpotCounts();
}

// Where the selected row shows in the table, in pixels from its top; none
// without a selected row.
std::optional<int> SpotTableWindow::selectedRowPosition() const
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return m_table->rowViewportPosition(rows.first().row());
}

// After a refilter: with selections allowed to suspend scrolling, a
// selected row that new spots moved by about a row stays where the
// operator's eye is; a larger move leaves the scroll position alone. Without
// a selected row, or with the box off, the newest spots are shown.
void SpotTableWindow::keepSelectedRowInPlace(int scrolledTo, std::optional<int> selectedAt)
{
    const std::optional<int> now = selectedRowPosition();
    if (!m_allowSuspend->isChecked() || !now) {
        scrollToTop();
        return;
    }
    if (!selectedAt)
        return;
    // With rows 24 pixels high, a new spot above moves the selected row from 100 to 124. The move
    // of 24 is within 24 + 5, so a scroll value of 240 becomes 264 and the row shows at 100 again.
    // This sum holds because the table scrolls by pixels, not by rows.
    const int moved = *now - *selectedAt;
    const int rowHeight = m_table->verticalHeader()->defaultSectionSize();
    if (moved != 0 && std::abs(moved) <= rowHeight + 5)
        m_table->verticalScrollBar()->setValue(scrolledTo + moved);
}

void SpotTableWindow::showSpotCounts()
{
    const qsizetype total = m_tableHost.spotStore().getFullSpotsArrayCount();
    // When the table is not showing the filtered list, shown equals total, giving for example
    // "(340/340)".
    const qsizetype shown = m_source.dataFromFindArray() ? m_source.findSpotsArrayCount() : total;
    const double rate = m_cellHost.spotsPerSecond();
    // The rate appears when more than one spot is queued or more than one arrives per second, as
    // in "(12/340) 1.50"; at exactly 1.0 with an empty queue it is left out.
    if (m_cellHost.spotsQueued() > 1 || rate > 1.0) {
        m_countLabel->setText(QString::asprintf("(%d/%d) %0.2f", int(shown), int(total), rate));
        m_countLabel->setToolTip(QStringLiteral("(Filtered/Total) Spots and Spots per Second"));
    } else {
        m_countLabel->setText(QString::asprintf("(%d/%d)", int(shown), int(total)));
        m_countLabel->setToolTip(QStringLiteral("(Filtered/Total) Spots"));
    }
    m_perMinuteLabel->setText(QString::asprintf("%03d Spots/minute", m_cellHost.spotsPerMinute()));
}

// ---- Selection ----

void SpotTableWindow::selectRow(int row, bool scroll)
{
    // The view would bring a new current row into view by itself; a
    // restored selection leaves scrolling to the refilter's own rule.
    const bool autoScroll = m_table->hasAutoScroll();
    m_table->setAutoScroll(scroll);
    // Keeps selectionChanged from treating this as the operator's click, so the model's row has to
    // be set by hand below.
    m_takingList = true;
    m_table->selectionModel()->select(m_model->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The Return key acts on the current index, not on the selection, so the index must follow the
    // selected row. NoUpdate moves it without touching the selection just made.
    m_table->selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
    m_takingList = false;
    m_table->setAutoScroll(autoScroll);
    m_model->setSelectedRow(row);
    if (scroll)
        m_table->scrollTo(m_model->index(row, 0));
}

// Looks the remembered spot up by its content, since its row may have changed. If the filter now
// hides it, m_source still keeps it, and a later list that holds it gets the selection back.
void SpotTableWindow::restoreSelection()
{
    const std::shared_ptr<DXSpotObject> selected = m_source.selectedSpot();
    if (!selected)
        return;
    const int row = m_model->findSpotIndex(*selected);
    if (row >= 0)
        selectRow(row, false);
}

void SpotTableWindow::selectionChanged()
{
    if (m_takingList)
        return; // a reload drops the selection; the selected spot stays
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        // The source's selected spot is left alone here; clearSelectedSpot is what forgets it.
        m_model->setSelectedRow(-1);
        return;
    }
    const std::shared_ptr<DXSpotObject> spot = m_model->spotForRow(rows.first().row());
    if (!spot)
        return;
    m_source.setSelectedSpot(spot);
    m_model->setSelectedRow(rows.first().row());
    if (m_allowSuspend->isChecked()) {
        // Enabling the lamp is enough to start it blinking, as blinkLamps tests isEnabled at its
        // next tick.
        m_autoScrollLamp->setEnabled(true);
        m_autoScrollLamp->setToolTip(QStringLiteral("Auto-Scrolling Disabled"));
    }
}

// The operator clicked the selection away.
void SpotTableWindow::clearSelectedSpot()
{
    // The guard holds back selectionChanged, and the model's row and the source's spot are cleared
    // explicitly instead. Unless the source forgets the spot, the next restoreSelection would
    // select it again.
    m_takingList = true;
    m_table->clearSelection();
    m_takingList = false;
    m_model->setSelectedRow(-1);
    m_source.setSelectedSpot(nullptr);
    if (m_allowSuspend->isChecked()) {
        m_autoScrollLamp->setEnabled(false);
        setLamp(m_autoScrollLamp, Lamp::grey);
        m_autoScrollLampRed = false;
        m_autoScrollLamp->setToolTip(QStringLiteral("Auto-Scrolling Enabled"));
    }
}

// ---- Lamps and scrolling ----

void SpotTableWindow::setLamp(QToolButton *lamp, Lamp which)
{
    const QString name = lampImageName(which);
    lamp->setIcon(m_lampImages.value(name));
    // Names the picture in force, so the lamp's state can be read back without comparing icons.
    lamp->setProperty("lampImage", name);
}

// Sets the lamp's visibility, enabled state, picture and tool tip together from the box and the
// remembered spot. Switching the option off leaves the selection itself untouched.
void SpotTableWindow::setScrollingSuspensionOption(bool allowed)
{
    m_autoScrollLamp->setVisible(allowed);
    const bool selected = allowed && m_source.selectedSpot();
    m_autoScrollLamp->setEnabled(selected);
    m_autoScrollLampRed = selected;
    setLamp(m_autoScrollLamp, selected ? Lamp::red : Lamp::grey);
    if (!allowed)
        m_autoScrollLamp->setToolTip(QString());
    else
        m_autoScrollLamp->setToolTip(selected ? QStringLiteral("Auto-Scrolling Disabled")
                                              : QStringLiteral("Auto-Scrolling Enabled"));
}

void SpotTableWindow::setScrollingPause(bool paused)
{
    m_source.setScrollingPause(paused);
    {
        // This method is also the slot of the lamp's toggled signal; without the blocker a call
        // that changes the check state would run it a second time.
        QSignalBlocker blocker(m_pauseLamp);
        m_pauseLamp->setChecked(paused);
    }
    m_pauseLampLit = paused;
    setLamp(m_pauseLamp, paused ? Lamp::yellow : Lamp::grey);
    m_pauseLamp->setToolTip(paused ? QStringLiteral("Scrolling Paused") : QStringLiteral("Scrolling Enabled"));
}

// One blink step for each lamp. A paused lamp alternates yellow and grey, while an unpaused one is
// set to grey each time. The scroll lamp blinks red while it is enabled and suspension is allowed.
void SpotTableWindow::blinkLamps()
{
    if (m_pauseLamp->isChecked()) {
        m_pauseLampLit = !m_pauseLampLit;
        setLamp(m_pauseLamp, m_pauseLampLit ? Lamp::yellow : Lamp::grey);
    } else {
        setLamp(m_pauseLamp, Lamp::grey);
    }
    if (!m_allowSuspend->isChecked() || !m_autoScrollLamp->isEnabled())
        return;
    m_autoScrollLampRed = !m_autoScrollLampRed;
    setLamp(m_autoScrollLamp, m_autoScrollLampRed ? Lamp::red : Lamp::grey);
    // Holding Shift brings the selected spot back into view. This is done on the red half of the
    // blink, so at every second step.
    if (!m_autoScrollLampRed || !(QApplication::queryKeyboardModifiers() & Qt::ShiftModifier))
        return;
    if (const std::shared_ptr<DXSpotObject> selected = m_source.selectedSpot()) {
        const int row = m_model->findSpotIndex(*selected);
        if (row >= 0)
            m_table->scrollTo(m_model->index(row, 0));
    }
}

// An empty table skips the vertical move, but the sideways position goes back to the first column
// in either case.
void SpotTableWindow::scrollToTop()
{
    if (m_model->rowCount() > 0)
        m_table->scrollToTop();
    m_table->horizontalScrollBar()->setValue(0);
}

// ---- Keys and clicks ----

void SpotTableWindow::returnKeyPressed(int row, bool shiftHeld)
{
    const qint64 now = Clock::nowMSecsSinceEpoch();
    // A held or repeated Return key within the interval is dropped. The time is stamped at the end
    // and just for a row with a spot, so a press that found none does not delay the next.
    if (now - m_keyDebounce <= returnKeyDebounceMs)
        return;
    const std::shared_ptr<DXSpotObject> spot = m_model->spotForRow(row);
    if (!spot)
        return;
    // The lookup is made with or without Shift; tuning, clustering and turning the rotator need
    // Shift.
    m_cellHost.requestLookup(spot);
    if (shiftHeld) {
        // A frequency of zero gives nothing to tune to, but the steps after this block still run.
        if (spot->megahertz != 0.0) {
            debugLog(QStringLiteral("ClusterSpotsDataSource:shouldEditTableColumn:tuned to %1 on %2 Mhz")
                         .arg(spot->combinedCallsign)
                         .arg(spot->megahertz, 0, 'f', 5));
            m_cellHost.setMainStatusText(QStringLiteral("DXCluster has tuned to %1").arg(spot->combinedCallsign));
            m_cellHost.queueTuneWithSpot(spot);
        }
        m_cellHost.clusterSpot(spot->combinedCallsign);
        // The pair 0, 0 stands for no known position. A spot on the equator at longitude 10 still
        // turns the rotator, since one non-zero value is enough.
        if (spot->latitude != 0.0 || spot->longitude != 0.0)
            m_cellHost.autoRotateToLatitude(spot->latitude, spot->longitude, spot->band);
    }
    m_keyDebounce = now;
}

bool SpotTableWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QModelIndex current = m_table->currentIndex();
            returnKeyPressed(current.isValid() ? current.row() : -1, key->modifiers() & Qt::ShiftModifier);
            // Consumes the key so that the table view does not handle it as well.
            return true;
        }
    }
    if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // An invalid index means the release hit empty space, such as below the last row. The
        // event is not consumed, so the view still completes its own mouse handling.
        if (mouse->button() == Qt::LeftButton && !m_table->indexAt(mouse->position().toPoint()).isValid())
            clearSelectedSpot();
    }
    return QWidget::eventFilter(watched, event);
}
