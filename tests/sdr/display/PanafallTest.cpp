// A panadapter's status, commands, preamplifier reply and waterfall link
// against the recording radio link.
#include "sdr/display/Panafall.h"
#include "sdr/display/Waterfall.h"
#include "tests/sdr/display/DisplayTestSupport.h"
#include "tests/sdr/fakes/RecordingRadioLink.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <functional>
#include <future>
#include <gtest/gtest.h>

namespace {

const QString panId = QStringLiteral("0x40000000");
const QString waterfallId = QStringLiteral("0x42000000");

} // namespace

// Joins a panadapter and a waterfall to one recording link, which keeps the command texts and lets
// a test answer them. The waterfall starts out unattached, so tests that need the pair call
// linkWaterfall first.
class PanafallTest : public ::testing::Test
{
protected:
    void SetUp() override { panafall->attachedRadio(link, panId); }

    // The commands sent once the panadapter's and waterfall's queues ran dry,
    // without the rfgain_info request of the attach.
    QStringList sentCommands()
    {
        // The panadapter's queue goes first, because its work can set values on the waterfall,
        // which then sends from its own queue.
        EXPECT_TRUE(panafall->runQueue()->drain());
        // A waterfall that was never attached may have no queue yet.
        if (const DispatchQueuePtr queue = waterfall->runQueue()) {
            EXPECT_TRUE(queue->drain());
        }
        // The link keeps its commands for the whole test, so the list grows from call to call and
        // tests compare its end or the complete history.
        QStringList commands = link->commands();
        commands.removeAll(QStringLiteral("display pan rfgain_info ") + panId);
        return commands;
    }
    void linkWaterfall()
    {
        // The waterfall must be attached first: that gives it the identifier the panadapter
        // reports after linking and the queue its commands go through.
        waterfall->attachedRadio(link, waterfallId);
        panafall->linkPartner(waterfall);
        waterfall->linkPartner(panafall);
    }

    std::shared_ptr<RecordingRadioLink> link = std::make_shared<RecordingRadioLink>();
    std::shared_ptr<Panafall> panafall = Panafall::create();
    std::shared_ptr<Waterfall> waterfall = Waterfall::create();
};

// Attaching alone sends one command, the preamplifier request, and gives the queue a label that
// ends in the stream identifier.
TEST_F(PanafallTest, StartsEmptyWithItsQueueAndAsksForThePreamplifiers)
{
    EXPECT_EQ(panafall->panDimensions(), QSizeF(100, 100));
    EXPECT_EQ(panafall->userSetSize(), QSizeF(0, 0));
    EXPECT_TRUE(panafall->band().isEmpty());
    EXPECT_EQ(panafall->center(), 0.0f);
    EXPECT_EQ(Panafall::panafallTokens().size(), 41);
    EXPECT_EQ(panafall->runQueue()->label(), QStringLiteral("com.quenbrysoftware.qbsdr.panafallQueue-0x40000000"));
    EXPECT_EQ(link->commands(), QStringList{QStringLiteral("display pan rfgain_info 0x40000000")});

    // Answers the command with sequence number 0. The list is the part after the second bar, and
    // the zero before it means success.
    ASSERT_TRUE(link->reply(0, QStringLiteral("R0|0|-8,32,8")));
    ASSERT_TRUE(link->radioRunQueue()->drain());
    EXPECT_EQ(panafall->preAmpList(), (QStringList{QStringLiteral("-8"), QStringLiteral("32"), QStringLiteral("8")}));
    // An error leaves the list as it was.
    panafall->radioCommandResponse(1, QStringLiteral("R1|50000015|0,10"));
    EXPECT_EQ(panafall->preAmpList().size(), 3);
}

// With the immediate flag the getters show the new values as soon as the parser returns, while
// listeners hear of them later.
TEST_F(PanafallTest, ImmediateStatusIsStoredAtOnceAndAnnouncedAMillisecondLater)
{
    DisplayAnnouncements announcements(panafall.get());
    panafall->statusParser(QStringLiteral(" center=14.100000 bandwidth=0.200000 daxiq=5 ant_list=ANT1,ANT2,RX_A"), true);
    EXPECT_EQ(panafall->center(), 14.1f);
    EXPECT_EQ(panafall->bandwidth(), 0.2f);
    // A status value of 5 is expected to read back as 1, unlike setDaxIQ, which keeps the number
    // it is given.
    EXPECT_EQ(panafall->daxIQ(), 1);
    EXPECT_EQ(panafall->antList(), (QStringList{QStringLiteral("ANT1"), QStringLiteral("ANT2"), QStringLiteral("RX_A")}));
    EXPECT_TRUE(announcements.events.isEmpty());

    // Four properties with a will and a did event each make 8, in the order of the status line.
    ASSERT_TRUE(TestWait::until([&] { return announcements.events.size() == 8; }));
    EXPECT_EQ(announcements.events,
              (QStringList{QStringLiteral("will:center"), QStringLiteral("did:center"), QStringLiteral("will:bandwidth"),
                           QStringLiteral("did:bandwidth"), QStringLiteral("will:daxIQ"), QStringLiteral("did:daxIQ"),
                           QStringLiteral("will:antList"), QStringLiteral("did:antList")}));
    EXPECT_EQ(panafall->center(), 14.1f);
}

// Covers two status lines whose effects overlap: an immediate one whose announcement is still due,
// and a later one that goes through the main queue.
TEST_F(PanafallTest, LaterStatusWaitsForTheMainQueueAndIsNeverPutBackByAnOlderLine)
{
    panafall->statusParser(QStringLiteral(" center=14.100000"), true);
    // Listens from after the first line was stored, yet still hears its announcement, which comes
    // a millisecond later.
    DisplayAnnouncements announcements(panafall.get());
    panafall->statusParser(QStringLiteral(" center=7.050000 fps=25"), false);
    // Without the immediate flag nothing changes until the main queue runs, so the old center and
    // an fps of 0 are still there.
    EXPECT_EQ(panafall->center(), 14.1f);
    EXPECT_EQ(panafall->fps(), 0);
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(panafall->center(), 7.05f);
    EXPECT_EQ(panafall->fps(), 25);
    // The first line's late announcement comes after and leaves the newer value.
    ASSERT_TRUE(TestWait::until([&] { return announcements.events.count(QStringLiteral("did:center")) == 2; }));
    EXPECT_EQ(panafall->center(), 7.05f);
}

TEST_F(PanafallTest, StatusValuesInTheirForms)
{
    // One line mixes usual, empty, malformed and unknown values. A newline separates settings as a
    // blank does: wide ends before it and xvtr starts after it.
    panafall->statusParser(QStringLiteral(" waterfall=42000000 band= fps= x_pixels=800 y_pixels=600 weighted_average=2 "
                                          "nb_updating=T wnb_updating=no min_bw=1.5 daxiq_rate=96000 rfgain=abc "
                                          "client_handle=0x1A2B rxant=ANT2 foo=1 average=-3 wide=1\n"
                                          "xvtr=2m pre=+10dB band_zoom=1 panadapter=x"),
                           true);
    EXPECT_EQ(panafall->waterfallId(), QStringLiteral("0x42000000")) << "the radio writes it without 0x before API 3";
    EXPECT_TRUE(panafall->band().isEmpty());
    // An empty number reads as 0, as does the abc given for rfgain below.
    EXPECT_EQ(panafall->fps(), 0);
    // The pixel sizes in a status line leave the dimensions at their starting value: they change
    // through setPanDimensions.
    EXPECT_EQ(panafall->panDimensions(), QSizeF(100, 100));
    // For a switch, 2 counts as on and so does T, while no counts as off.
    EXPECT_TRUE(panafall->weightedAverage());
    EXPECT_TRUE(panafall->nbUpdating());
    EXPECT_FALSE(panafall->wnbUpdating());
    EXPECT_EQ(panafall->minBW(), 1.5);
    EXPECT_EQ(panafall->daxIQRate(), 96000);
    EXPECT_EQ(panafall->rfGain(), 0);
    EXPECT_EQ(panafall->clientHandle(), QStringLiteral("0x1A2B"));
    // The single client_handle setting fills both the client handle and the owner's.
    EXPECT_EQ(panafall->ownerClientHandle(), QStringLiteral("0x1A2B"));
    EXPECT_EQ(panafall->rxAnt(), QStringLiteral("ANT2"));
    EXPECT_EQ(panafall->average(), -3);
    EXPECT_TRUE(panafall->wide());
    EXPECT_EQ(panafall->xvtrLabel(), QStringLiteral("2m"));
    EXPECT_EQ(panafall->preLabel(), QStringLiteral("+10dB"));
    EXPECT_EQ(panafall->bandZoom(), 1);
    EXPECT_EQ(panafall->partnerStreamId(), QStringLiteral("0x42000000"));

    // From here on the link reports the version 3 interface, where the identifier already comes
    // with 0x and must not get a second one.
    link->capabilities.supportsV3_API = true;
    panafall->statusParser(QStringLiteral(" waterfall=0x42000001"), true);
    EXPECT_EQ(panafall->waterfallId(), QStringLiteral("0x42000001"));
    EXPECT_TRUE(sentCommands().isEmpty()) << "status never sends";
}

TEST_F(PanafallTest, WaterfallSettingsGoToTheLinkedWaterfallUnderItsOwnIdentifier)
{
    // These settings are not kept for later: after linking, the command list below holds the five
    // settings of the second line and nothing from this one.
    panafall->statusParser(QStringLiteral(" line_duration=100 color_gain=50"), false);
    EXPECT_TRUE(sentCommands().isEmpty()) << "no waterfall linked yet: dropped";

    linkWaterfall();
    EXPECT_EQ(panafall->waterfallId(), waterfallId);
    EXPECT_EQ(waterfall->panadaptorId(), panId);
    // The line arrives on the panadapter, but the values are stored in the waterfall and the
    // commands carry 0x42000000 instead of the panadapter's identifier.
    panafall->statusParser(QStringLiteral(" line_duration=100 auto_black=1 black_level=20 gradient_index=2 color_gain=50"), false);
    EXPECT_EQ(waterfall->lineDuration(), 100) << "set at once, whatever the immediate flag";
    EXPECT_TRUE(waterfall->autoBlack());
    // Each setting becomes a command of its own, in the order of the line. Here a status line does
    // send, because the waterfall's setters are used.
    EXPECT_EQ(sentCommands(), (QStringList{QStringLiteral("display panafall set 0x42000000 line_duration=100"),
                                           QStringLiteral("display panafall set 0x42000000 auto_black=1"),
                                           QStringLiteral("display panafall set 0x42000000 black_level=20"),
                                           QStringLiteral("display panafall set 0x42000000 gradient_index=2"),
                                           QStringLiteral("display panafall set 0x42000000 color_gain=50")}));
}

// Each setter is checked for three effects: the stored value, one will and did pair on the calling
// thread, and the command text.
TEST_F(PanafallTest, DisplayCommandsStoreAnnounceAndSend)
{
    struct Case
    {
        std::function<void(Panafall &)> set;
        // The part after the stream identifier, compared to the last character. Floating-point
        // values are written with six decimals.
        const char *command;
        std::function<bool(const Panafall &)> stored;
        const char *announced;
    };
    // Stored and sent values may differ. A size of 800.9 × 600.2 is kept as it is but sent as
    // whole pixels, 800 and 600, and the rate 0x100000005 is kept in full while its low 32 bits,
    // 5, go out.
    const Case cases[] = {
        {[](Panafall &p) { p.setPanDimensions(QSizeF(800.9, 600.2)); }, "xpixels=800 ypixels=600",
         [](const Panafall &p) { return p.panDimensions() == QSizeF(800.9, 600.2) && p.userSetSize() == QSizeF(800.9, 600.2); },
         "panDimensions"},
        {[](Panafall &p) { p.setCenter(14.25f); }, "center=14.250000 autocenter=0",
         [](const Panafall &p) { return p.center() == 14.25f; }, "center"},
        {[](Panafall &p) { p.setMinDbm(-120.5f); }, "min_dbm=-120.500000",
         [](const Panafall &p) { return p.minDbm() == -120.5f; }, "minDbm"},
        {[](Panafall &p) { p.setMaxDbm(-40.0f); }, "max_dbm=-40.000000", [](const Panafall &p) { return p.maxDbm() == -40.0f; },
         "maxDbm"},
        {[](Panafall &p) { p.setFps(25); }, "fps=25", [](const Panafall &p) { return p.fps() == 25; }, "fps"},
        {[](Panafall &p) { p.setAverage(40); }, "average=40", [](const Panafall &p) { return p.average() == 40; }, "average"},
        {[](Panafall &p) { p.setWeightedAverage(true); }, "weighted_average=1",
         [](const Panafall &p) { return p.weightedAverage(); }, "weightedAverage"},
        {[](Panafall &p) { p.setLoopA(true); }, "loopa=1", [](const Panafall &p) { return p.loopA(); }, "loopA"},
        {[](Panafall &p) { p.setLoopB(false); }, "loopb=0", [](const Panafall &p) { return !p.loopB(); }, "loopB"},
        {[](Panafall &p) { p.setRfGain(10); }, "rfgain=10.000000", [](const Panafall &p) { return p.rfGain() == 10; }, "rfGain"},
        {[](Panafall &p) { p.setNb(true); }, "nb=1", [](const Panafall &p) { return p.nb(); }, "nb"},
        {[](Panafall &p) { p.setNbLevel(55); }, "nb_level=55", [](const Panafall &p) { return p.nbLevel() == 55; }, "nbLevel"},
        {[](Panafall &p) { p.setWnb(true); }, "wnb=1", [](const Panafall &p) { return p.wnb(); }, "wnb"},
        {[](Panafall &p) { p.setWnbLevel(30); }, "wnb_level=30", [](const Panafall &p) { return p.wnbLevel() == 30; }, "wnbLevel"},
        {[](Panafall &p) { p.setDaxIQ(2); }, "daxiq=2", [](const Panafall &p) { return p.daxIQ() == 2; }, "daxIQ"},
        {[](Panafall &p) { p.setDaxIQRate(0x100000005LL); }, "daxiqrate=5",
         [](const Panafall &p) { return p.daxIQRate() == 0x100000005LL; }, "daxIQRate"},
    };
    for (const Case &test : cases) {
        // A fresh listener for each case, so its list holds the events of one setter.
        DisplayAnnouncements announcements(panafall.get());
        test.set(*panafall);
        EXPECT_EQ(announcements.events,
                  (QStringList{QStringLiteral("will:") + QLatin1String(test.announced),
                               QStringLiteral("did:") + QLatin1String(test.announced)}))
            << test.command;
        EXPECT_TRUE(test.stored(*panafall)) << test.command;
        // The list also holds the commands of the earlier cases, so the newest one is compared.
        EXPECT_EQ(sentCommands().last(), QStringLiteral("display panafall set 0x40000000 ") + QLatin1String(test.command));
    }
    // Band and receive antenna use the form display pan set, where the setters above use display
    // panafall set.
    panafall->setBand(QStringLiteral("20"));
    panafall->setRxAnt(QStringLiteral("ANT1"));
    // Picks the last two commands, behind those of the table.
    EXPECT_EQ(sentCommands().mid(sentCommands().size() - 2),
              (QStringList{QStringLiteral("display pan set 0x40000000 band=20"),
                           QStringLiteral("display pan set 0x40000000 rxant=ANT1")}));
}

TEST_F(PanafallTest, BandwidthSendsTheAutoCenterSwitchOnceAndClearsIt)
{
    // Sends nothing by itself: the switch waits for the next bandwidth command. The two commands
    // expected below are the complete list.
    panafall->setAutoCenter(true);
    panafall->setBandwidth(0.2f);
    EXPECT_FALSE(panafall->autoCenter());
    // The first command used up the switch, so this one must carry autocenter=0.
    panafall->setBandwidth(0.1f);
    EXPECT_EQ(sentCommands(), (QStringList{QStringLiteral("display panafall set 0x40000000 bandwidth=0.200000 autocenter=1"),
                                           QStringLiteral("display panafall set 0x40000000 bandwidth=0.100000 autocenter=0")}));
    EXPECT_EQ(panafall->bandwidth(), 0.1f);
}

// Command texts are split at blanks and line ends, so a value holding one would reach the radio as
// more than one setting or command.
TEST_F(PanafallTest, TextsThatWouldSplitTheCommandAreRefused)
{
    LogCapture log;
    // Four texts, each with one forbidden character. The last is built with an explicit length of
    // 3, since a plain literal would end at the NUL and lose the b.
    for (const QString &text : {QStringLiteral("20 m"), QStringLiteral("20\r"), QStringLiteral("x\nfoo"), QString::fromUtf16(u"a\0b", 3)}) {
        panafall->setBand(text);
        panafall->setRxAnt(text);
    }
    EXPECT_TRUE(sentCommands().isEmpty());
    EXPECT_TRUE(panafall->band().isEmpty());
    EXPECT_TRUE(panafall->rxAnt().isEmpty());
    // Each refusal is logged once for each setter, giving four lines for band and four for rxAnt,
    // and the stored values stay empty.
    EXPECT_EQ(log.count(QStringLiteral("Panafall 0x40000000: band not set: its text holds a blank, CR, LF or NUL")), 4);
    EXPECT_EQ(log.count(QStringLiteral("Panafall 0x40000000: rxAnt not set")), 4);
}

// Pins down that a queued command does not keep its panadapter alive.
TEST_F(PanafallTest, AGonePanadapterSendsNothing)
{
    // Held separately, because the queue is still needed after the panadapter is gone.
    const DispatchQueuePtr queue = panafall->runQueue();
    std::promise<void> open;
    // Blocks the queue until the promise is set, so the command below cannot run before the
    // panadapter is released. A shared future can be copied, which lets the lambda holding it be
    // copied too.
    queue->async([gate = open.get_future().share()] { gate.wait(); });
    const std::weak_ptr<Panafall> weak = panafall;
    panafall->setFps(10); // queued behind the gate
    panafall.reset();
    // Opens the gate with the last strong reference gone. The fps job now runs, finds no
    // panadapter and must send nothing.
    open.set_value();
    EXPECT_TRUE(queue->drain());
    // If the queued job had held a strong reference, fps=10 would have been sent and the link
    // would show two commands instead of one.
    EXPECT_FALSE(weak.lock());
    EXPECT_EQ(link->commands().size(), 1) << "only the attach's request";
}
