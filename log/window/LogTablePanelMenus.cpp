// The log window's controls: its buttons, pop-up and boxes, the font, the
// main menu's log menu and the table's context menu.

#include "log/window/LogTablePanel.h"

#include "log/window/LogColumnBoxes.h"
#include "log/window/LogTableDisplayHost.h"
#include "log/window/LogTableModel.h"
#include "log/window/LogWindowSettings.h"
#include "core/CallSign.h"
#include "core/widgets/TableFont.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

namespace {

// The context menu by position; an empty title stands for a separator.
constexpr const char *contextMenuTitles[LogMenuRules::contextMenuSize] = {
    "Display QSO",
    "Call History",
    "Add QSO to Selection",
    "",
    "Update Selected QSOs from Callbook",
    "Change Field of Selected QSOs...",
    "Export Selected QSOs as ADIF...",
    "Delete Selected QSOs...",
    "",
    "Upload to Club Log",
    "Update in Club Log",
    "Delete from Club Log",
    "",
    "Upload to eQSL",
    "Download eQSL Confirmations",
    "",
    "Upload to QRZ Logbook",
    "Update in QRZ Logbook",
    "Download QRZ Logbook Confirmations",
    "",
    "Upload to LoTW",
    "Download LoTW Confirmations",
    "",
    "Upload to HRDLOG",
    "Update in HRDLOG",
    "Delete from HRDLOG",
    "",
    "Send QSO to Companion",
    "Download All Confirmations",
    "Share QSO...",
    "Tag QSL Sent...",
    "Tag QSL Received...",
    "Show QSL Card",
    "Open Note File",
};

// The confirmation-filter pop-up's entries; an empty title stands for a
// separator.
constexpr const char *confirmationFilterTitles[] = {
    "All", "Confirmed", "Unconfirmed", "No QSL Sent", "",
    "No eQSL Received", "No LoTW Received", "No QRZ Received", "No CardC Received", "",
    "No eQSL Sent", "No LoTW Sent", "No QRZ Sent", "No CardC Sent", "No QSL Mark Sent",
};

} // namespace

// The strings are built once and shared. They are the labels' object names as well, so changing
// one changes the name under which a label can be found.
const std::array<const char *, 5> &LogTablePanel::awardSummaryFieldNames()
{
    static const std::array<const char *, 5> names = {"logAwardDXCCTextField", "logAwardIOTATextField",
                                                      "logAwardWASTextField", "logAwardWAZTextField",
                                                      "logAwardVUCCTextField"};
    return names;
}

// No member keeps these labels. Their object name is the only handle on them, and the panel owns
// them as their parent. They start without text.
void LogTablePanel::addAwardSummaryFields(QHBoxLayout *row)
{
    for (const char *name : awardSummaryFieldNames()) {
        auto *field = new QLabel(this);
        field->setObjectName(QLatin1String(name));
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(field);
    }
}

// m_model and m_table must exist before this runs, since the leading-zeros box is connected
// straight to the model. The returned row has no parent layout yet, so the caller has to place it.
QLayout *LogTablePanel::buildControls()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 4, 4, 0);
    // Each call also appends the new button to the row, so the order of the calls below is the
    // order from left to right.
    const auto button = [this, row](const QString &title, const char *name) {
        auto *pushButton = new QPushButton(title, this);
        pushButton->setObjectName(QString::fromLatin1(name));
        row->addWidget(pushButton);
        return pushButton;
    };
    m_deleteButton = button(QStringLiteral("Delete"), "log_delete_button");
    m_deleteButton->setToolTip(QStringLiteral("Delete the selected QSOs"));
    // The service is looked up at the click and not when connecting, so setServices may come after
    // the controls are built.
    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        if (m_services.deleteSelectedQSOs)
            m_services.deleteSelectedQSOs();
    });
    m_displayButton = button(QStringLiteral("Display"), "log_display_button");
    m_displayButton->setToolTip(QStringLiteral("Show the selected QSO in the entry panel"));
    connect(m_displayButton, &QPushButton::clicked, this, &LogTablePanel::displayPressed);
    m_reloadButton = button(QStringLiteral("Reload"), "log_reload_button");
    m_reloadButton->setToolTip(QStringLiteral("Open the log file again"));
    connect(m_reloadButton, &QPushButton::clicked, this, &LogTablePanel::reloadButtonPushed);
    m_showSelectedButton = button(QStringLiteral("Show Selected"), "log_show_selected_button");
    // A checkable button has already changed its state when clicked arrives, so
    // showSelectedPressed reads the state the user wants, not the one before.
    m_showSelectedButton->setCheckable(true);
    m_showSelectedButton->setToolTip(QStringLiteral("Show only the selected QSOs"));
    connect(m_showSelectedButton, &QPushButton::clicked, this, &LogTablePanel::showSelectedPressed);

    m_unconfirmedSearchButton = new QComboBox(this);
    m_unconfirmedSearchButton->setObjectName(QStringLiteral("log_unconfirmed_search_button"));
    for (const char *title : confirmationFilterTitles) {
        // A separator takes up an index of its own: "No QSL Sent" is 3, the separator 4 and "No
        // eQSL Received" 5. The choice is therefore passed on by title, which stays right when
        // entries are moved.
        if (*title)
            m_unconfirmedSearchButton->addItem(QString::fromLatin1(title));
        else
            m_unconfirmedSearchButton->insertSeparator(m_unconfirmedSearchButton->count());
    }
    m_unconfirmedSearchButton->setToolTip(QStringLiteral("Show All, Confirmed, Unconfirmed or QSL not sent QSOs"));
    // activated comes only from the user's choice, also when the same entry is picked again.
    // Setting the index in code does not announce a filter.
    connect(m_unconfirmedSearchButton, &QComboBox::activated, this,
            [this](int index) { emit confirmationFilterChanged(m_unconfirmedSearchButton->itemText(index)); });
    row->addWidget(m_unconfirmedSearchButton);
    addAwardSummaryFields(row);

    m_leadingZerosButton = new QCheckBox(QStringLiteral("Leading Zeros"), this);
    m_leadingZerosButton->setObjectName(QStringLiteral("log_leading_zeros_button"));
    m_leadingZerosButton->setToolTip(QStringLiteral("Show numeric contest exchanges with three digits"));
    // toggled, unlike clicked, also fires when code changes the box, so a state set by setChecked
    // reaches the model too.
    connect(m_leadingZerosButton, &QCheckBox::toggled, m_model, &LogTableModel::setLeadingZeros);
    row->addWidget(m_leadingZerosButton);
    // The stretch takes the spare width, which keeps the Font and Columns buttons at the right
    // edge.
    row->addStretch(1);

    QPushButton *font = button(QStringLiteral("Font..."), "log_font_button");
    font->setToolTip(QStringLiteral("Choose the log table's font"));
    connect(font, &QPushButton::clicked, this, &LogTablePanel::chooseLogFont);
    QPushButton *columns = button(QStringLiteral("Columns"), "log_columns_button");
    columns->setCheckable(true);
    columns->setToolTip(QStringLiteral("Choose the columns the log table shows"));
    // m_columnBoxes is read when the button is toggled, so the boxes may be created after this
    // row, but they must exist before the first toggle.
    connect(columns, &QPushButton::toggled, this, [this](bool on) { m_columnBoxes->setVisible(on); });
    return row;
}

// ---- Font ----

void LogTablePanel::setLogFont(const QFont &font)
{
    // The model takes the font first because fitDateColumns measures with the model's font. In the
    // other order the columns would be sized for the old one.
    m_model->setLogFont(font);
    TableFont::setTableFont(m_table, font);
    fitDateColumns();
}

// A date column narrower than its dates elides them to "2026-1…"; every
// date has the same length, so one sample in the log's font, bold as a
// marked cell may be, sizes the columns for all of them.
void LogTablePanel::fitDateColumns()
{
    QFont bold = m_model->logFont();
    bold.setBold(true);
    // The item's text margin either side, as the delegate lays it out, the
    // grid line and a little air.
    const int margin = m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1;
    // With a focus margin of 2, margin is 3, and a sample 70 pixels wide gives 70 + 6 + 1 + 4 =
    // 81.
    const int width = QFontMetrics(bold).horizontalAdvance(LogTableModel::sampleDateText()) + 2 * margin + 1 + 4;
    for (const char *identifier : {"qso_start", "qso_done"}) {
        const int column = int(LogTableModel::columnIdentifiers().indexOf(QLatin1String(identifier)));
        // Columns are only widened: one the user made wider stays so, and a smaller font does not
        // shrink it. An identifier the model does not list gives -1 and is skipped.
        if (column >= 0 && m_table->columnWidth(column) < width)
            m_table->setColumnWidth(column, width);
    }
}

const QFont &LogTablePanel::logFont() const
{
    return m_model->logFont();
}

void LogTablePanel::changeFont(const QFont &font)
{
    setLogFont(font);
    m_settings.logFontName.set(font.family());
    // pointSizeF is -1 for a font whose size was set in pixels; its pixel size is stored then. A
    // 12.5 point font stores 12.5, a 16 pixel font 16.
    m_settings.logFontSize.set(font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize()));
}

void LogTablePanel::chooseLogFont()
{
    // The dialog leaves this false on Cancel, and then neither the table nor the settings change.
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, logFont(), this, QStringLiteral("Log Table Font"));
    if (chosen)
        changeFont(font);
}

// ---- Log menu ----

void LogTablePanel::setLogMenu(QMenu *menu)
{
    m_logMenu = menu;
    if (!menu)
        return;
    // Waiting for aboutToShow alone would not do: a disabled action ignores its shortcut too, so
    // the items must also be right before the menu is first opened. Hence the direct call that
    // follows.
    connect(menu, &QMenu::aboutToShow, this, &LogTablePanel::enableLogMenuItems);
    enableLogMenuItems();
}

QAction *LogTablePanel::logMenuItem(const QString &name) const
{
    if (!m_logMenu)
        return nullptr;
    // Only the menu's own items are searched, not those in submenus, and the first with the name
    // wins.
    for (QAction *action : m_logMenu->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void LogTablePanel::setDeleteQSOMenuItem(QAction *item)
{
    m_deleteQSOMenuItem = item;
    enableSelectionButtons();
}

void LogTablePanel::enableLogMenuItems()
{
    // Without the service, a default-constructed LogServicesInUse goes to the rules.
    const LogServicesInUse services = m_services.servicesInUse ? m_services.servicesInUse() : LogServicesInUse();
    if (!m_logMenu)
        return;
    const quint64 selected = m_selection.number_of_rows_selected();
    for (QAction *action : m_logMenu->actions())
        if (LogMenuRules::logMenuItemNames().contains(action->objectName()))
            action->setEnabled(LogMenuRules::logMenuItemEnabled(action->objectName(), selected, services));
}

// ---- Context menu ----

void LogTablePanel::buildContextMenu()
{
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("log_context_menu"));
    for (int position = 0; position < LogMenuRules::contextMenuSize; ++position) {
        if (LogMenuRules::isContextMenuSeparator(position)) {
            // Separators are stored as well, so that an index in m_contextItems equals the menu
            // position. Position 3 is a separator and 4 the callbook update; leaving separators
            // out would shift every later item.
            m_contextItems.append(m_contextMenu->addSeparator());
            continue;
        }
        QAction *action = m_contextMenu->addAction(QString::fromLatin1(contextMenuTitles[position]));
        connect(action, &QAction::triggered, this, [this, position] { runContextMenuItem(position); });
        m_contextItems.append(action);
    }
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as the table, the point is in viewport coordinates, which suits
    // indexAt and is why the viewport maps it to the screen. The items are prepared before the
    // popup, so the menu opens with the right state.
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint &point) {
        const QModelIndex index = m_table->indexAt(point);
        prepareContextMenu(index.isValid() ? index.row() : -1);
        m_contextMenu->popup(m_table->viewport()->mapToGlobal(point));
    });
}

QAction *LogTablePanel::contextMenuItem(int position) const
{
    // A position outside the list gives null.
    return m_contextItems.value(position, nullptr);
}

void LogTablePanel::prepareContextMenu(int clickedRow)
{
    // The row is kept because the chosen command runs later, after this method has returned; Call
    // History reads it then.
    m_clickedRow = clickedRow;
    const LogServicesInUse services = m_services.servicesInUse ? m_services.servicesInUse() : LogServicesInUse();
    const quint64 selected = m_selection.number_of_rows_selected();
    const bool clickedSelected = clickedRow >= 0 && m_table->selectionModel()->isRowSelected(clickedRow, {});
    // -1 stands for no count. A count is looked up only when the clicked row is the single
    // selected one, and a result of 0 is turned back into -1, so the rules receive either a
    // positive number or -1.
    int callHistoryCount = -1;
    if (selected == 1 && clickedSelected) {
        if (const QSORecord qso = recordAtRow(clickedRow)) {
            const int count = m_display->baseCallSignCount(CallSign::getBaseCall(qso->call()));
            callHistoryCount = count > 0 ? count : -1;
        }
    }
    for (int position = 0; position < m_contextItems.size(); ++position) {
        const LogMenuRules::ContextItem item =
            LogMenuRules::contextMenuItem(position, selected, clickedSelected, services, callHistoryCount);
        // Items the rules do not touch keep the state and text they had.
        if (!item.touched)
            continue;
        QAction *action = m_contextItems.at(position);
        action->setEnabled(item.enabled);
        if (item.hide)
            action->setVisible(false);
        if (!item.title.isEmpty())
            action->setText(item.title);
    }
}

void LogTablePanel::runContextMenuItem(int position)
{
    // The case numbers are positions in contextMenuTitles: 6 is the export, 7 the delete, 32 the
    // card. Inserting or moving a title means changing these numbers and the positions in
    // LogMenuRules together.
    switch (position) {
    case 0:
        displayPressed();
        return;
    case 1:
        // When the menu was opened below the rows, the first selected row stands in for the
        // clicked one; with no selection either, the row is -1.
        if (const QSORecord qso = recordAtRow(m_clickedRow >= 0 ? m_clickedRow : selectedRows().value(0, -1)))
            if (m_services.showCallHistory)
                m_services.showCallHistory(qso);
        return;
    case 2:
        addQSOToSelection();
        return;
    case 6:
        if (m_services.exportSelectedQSOs)
            m_services.exportSelectedQSOs();
        return;
    case 7:
        if (m_services.deleteSelectedQSOs)
            m_services.deleteSelectedQSOs();
        return;
    case 32: {
        // The card shown is that of the first selected row, even when the menu was opened on
        // another row.
        const QList<qsizetype> rows = selectedRows();
        if (!rows.isEmpty())
            showQSLImage(rows.first());
        else if (m_services.beep)
            m_services.beep();
        return;
    }
    default:
        // The remaining commands go out by position, for example 9 for "Upload to Club Log".
        emit contextMenuCommand(position);
    }
}

// ---- The buttons' row actions ----

void LogTablePanel::displayPressed()
{
    // The contact is asked for before the service is checked, so the user is told about an
    // unavailable log even when no display service is set.
    const QSORecord qso = returnFirstSelectedQSO();
    if (qso && m_services.displayQSO)
        m_services.displayQSO(qso);
}

void LogTablePanel::reloadButtonPushed()
{
    const QString path = m_dataSource.dbname();
    if (path.isEmpty()) {
        debugLog(QStringLiteral("reloadButtonPushed no log active"));
        return;
    }
    debugLog(QStringLiteral("reloadButtonPushed:%1").arg(path));
    // Set before openDB, so that it cannot overwrite a status text set during the opening.
    setLogStatusText(QStringLiteral("Reload..."));
    m_dataSource.openDB(path);
}

void LogTablePanel::showSelectedPressed()
{
    // Qt has already flipped the button at this point, so a refused click must flip it back.
    // setChecked emits toggled but not clicked, so this method is not entered again.
    if (!m_dataSource.dataBaseOpen() || m_dataSource.dataBaseBusy()) {
        // The button keeps the state the list has.
        m_showSelectedButton->setChecked(!m_showSelectedButton->isChecked());
        return;
    }
    if (m_showSelectedButton->isChecked()) {
        // The records are copied first: the selection is made of rows of the present list, and
        // both replacing that list and deselecting would lose them.
        const QSOList selected = selectedQSOs();
        m_dataSource.setFindArray(selected);
        deselectAllRows();
        showCurrentShownList();
        setLogStatusText(QStringLiteral("Showing %1 QSOs selected").arg(selected.size()));
        // This comes after showCurrentShownList, which sets the buttons by the now empty
        // selection. The button has to stay usable, as pressing it again is the way back.
        m_showSelectedButton->setEnabled(true);
        return;
    }
    // Back to what the search fields ask for.
    findCallInLog();
    deselectAllRows();
    // No row is selected any more, so there is nothing the button could narrow the list to.
    m_showSelectedButton->setEnabled(false);
}

void LogTablePanel::showCurrentShownList()
{
    // The model takes the new list first, then the selection is published, and the buttons and
    // menu come last because they are enabled by the published selection.
    m_model->setSnapshot(m_dataSource.shownLogSnapshot());
    publishSelection();
    enableSelectionButtons();
    enableLogMenuItems();
}

void LogTablePanel::showQSLImage(qsizetype row)
{
    // A row without a contact gives an empty record, which tests false, and nothing is opened.
    const QSORecord qso = recordAtRow(row);
    if (qso && m_services.showQSLImage)
        m_services.showQSLImage(qso);
}
