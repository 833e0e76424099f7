/*
 * Tests how TelnetLineFramer cuts a stream of bytes into text lines when reads end at arbitrary
 * places. Each call to frame() returns the finished lines and the unfinished rest as partial. That
 * rest is carried into the next call, so the calls on one framer depend on their order. flush()
 * hands out what is still held and leaves the framer empty.
 */
#include "spots/cluster/TelnetLineFramer.h"

#include <gtest/gtest.h>

TEST(TelnetLineFramer, CarriesACutLineAndACutCharacterIntoTheNextRead)
{
    TelnetLineFramer framer;
    const QByteArray text = QStringLiteral("To ALL de G4ABC: beacon from Zürich\r\nDX de").toUtf8();
    // The first read ends with the lead byte of the character and the second starts with its other
    // byte, so neither half can be decoded alone.
    const qsizetype cut = text.indexOf("\xc3") + 1; // inside the two bytes of "ü"

    TelnetLineFramer::Frame first = framer.frame(text.left(cut));
    EXPECT_TRUE(first.lines.isEmpty());
    // Compared only up to the "Z", which leaves open how the half character is shown.
    EXPECT_TRUE(first.partial.startsWith(QStringLiteral("To ALL de G4ABC: beacon from Z")));

    TelnetLineFramer::Frame second = framer.frame(text.mid(cut));
    EXPECT_EQ(second.lines, QStringList{QStringLiteral("To ALL de G4ABC: beacon from Zürich")});
    EXPECT_EQ(second.partial, QStringLiteral("DX de"));
    EXPECT_EQ(framer.flush(), QStringLiteral("DX de"));
    EXPECT_EQ(framer.flush(), QString());
}

TEST(TelnetLineFramer, DropsNulCarriageReturnAndBell)
{
    TelnetLineFramer framer;
    // The length of 30 is passed because the literal holds NULs, and a plain C string would end at
    // the first. It contains four line feeds, so four lines come out, two of them empty, and
    // "login: " stays behind as the partial.
    const TelnetLineFramer::Frame frame = framer.frame(QByteArray("Hello\r\0\nWake\x07 up\r\n\r\n\r\0\nlogin: ", 30));
    EXPECT_EQ(frame.lines, (QStringList{"Hello", "Wake up", "", ""}));
    EXPECT_EQ(frame.partial, QStringLiteral("login: "));
}

TEST(TelnetLineFramer, Latin1LinesStillRead)
{
    TelnetLineFramer framer;
    // The byte 0xFC cannot occur in valid UTF-8, so the text has to be read as Latin-1 instead.
    EXPECT_EQ(framer.frame(QByteArray("Z\xfcrich\n")).lines, QStringList{QStringLiteral("Zürich")});
}

TEST(TelnetLineFramer, ALineWithoutEndIsHandedOnOnceTheTailIsFull)
{
    TelnetLineFramer framer;
    // 64 blocks of 16000 bytes make 1,024,000 characters. Adding up the lines and the final flush
    // shows that splitting at the limit drops and repeats nothing.
    const QByteArray block(16000, 'x');
    qsizetype handedOn = 0;
    int lines = 0;
    for (int i = 0; i < 64; ++i) { // a megabyte with no line feed
        const TelnetLineFramer::Frame frame = framer.frame(block);
        for (const QString &line : frame.lines)
            handedOn += line.size();
        lines += int(frame.lines.size());
        EXPECT_LE(frame.partial.size(), TelnetLineFramer::maximumTail);
    }
    handedOn += framer.flush().size();
    EXPECT_GT(lines, 0);
    EXPECT_EQ(handedOn, 64 * 16000); // nothing lost
}

TEST(TelnetLineFramer, APromptWithoutLineEndBeforeASpotStaysALine)
{
    TelnetLineFramer framer;
    // The prompt has no line end, so it is held as a partial. When the next read starts with "DX
    // de", it is closed as a line of its own; joined to it, the spot would no longer begin at
    // column 0.
    EXPECT_EQ(framer.frame("W1AW de FAKE-1 >").partial, QStringLiteral("W1AW de FAKE-1 >"));
    const TelnetLineFramer::Frame frame = framer.frame("DX de K1ABC: 14025.0 JA1ABC\r\n");
    EXPECT_EQ(frame.lines, (QStringList{"W1AW de FAKE-1 >", "DX de K1ABC: 14025.0 JA1ABC"}));
}
