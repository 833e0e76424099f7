// The texts of the UDP text broadcast and the contest-logger documents, as
// their listeners read them.

#include "integration/broadcast/N1mmXmlDocuments.h"
#include "integration/broadcast/UdpTextMessages.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

#include <QDomDocument>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// The Z makes the ISO parser read the text as UTC. Without it the time would be local, and the
// expected texts would depend on the machine's time zone.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text) + QLatin1Char('Z'), Qt::ISODate);
}

// The text of each child of the document's root, by element name; the
// names in document order.
struct Document
{
    QString root;
    // Kept beside the hash because QHash has no order. An element that occurs twice is listed
    // twice here, while the hash keeps its last text.
    QStringList names;
    QHash<QString, QString> texts;
    QString declaration;
};

Document parsed(const QByteArray &xml)
{
    Document result;
    QDomDocument document;
    // The cast also serves a result type that converts to bool only explicitly. Broken XML marks
    // the test as failed but still returns a document, whose empty root and lists fail the later
    // checks without a crash.
    EXPECT_TRUE(bool(document.setContent(xml))) << xml.constData();
    result.root = document.documentElement().tagName();
    for (QDomElement child = document.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        result.names.append(child.tagName());
        result.texts.insert(child.tagName(), child.text());
    }
    // Cut from the raw bytes, so the declaration is compared exactly as written. This relies on a
    // line break right after it.
    result.declaration = QString::fromUtf8(xml.left(xml.indexOf('\n')));
    return result;
}

// A contact with its receive and transmit frequencies 2 kHz apart, so that swapping them would
// show. A key of 0 builds the record without one; the contact document needs a real key for its
// ID.
QSOObject contact(qint64 primaryKey = 0)
{
    QSOObject qso = primaryKey ? QSOObject(primaryKey, nullptr) : QSOObject();
    qso.setCall(QStringLiteral("DL1ABC"));
    qso.setRx_frequency(14.074);
    qso.setTx_frequency(14.076);
    qso.setBand_rx(QStringLiteral("20m"));
    qso.setBand_tx(QStringLiteral("20m"));
    qso.setMode(QStringLiteral("FT8"));
    qso.setPower(100);
    qso.setDxcc_id(230);
    qso.setQso_done(utc("2024-03-01T18:04:00"));
    qso.setDxcc_country(QStringLiteral("Fed. Rep. of Germany"));
    return qso;
}

} // namespace

TEST(UdpTextMessages, RadioReportWritesPowerShortestAndSixDecimalsOnlyWithTheOneHertzDigit)
{
    // The operator's locale never reaches the numbers.
    const QLocale before;
    // German writes a decimal comma, so a number formatted by locale would differ from the
    // expected text. The default holds for the whole process and is put back at the end for the
    // tests that follow.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(UdpTextMessages::radioReport(14.074, 14.0741, QStringLiteral("20m"), QStringLiteral("USB"), 100, false),
              QStringLiteral("Radio Report:RxMHz:14.07400, TxMHz:14.07410, Band:20m, Mode:USB, Power:100"));
    // The flag turns five decimals into six, and the seventh is rounded: 7.0123456 becomes
    // 7.012346. The power keeps just the digits it needs, 5.5 here and 100 above.
    EXPECT_EQ(UdpTextMessages::radioReport(7.0123456, 7.0123456, QStringLiteral("40m"), QStringLiteral("CW"), 5.5, true),
              QStringLiteral("Radio Report:RxMHz:7.012346, TxMHz:7.012346, Band:40m, Mode:CW, Power:5.5"));
    QLocale::setDefault(before);
}

TEST(UdpTextMessages, SpotsWithoutSplitSendEqualFrequenciesAndValuesGoOutUnescaped)
{
    DXSpotObject spot;
    spot.megahertz = 14.025;
    spot.band = QStringLiteral("20m");
    spot.mode = QStringLiteral("CW");
    EXPECT_EQ(UdpTextMessages::spotTune(spot),
              QStringLiteral("SpotTune:RxMHz:14.02500, TxMHz:14.02500, Band:20m, Mode:CW"));
    // Until this is set, the transmit frequency repeats the spot's own. Afterwards 14.0301 goes
    // out as 14.03010.
    spot.qsx_megahertz = 14.0301;
    EXPECT_EQ(UdpTextMessages::spotTune(spot),
              QStringLiteral("SpotTune:RxMHz:14.02500, TxMHz:14.03010, Band:20m, Mode:CW"));
    // The null country text is printed as (null). The comma inside the comment is sent as it is,
    // although commas also part the fields.
    EXPECT_EQ(UdpTextMessages::spotReport(14.025, 14.025, QStringLiteral("20m"), QStringLiteral("CW"),
                                          QStringLiteral("K1ABC"), QStringLiteral("W3LPL"), QString(),
                                          QStringLiteral("up 5, QRX")),
              QStringLiteral("Spot Report:RxMHz:14.02500, TxMHz:14.02500, Band:20m, Mode:CW, Call:K1ABC, "
                             "dxcc_string:(null), Spotter:W3LPL, Comment:up 5, QRX"));
}

TEST(UdpTextMessages, LogReportPrintsMissingTextsAsNullAndTheEndAsADateDescription)
{
    QSOObject qso = contact();
    // A text set to null prints as (null), while grid, satellite and state, which are never set
    // here, print as empty. The power has three decimals in this report, unlike in the radio
    // report.
    qso.setCity(QString());
    qso.setLast_name(QString());
    qso.setFirst_name(QStringLiteral("Hans"));
    EXPECT_EQ(UdpTextMessages::logReport(qso),
              QStringLiteral("Log Report:Call:DL1ABC, RxMHz:14.07400, TxMHz:14.07600, Band:20m, TxBand:20m, Mode:FT8, "
                             "Power:100.000, Grid:, Sat:, dxcc_num:230, logged_time:2024-03-01 18:04:00 "
                             "+0000, dxcc_string:Fed. Rep. of Germany, city:(null), state:, first_name:Hans, "
                             "last_name:(null)"));
}

TEST(UdpTextMessages, RotorAndLookupReports)
{
    EXPECT_EQ(UdpTextMessages::rotorStatusReport(QStringLiteral("Immediate Stop")),
              QStringLiteral("Rotor Report:Status:Immediate Stop"));
    // 45.25 is exact in binary, so rounding to one decimal is a true tie and goes to the even
    // digit, 45.2. In the report below, the double nearest to 12.345 lies slightly above it and
    // gives 12.35.
    EXPECT_EQ(UdpTextMessages::rotorReport(45.25, true, 6543.21),
              QStringLiteral("Rotor Report:Bearing:45.2, LongPath:1, Distance:6543.2"));
    EXPECT_EQ(UdpTextMessages::azElRotorReport(180, 12.345),
              QStringLiteral("AzEl Rotor Report:Azimuth:180.00, Elevation:12.35"));

    DXSpotObject spot;
    spot.combinedCallsign = QStringLiteral("VP8/G3XYZ");
    spot.megahertz = 7.0235;
    spot.band = QStringLiteral("40m");
    spot.mode = QStringLiteral("CW");
    spot.dxcc_id = 240;
    spot.dxcc_country = QStringLiteral("South Shetland Islands");
    spot.spotBearing = 213.04;
    // The spot has no log record yet, so city, state and both names are all (null).
    EXPECT_EQ(UdpTextMessages::lookupReport(spot),
              QStringLiteral("Lookup Report:Call:VP8/G3XYZ, RxMHz:7.02350, Band:40m, Mode:CW, dxcc_num:240, "
                             "dxcc_string:South Shetland Islands, Bearing:213.0, city:(null), state:(null), "
                             "first_name:(null), last_name:(null)"));
    // With a record its own texts are used: the untouched state and first name are empty, and the
    // last name set to null still prints as (null).
    spot.spot_qso = std::make_shared<QSOObject>();
    spot.spot_qso->setCity(QStringLiteral("Base"));
    spot.spot_qso->setLast_name(QString());
    EXPECT_TRUE(UdpTextMessages::lookupReport(spot).endsWith(
        QStringLiteral("city:Base, state:, first_name:, last_name:(null)")));
}

TEST(UdpTextMessages, EnvelopeNumbersWithEightDigitsAndKeepsTheNameWhole)
{
    EXPECT_EQ(UdpTextMessages::envelope(1, QStringLiteral("shack pc"), QStringLiteral("Rotor Report:Status:x")),
              QByteArray("00000001 shack pc [Rotor Report:Status:x]"));
    // Eight digits are the least width and no limit: 1 is padded to 00000001, while a number of
    // nine digits keeps them all.
    EXPECT_EQ(UdpTextMessages::envelope(123456789, QStringLiteral("pc"), QStringLiteral("m")),
              QByteArray("123456789 pc [m]"));
}

TEST(N1mmXmlDocuments, RadioInfoCutsFrequenciesToTensOfHertzAndLeavesZeroesOut)
{
    // Frequencies count in tens of hertz, so 14.074 MHz is 1407400. 14.0000051 MHz is 1400000.51
    // and is cut to 1400000, not rounded up.
    Document info = parsed(N1mmXmlDocuments::composeN1mmRadioXml(QStringLiteral("USB"), QStringLiteral("shack"),
                                                                 QStringLiteral("N0CALL"), 14.074, 14.0000051));
    EXPECT_EQ(info.root, QStringLiteral("RadioInfo"));
    EXPECT_EQ(info.names, QStringList({"app", "Freq", "TXFreq", "Mode", "StationName", "OpCall", "RadioNr"}));
    EXPECT_EQ(info.texts.value("app"), QStringLiteral("Vellumar"));
    EXPECT_EQ(info.texts.value("Freq"), QStringLiteral("1407400"));
    EXPECT_EQ(info.texts.value("TXFreq"), QStringLiteral("1400000"));
    EXPECT_EQ(info.declaration, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // Null texts and zero frequencies leave their elements out altogether; the program name and
    // radio number remain.
    info = parsed(N1mmXmlDocuments::composeN1mmRadioXml(QString(), QString(), QString(), 0, 0));
    EXPECT_EQ(info.names, QStringList({"app", "RadioNr"}));
}

TEST(N1mmXmlDocuments, SpotHasItsTimeOnlyWhenGiven)
{
    // The frequency is in kilohertz with one decimal here, so 14.074 MHz reads 14074.0. The angle
    // brackets and ampersand in the comment must come back unchanged after parsing, which needs
    // them escaped in the document.
    Document spot = parsed(N1mmXmlDocuments::spotXml(QStringLiteral("shack"), QStringLiteral("K1ABC"), 14.074,
                                                     QStringLiteral("W3LPL"), QStringLiteral("CQ <NA> & EU"),
                                                     utc("2024-03-01T18:04:05")));
    EXPECT_EQ(spot.names, QStringList({"StationName", "dxcall", "frequency", "spottercall", "comment", "action",
                                       "status", "timestamp"}));
    EXPECT_EQ(spot.texts.value("frequency"), QStringLiteral("14074.0"));
    EXPECT_EQ(spot.texts.value("comment"), QStringLiteral("CQ <NA> & EU"));
    EXPECT_EQ(spot.texts.value("timestamp"), QStringLiteral("2024-03-01 18:04:05"));
    EXPECT_EQ(spot.declaration, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));

    // The null time leaves the timestamp out, and a frequency of 0 goes the same way, while action
    // and status stay.
    spot = parsed(N1mmXmlDocuments::spotXml(QString(), QStringLiteral("K1ABC"), 0, QString(), QString(), QDateTime()));
    EXPECT_EQ(spot.names, QStringList({"dxcall", "action", "status"}));
}

TEST(N1mmXmlDocuments, ContactInfoRoundsFrequenciesAndNumbersTheRecordInHex)
{
    // 42 is 2a in hexadecimal, and the ID is filled with zeros to 32 digits.
    QSOObject qso = contact(42);
    // The same frequency as in the radio test, 1400000.51 tens of hertz, but this document rounds
    // it to 1400001.
    qso.setRx_frequency(14.0000051);
    // No first name is set, and the space between the two names stays, so the element reads "
    // Smith".
    qso.setLast_name(QStringLiteral("Smith"));
    // XML 1.0 does not allow these control characters. Nothing of the comment is left without
    // them, so the expected names hold no comment element.
    qso.setComments(QStringLiteral("\x01\x02"));
    qso.setMy_call(QStringLiteral("N0CALL"));
    Document info = parsed(N1mmXmlDocuments::contactInfoXml(qso));
    EXPECT_EQ(info.root, QStringLiteral("contactinfo"));
    EXPECT_EQ(info.names, QStringList({"timestamp", "mycall", "Mode", "band", "txfreq", "rxfreq", "power", "call",
                                       "name", "ID"}));
    EXPECT_EQ(info.texts.value("timestamp"), QStringLiteral("2024-03-01 18:04:00"));
    EXPECT_EQ(info.texts.value("band"), QStringLiteral("14.0"));
    EXPECT_EQ(info.texts.value("txfreq"), QStringLiteral("1407600"));
    EXPECT_EQ(info.texts.value("rxfreq"), QStringLiteral("1400001"));
    EXPECT_EQ(info.texts.value("power"), QStringLiteral("100.0"));
    EXPECT_EQ(info.texts.value("name"), QStringLiteral(" Smith"));
    EXPECT_EQ(info.texts.value("ID"), QStringLiteral("0000000000000000000000000000002a"));

    qso.setRx_frequency(14.074);
    // The band element goes together with the transmit frequency, even though the record still has
    // its transmit band of 20m. The receive frequency is written regardless.
    qso.setTx_frequency(0);
    info = parsed(N1mmXmlDocuments::contactInfoXml(qso));
    EXPECT_FALSE(info.names.contains("band"));
    EXPECT_FALSE(info.names.contains("txfreq"));
    EXPECT_EQ(info.texts.value("rxfreq"), QStringLiteral("1407400"));
}
