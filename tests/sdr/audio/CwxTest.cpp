/*
 * Checks the CW keyer from both sides: what calls such as setSpeed, setMacro and send put on the
 * radio link, and what status lines and replies change or report. A recording link stands in for
 * the radio, and one recorder takes the keying events. Setters store their value at once but their
 * commands leave through the keyer's run queue, and change notices pass through the main queue, so
 * the fixture's helpers drain the queue concerned before a test looks at the result.
 */
#include "sdr/audio/Cwx.h"

#include "platform/DispatchQueue.h"
#include "sdr/audio/CwxEventHandlers.h"
#include "tests/sdr/fakes/RecordingRadioLink.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

class RecordingKeyerEvents : public CWXCharSentEventHandler,
                             public CWXEraseSentEventHandler,
                             public CWXMessageEventHandler
{
public:
    void charSent(qint32 index) override { events << QStringLiteral("sent %1").arg(index); }
    void eraseSent(qint32 start, qint32 stop) override { events << QStringLiteral("erase %1 %2").arg(start).arg(stop); }
    void messageQueued(qint32 sequence, qint64 bufferIndex) override
    {
        events << QStringLiteral("queued %1 %2").arg(sequence).arg(bufferIndex);
    }
    QStringList events;
};

} // namespace

class CwxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The keyer does not keep its targets alive; the fixture's pointer does, which lets a test
        // drop it and send a further event.
        cwx->setCharSentEventDelegate(events);
        cwx->setEraseSentEventDelegate(events);
        cwx->setMessageQueuedEventDelegate(events);
    }
    QStringList sent()
    {
        EXPECT_TRUE(cwx->cwxRunQueue()->drain());
        return link->commands();
    }
    void status(const QString &rest)
    {
        cwx->statusParser(rest, false);
        EXPECT_TRUE(DispatchQueue::main()->drain());
    }

    std::shared_ptr<RecordingRadioLink> link = std::make_shared<RecordingRadioLink>();
    std::shared_ptr<Cwx> cwx = Cwx::create(link);
    std::shared_ptr<RecordingKeyerEvents> events = std::make_shared<RecordingKeyerEvents>();
};

TEST_F(CwxTest, SpeedAndDelayAreLimitedStoredAndSentInCallOrder)
{
    // Speed is held to 5 to 100 and delay to 0 to 2000: a speed of 3 is stored and sent as 5, a
    // delay of 2500 as 2000.
    const struct
    {
        bool speed;
        int given;
        int stored;
    } cases[] = {{true, 3, 5}, {true, 150, 100}, {true, 5, 5}, {false, -20, 0}, {false, 2500, 2000}, {false, 40, 40}};
    QStringList expected;
    for (const auto &c : cases) {
        if (c.speed) {
            cwx->setSpeed(c.given);
            EXPECT_EQ(cwx->speed(), c.stored);
            expected << QStringLiteral("cwx wpm %1").arg(c.stored);
        } else {
            cwx->setDelay(c.given);
            EXPECT_EQ(cwx->delay(), c.stored);
            expected << QStringLiteral("cwx delay %1").arg(c.stored);
        }
    }
    EXPECT_EQ(sent(), expected);
}

TEST_F(CwxTest, MacrosAreSavedAndSentOnlyForSlotsOneToTwelve)
{
    // Slots count from 0 in calls and from 1 on the wire, so slot 0 is saved as macro 1, slot 11
    // is sent as 12, and 12 is already out of range.
    EXPECT_TRUE(cwx->setMacro(0, QStringLiteral("CQ TEST")));
    EXPECT_FALSE(cwx->setMacro(12, QStringLiteral("lost")));
    EXPECT_FALSE(cwx->setMacro(-1, QStringLiteral("lost")));
    QString macro;
    EXPECT_TRUE(cwx->getMacro(0, macro));
    EXPECT_EQ(macro, QStringLiteral("CQ TEST"));
    EXPECT_FALSE(cwx->getMacro(12, macro));
    // A refused read also clears the text left from the slot read before.
    EXPECT_TRUE(macro.isEmpty());
    EXPECT_EQ(cwx->macros().count(QString()), Cwx::macroCount - 1);
    EXPECT_EQ(sent(), QStringList{QStringLiteral("cwx macro save 1 \"CQ TEST\"")});

    const qint32 sequence = cwx->sendMacro(11);
    EXPECT_EQ(sequence, 1); // the save went out as number 0
    EXPECT_EQ(cwx->sendMacro(12), 0);
    EXPECT_EQ(cwx->sendMacro(-1), 0);
    EXPECT_EQ(link->commands().last(), QStringLiteral("cwx macro send 12"));
    EXPECT_EQ(link->commands().size(), 2);
}

TEST_F(CwxTest, TextThatWouldBreakTheQuotedCommandLosesOnlyTheBreakingCharacters)
{
    LogCapture log;
    // Six characters go: two quotes, the carriage return, the line feed, the null and the escape.
    // Blanks stay, so X and key join but "key K" keeps its gap.
    cwx->send(QStringLiteral("CQ \"DE\" X\r\nkey ") + QChar(0) + QChar(0x1B) + QStringLiteral("K"));
    cwx->send(QStringLiteral("TU\n"), 3);
    cwx->clearBuffer();
    cwx->erase(2);
    EXPECT_TRUE(cwx->setMacro(1, QStringLiteral("5NN \"599\"\r")));
    QString macro;
    cwx->getMacro(1, macro);
    EXPECT_EQ(macro, QStringLiteral("5NN 599"));
    const QStringList expected{QStringLiteral("cwx send \"CQ DE Xkey K\""), QStringLiteral("cwx send \"TU\" 3"),
                               QStringLiteral("cwx clear"), QStringLiteral("cwx erase 2"),
                               QStringLiteral("cwx macro save 2 \"5NN 599\"")};
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(log.count(QStringLiteral("dropped from the text")), 3);
}

TEST_F(CwxTest, StatusStoresQuotedMacrosWithTheirBlanksAndEqualsSigns)
{
    LogCapture log;
    // The asterisk in macro2 is read as an equals sign, and the line break ends the status, so
    // wpm=99 is not applied and the speed stays 22.
    status(QStringLiteral("macro1=\"CQ DE X=Y\" macro2=\"A*B\" macro3=plain wpm=22 break_in_delay=30 qsk_enabled=257\n"
                          "wpm=99"));
    const QStringList macros = cwx->macros();
    EXPECT_EQ(macros.at(0), QStringLiteral("CQ DE X=Y"));
    EXPECT_EQ(macros.at(1), QStringLiteral("A=B"));
    EXPECT_EQ(macros.at(2), QStringLiteral("plain"));
    EXPECT_EQ(cwx->speed(), 22);
    EXPECT_EQ(cwx->delay(), 30);
    EXPECT_TRUE(cwx->qsk_enabled()); // 257 keeps 1 in its low byte
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_TRUE(link->commands().isEmpty()); // status never commands back
}

TEST_F(CwxTest, UnknownKeysAreLoggedAndOutOfRangeMacroSlotsSkippedSilently)
{
    LogCapture log;
    // Four tokens are logged: macro without a number, speed, a=b=c and the bare lonely. The
    // out-of-range or non-numeric slots and the double blank leave no entry.
    status(QStringLiteral("macro=x macro13=y macro0=z macroab=w speed=9 a=b=c lonely  wpm=12"));
    EXPECT_TRUE(log.contains(QStringLiteral("cwx:statusParser:Unrecognized k:[macro] k:[x]")));
    EXPECT_TRUE(log.contains(QStringLiteral("cwx:statusParser:Unrecognized k:[speed] k:[9]")));
    EXPECT_TRUE(log.contains(QStringLiteral("cwx:statusParser:Unrecognized k:[a] k:[b]")));
    EXPECT_TRUE(log.contains(QStringLiteral("k:[lonely]")));
    EXPECT_EQ(log.count(QStringLiteral("cwx:statusParser")), 4);
    EXPECT_EQ(cwx->macros().count(QString()), Cwx::macroCount);
    EXPECT_EQ(cwx->speed(), 12);
}

TEST_F(CwxTest, KeyingEventsReachTheirTargetsAndABadEraseEndsTheLine)
{
    status(QStringLiteral("sent=5 erase=3,7"));
    EXPECT_EQ(events->events, (QStringList{QStringLiteral("sent 5"), QStringLiteral("erase 3 7")}));
    events->events.clear();
    // An erase needs exactly two numbers. With one or three the rest of the line is given up, so
    // wpm=30 is not read and the speed stays 0.
    status(QStringLiteral("erase=4 wpm=30"));
    status(QStringLiteral("erase=1,2,3 wpm=30"));
    EXPECT_TRUE(events->events.isEmpty());
    EXPECT_EQ(cwx->speed(), 0);

    events.reset(); // a target that has gone receives nothing
    status(QStringLiteral("sent=6"));
}

TEST_F(CwxTest, AMacroSendReplyReportsTheQueuedMessageSecondNumberFirst)
{
    const qint32 first = cwx->sendMacro(0);
    const qint32 second = cwx->sendMacro(1);
    const qint32 third = cwx->sendMacro(2);
    // Only the first reply reports: its code is 0 and it has two numbers, 7 for the buffer index
    // and 2 for the sequence. The second has a non-zero code, the third lacks a number.
    ASSERT_TRUE(link->reply(std::uint32_t(first), QStringLiteral("R%1|0|7,2").arg(first)));
    ASSERT_TRUE(link->reply(std::uint32_t(second), QStringLiteral("R%1|50000015|7,2").arg(second)));
    ASSERT_TRUE(link->reply(std::uint32_t(third), QStringLiteral("R%1|0|7").arg(third)));
    ASSERT_TRUE(link->radioRunQueue()->drain());
    EXPECT_EQ(events->events, QStringList{QStringLiteral("queued 2 7")});
}

TEST_F(CwxTest, ChangesFromStatusAreAnnouncedOnTheMainThread)
{
    QStringList heard;
    QObject context;
    QObject::connect(cwx.get(), &Cwx::propertyDidChange, &context, [&](const QString &name) {
        heard << name + (DispatchQueue::isMainThread() ? QStringLiteral("@main") : QStringLiteral("@other"));
    });
    // Parsing runs on the radio's queue here, so a notice sent straight from the parser would be
    // heard as @other.
    link->radioRunQueue()->sync([&] { cwx->statusParser(QStringLiteral("wpm=20 macro4=\"x\""), false); });
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(heard, (QStringList{QStringLiteral("speed@main"), QStringLiteral("macros@main")}));
}
