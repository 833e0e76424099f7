#pragma once

#include "log/window/LogMenuRules.h"
#include "log/window/LogSearch.h"
#include "log/window/LogSelection.h"
#include "records/QSOList.h"
#include "log/store/QSOSortDescriptor.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class DispatchQueue;
class QSODataSource;
class DateRangeWindowController;
class LogCellEditor;
class LogSearch;
class LogSearchFields;
class LogUndoStack;
class QAction;
class QLineEdit;
class QMenu;
class QCheckBox;
class QComboBox;
class QLabel;
class QHBoxLayout;
class QLayout;
class QMenu;
class QPushButton;
class QTableView;
class LogColumnBoxes;
class LogTableModel;
class LogTableDisplayHost;
class LogWindowSettings;

// The log window: the table of contacts of the shown list (the search result
// while a search is active), in the log's order, with several rows
// selectable; above it the buttons on the selection, the confirmation-filter
// pop-up, the leading-zeros box, the font and the column boxes; below it the
// status line. It keeps the selection every part of the program acts on,
// the log menu and the table's context menu enabled by it. It shows the list
// as it is at each reload; the log store tells it when.
class LogTablePanel : public QWidget
{
    Q_OBJECT

public:
    // What the window's commands need of the rest of the program; a command
    // whose service is not given does nothing.
    struct Services
    {
        std::function<LogServicesInUse()> servicesInUse;
        std::function<void(const QSORecord &qso)> displayQSO;
        std::function<void()> deleteSelectedQSOs;
        std::function<void()> exportSelectedQSOs;
        // Opens the contact's full QSL card picture, when there is one.
        std::function<void(const QSORecord &qso)> showQSLImage;
        // The log's earlier contacts with the contact's call.
        std::function<void(const QSORecord &qso)> showCallHistory;
        std::function<void()> beep;
        // The delegate's logTableSelectionChanged.
        std::function<void()> selectionChanged;
        // The alert after a typed call: true (OK) clears the location fields
        // and looks the contact up again; false (Cancel) changes only the call.
        std::function<bool(const QString &newCall)> confirmCallEdit;
        // Looks the contacts up again and fills them in.
        std::function<void(const QSOList &qsos)> updateSelectedQSOs;
        // The delegate's databaseChanged.
        std::function<void(const QString &reason)> databaseChanged;
        // The fuzzy-mode box was clicked: the choice is kept for the next start.
        std::function<void(bool on)> fuzzyModeSwitched;
        // Base calls of the program's other users.
        std::function<std::shared_ptr<const QSet<QString>>()> registeredUsers;
        // The main window's Window menu, which lists the date range window.
        QMenu *windowsMenu = nullptr;
    };

    // The panel keeps the display host for as long as its table may draw.
    // Without settings it keeps a set of its own. Destroy it before the data
    // source: its sorts and its search's index build read the source on
    // other threads, and only its end waits for them.
    LogTablePanel(QSODataSource &dataSource, std::shared_ptr<const LogTableDisplayHost> display,
                  LogWindowSettings *settings = nullptr, QWidget *parent = nullptr);
    ~LogTablePanel() override;

    void setServices(Services services) { m_services = std::move(services); }
    // The application's undo history, which cell edits are recorded on.
    void setUndoManager(LogUndoStack *undo);

    void reloadLogTable();
    // The queue the header-click sorts run on (tests wait for it).
    const std::shared_ptr<DispatchQueue> &sortQueue() const { return m_sortQueue; }
    // The selected records of the shown list, in row order; any thread.
    QSOList selectedQSOs() const;
    QList<qsizetype> selectedRows() const;
    // The selection as the table published it last (any thread).
    const LogSelection &selection() const { return m_selection; }
    void selectRows(const QList<qsizetype> &rows);
    void deselectAllRows();
    void focusLogTable();
    // The log's own status line below the table, and the unique-calls count.
    void setLogStatusText(const QString &text);
    QString logStatusText() const;
    void setUniqueCallsText(const QString &text);
    QTableView *table() const { return m_table; }
    LogTableModel *model() const { return m_model; }
    // The shown list's sort keys: setting them sorts it and keeps the
    // selected contacts selected.
    QList<QSOSortDescriptor> sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(const QList<QSOSortDescriptor> &descriptors);
    void sortByColumn(int column);

    // ---- Selection ----
    // Any thread: selects the contact's row (adding it to the selection when
    // extend) on the main queue and scrolls to it; a contact the table does
    // not show is ignored.
    void selectQSOinTable(const QSORecord &qso, bool extend);
    void deSelectQSOinTable(const QSORecord &qso);
    void deselectAllQSOs() { deselectAllRows(); }
    // With the log available (else the user is told) the contact at the
    // lowest selected row; else none.
    QSORecord returnFirstSelectedQSO();
    // How many contacts an action uses: the selected rows; with none, the
    // whole shown list when useAllWhenNoneSelected, else 0. An empty shown
    // list is told to the user and answers 0.
    qsizetype logSelectionCountWithAlert(bool useAllWhenNoneSelected);
    // The row of the first shown contact with exactly this call that is
    // neither confirmed nor marked sent; -1 when none, or when the log is
    // closed or busy. Selects nothing.
    qsizetype selectUnconfirmedCallInTable(const QString &call);
    // Adds a row of the shown list to the selection.
    void addRowToSelection(qsizetype row);
    // The context menu's add/remove item for the row it was opened on.
    void addQSOToSelection();
    // Keeps the selection, buttons, menus and status line current.
    void tableViewSelectionDidChange();

    // ---- Menus ----
    // The main menu's log menu: whichever of its items carry the names of
    // the rules are enabled by them when it opens and at each selection
    // change; the commands that own them put them there.
    void setLogMenu(QMenu *menu);
    QAction *logMenuItem(const QString &name) const;
    // The Edit menu's delete item, enabled with the selection.
    void setDeleteQSOMenuItem(QAction *item);
    void enableLogMenuItems();
    QMenu *logContextMenu() const { return m_contextMenu; }
    QAction *contextMenuItem(int position) const;
    // Sets the context menu up for the row it opens on (-1: below the rows).
    void prepareContextMenu(int clickedRow);

    // ---- Controls ----
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *displayButton() const { return m_displayButton; }
    QPushButton *reloadButton() const { return m_reloadButton; }
    QPushButton *showSelectedButton() const { return m_showSelectedButton; }
    QComboBox *unconfirmedSearchButton() const { return m_unconfirmedSearchButton; }
    // The award totals shown beside the log (DXCC, IOTA, WAS, WAZ, VUCC, in
    // that order), found by name: the award tables fill them after each pass.
    static const std::array<const char *, 5> &awardSummaryFieldNames();
    QCheckBox *leadingZerosButton() const { return m_leadingZerosButton; }
    LogColumnBoxes *columnBoxes() const { return m_columnBoxes; }
    void readColumnPrefs();

    // ---- Font ----
    // The table font without saving it (start-up).
    void setLogFont(const QFont &font);
    const QFont &logFont() const;
    // A font chosen by the operator: the table takes it and it is saved.
    void changeFont(const QFont &font);
    // Opens the font panel on the table font.
    void chooseLogFont();

    // ---- Row actions of the window's buttons ----
    void displayPressed();
    void reloadButtonPushed();
    void showSelectedPressed();
    void showQSLImage(qsizetype row);

    // ---- Cell edits (LogTablePanelSearch.cpp) ----
    // The committed text of a cell: applied to the contact of the shown row
    // and written, with its undo step. The table's editor commits through
    // the main queue, so an alert never opens inside the editor's commit.
    void setObjectValue(qsizetype row, const QString &identifier, const QString &text);
    LogCellEditor &cellEditor() const { return *m_cellEditor; }

    // ---- Search (LogTablePanelSearch.cpp) ----
    // Narrows the table to the contacts that pass every filter (the whole
    // log when none is set); sender is the field that asked, if any.
    void findCallInLog(QLineEdit *sender = nullptr);
    // Every filter reset, nothing searched; the caller reloads.
    void cancelAnySearch();
    void searchFieldCancel(QLineEdit *field);
    void setSearchCallCategoryFrom(int tag);
    void setSearchCountryCategoryFrom(int tag);
    void fuzzy_mode_switch_click(bool on);
    // The main menu's Find: the keyboard focus into the call search field.
    void findAction();
    // The date range changed: search again.
    void pickerChanged();
    // The date-range window (made hidden at start, shown by its category).
    void createDateRangeWindow(bool visible);
    DateRangeWindowController *dateRangeWindowController() const { return m_dateRange; }
    void closeDateRangeWindow();
    LogSearchFields *searchFields() const { return m_searchFields; }
    LogSearch &search() const { return *m_search; }
    // The criteria the fields, the pop-up and the date range give now.
    LogSearchCriteria searchCriteria() const;

signals:
    void selectionChanged();
    void sortDescriptorsChanged(const QList<QSOSortDescriptor> &descriptors);
    // The confirmation-filter pop-up's choice, by its title.
    void confirmationFilterChanged(const QString &title);
    // A context-menu item whose command the window does not run itself.
    void contextMenuCommand(int position);

private:
    QLayout *buildControls();
    void addAwardSummaryFields(QHBoxLayout *row);
    void buildContextMenu();
    void runContextMenuItem(int position);
    void sortShownList();
    void showSortedList(const QSOList &selected);
    void reselect(const QSOList &selected);
    void publishSelection();
    void enableSelectionButtons();
    void showSelectionStatus();
    int distinctCallCount() const;
    QSORecord recordAtRow(qsizetype row) const;
    void showCurrentShownList();
    QLayout *buildSearchRow();
    void fitDateColumns();
    void connectSearchFields();
    void dateRangeWindowClosed();
    void showSearchOutcome(const LogSearch::Outcome &outcome, const QSOList &selected, QLineEdit *sender);

    QSODataSource &m_dataSource;
    std::shared_ptr<const LogTableDisplayHost> m_display;
    std::unique_ptr<LogWindowSettings> m_ownSettings;
    LogWindowSettings &m_settings;
    Services m_services;
    LogSelection m_selection;
    LogTableModel *m_model;
    QTableView *m_table;
    QLabel *m_statusLine;
    QLabel *m_uniqueCalls = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_displayButton = nullptr;
    QPushButton *m_reloadButton = nullptr;
    QPushButton *m_showSelectedButton = nullptr;
    QComboBox *m_unconfirmedSearchButton = nullptr;
    QCheckBox *m_leadingZerosButton = nullptr;
    LogColumnBoxes *m_columnBoxes = nullptr;
    QMenu *m_logMenu = nullptr;
    QAction *m_deleteQSOMenuItem = nullptr;
    QMenu *m_contextMenu = nullptr;
    QList<QAction *> m_contextItems;
    int m_clickedRow = -1;
    // Sorts of a big log take long enough to be felt: they run on this
    // queue and the table takes the sorted list when one is done.
    std::shared_ptr<DispatchQueue> m_sortQueue;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    quint64 m_sortGeneration = 0;
    QList<QSOSortDescriptor> m_sortDescriptors;
    mutable std::shared_ptr<const QSOList> m_countedSnapshot;
    mutable int m_countedCalls = 0;
    LogSearchFields *m_searchFields = nullptr;
    std::unique_ptr<LogSearch> m_search;
    std::unique_ptr<LogCellEditor> m_cellEditor;
    DateRangeWindowController *m_dateRange = nullptr;
    bool m_searchRetryPending = false;
    bool m_editing = false;
};
