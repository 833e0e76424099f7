/*
 * Pins down how an interner shares texts between equal byte strings. Sharing is checked by
 * comparing pointers, so equal bytes must lead to the same object and not merely to equal text.
 * Where nothing may be kept, because the interner is full or the value is too long, sharedText
 * answers null while text still gives the right string.
 */
#include "log/store/QSOTextInterner.h"
#include "records/QSOSharedText.h"

#include <gtest/gtest.h>

namespace {

QByteArray valueNumber(int number)
{
    return QByteArray("VALUE-") + QByteArray::number(number);
}

// Equal bytes give the one shared text however many values came between
// (the table grows several times here), and new bytes are only kept while
// there is room.
TEST(QSOTextInterner, EqualValuesShareOneTextUpToTheLimit)
{
    QSOTextInterner interner(20000);
    std::vector<const QSOSharedText *> first;
    for (int number = 0; number < 20000; ++number) {
        const QByteArray bytes = valueNumber(number);
        first.push_back(interner.sharedText(bytes.constData(), int(bytes.size())));
        ASSERT_NE(first.back(), nullptr);
    }
    EXPECT_EQ(interner.size(), 20000);
    // Steps of 97 sample the whole range, from 0 to 19982, so texts added before and after the
    // table grew are both looked up again.
    for (int number = 0; number < 20000; number += 97) {
        const QByteArray bytes = valueNumber(number);
        EXPECT_EQ(interner.sharedText(bytes.constData(), int(bytes.size())), first[size_t(number)]);
        EXPECT_EQ(interner.knownText(bytes.constData(), int(bytes.size())), first[size_t(number)]);
        EXPECT_EQ(first[size_t(number)]->text(), QString::fromLatin1(bytes));
    }
    // Numbers 0 to 19999 filled all 20000 places, so this is the first value that finds no room.
    const QByteArray past = valueNumber(20000);
    EXPECT_EQ(interner.knownText(past.constData(), int(past.size())), nullptr);
    EXPECT_EQ(interner.sharedText(past.constData(), int(past.size())), nullptr);
    EXPECT_EQ(interner.text(past.constData(), int(past.size())), QStringLiteral("VALUE-20000"));
    EXPECT_EQ(interner.size(), 20000);
}

TEST(QSOTextInterner, LongValuesAndPrefixesAreKeptApart)
{
    QSOTextInterner interner;
    // One byte over the longest length that is kept.
    const QByteArray longValue(QSOTextInterner::maxInternedLength + 1, 'x');
    EXPECT_EQ(interner.sharedText(longValue.constData(), int(longValue.size())), nullptr);
    EXPECT_EQ(interner.text(longValue.constData(), int(longValue.size())), QString::fromLatin1(longValue));
    // Values that differ only past eight bytes, or only in length.
    const QSOSharedText *a = interner.sharedText("ABCDEFGHIJ", 10);
    const QSOSharedText *b = interner.sharedText("ABCDEFGHIK", 10);
    const QSOSharedText *c = interner.sharedText("ABCDEFGHI", 9);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(interner.text("ABCDEFGHIK", 10), QStringLiteral("ABCDEFGHIK"));
    // The length is in bytes: in UTF-8 the ü takes two, so 8 is passed for 7 letters.
    EXPECT_EQ(interner.text("München", int(qstrlen("München"))), QStringLiteral("München"));
    // The two ten-letter values, the nine-letter one and München, which text() added. The long
    // value took no place, and asking for ABCDEFGHIK again added none.
    EXPECT_EQ(interner.size(), 4);
}

} // namespace
