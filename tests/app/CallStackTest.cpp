/*
 * Checks the list of stacked calls, whose entries are titles of the form "call frequency split"
 * between a heading and an "Edit" item. Pushing reads the host's fields, puts the entry on top,
 * stores the list, plays a sound and passes the entry to an open editor. Choosing an entry goes
 * the other way: the title is split up, the host's fields are filled, the call is looked up and a
 * connected radio is tuned. The fakes write down what they are told, so the tests compare plain
 * lists; the tuned status arrives later through the main queue.
 */
#include "log/entry/CallStack.h"
#include "log/entry/CallStackControls.h"
#include "log/entry/CallStackHost.h"
#include "app/GeneralSettings.h"
#include "core/QBMegahertzFormatter.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "rig/core/StackSortControl.h"
#include "tests/support/TestWait.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Notes its calls in one list, so their order can be checked as well. Once started it counts as
// visible for the rest of the test, as nothing here closes it.
class FakeStackEditor : public StackSortControl
{
public:
    void setWindowAppearance(bool dark) override { calls.append(dark ? "dark" : "light"); }
    void setDeleteButtonImage(const QString &name) override { calls.append("image " + name); }
    void startEditing() override
    {
        calls.append("start");
        visible = true;
    }
    void addStringToObjectStack(const QString &entry) override { calls.append("add " + entry); }
    bool windowVisible() const override { return visible; }
    QStringList calls;
    bool visible = false;
};

// Stands in for the window and the radio. The fields are plain strings that a test fills before a
// push and reads after a choice. Tune and split commands share one list, so a test sees which came
// first; %g drops trailing zeros, so 14.030 is noted as "tune 14.03".
class FakeCallStackHost : public CallStackHost
{
public:
    QString callFieldText() const override { return call; }
    QString megahertzFieldText() const override { return megahertz; }
    double megahertzValue(const QString &text) const override { return formatter.doubleValueForString(text); }
    bool portIsOpen() const override { return radio; }
    QString currentSplitKhz() const override { return split; }
    double getSplitKhz() const override { return radioSplit; }
    void queueTuneWithFrequency(double value) override { radioCommands.append(QString::asprintf("tune %g", value)); }
    void queueSplitkHz(double value) override { radioCommands.append(QString::asprintf("split %g", value)); }
    // Writes the same string that megahertzFieldText() reads, in the display form: 7.03 becomes
    // "7.030.00". A value the formatter cannot show leaves the field empty.
    void setMegahertzField(double value) override { megahertz = formatter.stringForMegahertz(value).value_or(""); }
    void setModeField(const QString &value) override { mode = value; }
    void setBandField(const QString &value) override { band = value; }
    // Simple rules for the tests: 7.030 gives CW, while 7.040 itself already gives LSB.
    QString frequencyToMode(double value) const override { return value < 7.04 ? "CW" : "LSB"; }
    QString frequencyToBand(double value) const override { return value < 8 ? "40M" : "20M"; }
    void lookupThisCall(const QString &value) override { lookedUp.append(value); }
    void showStatus(const QString &text) override { status.append(text); }
    bool soundsOn() const override { return sounds; }
    void playStackSound() override { ++stackSounds; }
    bool darkWindows() const override { return dark; }
    std::unique_ptr<StackSortControl> makeStackEditor() override
    {
        ++editorsMade;
        auto made = std::make_unique<FakeStackEditor>();
        // The stack owns the editor. This bare pointer is for looking into it and holds good as
        // long as the stack keeps the editor.
        editor = made.get();
        return made;
    }

    QBMegahertzFormatter formatter;
    QString call, megahertz, split = "0.0", mode, band;
    bool radio = false, sounds = true, dark = true;
    double radioSplit = 0.0;
    QStringList radioCommands, lookedUp, status;
    int stackSounds = 0, editorsMade = 0;
    FakeStackEditor *editor = nullptr;
};

class CallStackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The stored list goes before the settings and the stack are built, so that a test does
        // not start with the entries of the one before.
        Preferences().remove(QStringLiteral("stacking_popup_list"));
        settings = std::make_unique<GeneralSettings>();
        stack = std::make_unique<CallStack>(host, settings->frequencyStack);
    }
    QStringList titles() const
    {
        QStringList all;
        for (const CallStack::Item &item : stack->items())
            all.append(item.title);
        return all;
    }
    int indexOf(const QString &title) const { return int(titles().indexOf(title)); }

    // The stack is given the host and the settings' frequency stack, so it is declared last and
    // destroyed first.
    FakeCallStackHost host;
    std::unique_ptr<GeneralSettings> settings;
    std::unique_ptr<CallStack> stack;
};

TEST_F(CallStackTest, PushWithAnEmptyCallStacksN0CallWithTheFrequencyInBoldAndStoresTheList)
{
    host.megahertz = "7.040.00";
    stack->addToStack();
    host.call = "K1ABC";
    host.megahertz = "14.025.00";
    host.split = "5";
    stack->addToStack();

    // The newest entry stands on top. The first push had no call, so it became N0CALL and took the
    // host's default split of 0.0.
    EXPECT_EQ(titles(), (QStringList{"Stacking", "K1ABC 14.025.00 5", "N0CALL 7.040.00 0.0", "Edit"}));
    // In "N0CALL 7.040.00 0.0" the bold part starts at 7, after the call and its blank, and is 8
    // characters long.
    const CallStack::Item &pushed = stack->items().at(2);
    EXPECT_EQ(pushed.title.mid(pushed.boldStart, pushed.boldLength), QStringLiteral("7.040.00"));
    EXPECT_EQ(host.stackSounds, 2);
    // The heading and "Edit" belong to the pop-up and are not stored.
    EXPECT_EQ(Preferences().stringListValue(QStringLiteral("stacking_popup_list")),
              (QStringList{"K1ABC 14.025.00 5", "N0CALL 7.040.00 0.0"}));
}

TEST_F(CallStackTest, AFrequencyOfZeroOrNoneLeavesTheStackAndThePreferenceAlone)
{
    // Written behind the stack's back as a marker: if a refused push still saved the list, DL1XX
    // would be overwritten.
    Preferences().setStringList(QStringLiteral("stacking_popup_list"), {"DL1XX 7.010.00 0.0"});
    for (const QString megahertz : {"", "0", "0.000.00"}) {
        host.megahertz = megahertz;
        stack->addToStack();
    }
    EXPECT_EQ(titles(), (QStringList{"Stacking", "Edit"}));
    EXPECT_EQ(host.stackSounds, 0);
    EXPECT_EQ(Preferences().stringListValue(QStringLiteral("stacking_popup_list")),
              QStringList{"DL1XX 7.010.00 0.0"});
}

TEST_F(CallStackTest, RebuildingKeepsTheEntriesAndMalformedTitlesAreNoEntries)
{
    const QList<StackObject> entries{{"K1ABC", "14.025.00", "0.0"}};
    stack->loadPopupFromStackObjectArray(&entries);
    EXPECT_EQ(titles(), (QStringList{"Stacking", "K1ABC 14.025.00 0.0", "Edit"}));
    // "K1ABC" and its blank take places 0 to 5, so the frequency starts at 6.
    EXPECT_EQ(stack->items().at(1).boldStart, 6);
    EXPECT_EQ(stack->loadStackObjectArrayFromPopup(), (QList<StackObject>{{"K1ABC", "14.025.00", "0.0"}}));

    // A call with a blank inside would make four parts: such an item is no entry.
    host.call = "K1 ABC";
    host.megahertz = "7.010.00";
    stack->addToStack();
    // Both titles are in the pop-up, but reading them back as entries yields one: "K1 ABC 7.010.00
    // 0.0" falls into four parts instead of three.
    EXPECT_EQ(stack->getStringsFromStackPopup().size(), 2);
    EXPECT_EQ(stack->loadStackObjectArrayFromPopup().size(), 1);
    EXPECT_TRUE(host.lookedUp.isEmpty());
    // Item 1 is the malformed title, as a push goes on top.
    stack->stackItemSelected(1);
    EXPECT_TRUE(host.lookedUp.isEmpty()) << "an entry of four parts is not chosen";

    // A null list empties the stack in the same way as a list without entries.
    stack->loadPopupFromStackObjectArray(nullptr);
    EXPECT_EQ(titles(), (QStringList{"Stacking", "Edit"}));
}

TEST_F(CallStackTest, ChoosingWithoutARadioFillsTheFieldsAndLooksUpButShowsNoTunedStatus)
{
    const QList<StackObject> entries{{"K1ABC", "7.030.00", "0.0"}};
    stack->loadPopupFromStackObjectArray(&entries);
    stack->stackItemSelected(1);
    EXPECT_EQ(host.megahertz, QStringLiteral("7.030.00"));
    EXPECT_EQ(host.mode, QStringLiteral("CW"));
    EXPECT_EQ(host.band, QStringLiteral("40M"));
    EXPECT_EQ(host.lookedUp, QStringList{"K1ABC"});
    EXPECT_TRUE(host.radioCommands.isEmpty());
    // Whatever the main queue holds has run: no status was queued.
    DispatchQueue::main()->drain(std::chrono::milliseconds(0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.status.isEmpty());
}

TEST_F(CallStackTest, WithARadioAnUnchangedSplitSendsOnlyTheTuneAndAnUnreadableSplitCountsAsZero)
{
    host.radio = true;
    // The fake radio reports a split of 5 all through the test, whatever it is sent.
    host.radioSplit = 5.0;
    const QList<StackObject> entries{
        {"K1ABC", "14.025.00", "5"}, {"DL1XX", "14.030.00", "2.5"}, {"VK9X", "7.010.00", "abc"}};
    stack->loadPopupFromStackObjectArray(&entries);

    stack->stackItemSelected(1);
    // The entry's split "5" equals the radio's, so no split command follows the tune.
    EXPECT_EQ(host.radioCommands, QStringList{"tune 14.025"});
    ASSERT_TRUE(TestWait::until([&] { return !host.status.isEmpty(); }));
    EXPECT_EQ(host.status.last(), QStringLiteral("Stack tuned to 14.025 MHz"));

    // 2.5 differs from 5 and is sent. "abc" cannot be read, counts as 0, differs from 5 too and is
    // sent as "split 0". The tune goes out before the split both times.
    stack->stackItemSelected(2);
    stack->stackItemSelected(3);
    EXPECT_EQ(host.radioCommands, (QStringList{"tune 14.025", "tune 14.03", "split 2.5", "tune 7.01", "split 0"}));
    EXPECT_EQ(host.lookedUp, (QStringList{"K1ABC", "DL1XX", "VK9X"}));
}

TEST_F(CallStackTest, EditMakesTheEditorOnceAndPushesReachItWhileItIsOpen)
{
    // The heading is an item like the others, but choosing it does nothing.
    stack->stackItemSelected(indexOf("Stacking"));
    EXPECT_EQ(host.editorsMade, 0);
    stack->stackItemSelected(indexOf("Edit"));
    ASSERT_NE(host.editor, nullptr);
    EXPECT_EQ(host.editor->calls, (QStringList{"dark", "image delete_light", "start"}));

    host.megahertz = "14.025.00";
    stack->addToStack();
    // The index is looked up again because the push moved "Edit" from 1 to 2.
    stack->stackItemSelected(indexOf("Edit"));
    EXPECT_EQ(host.editorsMade, 1);
    EXPECT_TRUE(host.editor->calls.contains("add N0CALL 14.025.00 0.0"));
}

TEST_F(CallStackTest, ThePopUpShowsTheItemsAndReturnsToItsTitleAfterAChoice)
{
    CallStackControls controls(stack.get());
    host.megahertz = "7.040.00";
    controls.addToStackButton()->click();
    QComboBox *popup = controls.stackListPopup();
    ASSERT_EQ(popup->count(), 3);
    EXPECT_EQ(popup->itemText(1), QStringLiteral("N0CALL 7.040.00 0.0"));
    // QComboBox sends activated() for a user's choice and not for an index set in code, so the
    // test emits it itself.
    emit popup->activated(1);
    EXPECT_EQ(popup->currentIndex(), 0);
    EXPECT_EQ(host.lookedUp, QStringList{"N0CALL"});
}

} // namespace
