/*
 * Keys short texts through a CwKeyer whose PTT and CW both go over serial control lines, and
 * checks the times and order of the line changes that come out. The fixture shares one stepping
 * clock between the keyer and a recording host, so timings are exact and no real time passes. Text
 * goes in through the queue and a batch check, or straight to sendDTR_RTS_CW; either way the edges
 * are read back from the host. The cancel and failure tests step in during keying, through the
 * clock's sleep hook or a scripted line failure.
 */
#include "rig/keyer/CwKeyer.h"
#include "rig/keyer/MorseTable.h"
#include "tests/rig/keyer/KeyerTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

using Edge = RecordingKeyerHost::Edge;

// The speed fixes the length of a dit as 1200 / wordsPerMinute milliseconds: 60 ms at the default
// 20, which is the unit the tests hand to pattern().
KeyerSettings dtrSettings(int wordsPerMinute = 20)
{
    KeyerSettings settings;
    settings.pttMethod = KeyerSettings::DtrRts;
    settings.cwMethod = KeyerSettings::DtrRts;
    settings.wordsPerMinute = wordsPerMinute;
    return settings;
}

// The keying line's edges as dits of mark (+) and space (-), from the first
// key-down to the last key-up.
QString pattern(const std::vector<Edge> &edges, double ditMs)
{
    QStringList parts;
    const Edge *previous = nullptr;
    for (const Edge &edge : edges) {
        if (edge.line != QLatin1String("DTR"))
            continue;
        // Only a change of level closes a run, and its sign comes from the level that just ended.
        // At 60 ms, down at 1010, up at 1070 and down at 1490 give "+1 -7". Whatever follows the
        // last change adds nothing, so the closing silence does not show.
        if (previous && previous->level != edge.level) {
            const double dits = (edge.ms - previous->ms) / ditMs;
            parts << (previous->level ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(std::lround(dits));
        }
        // A repeated level keeps the older edge, so a run is measured from where it began and not
        // from a second key-up in the middle of it.
        if (!previous || previous->level != edge.level)
            previous = &edge;
    }
    return parts.join(u' ');
}

} // namespace

class DtrKeying : public ::testing::Test
{
protected:
    DtrKeying() { keyer.setSettings(dtrSettings()); }

    // Takes the whole path from queue to line. The host has no runners set here, so the batch and
    // its keying run inside checkCWAvailableBlock() and the edges are complete when it returns.
    std::vector<Edge> keyQueued(const QString &text)
    {
        EXPECT_TRUE(keyer.queueCWText(text));
        keyer.checkCWAvailableBlock();
        return host.edges();
    }

    // The order matters: the host and the keyer hold on to what is declared above them, so the
    // clock must be built first and destroyed last.
    SteppingClock clock;
    RecordingKeyerHost host{clock};
    CwKeyer keyer{host, clock};
};

TEST(MorseTable, LettersInEitherCaseDigitsAndTheAtSignAsPlus)
{
    // The cast keeps the table index from going negative where char is signed.
    const auto length = [](char c) { return morse_code_len[static_cast<unsigned char>(c)]; };
    const auto code = [](char c) { return morse_code[static_cast<unsigned char>(c)]; };
    EXPECT_EQ(length('A'), 2);
    // Elements are packed from the top bit down, 0 for a dit and 1 for a dah: "A" is 01 and so
    // 0x40, "0" is five ones and so 0xF8. The length tells how many of the bits count.
    EXPECT_EQ(code('A'), 0x40);
    EXPECT_EQ(code('a'), code('A'));
    EXPECT_EQ(length('0'), 5);
    EXPECT_EQ(code('0'), 0xF8);
    EXPECT_EQ(code('@'), code('+'));
    EXPECT_EQ(length('@'), 5);
    EXPECT_EQ(length('$'), 7);
    for (char none : {' ', '#', '[', '!', '~', '\n'})
        EXPECT_EQ(morse_code_len[int(none)], 0) << none;
}

TEST_F(DtrKeying, ESpaceEAtTwentyWpmKeysSixtyMsElementsAroundSevenDitsOfSilence)
{
    const std::vector<Edge> edges = keyQueued(QStringLiteral("E E"));
    // PTT leads the first key-down by 10 ms. Each "E" is one 60 ms dit, the gap 1070 to 1490 is
    // 420 ms or seven dits, and after the last sign come three dits (1550 to 1730) with the key
    // up, then 10 ms more before PTT drops.
    const std::vector<Edge> expected{
        {1000, "PTT", true},  {1010, "DTR", true},  {1070, "DTR", false}, {1490, "DTR", true},
        {1550, "DTR", false}, {1730, "DTR", false}, {1740, "PTT", false},
    };
    EXPECT_EQ(edges, expected);
    EXPECT_EQ(host.status(), QStringLiteral("\nE E"));
    EXPECT_FALSE(host.polling_disabled) << "the batch ended";
    EXPECT_TRUE(keyer.queuedText().isEmpty());
}

TEST_F(DtrKeying, ElementsPausesProsignsAndCharactersWithoutASign)
{
    const struct
    {
        const char *text;
        const char *pattern;
    } cases[] = {
        {"AR", "+1 -1 +3 -3 +1 -1 +3 -1 +1"},
        {"[AR", "+1 -1 +3 -1 +1 -1 +3 -1 +1"}, // runs into one sign
        {"E#E", "+1 -5 +1"},                   // no sign, but its pause
        {"@", "+1 -1 +3 -1 +1 -1 +3 -1 +1"},   // as "+"
        {"E[", "+1"},                          // "[" at the end: nothing follows it
    };
    for (const auto &c : cases) {
        SteppingClock stepping;
        RecordingKeyerHost recording(stepping);
        CwKeyer cw(recording, stepping);
        cw.setSettings(dtrSettings());
        cw.sendDTR_RTS_CW(QString::fromLatin1(c.text));
        const std::vector<Edge> edges = recording.edges();
        EXPECT_EQ(pattern(edges, 60.0), QString::fromLatin1(c.pattern)) << c.text;
        ASSERT_FALSE(edges.empty());
        // The edge is compared with its own time, so only the line and the level are tested: PTT
        // goes down last, whenever that is.
        EXPECT_EQ(edges.back(), (Edge{edges.back().ms, "PTT", false})) << c.text;
    }
}

TEST_F(DtrKeying, BytesOfNonAsciiTextAreKeyedByTheirLowSevenBits)
{
    // "é" is C3 A9 in UTF-8: "C" (43) and ")" (29).
    keyer.sendDTR_RTS_CW(QStringLiteral("\u00e9"));
    EXPECT_EQ(pattern(host.edges(), 60.0),
              QStringLiteral("+3 -1 +1 -1 +3 -1 +1 -3 +3 -1 +1 -1 +3 -1 +3 -1 +1 -1 +3"));
}

TEST_F(DtrKeying, CancelStopsBeforeTheNextCharacterDropsPttAndEmptiesTheQueue)
{
    bool cancelled = false;
    clock.onSleep = [&] {
        // The hook runs after every sleep, so the flag limits the cancel to one. It is set before
        // cancelCW() so that a sleep inside that call could not start a second one.
        if (!cancelled && host.edges().size() >= 2) { // PTT up and the first key-down
            cancelled = true;
            keyer.cancelCW();
            // Text typed right after the cancel must not revive the old keying.
            keyer.queueCWText(QStringLiteral("T"));
        }
    };
    keyQueued(QStringLiteral("EEEE"));
    clock.onSleep = nullptr;
    const std::vector<Edge> edges = host.edges();
    EXPECT_EQ(std::count(edges.begin(), edges.end(), Edge{1010, "DTR", true}), 1);
    EXPECT_EQ(std::count_if(edges.begin(), edges.end(), [](const Edge &e) { return e.line == "DTR" && e.level; }), 1);
    EXPECT_EQ(edges.back().line, QStringLiteral("PTT"));
    EXPECT_FALSE(edges.back().level);
    EXPECT_EQ(keyer.queuedText(), QStringLiteral("T")) << "only what came after the cancel";
    keyer.cancelCW();
    EXPECT_TRUE(keyer.queuedText().isEmpty());
}

TEST_F(DtrKeying, AKeyingLineThatFailsMidBatchStopsKeyingDropsPttAndSaysWhatWasNotSent)
{
    // Calls count from 0: the first "E" uses 0 for its key-down and 1 for its key-up.
    host.lineFailsAtCall = 2; // the second character's key-down
    keyer.setRepeat(true);
    keyQueued(QStringLiteral("EEE"));
    const std::vector<Edge> edges = host.edges();
    EXPECT_EQ(std::count_if(edges.begin(), edges.end(), [](const Edge &e) { return e.line == "DTR" && e.level; }), 1);
    EXPECT_EQ(edges.back(), (Edge{edges.back().ms, "PTT", false}));
    EXPECT_TRUE(host.status().contains(QStringLiteral("Keying stopped: the keyer port is gone. Not sent: EE")))
        << host.status().toStdString();
    EXPECT_EQ(host.count(QStringLiteral("beep")), 1);
    EXPECT_TRUE(keyer.queuedText().isEmpty());
    EXPECT_FALSE(keyer.repeatOn()) << "a repeat would only fail again";
    EXPECT_FALSE(host.polling_disabled);
}

TEST_F(DtrKeying, ATenThousandCharacterMacroIsKeyedWhole)
{
    // 50 words per minute makes a dit 24 ms, but the clock jumps to each deadline, so the length
    // of the text costs only computing time.
    keyer.setSettings(dtrSettings(50));
    const std::vector<Edge> edges = keyQueued(QString(10000, u'E'));
    EXPECT_EQ(std::count_if(edges.begin(), edges.end(), [](const Edge &e) { return e.line == "DTR" && e.level; }),
              10000);
    // One more than the text, for the newline that starts the batch's status, as in "\nE E" above.
    EXPECT_EQ(host.status().size(), 10001);
}
