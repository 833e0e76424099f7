// The stack editor: its copy of the pop-up's entries, OK and Cancel, the
// delete alert, moving rows by drag and drop, cell edits, and the double
// click that tunes the python Kenwood fake through the rig's queue.

#include "rig/core/StackSortController.h"

#include "core/UserAlert.h"
#include "platform/KeyedArchive.h"
#include "rig/core/StackSortTableModel.h"
#include "rig/core/StackSortWindow.h"
#include "tests/rig/serial/KenwoodTestRig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QMimeData>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Flattens the entries to their texts in list order, so that contents and order are compared in
// one step.
QStringList stackSortCalls(const QList<StackObject> &entries)
{
    QStringList texts;
    for (const StackObject &entry : entries)
        texts << entry.text();
    return texts;
}

// Every service given to the editor works on the fields of this fixture: popup is what the pop-up
// holds, stored what was saved last, and calls the running list of tunes, splits, lookups and
// beeps. The tests call the editor's handlers directly and then compare these fields.
class StackSortEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The presenter is shared by the whole program. This one keeps the alerts in a list
        // instead of showing them, so a test can read the text and answer through onDismiss.
        UserAlertPresenter::setPresenter([this](const UserAlert &alert) { alerts.append(alert); });
        editor = std::make_unique<StackSortController>(services());
    }
    void TearDown() override
    {
        // The editor goes first, while the presenter and the fields its services refer to still
        // exist. The presenter is then emptied, because it holds a pointer to this fixture, which
        // is about to be destroyed.
        editor.reset();
        UserAlertPresenter::setPresenter({});
    }

    // Each call builds new functions over the same fields, so a second editor made in a test
    // shares the pop-up and the call list with the first.
    StackSortController::Services services()
    {
        StackSortController::Services s;
        // Returns a copy, so what the editor does to its rows reaches popup only through the next
        // service.
        s.loadStackObjectArrayFromPopup = [this] { return popup; };
        s.loadPopupFromStackObjectArray = [this](const QList<StackObject> &entries) { popup = entries; };
        s.storeStackEntries = [this](const QStringList &texts) { stored = texts; };
        // With the port reported closed, a double click must not get as far as the tune and split
        // services.
        s.portIsOpen = [] { return false; };
        s.getSplitKhz = [] { return 0.0; };
        s.queueTuneWithFrequency = [this](double megahertz) { calls << QStringLiteral("tune %1").arg(megahertz); };
        s.queueSplitkHz = [this](double kilohertz) { calls << QStringLiteral("split %1").arg(kilohertz); };
        s.lookupThisCall = [this](const QString &call) { calls << QStringLiteral("lookup ") + call; };
        s.beep = [this] { calls << QStringLiteral("beep"); };
        return s;
    }

    // Fills the pop-up and starts an edit on it. The result of fromText is dereferenced without a
    // test, so the texts must be ones it accepts.
    void openOn(const QStringList &texts)
    {
        popup.clear();
        for (const QString &text : texts)
            popup << *StackObject::fromText(text);
        editor->startEditing();
    }
    // Reads the editor's working copy, not the pop-up, so a test can see the two differ until OK
    // is pressed.
    QStringList rows() const { return stackSortCalls(editor->sourceDataArray()); }
    // The alert the editor queued, answered with the button.
    bool answerAlert(int button)
    {
        // The alert arrives after the handler has returned, so it has to be waited for. False
        // means that none came in time, which the callers turn into a failed assertion.
        if (!TestWait::until([this] { return !alerts.isEmpty(); }))
            return false;
        // The alert is taken out of the list before its callback runs, so a further alert raised
        // by the callback cannot disturb it. In these tests button 0 deletes and button 1 keeps
        // the rows.
        const UserAlert alert = alerts.takeFirst();
        alert.onDismiss(button);
        return true;
    }

    std::unique_ptr<StackSortController> editor;
    QList<StackObject> popup;
    QStringList stored;
    QStringList calls;
    QList<UserAlert> alerts;
};

// Each text is call, frequency and split in kHz, parted by single blanks. The last group of the
// frequency counts tens of hertz, so 7.010.50 is 7010500 Hz. Only the third entry has a split.
const QStringList stackSortThree{QStringLiteral("K1ABC 14.025.00 0.0"), QStringLiteral("DL1XY 7.010.50 0.0"),
                                 QStringLiteral("JA1ZZ 21.074.00 5.0")};

} // namespace

TEST_F(StackSortEditor, PushedTextsOfThreePartsGoOnTopAndTheRestIsIgnored)
{
    openOn(stackSortThree);
    ASSERT_TRUE(editor->windowVisible());
    LogCapture log;
    // Four texts that must be refused: two parts, a double blank that adds an empty part, a null
    // string, and one with three parts but more than 10 KB of digits.
    editor->addStringToObjectStack(QStringLiteral("K1ABC 14.025.00"));
    editor->addStringToObjectStack(QStringLiteral("K1ABC  14.025.00 0.0"));
    editor->addStringToObjectStack(QString());
    editor->addStringToObjectStack(QStringLiteral("K1ABC 14.025.00 ") + QString(10 * 1024, QLatin1Char('0')));
    EXPECT_EQ(rows(), stackSortThree);
    EXPECT_TRUE(log.contains(QStringLiteral("addStringToObjectStack: entry of")));
    // A well-formed text goes in at row 0, so the three old rows move down and the count becomes
    // 4.
    editor->addStringToObjectStack(QStringLiteral("W1AW 3.550.00 0.0"));
    EXPECT_EQ(rows().first(), QStringLiteral("W1AW 3.550.00 0.0"));
    EXPECT_EQ(editor->model()->rowCount(), 4);
    EXPECT_EQ(editor->model()->index(0, 1).data().toString(), QStringLiteral("3.550.00"));
}

TEST_F(StackSortEditor, OkHandsTheListBackAndCancelAfterDeletingChangesNothing)
{
    openOn(stackSortThree);
    // Two rows that are not neighbours: once row 0 is gone, the old row 2 stands at 1, so the
    // deletion has to allow for the shift. Only the middle entry may remain.
    editor->tableViewSelectionDidChange({0, 2});
    EXPECT_TRUE(editor->window()->deleteButton()->isEnabled());
    editor->deleteButtonPressed();
    ASSERT_TRUE(TestWait::until([this] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.first().message, QStringLiteral("Are you sure you want to delete these stack entries ?"));
    EXPECT_EQ(alerts.first().informativeText, QStringLiteral("This action cannot be undone."));
    ASSERT_TRUE(answerAlert(0));
    EXPECT_EQ(rows(), QStringList{stackSortThree.at(1)});
    EXPECT_TRUE(editor->selectedRows().isEmpty());
    // The rows are already gone from the editor's copy, but the pop-up and the saved list must
    // show no trace of it.
    editor->cancelButtonPressed();
    EXPECT_FALSE(editor->windowVisible());
    EXPECT_EQ(stackSortCalls(popup), stackSortThree);
    EXPECT_TRUE(stored.isEmpty());

    // Each "Edit" starts again from the pop-up; a single row asks in the singular, and its Cancel keeps it.
    openOn(stackSortThree);
    editor->tableViewSelectionDidChange({1});
    editor->deleteButtonPressed();
    ASSERT_TRUE(TestWait::until([this] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.first().message, QStringLiteral("Are you sure you want to delete this stack entry ?"));
    ASSERT_TRUE(answerAlert(1));
    EXPECT_EQ(rows(), stackSortThree);
    editor->tableViewSelectionDidChange({1});
    editor->deleteButtonPressed();
    ASSERT_TRUE(answerAlert(0));
    // OK hands the list on twice, as objects to the pop-up and as texts to be saved.
    editor->okButtonPressed();
    const QStringList kept{stackSortThree.at(0), stackSortThree.at(2)};
    EXPECT_EQ(stackSortCalls(popup), kept);
    EXPECT_EQ(stored, kept);

    // Nothing selected: only a beep.
    editor->tableViewSelectionDidChange({});
    editor->deleteButtonPressed();
    // The whole list is compared, so this also shows that no earlier step of the test beeped or
    // looked up a call.
    EXPECT_EQ(calls, QStringList{QStringLiteral("beep")});
}

TEST_F(StackSortEditor, DroppedRowsLandWhereTheyWereDroppedInTheirOrder)
{
    const QStringList four = stackSortThree + QStringList{QStringLiteral("W1AW 3.550.00 0.0")};
    const QString a = four.at(0), b = four.at(1), c = four.at(2), d = four.at(3);
    struct Move
    {
        QList<int> dragged;
        int dropRow;
        QStringList after;
    };
    // The drop row counts in the list as it was before the drag, so dragged rows above it have to
    // be subtracted. Row 0 dropped at 2 goes in at 2 - 1 = 1; rows 0 and 2 dropped at 4 go in at 4
    // - 2 = 2, behind b and d. Rows 1 and 3 dropped at 1 have none above, so the place stays 1.
    const QList<Move> moves{
        {{0}, 4, {b, c, d, a}},       // one row to the end stays last
        {{0}, 99, {b, c, d, a}},      // far past the end: at the end
        {{0}, 2, {b, a, c, d}},       // down, in front of the third row
        {{3}, 0, {d, a, b, c}},       // up to the top
        {{0, 2}, 4, {b, d, a, c}},    // several, keeping their order
        {{1, 3}, 1, {a, b, d, c}},    // several around the drop row
    };
    for (const Move &move : moves) {
        // Each move starts again from the full list, so the results do not build on each other.
        openOn(four);
        std::unique_ptr<QMimeData> data(editor->writeRowsWithIndexes(move.dragged));
        EXPECT_TRUE(editor->acceptDrop(data.get(), move.dropRow));
        EXPECT_EQ(rows(), move.after) << "drop at " << move.dropRow;
    }

    // Through the table model, as the view hands a drop on the empty area below the rows.
    openOn(four);
    // Two cells of the same row are given, as a view does for a selected row; the row must still
    // be moved once.
    std::unique_ptr<QMimeData> data(editor->model()->mimeData({editor->model()->index(1, 0), editor->model()->index(1, 2)}));
    // Qt reports a drop below the last row as row and column -1 with an invalid parent, which here
    // means the end. The row is moved and not doubled, even with the copy action.
    EXPECT_TRUE(editor->model()->dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_EQ(rows(), (QStringList{a, c, d, b}));
}

TEST_F(StackSortEditor, ForeignOrDamagedDropsChangeNothing)
{
    openOn(stackSortThree);
    LogCapture log;
    QMimeData damaged;
    // The type is right, so the data gets as far as decoding and fails there. acceptDrop returns
    // true for refused drops as well, so the log and the rows have to tell the outcome.
    damaged.setData(StackSortController::rowsMimeType(), QByteArray("not an archive"));
    EXPECT_TRUE(editor->acceptDrop(&damaged, 0));
    EXPECT_TRUE(log.contains(QStringLiteral("StackSortController:acceptDrop:error")));

    // Rows of another editor's list, and an archive of another class.
    StackSortController other(services());
    std::unique_ptr<QMimeData> foreign(other.writeRowsWithIndexes({0}));
    EXPECT_TRUE(editor->acceptDrop(foreign.get(), 3));
    QMimeData otherClass;
    // A well-formed archive under the right type, but with an object of another class at its root,
    // so decoding alone does not reveal it.
    otherClass.setData(StackSortController::rowsMimeType(), KeyedArchive::encode(KeyedArchive::newObject(QStringLiteral("QSOObject"))));
    EXPECT_TRUE(editor->acceptDrop(&otherClass, 3));
    QMimeData empty;
    EXPECT_TRUE(editor->acceptDrop(&empty, 3));
    EXPECT_EQ(rows(), stackSortThree);
}

TEST_F(StackSortEditor, CellEditsReplaceAFieldAndAnEmptyOneBeeps)
{
    openOn(stackSortThree);
    QAbstractItemModel *model = editor->model();
    // The columns are call, frequency and split. An empty split and a frequency with a blank
    // inside are refused with false and one beep each; the blank would add a part to the
    // blank-separated text.
    EXPECT_TRUE(model->setData(model->index(0, 0), QStringLiteral("K1ABC/P"), Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(0, 2), QString(), Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("14 025"), Qt::EditRole));
    EXPECT_EQ(rows().first(), QStringLiteral("K1ABC/P 14.025.00 0.0"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("beep"), QStringLiteral("beep")}));
}

TEST_F(StackSortEditor, ADoubleClickWithTheRadioClosedOnlyLooksTheCallUp)
{
    openOn(stackSortThree);
    // Without a selected row the double click does nothing, not even beep.
    editor->myDoubleClickAction();
    EXPECT_TRUE(calls.isEmpty());
    editor->tableViewSelectionDidChange({1});
    editor->myDoubleClickAction();
    EXPECT_EQ(calls, QStringList{QStringLiteral("lookup DL1XY")});
}

TEST(StackSortRadio, ADoubleClickTunesTheRadioAndChangesTheSplitOnlyWhenItDiffers)
{
    // Declared before the editor, so it is destroyed after it: the editor's services hold
    // references to the rig inside.
    KenwoodTestRig radio;
    ASSERT_TRUE(radio.start());
    MyRadioController &rig = radio.rig();
    QList<StackObject> popup{*StackObject::fromText(QStringLiteral("DL1XY 7.010.50 0.0")),
                             *StackObject::fromText(QStringLiteral("JA1ZZ 21.074.00 5.0"))};
    QStringList lookups;
    // The services for storing the list and for beeping stay unset, because this test neither
    // presses OK nor deletes.
    StackSortController::Services services;
    services.loadStackObjectArrayFromPopup = [&popup] { return popup; };
    services.portIsOpen = [&rig] { return rig.portIsOpen(); };
    services.getSplitKhz = [&rig] { return rig.getSplitKhz(); };
    services.queueTuneWithFrequency = [&rig](double megahertz) { rig.queueTuneWithFrequency(megahertz); };
    services.queueSplitkHz = [&rig](double kilohertz) { rig.queueSplitkHz(kilohertz); };
    services.lookupThisCall = [&lookups](const QString &call) { lookups << call; };
    StackSortController editor(std::move(services));
    editor.startEditing();

    // Collects the commands that change the split: FT1, or FB followed by a value. A bare FB; just
    // asks for the second VFO and may come from a poll, so it is left out.
    const auto splitCommands = [&radio] {
        QStringList found;
        for (const QString &command : radio.sent())
            if (command.startsWith(QLatin1String("FT1")) || (command.startsWith(QLatin1String("FB")) && command != QLatin1String("FB;")))
                found << command;
        return found;
    };
    // A poll after the tune has passed everything queued with it.
    const auto pollAfter = [&radio](const QString &command) {
        // Both positions are looked up in one copy of the list. Without the contains test a
        // command not yet sent would have index -1, and any IF; would seem to come after it.
        return TestWait::until([&] {
            const QStringList sent = radio.sent();
            return sent.lastIndexOf(QStringLiteral("IF;")) > sent.lastIndexOf(command) && sent.contains(command);
        });
    };

    // The entry's split of 0.0 equals the rig's, so no split command may follow. That can be
    // judged only after a later poll has gone out; checked at once, the test would pass before a
    // wrong command was sent.
    editor.tableViewSelectionDidChange({0});
    editor.myDoubleClickAction();
    ASSERT_TRUE(radio.received(QStringLiteral("FA00007010500;")));
    ASSERT_TRUE(pollAfter(QStringLiteral("FA00007010500;")));
    EXPECT_TRUE(splitCommands().isEmpty()) << splitCommands().join(QLatin1Char(' ')).toStdString();

    // This entry asks for 5 kHz where the rig has 0, so now a split command has to appear.
    editor.tableViewSelectionDidChange({1});
    editor.myDoubleClickAction();
    // The rig sets the frequency on whichever VFO its split handling chooses.
    EXPECT_TRUE(TestWait::until([&] { return !radio.sent().filter(QStringLiteral("00021074000;")).isEmpty(); }));
    EXPECT_TRUE(TestWait::until([&] { return !splitCommands().isEmpty(); }));
    EXPECT_EQ(lookups, (QStringList{QStringLiteral("DL1XY"), QStringLiteral("JA1ZZ")}));
}
