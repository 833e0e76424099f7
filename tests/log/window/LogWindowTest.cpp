/*
 * Checks the parts of the log window from the inside out: the published selection and the menu
 * rules as plain logic, then LogTablePanel with its buttons, menus and filters, and finally
 * LogWindow as the driver and delegate see it. The fixture puts contacts straight into a store in
 * memory, and a panel reads them when it is told to reload. The selection set in the table decides
 * which buttons and menu items are enabled and which contacts the window hands on. Requests from
 * other threads reach the table through the main queue, so those tests wait for the result. What
 * the panel cannot do itself goes to service callbacks, which may be left out.
 */
#include "log/window/LogColumnBoxes.h"
#include "log/window/LogMenuRules.h"
#include "log/window/LogSearchFields.h"
#include "log/window/LogSelection.h"
#include "log/window/LogTableDisplayHost.h"
#include "log/window/LogTableModel.h"
#include "log/window/LogTablePanel.h"
#include "log/window/LogWindow.h"
#include "log/window/LogWindowSettings.h"
#include "core/UserAlert.h"
#include "log/store/LogIndexSets.h"
#include "log/store/NullLogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "tests/log/window/PlainLogTableDisplay.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QCoreApplication>
#include <QTableView>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class LogWindowDisplay : public PlainLogTableDisplay
{
public:
    // A call without an entry has the count 0.
    int baseCallSignCount(const QString &baseCall) const override { return counts.value(baseCall); }

    QHash<QString, int> counts;
};

// The contacts share one start time and one country number, so they differ only in the call and
// the QSL marks a test gives them.
QSORecord windowContact(const QString &call, const QString &qslSent = QString(), const QString &qslReceived = QString())
{
    QSOObject qso;
    qso.setCall(call);
    qso.setDxcc_id(291);
    qso.setQso_start(QDateTime(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc()));
    qso.setQsl_sent(qslSent);
    qso.setQsl_received(qslReceived);
    return makeQSORecord(std::move(qso));
}

// Keeps the order of the list, so a comparison also checks the order of the rows.
QStringList callsOf(const QSOList &records)
{
    QStringList calls;
    for (const QSORecord &qso : records)
        calls << qso->call();
    return calls;
}

TEST(LogSelectionTest, SelectedAndUnselectedContactsOfAPublishedSelection)
{
    const QSOList shown = {windowContact(QStringLiteral("W1AA")), windowContact(QStringLiteral("K1BB")),
                           windowContact(QStringLiteral("N1CC"))};
    LogSelection selection;
    EXPECT_TRUE(selection.selectedQSOs(shown).isEmpty());
    // The rows are given as 2, 0 but published in ascending order, so the contacts come back in
    // table order. The list handed over with them is what the selectedQSOs call without an
    // argument uses.
    selection.setSelectedRows({2, 0}, std::make_shared<const QSOList>(shown));
    // Taken before the next selection is published, to compare with it afterwards.
    const LogSelection::RowSet before = selection.selected_row_set();
    EXPECT_EQ(callsOf(selection.selectedQSOs(shown)), (QStringList{QStringLiteral("W1AA"), QStringLiteral("N1CC")}));
    EXPECT_EQ(callsOf(selection.selectedQSOs()), (QStringList{QStringLiteral("W1AA"), QStringLiteral("N1CC")}));
    EXPECT_EQ(callsOf(selection.unselectedQSOs(shown)), QStringList{QStringLiteral("K1BB")});
    EXPECT_EQ(selection.number_of_rows_selected(), 2u);

    // A reader keeps the set it took while the table publishes a new one.
    selection.setSelectedRows({1});
    EXPECT_EQ(*before, (QList<qsizetype>{0, 2}));
    EXPECT_EQ(*selection.selected_row_set(), QList<qsizetype>{1});

    // Rows of a longer list than the one given: none, and the log says why.
    LogCapture log;
    // Row 0 exists but row 5 does not in a list of three. The result is empty and not just the
    // valid part, since rows that do not fit were chosen in another list.
    selection.setSelectedRows({0, 5});
    EXPECT_TRUE(selection.selectedQSOs(shown).isEmpty());
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("selectedQSOs:Exception:[")));
}

TEST(LogSelectionTest, FirstUnconfirmedRowOfACall)
{
    // For W1AA, row 0 is confirmed, row 1 already has a sent mark and row 2 differs in its
    // letters' case, so row 3 is the first match. The only K1BB is confirmed and N1CC is not in
    // the list, and both give -1.
    const QSOList shown = {windowContact(QStringLiteral("W1AA"), QString(), QStringLiteral("Y")),
                           windowContact(QStringLiteral("W1AA"), QStringLiteral("Y")),
                           windowContact(QStringLiteral("w1aa")), windowContact(QStringLiteral("W1AA")),
                           windowContact(QStringLiteral("K1BB"), QString(), QStringLiteral("Y"))};
    EXPECT_EQ(LogSelection::firstUnconfirmedRowForCall(shown, QStringLiteral("W1AA")), 3);
    EXPECT_EQ(LogSelection::firstUnconfirmedRowForCall(shown, QStringLiteral("K1BB")), -1);
    EXPECT_EQ(LogSelection::firstUnconfirmedRowForCall(shown, QStringLiteral("N1CC")), -1);
}

TEST(LogMenuRulesTest, LogMenuFollowsTheSelectionAndTheServicesInUse)
{
    LogServicesInUse none;
    LogServicesInUse all{true, true, true, true, true};
    // Goes through the names the rules themselves list, so an item added there is tested as well.
    for (const QString &name : LogMenuRules::logMenuItemNames()) {
        EXPECT_FALSE(LogMenuRules::logMenuItemEnabled(name, 0, none)) << qPrintable(name);
        // These three fetch confirmations for the log as a whole, so they need their service but
        // no selected contact.
        const bool confirmations = name == QLatin1String("confirmeQSLMenuItem")
                                   || name == QLatin1String("QRZConfirmationsMenuItem")
                                   || name == QLatin1String("confirmLoTWMenuItem");
        EXPECT_EQ(LogMenuRules::logMenuItemEnabled(name, 0, all), confirmations) << qPrintable(name);
        EXPECT_TRUE(LogMenuRules::logMenuItemEnabled(name, 3, all)) << qPrintable(name);
    }
    // Updating the selected contacts needs a selection but no service, while the upload next to it
    // needs both.
    EXPECT_TRUE(LogMenuRules::logMenuItemEnabled(QStringLiteral("updateSelectedLOGMenuItem"), 1, none));
    EXPECT_FALSE(LogMenuRules::logMenuItemEnabled(QStringLiteral("uploadeLoTWMenuItem"), 1, none));
    // A name the rules do not know is disabled even with a selection and every service in use.
    EXPECT_FALSE(LogMenuRules::logMenuItemEnabled(QStringLiteral("noSuchMenuItem"), 1, all));
}

TEST(LogMenuRulesTest, ContextMenuByPositionAndSelectionCount)
{
    LogServicesInUse clubLogOnly;
    clubLogOnly.clubLog = true;
    struct Case
    {
        int position;
        // Whether the item at this position is enabled with 0, 1 and 5 contacts selected.
        bool none, one, many;
    };
    // With only Club Log set up.
    const Case cases[] = {{0, false, true, false},  {1, false, true, false},  {2, true, true, true},
                          {4, false, true, true},   {9, false, true, true},   {11, false, true, true},
                          {13, false, false, false}, {14, false, false, false}, {18, false, false, false},
                          {23, false, false, false}, {27, false, false, false}, {28, false, false, false},
                          {29, false, true, false}, {31, false, true, true},  {33, false, true, false}};
    // The arguments after the position are the number of selected contacts, whether the clicked
    // row is one of them, the services in use and the count for the call history, with -1 for no
    // count.
    for (const Case &c : cases) {
        EXPECT_EQ(LogMenuRules::contextMenuItem(c.position, 0, false, clubLogOnly, -1).enabled, c.none) << c.position;
        EXPECT_EQ(LogMenuRules::contextMenuItem(c.position, 1, true, clubLogOnly, -1).enabled, c.one) << c.position;
        EXPECT_EQ(LogMenuRules::contextMenuItem(c.position, 5, true, clubLogOnly, -1).enabled, c.many) << c.position;
    }
    LogServicesInUse eqslOnly;
    eqslOnly.eqsl = true;
    // These two positions were off at every count with Club Log alone. With eQSL in use they are
    // on even without a selection.
    EXPECT_TRUE(LogMenuRules::contextMenuItem(14, 0, false, eqslOnly, -1).enabled);
    EXPECT_TRUE(LogMenuRules::contextMenuItem(28, 0, false, eqslOnly, -1).enabled);
    // The rules leave this position alone, which is not the same as disabling it.
    EXPECT_FALSE(LogMenuRules::contextMenuItem(3, 1, true, eqslOnly, -1).touched);
    EXPECT_TRUE(LogMenuRules::contextMenuItem(27, 1, true, eqslOnly, -1).hide);
    // The count is put in the title just for a single selected contact. Without a count the rules
    // give no title, and with two contacts selected the title is plain although a count of 4 was
    // passed.
    EXPECT_EQ(LogMenuRules::contextMenuItem(1, 1, true, eqslOnly, 4).title, QStringLiteral("Call History (4)"));
    EXPECT_TRUE(LogMenuRules::contextMenuItem(1, 1, true, eqslOnly, -1).title.isEmpty());
    EXPECT_EQ(LogMenuRules::contextMenuItem(1, 2, true, eqslOnly, 4).title, QStringLiteral("Call History"));
    // The title depends on whether the clicked row is selected, not on how many contacts are.
    EXPECT_EQ(LogMenuRules::contextMenuItem(2, 1, false, eqslOnly, -1).title, QStringLiteral("Add QSO to Selection"));
    EXPECT_EQ(LogMenuRules::contextMenuItem(2, 1, true, eqslOnly, -1).title,
              QStringLiteral("Remove QSO from Selection"));
}

class LogWindowTest : public ::testing::Test
{
protected:
    // Removes the saved column switches and the font, so each test begins like a first start.
    void SetUp() override
    {
        Preferences preferences;
        for (const QString &identifier : LogTableModel::columnIdentifiers())
            preferences.remove(LogWindowSettings::columnKey(identifier));
        preferences.remove(QStringLiteral("log_font_name"));
        preferences.remove(QStringLiteral("log_font_size"));
        UserAlertPresenter::setPresenter([this](const UserAlert &alert) { alerts << alert.message; });
        display = std::make_shared<LogWindowDisplay>();
    }
    // Drains the queue while the presenter still points to this fixture, so that a late alert
    // lands in the list, and only then lets the presenter go.
    void TearDown() override
    {
        DispatchQueue::main()->drain(TestWait::limit);
        UserAlertPresenter::setPresenter({});
    }

    // Loads the contacts without a file, together with index sets built from the same list. With
    // no file behind the log, the status lines end without a name. A failed assertion here leaves
    // just this helper and not the test that called it.
    void loadLog(const QSOList &records)
    {
        ASSERT_TRUE(log.replaceLog(records, LogIndexSets::build(records, 0)));
        log.setDataBaseOpen(true);
    }

    // The place of an identifier in the list is the number of its column in the table. An unknown
    // identifier gives -1.
    int columnOf(const char *identifier) const
    {
        return int(LogTableModel::columnIdentifiers().indexOf(QLatin1String(identifier)));
    }

    NullLogStoreHost host;
    // Holds a pointer to the host, which is therefore declared before it and destroyed after it.
    // The panels are local to the tests and are gone before the log.
    QSODataSource log{&host};
    std::shared_ptr<LogWindowDisplay> display;
    QStringList alerts;
};

TEST_F(LogWindowTest, ColumnBoxesFirstStartAndTheCallColumnBackAtTheNextStart)
{
    {
        LogWindowSettings settings;
        LogTablePanel panel(log, display, &settings);
        panel.readColumnPrefs();
        for (const QString &identifier : LogTableModel::columnIdentifiers()) {
            // Without saved switches, the hidden columns must be exactly the ones listed as off by
            // default.
            const bool offAtFirst = LogWindowSettings::columnsOffByDefault().contains(identifier);
            EXPECT_EQ(panel.table()->isColumnHidden(columnOf(identifier.toLatin1().constData())), offAtFirst)
                << qPrintable(identifier);
            // Each column has a check box that can be found by the identifier with "_button"
            // added.
            ASSERT_TRUE(panel.findChild<QCheckBox *>(identifier + QStringLiteral("_button")));
        }
        // One click on each box turns both round: the call column starts visible and becomes
        // hidden, the image column starts hidden and becomes visible.
        panel.columnBoxes()->box(QStringLiteral("call"))->click();
        panel.columnBoxes()->box(QStringLiteral("qsl_image"))->click();
        EXPECT_TRUE(panel.table()->isColumnHidden(columnOf("call")));
        EXPECT_FALSE(panel.table()->isColumnHidden(columnOf("qsl_image")));
        // The default passed here is the opposite of the expected value, so a switch that was not
        // saved at all fails the check as well.
        EXPECT_FALSE(Preferences().boolValue(QStringLiteral("log_column_call_button"), true));
        EXPECT_TRUE(Preferences().boolValue(QStringLiteral("log_column_qsl_image_button"), false));
    }
    // The first panel and its settings are gone at this point, so the new ones know only what was
    // saved.
    LogWindowSettings settings;
    LogTablePanel panel(log, display, &settings);
    panel.readColumnPrefs();
    // The call column comes back although it was saved as off, and its saved switch is set right
    // too. The image column keeps the user's choice, so this is not a return to the defaults.
    EXPECT_FALSE(panel.table()->isColumnHidden(columnOf("call")));
    EXPECT_FALSE(panel.table()->isColumnHidden(columnOf("qsl_image")));
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("log_column_call_button"), false));
}

TEST_F(LogWindowTest, ChosenFontIsTheTableFontAndIsSaved)
{
    LogWindowSettings settings;
    LogTablePanel panel(log, display, &settings);
    QFont font(QStringLiteral("Courier"));
    // The half point shows that the size is neither rounded in the table nor when it is saved.
    font.setPointSizeF(17.5);
    panel.changeFont(font);
    EXPECT_EQ(panel.table()->font().pointSizeF(), 17.5);
    EXPECT_EQ(panel.logFont().pointSizeF(), 17.5);
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("log_font_name")), font.family());
    EXPECT_EQ(Preferences().doubleValue(QStringLiteral("log_font_size"), 0), 17.5);
}

TEST_F(LogWindowTest, ButtonsMenusAndStatusLineFollowTheSelection)
{
    loadLog({windowContact(QStringLiteral("W1AA")), windowContact(QStringLiteral("K1BB")),
             windowContact(QStringLiteral("W1AA"))});
    LogWindowSettings settings;
    LogTablePanel panel(log, display, &settings);
    QAction deleteItem(QStringLiteral("Delete"));
    panel.setDeleteQSOMenuItem(&deleteItem);
    QMenu logMenu;
    // One upload and one confirmation of the service in use, and one upload of a service that is
    // not.
    for (const char *name : {"uploadeLoTWMenuItem", "confirmLoTWMenuItem", "uploadeQRZMenuItem"})
        logMenu.addAction(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
    panel.setLogMenu(&logMenu);
    LogServicesInUse inUse;
    inUse.lotw = true;
    LogTablePanel::Services services;
    // Asks the local variable each time, so the menu rules see the services as they are at that
    // moment.
    services.servicesInUse = [&inUse] { return inUse; };
    panel.setServices(services);
    panel.reloadLogTable();

    // Loading the log selects nothing, so the actions on contacts start disabled.
    EXPECT_FALSE(panel.deleteButton()->isEnabled());
    EXPECT_FALSE(deleteItem.isEnabled());
    EXPECT_FALSE(panel.showSelectedButton()->isEnabled());
    EXPECT_FALSE(panel.displayButton()->isEnabled());

    panel.selectRows({0});
    EXPECT_TRUE(panel.displayButton()->isEnabled());
    EXPECT_TRUE(panel.deleteButton()->isEnabled());
    EXPECT_TRUE(deleteItem.isEnabled());
    EXPECT_TRUE(panel.logMenuItem(QStringLiteral("uploadeLoTWMenuItem"))->isEnabled());
    EXPECT_FALSE(panel.logMenuItem(QStringLiteral("uploadeQRZMenuItem"))->isEnabled());
    // The calls in brackets are those of the whole log, W1AA and K1BB, not of the one selected
    // contact. No name follows because the log has no file.
    EXPECT_EQ(panel.logStatusText(), QStringLiteral("1 of 3 QSOs (2 calls) selected in "));
    panel.selectRows({0, 1});
    // This button works on a single contact, so a second selected row turns it off again.
    EXPECT_FALSE(panel.displayButton()->isEnabled());
    EXPECT_EQ(panel.selection().number_of_rows_selected(), 2u);

    // The context menu on an unselected row adds it to the selection.
    panel.prepareContextMenu(2);
    EXPECT_EQ(panel.contextMenuItem(2)->text(), QStringLiteral("Add QSO to Selection"));
    // With two rows selected, item 0 is off because it needs exactly one.
    EXPECT_FALSE(panel.contextMenuItem(0)->isEnabled());
    EXPECT_TRUE(panel.contextMenuItem(20)->isEnabled());
    EXPECT_FALSE(panel.contextMenuItem(16)->isEnabled());
    // The row joins the two that are already selected, and the same item then offers the reverse
    // for it.
    panel.contextMenuItem(2)->trigger();
    EXPECT_EQ(panel.selectedRows(), (QList<qsizetype>{0, 1, 2}));
    panel.prepareContextMenu(2);
    EXPECT_EQ(panel.contextMenuItem(2)->text(), QStringLiteral("Remove QSO from Selection"));

    // One row: the call history names the count of the base call.
    display->counts.insert(QStringLiteral("W1AA"), 2);
    panel.selectRows({0});
    panel.prepareContextMenu(0);
    EXPECT_EQ(panel.contextMenuItem(1)->text(), QStringLiteral("Call History (2)"));
    EXPECT_FALSE(panel.contextMenuItem(27)->isVisible());
    panel.selectRows({});
    EXPECT_FALSE(panel.deleteButton()->isEnabled());
    EXPECT_FALSE(panel.logMenuItem(QStringLiteral("uploadeLoTWMenuItem"))->isEnabled());
    // Fetching confirmations stays possible with nothing selected, while the upload above does
    // not.
    EXPECT_TRUE(panel.logMenuItem(QStringLiteral("confirmLoTWMenuItem"))->isEnabled());
}

TEST_F(LogWindowTest, SelectionCountForAnActionAndTheEmptyLogAlert)
{
    LogTablePanel panel(log, display);
    // With true, no selection means the whole log, so the count is 0 only because the log is
    // empty, and that is told in an alert.
    EXPECT_EQ(panel.logSelectionCountWithAlert(true), 0);
    ASSERT_TRUE(TestWait::until([this] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("The Log is empty")});

    loadLog({windowContact(QStringLiteral("W1AA")), windowContact(QStringLiteral("K1BB")),
             windowContact(QStringLiteral("N1CC"))});
    panel.reloadLogTable();
    // With nothing selected the two arguments differ: true counts all three contacts and false
    // counts none.
    EXPECT_EQ(panel.logSelectionCountWithAlert(true), 3);
    EXPECT_EQ(panel.logSelectionCountWithAlert(false), 0);
    panel.selectRows({1});
    EXPECT_EQ(panel.logSelectionCountWithAlert(false), 1);
    EXPECT_EQ(panel.returnFirstSelectedQSO()->call(), QStringLiteral("K1BB"));
}

// A worker selects contacts through the main queue; a contact the search
// hides stays unselected.
TEST_F(LogWindowTest, SelectingFromAnotherThreadAndUnderASearch)
{
    const QSOList records = {windowContact(QStringLiteral("W1AA")), windowContact(QStringLiteral("K1BB")),
                             windowContact(QStringLiteral("N1CC"))};
    loadLog(records);
    LogTablePanel panel(log, display);
    panel.reloadLogTable();
    panel.selectRows({0});
    // The call only posts the request, so the worker can be joined before the main queue has run.
    // With true, the row selected before stays selected beside the new one.
    std::thread worker([&] { panel.selectQSOinTable(records.at(2), true); });
    worker.join();
    ASSERT_TRUE(TestWait::until([&] { return panel.selectedRows().size() == 2; }));
    EXPECT_EQ(callsOf(panel.selectedQSOs()), (QStringList{QStringLiteral("W1AA"), QStringLiteral("N1CC")}));

    // The table now shows K1BB alone, while the other two contacts are still in the log.
    log.setFindArray({records.at(1)});
    panel.reloadLogTable();
    panel.selectQSOinTable(records.at(0), false);
    // Gives the request time to arrive, since an empty selection checked too early would prove
    // nothing.
    DispatchQueue::main()->drain(TestWait::limit);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.selectedRows().isEmpty());
    // Rows are counted in the list shown: K1BB is row 0 under the search though it is the second
    // contact of the log. W1AA is in the log but hidden, so it has no row.
    EXPECT_EQ(panel.selectUnconfirmedCallInTable(QStringLiteral("K1BB")), 0);
    EXPECT_EQ(panel.selectUnconfirmedCallInTable(QStringLiteral("W1AA")), -1);
}

TEST_F(LogWindowTest, ShowSelectedShowsOnlyTheSelectionAndBack)
{
    loadLog({windowContact(QStringLiteral("W1AA")), windowContact(QStringLiteral("K1BB")),
             windowContact(QStringLiteral("N1CC"))});
    LogTablePanel panel(log, display);
    panel.reloadLogTable();
    panel.selectRows({0, 2});
    // A real click, so the button's own state changes together with the list.
    panel.showSelectedButton()->click();
    EXPECT_EQ(panel.model()->rowCount(), 2);
    EXPECT_EQ(panel.logStatusText(), QStringLiteral("Showing 2 QSOs selected"));
    // The button has to stay usable here, because it is also the way back to the whole log.
    EXPECT_TRUE(panel.showSelectedButton()->isEnabled());
    panel.showSelectedButton()->click();
    EXPECT_EQ(panel.model()->rowCount(), 3);
    // Back on the whole log the button is off, as it is when no row is selected.
    EXPECT_FALSE(panel.showSelectedButton()->isEnabled());
}

TEST_F(LogWindowTest, ConfirmationFilterPopUpEntries)
{
    LogTablePanel panel(log, display);
    QComboBox *popUp = panel.unconfirmedSearchButton();
    QStringList titles;
    for (int index = 0; index < popUp->count(); ++index)
        titles << popUp->itemText(index);
    // The two empty titles take an index as well, at 4 and 9, so the entries after them are
    // counted with them.
    EXPECT_EQ(titles, (QStringList{"All", "Confirmed", "Unconfirmed", "No QSL Sent", "", "No eQSL Received",
                                   "No LoTW Received", "No QRZ Received", "No CardC Received", "", "No eQSL Sent",
                                   "No LoTW Sent", "No QRZ Sent", "No CardC Sent", "No QSL Mark Sent"}));
    EXPECT_EQ(popUp->toolTip(), QStringLiteral("Show All, Confirmed, Unconfirmed or QSL not sent QSOs"));
}

// What the driver sets up and asks reaches the tab's table and its search
// field; the sort keys are kept for the store's lists, not handed to the
// table; what lies beyond the table goes to the services, and without them
// nothing is chosen.
TEST_F(LogWindowTest, TheDriversCallsReachTheTableAndItsSearchField)
{
    loadLog({windowContact(QStringLiteral("W1AA"), QStringLiteral("Y")), windowContact(QStringLiteral("K1BB")),
             windowContact(QStringLiteral("W1AA"))});
    LogTablePanel panel(log, display);
    QStringList calls;
    LogWindow::Services services;
    services.showLogBusyIndicator = [&calls](bool on) { calls << QStringLiteral("busy %1").arg(on); };
    services.noteRecentDocument = [&calls](const QString &path) { calls << QStringLiteral("recent ") + path; };
    services.chooseLogFileToOpen = [] { return QStringLiteral("/logs/Other.sql"); };
    services.beep = [&calls] { calls << QStringLiteral("beep"); };
    QFont fallback(QStringLiteral("Courier"));
    fallback.setPointSizeF(13);
    services.defaultTableFont = [&fallback] { return fallback; };
    LogWindow window(panel, services);
    // The window refers to the panel it was given and makes none of its own, so a change through
    // either is seen in both.
    EXPECT_EQ(&window.table(), &panel);

    window.reloadLogTable();
    EXPECT_EQ(panel.model()->rowCount(), 3);
    window.setLogStatusText(QStringLiteral("3 QSOs"));
    EXPECT_EQ(panel.logStatusText(), QStringLiteral("3 QSOs"));
    window.setUniqueCallsText(QStringLiteral("2/1"));
    // The window offers no getter for this text, so the label is found by its object name.
    EXPECT_EQ(panel.findChild<QLabel *>(QStringLiteral("log_unique_calls_text_field"))->text(), QStringLiteral("2/1"));

    const QList<QSOSortDescriptor> byCall = {QSOSortDescriptor(QStringLiteral("call"), true)};
    window.setLogTableSortDescriptors(byCall);
    EXPECT_EQ(window.logTableSortDescriptors().size(), 1);
    EXPECT_EQ(window.logTableSortDescriptors().at(0).key(), QStringLiteral("call"));
    // The keys are returned to whoever asks the window, but the table must not sort by them as
    // well.
    EXPECT_TRUE(panel.sortDescriptors().isEmpty());

    // An unknown family is reported as false, which is what makes the driver ask for the default
    // font.
    EXPECT_FALSE(window.setLogTableFont(QStringLiteral("No Such Font Family"), 12));
    EXPECT_EQ(window.setDefaultLogTableFont().name, QStringLiteral("Helvetica"));
    // The table takes the 13 points of the font the service supplied.
    EXPECT_EQ(panel.logFont().pointSizeF(), 13);

    // The Log menu's "Confirmed" selection: the first unconfirmed W1AA.
    const qsizetype row = window.selectUnconfirmedCallInTable(QStringLiteral("W1AA"));
    EXPECT_EQ(row, 2);
    window.addRowToLogTableSelection(row);
    EXPECT_EQ(panel.selectedRows(), QList<qsizetype>{2});

    window.setSearchCallCategory(5);
    window.setExactCallSearch(true);
    window.setCallSearchText(QStringLiteral("K1BB"));
    window.setCallSearchPlaceholder(QStringLiteral("Call Sign"));
    window.setFuzzyModeSwitch(true);
    // Reads the fields of the panel directly, to see that the window's setters reached the real
    // widgets.
    LogSearchFields &fields = *panel.searchFields();
    EXPECT_EQ(fields.searchCallCategory(), 5);
    EXPECT_TRUE(fields.exactCallSearch());
    EXPECT_EQ(fields.callSearchField()->text(), QStringLiteral("K1BB"));
    EXPECT_EQ(fields.callSearchField()->placeholderText(), QStringLiteral("Call Sign"));
    EXPECT_TRUE(fields.fuzzyModeSwitch()->isChecked());

    window.showLogBusyIndicator(true);
    window.noteRecentDocument(QStringLiteral("/logs/Station.sql"));
    window.beep();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("busy 1"), QStringLiteral("recent /logs/Station.sql"),
                                  QStringLiteral("beep")}));
    EXPECT_EQ(window.chooseLogFileToOpen(), QStringLiteral("/logs/Other.sql"));

    // A window without services: the calls must return quietly, and no chosen file is the same
    // answer as a cancelled choice.
    LogWindow bare(panel, {});
    bare.showLogBusyIndicator(true);
    bare.beep();
    EXPECT_TRUE(bare.chooseLogFileToOpen().isEmpty());
    // Without the service the reported size is 14, and the table keeps the 13 points set before.
    EXPECT_EQ(bare.setDefaultLogTableFont().size, 14.0);
    EXPECT_EQ(panel.logFont().pointSizeF(), 13);
}

// The delegate's selection is the table's; the stamping, the upgrade warning
// and the detached state are the services'; the start's panel and detach
// steps leave the table as it is.
TEST_F(LogWindowTest, TheDelegatesSelectionIsTheTables)
{
    const QSOList records = {windowContact(QStringLiteral("W1AA")), windowContact(QStringLiteral("K1BB")),
                             windowContact(QStringLiteral("N1CC"))};
    loadLog(records);
    LogTablePanel panel(log, display);
    panel.reloadLogTable();
    QStringList calls;
    bool detached = true;
    LogWindow::Services services;
    services.upgradeWarning = [&calls] { calls << QStringLiteral("upgradeWarning"); };
    // Captures the variable by reference, so the change to false further down shows that the
    // window asks again each time and keeps no copy.
    services.detachedLogActive = [&detached] { return detached; };
    services.tagQSLSentReceived = [&calls](int kind, const QString &stamp) {
        calls << QStringLiteral("tag %1 ").arg(kind) + stamp;
    };
    LogWindow window(panel, services);
    // Used through the base type from here on, as a caller that knows nothing of the table would.
    LogWindowControl &control = window;

    panel.selectRows({0, 2});
    EXPECT_EQ(callsOf(control.selectedQSOs()), (QStringList{QStringLiteral("W1AA"), QStringLiteral("N1CC")}));
    // Removing one contact takes effect through the main queue, so it is waited for. Clearing the
    // whole selection below is checked at once.
    control.deSelectQSOinTable(records.at(0));
    ASSERT_TRUE(TestWait::until([&] { return panel.selectedRows() == QList<qsizetype>{2}; }));
    EXPECT_EQ(callsOf(control.selectedQSOs()), QStringList{QStringLiteral("N1CC")});
    control.deselectAllQSOs();
    EXPECT_TRUE(panel.selectedRows().isEmpty());
    EXPECT_TRUE(control.selectedQSOs().isEmpty());

    control.upgradeWarning();
    control.tagQSLSentReceived(4, QStringLiteral("240501"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("upgradeWarning"), QStringLiteral("tag 4 240501")}));
    EXPECT_TRUE(control.detachedLogActive());
    detached = false;
    EXPECT_FALSE(control.detachedLogActive());

    // Row 1 is selected beforehand, so a step that reloaded or cleared the table would lose it.
    panel.selectRows({1});
    control.handleDetachedLog(true);
    control.startReportDataSource();
    control.logSelectedPanel();
    EXPECT_FALSE(control.logPanelActive());
    EXPECT_EQ(panel.selectedRows(), QList<qsizetype>{1});

    // Without services the log counts as not detached, and the two calls after this check have
    // nowhere to go and must simply return.
    LogWindow bare(panel, {});
    EXPECT_FALSE(bare.detachedLogActive());
    bare.upgradeWarning();
    bare.tagQSLSentReceived(5, QStringLiteral("240501"));
}

} // namespace

namespace {

// A header click while another thread holds the log's lock returns at once
// and sorts as soon as the lock is free.
TEST_F(LogWindowTest, HeaderClickDoesNotWaitForTheLogLock)
{
    loadLog({windowContact(QStringLiteral("W1AA")), windowContact(QStringLiteral("K1BB")),
             windowContact(QStringLiteral("N1CC"))});
    LogTablePanel panel(log, display);
    panel.reloadLogTable();
    panel.selectRows({0});
    // Two flags pass between the threads: the first says that the lock is taken, the second that
    // it may be given back. They are atomic because both threads use them without a lock.
    std::atomic_bool held{false};
    std::atomic_bool release{false};
    std::thread holder([&] {
        NamedLockGuard guard(log.qso_array_lock(), "test");
        held = true;
        // Keeps the lock until the test has looked at the table, and yields meanwhile so that the
        // main thread can run.
        while (!release)
            std::this_thread::yield();
    });
    // Without this wait the click could come before the lock is taken, and the test would not meet
    // a busy log at all.
    ASSERT_TRUE(TestWait::until([&] { return held.load(); }));
    panel.sortByColumn(columnOf("call"));
    // The old order right after the click shows that it returned without sorting and without
    // waiting for the lock.
    EXPECT_EQ(panel.model()->records().at(0)->call(), QStringLiteral("W1AA"));
    release = true;
    holder.join();
    // The order by call is K1BB, N1CC, W1AA, so a new first row means that the postponed sort has
    // arrived.
    ASSERT_TRUE(TestWait::until([&] { return panel.model()->records().at(0)->call() == QLatin1String("K1BB"); }));
    // The selection follows the contact and not the row number: W1AA has moved from row 0 to row 2
    // and is still the one selected.
    EXPECT_EQ(callsOf(panel.selectedQSOs()), QStringList{QStringLiteral("W1AA")});
}

} // namespace
