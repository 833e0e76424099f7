/*
 * Checks the two halves of a printed label: where it lies on the sheet and what text it carries. A
 * sheet is built from a title giving rows by columns, a paper name and two margins in inches, and
 * everything else is worked out from these. The texts are built from one contact, either as lines
 * for display or as a single line of tab-separated or quoted comma-separated columns for export.
 */
#include "awards/qsl/LabelSheet.h"
#include "awards/qsl/LabelText.h"

#include <gtest/gtest.h>

#include <QTimeZone>

TEST(LabelLayoutTest, LetterSevenByTwoPlacesTheLabelsBetweenTheMargins)
{
    const LabelSheet sheet(QStringLiteral("7x2"), QStringLiteral("US Letter"), 0.15, 0.5);
    // The outer margin is twice the X margin and the gap between columns is one X margin, so a
    // label is (8.5 - 2 × 0.3 - 0.15) / 2 = 3.875 wide. Rows have no gap: (11 - 2 × 0.5) / 7 is
    // about 1.4286.
    EXPECT_DOUBLE_EQ(sheet.labelWidth(), 3.875);
    EXPECT_NEAR(sheet.labelHeight(), 1.4286, 1e-4);
    EXPECT_DOUBLE_EQ(sheet.labelRect(0).left(), 0.3);
    EXPECT_DOUBLE_EQ(sheet.labelRect(1).left(), 0.3 + 3.875 + 0.15);
    // Labels run across before they run down, so on two columns index 2 starts the second row.
    EXPECT_DOUBLE_EQ(sheet.labelRect(2).top(), 0.5 + sheet.labelHeight());
    EXPECT_EQ(sheet.xMarginText(), QStringLiteral("X margin 0.15 in."));
    EXPECT_EQ(sheet.pageCount(0), 0);
    EXPECT_EQ(sheet.pageCount(14), 1);
    // Pages are rounded up: the fifteenth label needs a second sheet of 14.
    EXPECT_EQ(sheet.pageCount(15), 2);

    const LabelSheet a4(QStringLiteral("10x3"), QStringLiteral("A4"), 0.15, 0.5);
    // Only the text changes to centimetres on A4 (0.15 × 2.54 = 0.381); sizes such as the paper
    // width stay in inches.
    EXPECT_EQ(a4.xMarginText(), QStringLiteral("X margin 0.381 cm."));
    EXPECT_EQ(a4.yMarginText(), QStringLiteral("Y margin 1.27 cm."));
    EXPECT_DOUBLE_EQ(a4.paperWidth(), 8.3);
    EXPECT_EQ(a4.labelsPerPage(), 30);
    // A title that cannot be read falls back to 14 labels, as many as 7x2 gives.
    EXPECT_EQ(LabelSheet(QStringLiteral("nonsense"), {}, 0.15, 0.5).labelsPerPage(), 14);
}

TEST(LabelLayoutTest, LabelTextsCutLongNamesByFormat)
{
    QSOObject qso;
    qso.setCall(QStringLiteral("W1AW"));
    qso.setFirst_name(QStringLiteral("Bartholomew"));
    qso.setLast_name(QStringLiteral("Smith"));
    qso.setStreet(QStringLiteral("225 Main St"));
    qso.setCity(QStringLiteral("Newington"));
    qso.setExt_val_3(QStringLiteral("CT"));
    qso.setZip(QStringLiteral("06111"));
    qso.setPostal_country(QStringLiteral("USA"));
    // With the call sign on the line, the eleven-letter first name is cut to ten; without it the
    // name stays whole.
    EXPECT_EQ(LabelText::displayString(qso, LabelText::Format::Addresses, false),
              QStringLiteral("Bartholome Smith (W1AW)\n225 Main St\nNewington CT 06111\nUSA"));
    EXPECT_EQ(LabelText::displayString(qso, LabelText::Format::AddressesNoCall, false),
              QStringLiteral("Bartholomew Smith\n225 Main St\nNewington CT 06111\nUSA"));
    EXPECT_EQ(LabelText::displayString(qso, LabelText::Format::None, false), QString());
    EXPECT_EQ(LabelText::exportLine(qso, LabelText::Format::Addresses, false, false),
              QStringLiteral("Bartholome Smith (W1AW)\t225 Main St\tNewington CT 06111\tUSA"));
    EXPECT_EQ(LabelText::exportLine(qso, LabelText::Format::AddressesNoCall, false, true),
              QStringLiteral("\"Bartholomew Smith\",\"225 Main St\",\"Newington CT 06111\",\"USA\""));

    // What would break the columns is escaped.
    qso.setStreet(QStringLiteral("The \"Old\" Mill\tUnit 2"));
    // Inside quotes a quotation mark is doubled and a tab may stay. Without quotes, as checked
    // next, the tab turns into a space because it would start a new column.
    EXPECT_EQ(LabelText::exportLine(qso, LabelText::Format::AddressesNoCall, false, true).section(QLatin1Char(','), 1, 1),
              QStringLiteral("\"The \"\"Old\"\" Mill\tUnit 2\""));
    EXPECT_EQ(LabelText::exportLine(qso, LabelText::Format::AddressesNoCall, false, false).section(QLatin1Char('\t'), 1, 1),
              QStringLiteral("The \"Old\" Mill Unit 2"));
}

TEST(LabelLayoutTest, QsoDetailsShowBandOrFrequencyAndBothBandsForSatellites)
{
    QSOObject qso;
    qso.setCall(QStringLiteral("G3ABC"));
    qso.setQso_start(QDateTime(QDate(2024, 3, 1), QTime(13, 45), QTimeZone::utc()));
    qso.setBand_rx(QStringLiteral("20M"));
    // Set from the start but absent from the texts until a satellite is named.
    qso.setBand_tx(QStringLiteral("2M"));
    qso.setMode(QStringLiteral("SSB"));
    qso.setRx_frequency(14.2);
    qso.setRst_sent(QStringLiteral("59"));
    qso.setRst_received(QStringLiteral("57"));
    EXPECT_EQ(LabelText::displayString(qso, LabelText::Format::QsoDetails, true),
              QStringLiteral("Confirming QSO: G3ABC\n2024-03-01 13:45 UTC\nMHz: 14.20000 Mode: SSB\nRST Sent: 59 Rcvd: 57"));
    EXPECT_EQ(LabelText::exportLine(qso, LabelText::Format::QsoDetails, true, false),
              QStringLiteral("Confirming QSO: G3ABC\t2024-03-01 13:45 UTC\tMhz: 14.20000 Mode: SSB\tRST Sent: 59 Rcvd: 57"));
    EXPECT_EQ(LabelText::exportLine(qso, LabelText::Format::QsoDetails, false, true),
              QStringLiteral("\"Confirming QSO: G3ABC\",\"2024-03-01 13:45 UTC\",\"Band: 20M    Mode: SSB\",\"RST Sent: 59 Rcvd: 57\""));
    qso.setSatellite(QStringLiteral("AO-91"));
    // A satellite contact shows receive and transmit bands even though the frequency was asked
    // for.
    EXPECT_EQ(LabelText::displayString(qso, LabelText::Format::QsoDetails, true).section(QLatin1Char('\n'), 0, 2),
              QStringLiteral("Confirming QSO: G3ABC on AO-91\n2024-03-01 13:45 UTC\nBand: 20M/2M Mode: SSB"));
}
