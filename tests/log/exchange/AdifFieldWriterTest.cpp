/*
 * Checks the bytes that AdifFieldWriter produces, both through a QIODevice and by appending to a
 * QByteArray. The expectations spell out the whole output, since a field's declared length must
 * match the ASCII text that follows it and a blank closes the field. Where the exact text cannot
 * be given in advance, or where reading back is the point, AdifFieldTokenizer parses the output
 * again.
 */
#include "log/exchange/AdifFieldWriter.h"

#include "log/exchange/AdifFieldTokenizer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>

namespace {

// Gives the bytes of one field. The buffer has to be open before the writer gets it, because a
// closed QIODevice takes no data.
QByteArray written(const QString &tag, const QString &value)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    AdifFieldWriter::adifTagToFile(&buffer, tag, value);
    return buffer.data();
}

TEST(AdifFieldWriterTest, WritesTagLengthValueAndBlank)
{
    EXPECT_EQ(written(QStringLiteral("CALL"), QStringLiteral("N0CA")), QByteArray("<CALL:4>N0CA "));
    EXPECT_EQ(written(QStringLiteral("COMMENT"), QStringLiteral("tnx fer QSO 73 & gl")),
              QByteArray("<COMMENT:19>tnx fer QSO 73 & gl "));
}

TEST(AdifFieldWriterTest, ValuesAreWrittenInAsciiWithTheirByteLength)
{
    // The length counts what is written, not what came in: the ü takes two bytes in UTF-8, so the
    // name would be 7 bytes, but it goes out as a single u and the field says 6.
    EXPECT_EQ(written(QStringLiteral("NAME"), QStringLiteral("M\u00FCller")),
              QByteArray("<NAME:6>Muller "));
    EXPECT_EQ(written(QStringLiteral("QTH"), QStringLiteral("S\u00E3o Paulo")),
              QByteArray("<QTH:9>Sao Paulo "));
    // Whatever the conversion makes of other scripts, the output stays ASCII
    // and the length matches it.
    const QByteArray field = written(QStringLiteral("NAME"), QStringLiteral("\u041F\u0451\u0442\u0440 A"));
    for (char c : field)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    const QList<AdifFieldToken> tokens = AdifFieldTokenizer::tokens(QByteArrayView(field));
    // An empty result is allowed too. Otherwise the field is rebuilt from the token read back, so
    // a length that disagrees with the text fails here without the test fixing a transliteration.
    if (!field.isEmpty()) {
        ASSERT_EQ(tokens.size(), 1);
        EXPECT_EQ(field, "<NAME:" + QByteArray::number(tokens.at(0).data.size()) + ">"
                             + tokens.at(0).data.toLatin1() + " ");
    }
}

TEST(AdifFieldWriterTest, EmptyValuesAndMissingStreamsWriteNothing)
{
    EXPECT_TRUE(written(QStringLiteral("CALL"), QString()).isEmpty());
    // A value with nothing left once in ASCII (here a zero-width space).
    EXPECT_TRUE(written(QStringLiteral("NAME"), QStringLiteral("\u200B")).isEmpty());
    // There is nothing to compare for a null device; the two calls pass by returning.
    AdifFieldWriter::adifTagToFile(nullptr, QStringLiteral("CALL"), QStringLiteral("N0CA"));
    AdifFieldWriter::addADIFHeader(nullptr);
}

TEST(AdifFieldWriterTest, HeaderEndsWithVersionFieldAndEndOfHeader)
{
    QByteArray header;
    AdifFieldWriter::appendHeader(header, QStringLiteral("1.2.3"));
    EXPECT_EQ(header, QByteArray("This ADIF file was created by Vellumar\n"
                                 "<PROGRAMID:8>Vellumar <PROGRAMVERSION:5>1.2.3 <ADIF_VER:5>3.1.7 "
                                 "\n<EOH>\n\n"));

    // An empty version drops the whole PROGRAMVERSION field instead of writing one with length 0.
    QByteArray withoutVersion;
    AdifFieldWriter::appendHeader(withoutVersion, QString());
    EXPECT_EQ(withoutVersion, QByteArray("This ADIF file was created by Vellumar\n"
                                         "<PROGRAMID:8>Vellumar <ADIF_VER:5>3.1.7 \n<EOH>\n\n"));
}

TEST(AdifFieldWriterTest, HeaderTakesTheApplicationVersion)
{
    // The application version belongs to the whole process, so it is put back before the
    // expectation for the tests that run later.
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("4.5"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    AdifFieldWriter::addADIFHeader(&buffer);
    QCoreApplication::setApplicationVersion(saved);
    EXPECT_TRUE(buffer.data().contains("<PROGRAMVERSION:3>4.5 <ADIF_VER:5>3.1.7 \n<EOH>\n\n"));
}

TEST(AdifFieldWriterTest, WrittenFieldsReadBack)
{
    QByteArray record;
    AdifFieldWriter::appendField(record, "CALL", QStringLiteral("N0CA"));
    // The value holds the characters that delimit a tag. It survives only if the reader takes the
    // declared 13 bytes as they are and does not look for the next "<".
    AdifFieldWriter::appendField(record, "COMMENT", QStringLiteral("<odd> text: 5"));
    record.append("<EOR>\n");
    const QList<AdifFieldToken> tokens = AdifFieldTokenizer::tokens(QByteArrayView(record));
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_EQ(tokens.at(1).tag, QStringLiteral("COMMENT"));
    EXPECT_EQ(tokens.at(1).data, QStringLiteral("<odd> text: 5"));
}

} // namespace
