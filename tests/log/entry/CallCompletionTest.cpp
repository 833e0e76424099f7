/*
 * Checks how the call list file is parsed, searched and shown as completions for a typed call,
 * first on CallCompletionDataSource alone and at the end through the entry panel. Typed text
 * reaches the source through callChanged, and the tests read the rows back through its model
 * interface. Those rows depend on state the source holds: the list switch, the window's visibility
 * and the last search, so the order of calls in a test matters.
 */
#include "tests/log/entry/EntryTestSupport.h"

#include "log/entry/CallCompletionDataSource.h"
#include "log/entry/CallCompletionWindow.h"
#include "log/entry/CompletionSettings.h"
#include "log/entry/EntryPanelView.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Mixes CRLF and LF endings, a blank line and a second comment, and leaves seven calls. The tests
// count on their number and order, so a call added here changes the expected rows.
const QByteArray fixtureFile = "# Release 2024-09-01 #\r\n"
                               "K1ABC\r\n"
                               "KA1ABC\n"
                               "\n"
                               "K1XYZ\n"
                               "KA2ABC\n"
                               "# another comment\n"
                               "KB1XYZ\n"
                               "W1AW\n"
                               "K10AA\n";

class CallCompletionTest : public EntryPanelFixture
{
protected:
    void SetUp() override
    {
        EntryPanelFixture::SetUp();
        completionSettings = std::make_unique<CompletionSettings>();
        // The lookup callback writes to the fixture, so lookedUp shows which calls a double click
        // sent on, in order.
        source = std::make_unique<CallCompletionDataSource>(*completionSettings,
                                                            [this](const QString &call) { lookedUp.append(call); });
        source->setContents(CallCompletionDataSource::parse(fixtureFile));
    }
    void TearDown() override
    {
        // The source goes before the base fixture is torn down, while the completionSettings
        // object handed to it still exists.
        source.reset();
        EntryPanelFixture::TearDown();
    }
    QStringList shown() const
    {
        QStringList calls;
        for (int row = 0; row < source->rowCount(); ++row)
            calls.append(source->data(source->index(row, 0), Qt::DisplayRole).toString());
        return calls;
    }

    std::unique_ptr<CompletionSettings> completionSettings;
    std::unique_ptr<CallCompletionDataSource> source;
    QStringList lookedUp;
};

TEST_F(CallCompletionTest, FileIsReadInOrderWithItsReleaseLine)
{
    const auto contents = CallCompletionDataSource::parse(fixtureFile);
    // The release text is the first comment line without its hash marks and outer spaces; the
    // later comment does not replace it.
    EXPECT_EQ(contents.release, QStringLiteral("Release 2024-09-01"));
    EXPECT_EQ(contents.calls, (QStringList{"K1ABC", "KA1ABC", "K1XYZ", "KA2ABC", "KB1XYZ", "W1AW", "K10AA"}));
    // A line of a lone CR is an empty entry that no search matches.
    EXPECT_EQ(CallCompletionDataSource::parse("K1A\n\r\nK1B\n").calls, (QStringList{"K1A", "", "K1B"}));
    EXPECT_TRUE(CallCompletionDataSource::parse("K1A\n\xff\xfe\n").calls.isEmpty()) << "not UTF-8: no text";
}

TEST_F(CallCompletionTest, SearchListsPrefixMatchesOnlyWhenVisibleSwitchedOnAndTwoCharacters)
{
    source->callChanged(QStringLiteral("K1"));
    EXPECT_TRUE(source->find_call_array().isEmpty()) << "hidden window and list off: no search";
    EXPECT_TRUE(shown().isEmpty()) << "list off shows no rows";

    source->scpPrefsChanged(true);
    EXPECT_EQ(completionSettings->contestHelperLookup.value(), 1);
    EXPECT_EQ(shown().size(), 7) << "before any match the whole file is listed";
    source->callChanged(QStringLiteral("K1"));
    EXPECT_TRUE(source->find_call_array().isEmpty()) << "a hidden window does not search";

    source->setWindowVisible(true);
    // Lower case finds the same calls, and callText gives the upper-cased form. KA1ABC stays out
    // because K1 has to stand at the start of the call.
    source->callChanged(QStringLiteral("k1"));
    EXPECT_EQ(shown(), (QStringList{"K1ABC", "K1XYZ", "K10AA"}));
    EXPECT_EQ(source->callText(), QStringLiteral("K1"));
    source->callChanged(QStringLiteral("K"));
    EXPECT_EQ(shown(), (QStringList{"K1ABC", "K1XYZ", "K10AA"})) << "one character does not search";
    // The star has to cover at least one character: KA1ABC fits with the A in its place, while
    // K1ABC has nothing between K and 1.
    source->callChanged(QStringLiteral("K*1"));
    EXPECT_EQ(shown(), (QStringList{"KA1ABC", "KB1XYZ"}));
    source->callChanged(QStringLiteral("ZZ"));
    EXPECT_TRUE(shown().isEmpty()) << "after a match the last search's list is shown, even empty";

    source->scpPrefsChanged(false);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(CallCompletionTest, DoubleClickLooksTheSelectedCallUp)
{
    source->scpPrefsChanged(true);
    source->setWindowVisible(true);
    // KA leaves two rows, KA1ABC and KA2ABC, so row 1 can be looked up, while row 5 lies past the
    // end and must add nothing.
    source->callChanged(QStringLiteral("KA"));
    source->doubleClick();
    EXPECT_TRUE(lookedUp.isEmpty()) << "no row selected";
    source->setSelectedRow(1);
    source->doubleClick();
    source->setSelectedRow(5);
    source->doubleClick();
    EXPECT_EQ(lookedUp, QStringList{"KA2ABC"});
}

TEST_F(CallCompletionTest, RealCallListLoadsFromTheShippedFolderWhenTheDataFolderHasNone)
{
    const QString shipped = QStringLiteral("/usr/share/hamradio-files");
    // Needs the real list installed on the machine; without it the test fails and ends here.
    ASSERT_TRUE(QFile::exists(shipped + QStringLiteral("/MASTER.SCP")));
    source->loadCallCompletions(folder, shipped);
    EXPECT_GT(source->call_array().size(), 10000);
    EXPECT_TRUE(source->versionText().contains(QStringLiteral("elease"), Qt::CaseInsensitive));

    // A copy in the data folder wins.
    QFile own(folder + QStringLiteral("/MASTER.SCP"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("K1ABC\nK1XYZ\n");
    own.close();
    source->loadCallCompletions(folder, shipped);
    EXPECT_EQ(source->call_array(), (QStringList{"K1ABC", "K1XYZ"}));
    // With no list in either folder the calls loaded before are dropped, not kept.
    source->loadCallCompletions(folder + QStringLiteral("/none"), folder + QStringLiteral("/none"));
    EXPECT_TRUE(source->call_array().isEmpty());
}

TEST_F(CallCompletionTest, CallTypedInTheDxFieldIsUpperCasedAndReachesTheShownList)
{
    controller->awakeFromNib(QStringLiteral("1.0"));
    controller->setCallCompletionDataSource(source.get());
    QStringList helperCalls;
    QObject::connect(controller.get(), &LookupController::callTyped,
                     [&](const QString &call) { helperCalls.append(call); });
    CallCompletionWindow window(source.get());
    // The search below needs both steps: the button switches the list on, and showing the window
    // lets the source search.
    window.lookupButton()->setChecked(true);
    window.show();
    EntryPanelView view(controller.get(), settings.get());
    view.show();
    controller->setDuplicateLight(true);
    ASSERT_TRUE(controller->duplicateLightOn());

    QLineEdit *call = view.lineEdit(EntryField::callSignTextField);
    // keyClicks sends one key at a time, so callTyped fires for K, K* and K*1 in turn, already
    // upper-cased.
    QTest::keyClicks(call, QStringLiteral("k*1"));
    EXPECT_EQ(call->text(), QStringLiteral("K*1"));
    EXPECT_EQ(controller->text(EntryField::callSignTextField), QStringLiteral("K*1"));
    EXPECT_EQ(shown(), (QStringList{"KA1ABC", "KB1XYZ"}));
    EXPECT_EQ(window.callTextField()->text(), QStringLiteral("K*1"));
    EXPECT_EQ(helperCalls, (QStringList{"K", "K*", "K*1"}));
    EXPECT_FALSE(controller->duplicateLightOn());

    // A change of the DX field while the contest tab is shown is left as typed.
    view.dxContestTabView()->setCurrentIndex(1);
    call->insert(QStringLiteral("a"));
    EXPECT_EQ(controller->text(EntryField::callSignTextField), QStringLiteral("K*1a"));
    // The contest field is upper-cased too and drives the same list, where KB fits KB1XYZ alone.
    QTest::keyClicks(view.lineEdit(EntryField::contestCallSignTextField), QStringLiteral("kb"));
    EXPECT_EQ(controller->text(EntryField::contestCallSignTextField), QStringLiteral("KB"));
    EXPECT_EQ(shown(), QStringList{"KB1XYZ"});

    window.hide();
    EXPECT_FALSE(source->windowVisible());
}

} // namespace
