/*
 * Works the cluster console window and its preferences panel as an operator would, by selecting
 * text, clicking buttons and filling in fields, and checks what the window shows, stores and asks
 * of the program. A real controller sits behind it, but its session host offers no nodes and drops
 * delayed jobs, so nothing connects. The window's host writes each request into one list, which
 * lets the tests check order as well as content. Text reaches the view by two paths, at once or
 * collected until a flush, and one long test holds them against each other.
 */
#include "spots/cluster/ClusterConsoleWindow.h"
#include "spots/cluster/ClusterPrefsPanel.h"
#include "spots/cluster/ClusterSessionHost.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/cluster/ClusterWindowHost.h"
#include "spots/cluster/DXClusterController.h"

#include "core/ModeAndBandTables.h"
#include "platform/Preferences.h"
#include "records/DXSpotObject.h"
#include "spots/intake/QBClusterParser.h"
#include "tests/spots/intake/FakeClusterParserHost.h"
#include "tests/support/FakeSecretStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

// Lets a real controller exist without a session: there is no folder to find a node list in, and
// jobs it puts off are thrown away.
class NoSessionHost : public ClusterSessionHost
{
public:
    QString stationCallSign() const override { return QStringLiteral("W1AW"); }
    QStringList nodeListFolders() const override { return {}; }
    bool shuttingDown() const override { return false; }
    void postNotification(const QString &, const QString &) override {}
    void updateMainWindowTitle() override {}
    void onMainQueueAfter(int, std::function<void()>) override {}
};

// The program around the window: what it was asked to do, in order.
class RecordingWindowHost : public ClusterWindowHost
{
public:
    const QBClusterParser &clusterParser() const override { return parser; }
    void lookupSpotNow(const std::shared_ptr<DXSpotObject> &spot) override
    {
        // The spotter field is recorded too. For a selected line it reads "Lookup" and not the
        // spotter named in the line; for the bare spots of the button test it is empty, which
        // leaves a blank at the end of the entry.
        asked.append(QStringLiteral("lookup ") + spot->combinedCallsign + QLatin1Char(' ') + spot->dxde);
    }
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) override
    {
        // The number is written in its shortest form: 14025.0 in a line becomes 14.025, and 7.010
        // becomes 7.01.
        asked.append(QStringLiteral("tune %1").arg(spot->megahertz));
    }
    void clusterSpot(const QString &call) override { asked.append(QStringLiteral("call ") + call); }
    void autoRotateToLatitude(double, double, const QString &) override { asked.append(QStringLiteral("rotate")); }
    void showMainStatus(const QString &text) override { asked.append(QStringLiteral("status ") + text); }
    std::optional<SpotsArray> tryQualifiedSpots() override { return qualified; }
    void beep() override { ++beeps; }
    bool clusterTabShown() const override { return tabShown; }
    QStringList commandListFolders() const override { return {}; }
    QString stationCallSign() const override { return QStringLiteral("W1AW"); }

    FakeClusterParserHost parserHost;
    QBClusterParser parser{parserHost};
    QStringList asked;
    // Holds no value at first, which stands for a list that cannot be had just now. An empty array
    // has to be set explicitly.
    std::optional<SpotsArray> qualified;
    int beeps = 0;
    bool tabShown = true;
};

// A spot line in the columns clusters send, padded to the length asked.
QString paddedSpotLine(qsizetype length)
{
    // The time takes columns 70 to 74, so a complete line has 75 characters. The last argument of
    // leftJustified allows cutting: a length of 74 loses the Z.
    QString line = QStringLiteral("DX de W3LPL:     14025.0  K1ABC        CQ");
    line = line.leftJustified(70, u' ') + QStringLiteral("1234Z");
    return line.leftJustified(length, u' ', true);
}

// Selects the characters [start, start + length) of the window's text.
void selectText(ClusterConsoleWindow &window, int start, int length)
{
    // Setting the cursor on the view changes its selection, which the window acts on just as when
    // the operator drags the mouse.
    QTextCursor cursor(window.clusterTextView()->document());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    window.clusterTextView()->setTextCursor(cursor);
}

// What the window shows: its lines, each as runs of text with their colour
// and font, and the selection, one line of the answer each.
std::string shownText(const ClusterConsoleWindow &window)
{
    const QPlainTextEdit &view = *window.clusterTextView();
    QStringList shown;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        QString line;
        // A run ends where the format changes, so two windows give equal text only if their
        // colours and fonts change at the same places.
        for (auto run = block.begin(); !run.atEnd(); ++run) {
            const QTextCharFormat format = run.fragment().charFormat();
            line += QStringLiteral("[%1|%2|%3]").arg(run.fragment().text(), format.foreground().color().name(),
                                                      format.font().family());
        }
        shown.append(line);
    }
    const QTextCursor cursor = view.textCursor();
    // Positions count from the start of the whole text, so a selection shifted wrongly by a trim
    // shows up here.
    shown.append(QStringLiteral("selected %1-%2").arg(cursor.selectionStart()).arg(cursor.selectionEnd()));
    return shown.join(QLatin1Char('\n')).toStdString();
}

class ClusterConsoleWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { buildModeAndBandTables(); }

    void SetUp() override
    {
        // Stored settings outlast a test, so they go back to their defaults before the window
        // starts and reads them.
        for (Setting<bool> *flag : {&settings.autoTune, &settings.autoLookup, &settings.bandOpenings})
            flag->reset();
        settings.fontName.reset();
        settings.fontSize.reset();
        settings.pingMinutes.reset();
        window.startClusterWindow();
    }

    // Selects the characters [start, start + length) as the operator would.
    void select(int start, int length) { selectText(window, start, length); }

    void clearSelection()
    {
        // A new cursor stands at the start of the document with nothing selected.
        QTextCursor cursor(window.clusterTextView()->document());
        window.clusterTextView()->setTextCursor(cursor);
    }

    FakeSecretStore secrets;
    ClusterSettings settings;
    NoSessionHost sessionHost;
    RecordingWindowHost host;
    DXClusterController controller{settings, sessionHost};
    // Declared last because it is built from the controller, the settings and the host, and is
    // destroyed before them.
    ClusterConsoleWindow window{controller, settings, host};
};

TEST_F(ClusterConsoleWindowTest, SelectedSpotLineLooksUpTunesAndNamesTheCallOnce)
{
    const QString line = paddedSpotLine(80);
    window.appendTextToView(line + QLatin1Char('\n'));
    LogCapture log;
    select(0, int(line.size()));
    EXPECT_TRUE(log.contains(QStringLiteral("DXCluster spot selected:[") + line + QLatin1Char(']')));
    // Auto Tune and Auto Lookup are both off by default, so a line selected by hand is looked up
    // and tuned to without them.
    EXPECT_EQ(host.asked, (QStringList{QStringLiteral("lookup K1ABC Lookup"),
                                       QStringLiteral("status DXCluster has tuned to K1ABC"),
                                       QStringLiteral("tune 14.025"), QStringLiteral("call K1ABC")}));

    host.asked.clear();
    select(0, int(line.size()));
    EXPECT_TRUE(host.asked.isEmpty()) << "the same line again starts nothing";
}

TEST_F(ClusterConsoleWindowTest, OnlySpotLinesOf75To89CharactersAct)
{
    struct Case
    {
        qsizetype length;
        bool acts;
    };
    // Both ends of the range are tried from each side: 75 and 89 act, 74 and 90 do not.
    for (const Case &c : {Case{74, false}, Case{75, true}, Case{89, true}, Case{90, false}}) {
        // The cases share one window. The requests are cleared after the selection and the text,
        // so anything the clearing itself set off is not counted.
        clearSelection();
        window.clusterTextView()->clear();
        host.asked.clear();
        const QString line = paddedSpotLine(c.length);
        window.appendTextToView(line + QLatin1Char('\n'));
        select(0, int(line.size()));
        EXPECT_EQ(!host.asked.isEmpty(), c.acts) << c.length;
    }
    clearSelection();
    window.clusterTextView()->clear();
    host.asked.clear();
    // With 80 characters the length is in range, so only the content can be what stops it.
    const QString announcement = QStringLiteral("To ALL de W3LPL: ").leftJustified(80, u'x');
    window.appendTextToView(announcement + QLatin1Char('\n'));
    select(0, int(announcement.size()));
    EXPECT_TRUE(host.asked.isEmpty()) << "not a spot line";
}

TEST_F(ClusterConsoleWindowTest, TrimKeepsTheSelectionOnItsTextAndStartsNoLookup)
{
    // 22790 characters: a spot line, then numbered lines of ten.
    QString text = paddedSpotLine(79) + QLatin1Char('\n');
    int number = 0;
    while (text.size() < 22790)
        text += QStringLiteral("%1\n").arg(number++, 9, 10, QLatin1Char('0'));
    ASSERT_EQ(text.size(), 22790);
    window.appendTextToView(text);
    // 80 characters for the spot line with its break and five lines of ten give 130. The 25
    // selected characters run over line breaks, so a selection of several lines has to survive the
    // trim.
    const int selectedStart = 80 + 10 * 5;
    select(selectedStart, 25);
    const QString selected = window.clusterTextView()->textCursor().selectedText();
    host.asked.clear();

    // Twenty more characters make 22810, ten too many. Whole lines go, and the first is the spot
    // line, so 80 characters leave and 22730 stay.
    window.appendTextToView(QStringLiteral("0123456789012345678\n"));

    const QString after = window.clusterTextView()->toPlainText();
    EXPECT_LE(after.size(), 22800);
    EXPECT_TRUE(after.startsWith(QStringLiteral("000000000\n"))) << "the spot line left whole";
    EXPECT_EQ(window.clusterTextView()->textCursor().selectedText(), selected);
    // The same text now starts 80 characters earlier, at 50 instead of 130. The trim moves the
    // cursor, and that must not pass for a new selection by the operator.
    EXPECT_EQ(window.clusterTextView()->textCursor().selectionStart(), selectedStart - 80);
    EXPECT_TRUE(host.asked.isEmpty());
}

// A node in full flow hands the window many lines between two frames; laid
// out together they show the same text, colours, trim and selection as lines
// appended one at a time.
TEST_F(ClusterConsoleWindowTest, LinesLaidOutInBatchesShowWhatLinesAppendedOneByOneShow)
{
    // Three colours, a line cut in two, a carriage return ending one piece
    // and a line feed starting the next, and text enough to trim the window
    // many times over.
    QList<ClusterDisplayLine> lines;
    for (int i = 0; i < 1200; ++i) {
        const QString colour = i % 3 == 0 ? QString() : i % 3 == 1 ? QStringLiteral("red") : QStringLiteral("#0000ff");
        lines.append({paddedSpotLine(60 + i % 30) + QLatin1Char('\n'), ClusterDisplayLine::Kind::received, colour});
        // True for 13 values of i, 0 to 1164, which adds 39 pieces to the 1200 lines. The prompt
        // has no break at its end, so the next line continues on the same row.
        if (i % 97 == 0) {
            lines.append({QStringLiteral("half a li"), ClusterDisplayLine::Kind::received, QString()});
            lines.append({QStringLiteral("ne\r"), ClusterDisplayLine::Kind::status, QStringLiteral("red")});
            lines.append({QStringLiteral("\nN0CALL de FAKE-1 >"), ClusterDisplayLine::Kind::received, QString()});
        }
    }
    // Shares controller, settings and host with the first window, so the only difference between
    // the two is how text is added.
    ClusterConsoleWindow oneByOne{controller, settings, host};
    oneByOne.startClusterWindow();
    // Both start with 1000 characters and a selection at 505. The long text that follows pushes
    // the selected characters out at the top, so the comparison also covers a selection whose text
    // is gone.
    for (ClusterConsoleWindow *shown : {&window, &oneByOne}) {
        for (int i = 0; i < 100; ++i)
            shown->appendTextToView(QStringLiteral("%1\n").arg(i, 9, 10, QLatin1Char('0')));
        selectText(*shown, 505, 30);
    }

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString status = QStringLiteral(" status %1 ").arg(i);
        window.showStatus(status);
        window.appendText(lines[i]);
        oneByOne.showStatus(status);
        // Text and colour go in but not the kind, so the kind may make no difference to what is
        // shown.
        oneByOne.appendTextToView(lines[i].text, lines[i].colour);
        // Flushes after entries 249, 499, 749 and 999. The last 239 of the 1239 entries stay
        // pending for the window to lay out by itself.
        if (i % 250 == 249) // a frame
            window.flushPendingText();
    }
    // Without text still waiting, the next check would pass without the window's own flush having
    // run.
    ASSERT_TRUE(window.hasPendingText());
    ASSERT_TRUE(TestWait::until([&] { return !window.hasPendingText(); })) << "the next frame lays the rest out";

    EXPECT_EQ(window.clusterTextView()->toPlainText(), oneByOne.clusterTextView()->toPlainText());
    EXPECT_LE(window.clusterTextView()->toPlainText().size(), 22800);
    EXPECT_EQ(shownText(window), shownText(oneByOne));
    const auto statusOf = [](const ClusterConsoleWindow &shown) {
        return shown.findChild<QLabel *>(QStringLiteral("dxclusterStatusTextField"))->text();
    };
    // The status was set with a blank at each end and is shown without them; the last of the 1239
    // is number 1238.
    EXPECT_EQ(statusOf(window), QStringLiteral("status %1").arg(lines.size() - 1));
    EXPECT_EQ(statusOf(oneByOne), statusOf(window));
}

TEST_F(ClusterConsoleWindowTest, PingMinutesAreClampedWithABeep)
{
    struct Case
    {
        const char *typed;
        const char *kept;
        int beeps;
    };
    QLineEdit *ping = window.prefsPanel()->dxclusterPingMinutesTextField();
    // The range is 2 to 60 minutes: 1 becomes 2 and 61 becomes 60. Text that is not a number
    // becomes 10, and each correction beeps once.
    for (const Case &c : {Case{"1", "2", 1}, Case{"61", "60", 1}, Case{"30", "30", 0}, Case{"ten", "10", 1}}) {
        host.beeps = 0;
        ping->setText(QString::fromLatin1(c.typed));
        // Setting the text from code does not count as finished editing, so the handler is called
        // directly. The field and the stored setting must both show the corrected value.
        window.prefsPanel()->changedPingMinutes();
        EXPECT_EQ(ping->text(), QString::fromLatin1(c.kept)) << c.typed;
        EXPECT_EQ(settings.pingMinutes.value(), QString::fromLatin1(c.kept)) << c.typed;
        EXPECT_EQ(host.beeps, c.beeps) << c.typed;
    }
}

TEST_F(ClusterConsoleWindowTest, AutoTuneAgreesWhicheverWayItIsToggled)
{
    // Button, menu item, window, stored preference and label must tell the same. The preference is
    // read through a new object with false as default, so a true can only come from what was
    // stored.
    const auto agree = [this](bool on) {
        EXPECT_EQ(window.autoTuneButton()->isChecked(), on);
        EXPECT_EQ(window.autoTuneMenuItem()->isChecked(), on);
        EXPECT_EQ(window.autoTune(), on);
        EXPECT_EQ(Preferences().boolValue(QStringLiteral("dxcluster_autotune"), false), on);
        EXPECT_EQ(window.autoTuneButton()->text(), on ? QStringLiteral("Auto Tune On") : QStringLiteral("Auto Tune Off"));
    };
    agree(false);
    window.autoTuneMenuItem()->trigger();
    agree(true);
    EXPECT_TRUE(Preferences().contains(QStringLiteral("dxcluster_autotune")));
    window.autoTuneButton()->click();
    agree(false);
    // On by the button and off by the menu: each control has to start from the state the other one
    // left.
    window.autoTuneButton()->click();
    window.autoTuneMenuItem()->trigger();
    agree(false);

    window.autoLookupMenuItem()->trigger();
    EXPECT_TRUE(settings.autoLookup.value());
    EXPECT_EQ(window.autoLookupButton()->text(), QStringLiteral("Auto Lookup On"));
}

TEST_F(ClusterConsoleWindowTest, MissingFontFallsBackAndIsStoredBack)
{
    settings.fontName.set(QStringLiteral("No Such Font Family"));
    // A size other than the 12 expected below, which shows that the fallback replaces the size
    // along with the family.
    settings.fontSize.set(13.5);
    LogCapture log;
    window.loadPrefs();
    EXPECT_TRUE(log.contains(QStringLiteral("DXClusterController:font: No Such Font Family size: 13.500000 not found")));
    // The expected family depends on the machine: Courier where it is installed, otherwise the
    // system's fixed-width font.
    const QString expected = QFontDatabase::hasFamily(QStringLiteral("Courier"))
                                 ? QStringLiteral("Courier")
                                 : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    EXPECT_EQ(window.clusterFont().family(), expected);
    // The nodes line their columns up with spaces: every letter is as wide.
    const QFontMetricsF metrics(window.clusterFont());
    // Measured instead of trusting the family name, because the font system may put another face
    // in its place.
    EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("WWWW")))
        << QFontInfo(window.clusterFont()).family().toStdString();
    EXPECT_EQ(window.clusterFont().pointSizeF(), 12.0);
    // The font in use is written back, so the missing family is not asked for again at the next
    // load.
    EXPECT_EQ(settings.fontName.value(), expected);
    EXPECT_EQ(settings.fontSize.value(), 12.0);
    EXPECT_EQ(window.userInputTextField()->font().family(), expected);
}

TEST_F(ClusterConsoleWindowTest, FirstAndSecondSpotButtons)
{
    window.lastSpot();
    EXPECT_EQ(host.beeps, 1) << "a list held elsewhere is answered like an empty one";
    // Now the list can be had but is empty; the answer is a beep again.
    host.qualified = SpotsArray();
    window.previousSpot();
    EXPECT_EQ(host.beeps, 2);

    auto newest = std::make_shared<DXSpotObject>();
    newest->combinedCallsign = QStringLiteral("K1ABC");
    newest->megahertz = 14.025;
    auto older = std::make_shared<DXSpotObject>();
    older->combinedCallsign = QStringLiteral("G4XYZ");
    older->megahertz = 7.010;
    host.qualified = SpotsArray{newest};
    window.previousSpot();
    EXPECT_TRUE(host.asked.isEmpty()) << "no second spot";
    // The newest spot comes first, so lastSpot takes the first entry and previousSpot the second.
    // Each asks for a lookup and then a tune, with no status text or call as for a selected line.
    host.qualified = SpotsArray{newest, older};
    window.previousSpot();
    window.lastSpot();
    EXPECT_EQ(host.asked, (QStringList{QStringLiteral("lookup G4XYZ "), QStringLiteral("tune 7.01"),
                                       QStringLiteral("lookup K1ABC "), QStringLiteral("tune 14.025")}));
}

TEST_F(ClusterConsoleWindowTest, PasswordGoesToTheKeychainNotThePreferences)
{
    QLineEdit *password = window.prefsPanel()->dxclusterPasswordTextField();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    password->setText(QStringLiteral("s3cret"));
    // Called directly, as for the ping field, since setting the text from code does not end the
    // editing.
    window.prefsPanel()->changedPassword();
    EXPECT_EQ(secrets.items.value(QStringLiteral("dxcluster_password")), QStringLiteral("s3cret"));
    EXPECT_FALSE(Preferences().contains(QStringLiteral("dxcluster_password")));

    // Empties only the field. The change handler is not called, so the stored password stays and
    // loadPrefs has to fetch it.
    password->clear();
    window.prefsPanel()->loadPrefs();
    EXPECT_EQ(password->text(), QStringLiteral("s3cret")) << "read back from the keychain";
}

TEST_F(ClusterConsoleWindowTest, BandOpeningBoxesFollowTheirSwitch)
{
    ClusterPrefsPanel *prefs = window.prefsPanel();
    // The switch is off by default, and the two boxes that refine it can be used only while it is
    // on.
    EXPECT_FALSE(prefs->myCountryButton()->isEnabled());
    prefs->bandOpeningsButton()->click();
    EXPECT_TRUE(prefs->myCountryButton()->isEnabled());
    EXPECT_TRUE(prefs->sameDXCCButton()->isEnabled());
    EXPECT_TRUE(settings.bandOpenings.value());
}

} // namespace

// A long status line (the missing node list's hint names a folder) takes the
// room its row leaves it: it must not widen the row, which sits in a
// 1280-pixel-wide main window; the whole text stays in the tool tip.
TEST_F(ClusterConsoleWindowTest, LongStatusDoesNotWidenItsRow)
{
    auto *status = window.findChild<QLabel *>(QStringLiteral("dxclusterStatusTextField"));
    // Stops the test here if the label or the row's layout is not there, since both are used below
    // without another check.
    ASSERT_TRUE(status && status->parentWidget() && status->parentWidget()->layout());
    QWidget *row = status->parentWidget();
    const QString hint = QStringLiteral("No DX cluster node list: put dxclusters.dat in %1, one node a line: "
                                        "CALL host[:port] [note] (port 23 when left out)")
                             .arg(QStringLiteral("/home/operator/Documents/VLMR_Logs"));
    const int before = row->sizeHint().width();
    window.showStatus(hint);
    // Brings waiting output to the view now instead of with the next frame, so the new status is
    // what gets measured.
    window.flushPendingText();
    // A layout keeps its computed sizes; without this the check could compare the old width with
    // itself.
    row->layout()->invalidate();
    EXPECT_LE(row->sizeHint().width(), before);
    // The minimum is checked too, because a row that cannot shrink would force the main window
    // wider even if its preferred width were unchanged.
    EXPECT_LE(row->minimumSizeHint().width(), before);
    EXPECT_EQ(status->toolTip(), hint);
}
