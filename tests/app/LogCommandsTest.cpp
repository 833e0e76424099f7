#include "tests/app/LogCommandsTest.h"

// The Edit menu, the log table, the search fields and the log queries.

TEST_F(LogCommandsTest, MenusOfferTheLogCommands)
{
    MainWindow *window = controller->mainWindow();
    QStringList file;
    for (QAction *action : window->fileMenu()->actions())
        file.append(action->text());
    EXPECT_TRUE(file.contains(QStringLiteral("New Log File...")));
    EXPECT_TRUE(file.contains(QStringLiteral("New Log File with Selected QSOs...")));
    EXPECT_TRUE(file.contains(QStringLiteral("Open Log File...")));
    EXPECT_TRUE(file.contains(QStringLiteral("Open Recent")));
    EXPECT_TRUE(file.contains(QStringLiteral("Merge Log File...")));
    QStringList edit;
    for (QAction *action : window->editMenu()->actions())
        edit.append(action->text());
    EXPECT_TRUE(edit.contains(QStringLiteral("Delete Selected QSOs...")));
    EXPECT_TRUE(edit.contains(QStringLiteral("Select Duplicate QSOs")));
    // The Logbook table is the log page's panel.
    EXPECT_TRUE(window->mainTabView()->widget(0)->isAncestorOf(commands().table()));
}

// New log, delete two, undo brings both rows back into the file, redo takes
// them out again; each step is a step of the Edit menu's one undo stack.
TEST_F(LogCommandsTest, DeleteThenUndoAndRedoThroughTheEditMenu)
{
    const QString path = newLogWithContacts({QStringLiteral("K1ABC"), QStringLiteral("W2XYZ"), QStringLiteral("N3Q")});
    // "Vellumar", or "Vellumar <n>" when the log folder holds that name.
    EXPECT_TRUE(panels->lastSuggestedName.startsWith(QStringLiteral("Vellumar")));
    EXPECT_FALSE(panels->lastSuggestedName.contains(QStringLiteral("partial")));
    EXPECT_EQ(panels->lastNewMessage, QStringLiteral("Create New Log File"));
    ASSERT_EQ(rowCount(path), QStringLiteral("3"));

    commands().table()->selectRows(rowsOf({QStringLiteral("K1ABC"), QStringLiteral("N3Q")}));
    ASSERT_TRUE(menu().deleteAction()->isEnabled());
    menu().deleteAction()->trigger();
    drain();
    EXPECT_EQ(rowCount(path), QStringLiteral("1"));
    EXPECT_TRUE(log().qsosWereDeleted());

    QUndoStack *stack = controller->undoManager();
    EXPECT_EQ(stack->count(), 2);
    QAction *undo = controller->mainWindow()->undoAction();
    QAction *redo = controller->mainWindow()->redoAction();
    ASSERT_TRUE(undo->isEnabled());
    EXPECT_TRUE(undo->text().startsWith(QStringLiteral("Undo Delete ")));
    undo->trigger();
    undo->trigger();
    drain();
    EXPECT_EQ(rowCount(path), QStringLiteral("3"));
    EXPECT_EQ(SqliteCli::run(path, QStringLiteral("SELECT call FROM qso_table_v008 ORDER BY call;")),
              QStringLiteral("'K1ABC'\n'N3Q'\n'W2XYZ'"));
    EXPECT_FALSE(undo->isEnabled());
    ASSERT_TRUE(redo->isEnabled());

    redo->trigger();
    redo->trigger();
    drain();
    EXPECT_EQ(rowCount(path), QStringLiteral("1"));
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(log().getFullLogArrayPointer().size(), 1);
}

// A typed cell of the Logbook table is written and named on the Edit menu,
// whose Undo takes it back; the search fields narrow the table; Find puts
// the focus into the call field.
TEST_F(LogCommandsTest, TypedCellUndoThroughTheEditMenuAndTheSearchFields)
{
    const QString path = newLogWithContacts({QStringLiteral("K1ABC"), QStringLiteral("W2XYZ"), QStringLiteral("N3Q")});
    LogTablePanel *table = commands().table();
    const int row = int(rowsOf({QStringLiteral("K1ABC")}).value(0, -1));
    ASSERT_GE(row, 0);
    const int column = int(LogTableModel::columnIdentifiers().indexOf(QStringLiteral("comments")));
    const QModelIndex cell = table->model()->index(row, column);
    ASSERT_TRUE(table->model()->flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(table->model()->flags(table->model()->index(
                     row, int(LogTableModel::columnIdentifiers().indexOf(QStringLiteral("qsl_image"))))) & Qt::ItemIsEditable);
    ASSERT_TRUE(table->model()->setData(cell, QStringLiteral("good signal"), Qt::EditRole));
    QAction *undo = controller->mainWindow()->undoAction();
    ASSERT_TRUE(TestWait::until([undo] { return undo->isEnabled(); }));
    EXPECT_EQ(undo->text(), QStringLiteral("Undo K1ABC Comments"));
    EXPECT_EQ(SqliteCli::run(path, QStringLiteral("SELECT comments FROM qso_table_v008 WHERE call = 'K1ABC';")),
              QStringLiteral("'good signal'"));
    undo->trigger();
    EXPECT_EQ(SqliteCli::run(path, QStringLiteral("SELECT comments FROM qso_table_v008 WHERE call = 'K1ABC';")),
              QStringLiteral("''"));
    EXPECT_TRUE(controller->mainWindow()->redoAction()->isEnabled());

    QLineEdit *call = table->searchFields()->callSearchField();
    call->setText(QStringLiteral("w2"));
    emit call->returnPressed();
    EXPECT_EQ(table->model()->rowCount(), 1);
    EXPECT_TRUE(table->logStatusText().startsWith(QStringLiteral("1 of 3 QSOs (1 call) in ")));
    controller->findCallInLog();
    EXPECT_EQ(table->model()->rowCount(), 1);
    controller->cancelSearchAndDeselect();
    EXPECT_EQ(table->model()->rowCount(), 3);
    EXPECT_TRUE(call->text().isEmpty());

    QAction *find = nullptr;
    for (QAction *action : controller->mainWindow()->editMenu()->actions())
        if (action->objectName() == QLatin1String("findMenuItem"))
            find = action;
    ASSERT_TRUE(find);
    // Find goes to the panel on screen: on the map page nothing takes it.
    controller->mainWindow()->mainTabView()->setCurrentIndex(1);
    find->trigger();
    EXPECT_EQ(controller->mainWindow()->mainTabView()->currentIndex(), 1);
    controller->mainWindow()->mainTabView()->setCurrentIndex(0);
    find->trigger();
    EXPECT_EQ(controller->mainWindow()->mainTabView()->currentIndex(), 0);
}

// Select Duplicate QSOs brings the log page forward (not while the log stands
// in its own window), says so in the status line, puts the log in time order
// (the second K1ABC was logged after W2XYZ) and runs on the entry panel's
// duplicate queue, so a merge under way does not hold it up.
TEST_F(LogCommandsTest, SelectDuplicatesShowsTheLogPageAndRunsBesideAMerge)
{
    newLogWithContacts({QStringLiteral("K1ABC"), QStringLiteral("W2XYZ")});
    ASSERT_TRUE(log().addRecord(contact(QStringLiteral("K1ABC"), 10), true));
    drain();
    controller->setMainTab(MainTabs::LabelsPage);

    // The store's merge queue stays taken until the selection has been made.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    log().queues().merge->async([released] { released.wait(); });
    menu().selectDuplicatesAction()->trigger();
    EXPECT_EQ(controller->getMainTabIndex(), MainTabs::LogPage);
    EXPECT_EQ(commands().table()->logStatusText(), QStringLiteral("Checking Log for Duplicate QSOs..."));
    const bool selected = TestWait::until([&] {
        DispatchQueue::main()->drain(std::chrono::milliseconds(20));
        return commands().table()->selectedRows().size() == 1;
    });
    release.set_value();
    ASSERT_TRUE(selected) << commands().table()->logStatusText().toStdString();
    EXPECT_EQ(commands().table()->logStatusText(), QStringLiteral("3 Records Checked, 1 Duplicate was Selected."));

    // A detached log keeps the main window's page.
    controller->detachedWindows().enterDetachedLogMode();
    ASSERT_TRUE(controller->detachedLogActive());
    controller->setMainTab(MainTabs::LabelsPage);
    menu().selectDuplicatesAction()->trigger();
    EXPECT_EQ(controller->getMainTabIndex(), MainTabs::LabelsPage);
    EXPECT_TRUE(drainUntil([&] {
        return commands().table()->logStatusText() == QStringLiteral("3 Records Checked, 1 Duplicate was Selected.");
    }));
    controller->detachedWindows().detachedWindow(DetachedWindows::LogPanel)->close();
}

// The tool bar's search field, the log queries and the Bearing item of the
// Windows menu, once enabled, reach the log window and the settings.
TEST_F(LogCommandsTest, ToolbarSearchAndLogQueriesShowTheLog)
{
    newLogWithContacts({QStringLiteral("K1ABC"), QStringLiteral("W2XYZ"), QStringLiteral("N3Q")});
    LogTablePanel *table = commands().table();
    QLineEdit *toolbarSearch = controller->mainWindow()->findChild<QLineEdit *>(QStringLiteral("toolBarSearchField"));
    ASSERT_TRUE(toolbarSearch);
    controller->mainWindow()->mainTabView()->setCurrentIndex(1);
    toolbarSearch->setText(QStringLiteral("w2"));
    emit toolbarSearch->returnPressed();
    EXPECT_EQ(controller->mainWindow()->mainTabView()->currentIndex(), 0);
    EXPECT_EQ(table->searchFields()->callSearchField()->text(), QStringLiteral("w2"));
    EXPECT_EQ(table->model()->rowCount(), 1);

    controller->mainWindow()->mainTabView()->setCurrentIndex(2);
    controller->callProfile(QStringLiteral("N3Q"));
    EXPECT_EQ(controller->mainWindow()->mainTabView()->currentIndex(), 0);
    EXPECT_EQ(table->model()->rowCount(), 1);
    const int callColumn = int(LogTableModel::columnIdentifiers().indexOf(QStringLiteral("call")));
    EXPECT_EQ(table->model()->data(table->model()->index(0, callColumn), Qt::DisplayRole).toString(),
              QStringLiteral("N3Q"));

    QAction *bearing = nullptr;
    for (QAction *action : controller->mainWindow()->windowsMenu()->actions())
        if (action->objectName() == QLatin1String("bearingPanelMenuItem"))
            bearing = action;
    ASSERT_TRUE(bearing);
    EXPECT_EQ(bearing->text(), QStringLiteral("Bearing"));
    EXPECT_TRUE(bearing->isEnabled());
    controller->settings().views.bearingPanelVisible.set(false);
    bearing->trigger();
    EXPECT_TRUE(controller->settings().views.bearingPanelVisible.value());
    QWidget *panel = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("bearingPanel"))
            panel = window;
    ASSERT_TRUE(panel) << "Window > Bearing opens the rotor's bearing panel";
    EXPECT_TRUE(panel->isVisible());
    panel->close();
    EXPECT_FALSE(controller->settings().views.bearingPanelVisible.value()) << "closed, it stays closed at the next start";
}
