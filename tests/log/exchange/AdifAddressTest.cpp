/*
 * Checks the address text that AdifAddress writes and reads, whose five lines hold name and call,
 * street, city, state with postal code, and country. Encoding fills every position even when a
 * value is missing, because decoding goes by position. The decoding tests pass text in and read
 * the contact's fields back: the number of lines, or of comma-separated parts in a single line,
 * picks the layout, and the layout decides which existing values survive.
 */
#include "log/exchange/AdifAddress.h"

#include "records/QSOObject.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

QSOObject addressedEntry()
{
    QSOObject qso;
    qso.setFirst_name(QStringLiteral("Hiram"));
    qso.setLast_name(QStringLiteral("Maxim"));
    qso.setCall(QStringLiteral("W1AW"));
    qso.setStreet(QStringLiteral("225 Main St"));
    qso.setCity(QStringLiteral("Newington"));
    qso.setState(QStringLiteral("CT"));
    qso.setZip(QStringLiteral("06111"));
    qso.setPostal_country(QStringLiteral("USA"));
    return qso;
}

TEST(AdifAddressTest, EncodesFiveLinesSeparatedByCrLf)
{
    QSOObject qso = addressedEntry();
    // ext_val_3 is still empty here, so the fourth line takes its CT from the state.
    EXPECT_EQ(AdifAddress::encodeAdifAddress(&qso),
              QStringLiteral("Hiram Maxim, W1AW\r\n225 Main St\r\nNewington\r\nCT 06111\r\nUSA"));
    // The postal state wins over the state.
    qso.setExt_val_3(QStringLiteral("Connecticut"));
    EXPECT_TRUE(AdifAddress::encodeAdifAddress(&qso).contains(QStringLiteral("\r\nConnecticut 06111\r\n")));
}

TEST(AdifAddressTest, EmptyLinesStayInPlace)
{
    QSOObject named;
    named.setFirst_name(QStringLiteral("Ann"));
    named.setCall(QStringLiteral("K1AB"));
    // Without a last name no blank is left before the comma, and four separators still mark out
    // five lines.
    EXPECT_EQ(AdifAddress::encodeAdifAddress(&named), QStringLiteral("Ann, K1AB\r\n\r\n\r\n\r\n"));
    QSOObject blank;
    EXPECT_EQ(AdifAddress::encodeAdifAddress(&blank), QStringLiteral("\r\n\r\n\r\n\r\n"));

    LogCapture log;
    // A null contact gives empty text, not the four separators of a blank one. The capture has to
    // exist before this call to see its message.
    EXPECT_EQ(AdifAddress::encodeAdifAddress(nullptr), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("encodeAdifAddress:qso is nil")));
}

TEST(AdifAddressTest, WrittenAddressDecodesBack)
{
    const QSOObject source = addressedEntry();
    QSOObject target;
    AdifAddress::decodeAdifAddress(AdifAddress::encodeAdifAddress(&source), &target);
    EXPECT_EQ(target.street(), QStringLiteral("225 Main St"));
    EXPECT_EQ(target.city(), QStringLiteral("Newington"));
    // Only the state was set in the source, yet the decoded CT lands in both state fields.
    EXPECT_EQ(target.ext_val_3(), QStringLiteral("CT"));
    EXPECT_EQ(target.state(), QStringLiteral("CT"));
    EXPECT_EQ(target.zip(), QStringLiteral("06111"));
    EXPECT_EQ(target.postal_country(), QStringLiteral("USA"));
    // The name line is not read back, so a decoded address cannot rename the contact.
    EXPECT_EQ(target.first_name(), QString());
}

TEST(AdifAddressTest, ExistingValuesAreKeptWhereTheLinesSaySo)
{
    QSOObject qso;
    qso.setState(QStringLiteral("Conn."));
    qso.setCity(QStringLiteral("Hartford"));
    qso.setPostal_country(QStringLiteral("United States"));
    // Bare line feeds work as well as CR LF, and the final one does not count as a sixth line.
    // ext_val_3 starts out empty, so it is filled while the older state stays.
    AdifAddress::decodeAdifAddress(QStringLiteral("A\nB St\nNewington\nCT 06111\nUSA\n"), &qso);
    EXPECT_EQ(qso.street(), QStringLiteral("B St"));
    EXPECT_EQ(qso.city(), QStringLiteral("Hartford"));
    EXPECT_EQ(qso.state(), QStringLiteral("Conn."));
    EXPECT_EQ(qso.ext_val_3(), QStringLiteral("CT"));
    EXPECT_EQ(qso.postal_country(), QStringLiteral("United States"));

    // A state line without a postal code replaces both states.
    AdifAddress::decodeAdifAddress(QStringLiteral("A\nB St\nC\nMA\nUSA"), &qso);
    EXPECT_EQ(qso.state(), QStringLiteral("MA"));
    EXPECT_EQ(qso.ext_val_3(), QStringLiteral("MA"));

    // An empty state line leaves the states alone.
    AdifAddress::decodeAdifAddress(QStringLiteral("A\r\nB St\r\nC\r\n\r\nUSA"), &qso);
    EXPECT_EQ(qso.state(), QStringLiteral("MA"));
    EXPECT_EQ(qso.ext_val_3(), QStringLiteral("MA"));
}

TEST(AdifAddressTest, FourLinesHoldStreetCityAndCountry)
{
    QSOObject qso;
    qso.setCity(QStringLiteral("Old"));
    AdifAddress::decodeAdifAddress(QStringLiteral("Name\r\nStreet 1\r\nTown\r\nGermany\r\n"), &qso);
    EXPECT_EQ(qso.street(), QStringLiteral("Street 1"));
    // Unlike the five-line form above, four lines replace a city that is already set.
    EXPECT_EQ(qso.city(), QStringLiteral("Town"));
    EXPECT_EQ(qso.postal_country(), QStringLiteral("Germany"));
    EXPECT_EQ(qso.zip(), QString());
}

TEST(AdifAddressTest, OneLineWithCommasKeepsTheBlanks)
{
    QSOObject qso;
    AdifAddress::decodeAdifAddress(QStringLiteral("Ann,1 Elm St, Springfield, MA 01101, USA"), &qso);
    EXPECT_EQ(qso.street(), QStringLiteral("1 Elm St"));
    EXPECT_EQ(qso.city(), QStringLiteral(" Springfield"));
    EXPECT_EQ(qso.ext_val_3(), QString());
    // The fourth part is " MA 01101" with its leading blank. The split falls on that first blank,
    // which leaves an empty state and puts the rest in the postal code.
    EXPECT_EQ(qso.zip(), QStringLiteral("MA 01101"));
    EXPECT_EQ(qso.postal_country(), QStringLiteral(" USA"));
}

TEST(AdifAddressTest, OtherShapesChangeNothing)
{
    for (const QString &text : {QStringLiteral("a\nb\nc"), QStringLiteral("a\nb\nc\nd\ne\nf"),
                                QStringLiteral("single line"), QString()}) {
        QSOObject qso;
        AdifAddress::decodeAdifAddress(text, &qso);
        EXPECT_EQ(qso.street(), QString()) << text.toStdString();
        EXPECT_EQ(qso.city(), QString()) << text.toStdString();
    }
    // Four lines would be decoded, so the null target alone must make this call do nothing.
    AdifAddress::decodeAdifAddress(QStringLiteral("a\nb\nc\nd"), nullptr);
}

} // namespace
