/*
 * These tests pin down how text is turned into plain ASCII, from the substitution table through
 * the two conversion calls to the check for valid UTF-8. The table is examined directly first,
 * then whole strings go through the conversion, with and without a placeholder for what has no
 * ASCII form. Later tests repeat the conversion on a megabyte of mixed text and from four threads
 * at once, where the conversion itself is the only thing the threads share.
 */
#include "core/AsciiTransliteration.h"

#include <gtest/gtest.h>

#include <QThread>

namespace {

QString u8(const char *text) { return QString::fromUtf8(text); }

bool isPlainAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 128)
            return false;
    return true;
}

} // namespace

TEST(AsciiTransliteration, TableHoldsEveryKeyWithAnAsciiValue)
{
    // The exact size makes an added or dropped key fail here, even when its value would be good
    // ASCII.
    const auto &table = AsciiTransliteration::_asciiSubstitutionTable();
    EXPECT_EQ(table.size(), 224);
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        EXPECT_TRUE(isPlainAscii(it.value())) << QString(it.key()).toStdString();
    EXPECT_EQ(table.value(u'é'), u"e"_qs);
    EXPECT_EQ(table.value(u'Ğ'), u"G"_qs);
    EXPECT_EQ(table.value(u'ÿ'), u"y"_qs);
    EXPECT_EQ(table.value(u'Þ'), u"TH"_qs);
    EXPECT_EQ(table.value(u'ı'), u"i"_qs);
    EXPECT_EQ(table.value(QChar(0x201C)), u"\""_qs);
    EXPECT_EQ(table.value(QChar(0x2015)), u"--"_qs);
    EXPECT_EQ(table.value(QChar(0xFB03)), u"ffi"_qs);
    // QHash-style value() also returns an empty string for an absent key, so contains() is what
    // shows that the mark is in the table and mapped to nothing.
    EXPECT_TRUE(table.contains(QChar(0xFEFF)));
    EXPECT_TRUE(table.value(QChar(0xFEFF)).isEmpty());
}

TEST(AsciiTransliteration, ConvertsTextsToAscii)
{
    // One literal is split into pieces because a hex escape takes in every hex digit that follows,
    // so the letters b and c would otherwise become part of the escapes.
    const struct {
        const char *text;
        const char *ascii;
    } cases[] = {
        {"Café", "Cafe"},
        {"Straße", "Strasse"},
        {"Œuvre", "OEuvre"},
        {"e\xcc\x81t\xc3\xa9", "ete"},              // decomposed e + combining acute
        {"Łódź – 5 °C", "Lodz - 5 degC"},
        {"a\xe2\x80\x8d" "b\xef\xbb\xbf" "c", "abc"}, // zero-width joiner and byte-order mark
        {"Ċ Ė İ Ō Ÿ", "C E I O Y"},                  // letters outside the table
        {"Москва", "Moskva"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AsciiTransliteration::asciiString(u8(c.text)), u8(c.ascii)) << c.text;
}

TEST(AsciiTransliteration, GreekBecomesLatinWithoutMarks)
{
    const QString athens = AsciiTransliteration::asciiString(u8("Αθήνα"));
    EXPECT_EQ(athens, u"Athena"_qs);
}

TEST(AsciiTransliteration, UntransliterableCharactersTakeThePlaceholderOrGo)
{
    // The emoji is one character stored as two UTF-16 units, so it must give one question mark,
    // not two. Without a placeholder it vanishes and both spaces around it stay.
    const QString text = u8("Hi 😀 there");
    EXPECT_EQ(AsciiTransliteration::asciiStringWithPlaceholder(text, u"?"_qs), u"Hi ? there"_qs);
    EXPECT_EQ(AsciiTransliteration::asciiString(text), u"Hi  there"_qs);
    // A lone surrogate is not a character at all.
    const QString lone = u"a"_qs + QChar(0xD83D) + u"b"_qs;
    EXPECT_EQ(AsciiTransliteration::asciiStringWithPlaceholder(lone, u"?"_qs), u"a?b"_qs);
}

TEST(AsciiTransliteration, MegabyteTextConverts)
{
    QString text;
    const QString chunk = u8("Grüße aus Köln, Москва 日本 😀 ");
    while (text.size() < 1024 * 1024)
        text += chunk;
    const QString ascii = AsciiTransliteration::asciiStringWithPlaceholder(text, u"?"_qs);
    EXPECT_TRUE(isPlainAscii(ascii));
    EXPECT_TRUE(ascii.startsWith(u"Grusse aus Koln, Moskva"_qs)) << ascii.left(60).toStdString();
}

TEST(AsciiTransliteration, WorksFromSeveralThreadsAtOnce)
{
    QList<QThread *> threads;
    // The list has its four elements before any thread starts, so each thread writes its own slot
    // and none makes the list grow.
    QList<QString> results(4);
    for (int i = 0; i < 4; ++i)
        threads << QThread::create([&results, i] {
            results[i] = AsciiTransliteration::asciiString(QString::fromUtf8("Ærøskøbing Αθήνα"));
        });
    for (QThread *thread : threads)
        thread->start();
    for (QThread *thread : threads) {
        // Waiting comes before the delete because a QThread must not be destroyed while it runs,
        // and before the results are read below.
        thread->wait();
        delete thread;
    }
    for (const QString &result : results)
        EXPECT_EQ(result, u"AEroskobing Athena"_qs);
}

TEST(AsciiTransliteration, ValidUtf8RefusesLoneSurrogates)
{
    EXPECT_TRUE(AsciiTransliteration::validUTF8(u8("Grüße 😀")));
    EXPECT_TRUE(AsciiTransliteration::validUTF8(QString()));
    EXPECT_FALSE(AsciiTransliteration::validUTF8(u"a"_qs + QChar(0xDC00)));
}
