/*
 * Checks how a DX cluster spot is composed from the entry panel or from a selected log contact,
 * edited and sent. The composer reads the panel through the controller and asks a host for the
 * login state, the radio's split and the selected contact. Composing fills a comment and a command
 * line and requests the window; sending passes the line to the host and closes the window. The
 * fake host keeps the sent lines, so the tests can compare the exact text.
 */
#include "tests/log/entry/EntryTestSupport.h"

#include "log/entry/SpotComposer.h"
#include "log/entry/SpotPostingHost.h"
#include "log/entry/SpotWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using Field = EntryField;

namespace {

// The tests set these answers directly. The selected contact starts out null, which stands for no
// selection.
class FakeSpotPostingHost : public SpotPostingHost
{
public:
    bool loggedInToCluster() const override { return loggedIn; }
    double getSplitKhz() const override { return split; }
    void sendClusterSpot(const QString &line) override { sent.append(line); }
    QSORecord returnFirstSelectedQSO() override { return selected; }

    bool loggedIn = true;
    double split = 0.0;
    QSORecord selected;
    QStringList sent;
};

class SpotComposerTest : public EntryPanelFixture
{
protected:
    void SetUp() override
    {
        EntryPanelFixture::SetUp();
        controller->awakeFromNib(QStringLiteral("1.0"));
        // Built on the controller and the host by reference, so both have to outlive it.
        composer = std::make_unique<SpotComposer>(*controller, spotHost);
        QObject::connect(composer.get(), &SpotComposer::spotWindowRequested, [this] { ++windowsShown; });
        QObject::connect(composer.get(), &SpotComposer::spotWindowClosed, [this] { ++windowsClosed; });
    }
    void TearDown() override
    {
        // The composer goes first because the base tear-down may take away the controller it
        // refers to.
        composer.reset();
        EntryPanelFixture::TearDown();
    }
    QStringList shownAlerts()
    {
        // Alerts arrive through the main queue, so it is drained before the list is read;
        // otherwise the newest ones could be absent.
        DispatchQueue::main()->drain(TestWait::limit);
        return alerts;
    }

    FakeSpotPostingHost spotHost;
    std::unique_ptr<SpotComposer> composer;
    int windowsShown = 0;
    int windowsClosed = 0;
};

// The panel's 14.025.00 MHz is 14025.0 kHz, and a split of 5 kHz makes the listening frequency
// 14030.0.
TEST_F(SpotComposerTest, ARadioSplitPutsTheListeningFrequencyIntoTheCommentAndTheLine)
{
    set(Field::callSignTextField, QStringLiteral("K1ABC"));
    set(Field::megahertzTextField, QStringLiteral("14.025.00"));
    spotHost.split = 5.0;
    composer->composeSpot(0);
    EXPECT_EQ(composer->comment(), QStringLiteral("QSX 14030.0"));
    EXPECT_EQ(composer->spotLine(), QStringLiteral("dx 14025.0 K1ABC QSX 14030.0"));
    EXPECT_EQ(windowsShown, 1);

    spotHost.split = 0.0;
    // Composing again starts from a fresh comment, so the earlier QSX text must vanish once the
    // split is zero.
    composer->composeSpot(0);
    EXPECT_TRUE(composer->comment().isEmpty());
    EXPECT_EQ(composer->spotLine(), QStringLiteral("dx 14025.0 K1ABC"));
}

TEST_F(SpotComposerTest, ASelectedLogContactIsSpottedOnItsLoggedFrequencies)
{
    set(Field::callSignTextField, QStringLiteral("K1ABC"));
    set(Field::megahertzTextField, QStringLiteral("14.025.00"));
    // Panel call and split are set as a decoy: with the selected-contact tag neither may show up.
    // Both logged frequencies are 7.0101 MHz, hence 7010.1 kHz and no QSX part.
    spotHost.split = 5.0;
    QSOObject qso;
    qso.setCall(QStringLiteral("DL1XX"));
    qso.setRx_frequency(7.0101);
    qso.setTx_frequency(7.0101);
    spotHost.selected = makeQSORecord(std::move(qso));
    composer->composeSpot(SpotComposer::selectedQSOTag);
    EXPECT_EQ(composer->spottedCall(), QStringLiteral("DL1XX"));
    EXPECT_EQ(composer->spotLine(), QStringLiteral("dx 7010.1 DL1XX"));
}

TEST_F(SpotComposerTest, RefusalsBeepAlertAndComposeNothing)
{
    set(Field::callSignTextField, QStringLiteral("K1ABC"));
    set(Field::megahertzTextField, QStringLiteral("14.025.00"));
    spotHost.loggedIn = false;
    // The login is checked before the tag is looked at, so tag 0, tag 1 and no tag give the same
    // refusal.
    for (const std::optional<int> tag : {std::optional<int>(0), std::optional<int>(1), std::optional<int>()})
        composer->composeSpot(tag);
    spotHost.loggedIn = true;
    composer->composeSpot(SpotComposer::selectedQSOTag);
    set(Field::callSignTextField, QString());
    composer->composeSpot(0);

    const QString noCluster = QStringLiteral("No DXCluster | Can't spot, Not logged in to DXCluster");
    EXPECT_EQ(shownAlerts(), (QStringList{noCluster, noCluster, noCluster,
                                          QStringLiteral("No QSO selected | Can't spot, No QSO selected"),
                                          QStringLiteral("No Active Call Sign | Can't spot, No active call sign")}));
    // One beep per refusal: three without login, one without a selected contact and one without a
    // call.
    EXPECT_EQ(host.beeps, 5);
    EXPECT_EQ(windowsShown, 0);
    EXPECT_TRUE(composer->spotLine().isEmpty());
}

// The returned text is what the comment field should hold, and the spot line is rebuilt from it
// after each change.
TEST_F(SpotComposerTest, TheCommentKeepsTwentySevenCharactersAndTheLineFollowsEachChange)
{
    set(Field::callSignTextField, QStringLiteral("K1ABC"));
    set(Field::megahertzTextField, QStringLiteral("14.025.00"));
    composer->composeSpot(0);
    EXPECT_EQ(composer->spotCommentTextDidChange(QStringLiteral("TNX")), QStringLiteral("TNX"));
    EXPECT_EQ(composer->spotLine(), QStringLiteral("dx 14025.0 K1ABC TNX"));
    EXPECT_EQ(host.beeps, 0);

    const QString thirty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    // Thirty characters are cut to 27 with a beep, and the cut text goes into the line.
    EXPECT_EQ(composer->spotCommentTextDidChange(thirty), thirty.left(27));
    EXPECT_EQ(composer->spotLine(), QStringLiteral("dx 14025.0 K1ABC ") + thirty.left(27));
    EXPECT_EQ(host.beeps, 1);
    // Exactly 27 beeps too.
    composer->spotCommentTextDidChange(thirty.left(27));
    EXPECT_EQ(host.beeps, 2);
}

// A control character in the edited line or the comment must never reach
// the cluster: a CR or LF would end the spot and start a second command.
TEST_F(SpotComposerTest, ControlCharactersNeverReachTheClusterAsASecondCommand)
{
    set(Field::callSignTextField, QStringLiteral("K1ABC"));
    set(Field::megahertzTextField, QStringLiteral("14.025.00"));
    composer->composeSpot(0);
    // CR and LF each become one blank, so two blanks separate the words, and the replacement is
    // signalled by a beep.
    EXPECT_EQ(composer->spotCommentTextDidChange(QStringLiteral("UP\r\nbye")), QStringLiteral("UP  bye"));
    EXPECT_EQ(host.beeps, 1);

    // The escape character at the end leaves no trace in the sent line, not even a trailing blank,
    // while the CR and LF inside become two blanks.
    composer->spotLineEdited(QStringLiteral("dx 14025.0 K1ABC 599\r\nset/name X\x1b"));
    composer->spotSendButtonPressed();
    ASSERT_EQ(spotHost.sent.size(), 1);
    EXPECT_EQ(spotHost.sent.first(), QStringLiteral("dx 14025.0 K1ABC 599  set/name X"));
    EXPECT_EQ(windowsClosed, 1);

    // A line of nothing but blanks and control characters sends nothing and
    // leaves the window open.
    composer->spotLineEdited(QStringLiteral(" \r\n"));
    composer->spotSendButtonPressed();
    EXPECT_EQ(spotHost.sent.size(), 1);
    EXPECT_EQ(windowsClosed, 1);
}

TEST_F(SpotComposerTest, TheWindowShowsTheLineCutsTheTypedCommentAndSends)
{
    // The window has to exist before composing: the test does not show it itself but expects the
    // composer's request to do so.
    SpotWindow window(composer.get());
    set(Field::callSignTextField, QStringLiteral("K1ABC"));
    set(Field::megahertzTextField, QStringLiteral("14.025.00"));
    composer->composeSpot(0);
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.spotTextField()->text(), QStringLiteral("dx 14025.0 K1ABC"));

    // Typed key by key, so the limit applies while typing: 26 letters and the digit 1 make 27, and
    // the keys 2, 3 and 4 have no effect.
    QTest::keyClicks(window.spotCommentTextField(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"));
    EXPECT_EQ(window.spotCommentTextField()->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1"));
    EXPECT_EQ(window.spotTextField()->text(), QStringLiteral("dx 14025.0 K1ABC ABCDEFGHIJKLMNOPQRSTUVWXYZ1"));

    window.spotSendButton()->click();
    EXPECT_EQ(spotHost.sent, QStringList{"dx 14025.0 K1ABC ABCDEFGHIJKLMNOPQRSTUVWXYZ1"});
    EXPECT_FALSE(window.isVisible());
}

} // namespace
