/*
 * Checks how a contact record becomes text: as table cells, as export fields and as whole export
 * lines. Cells and fields are read by column identifier, with a flag choosing kilometres or miles,
 * and the line builder joins and escapes the fields of a list of columns. The list of columns is
 * itself checked for size, default visibility, preference keys and titles.
 */
#include "awards/report/ReportColumns.h"
#include "awards/report/ReportExport.h"
#include "awards/report/ReportFields.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

// Leaves the end time and distance unset, because the cell test expects blanks for them before it
// sets a distance.
QSORecord contact()
{
    QSORecord qso = makeQSORecord(QSOObject());
    qso->setCall(QStringLiteral("VK2ABC"));
    qso->setMode(QStringLiteral("FT8"));
    qso->setRx_frequency(14.074);
    qso->setLatitude(-33.86882);
    qso->setDxcc_id(1);
    qso->setQso_start(QDateTime(QDate(2024, 3, 1), QTime(13, 45), QTimeZone::utc()));
    return qso;
}

} // namespace

TEST(ReportFieldsTest, CellsShowTheRecordsFieldsAndTheReportsExceptions)
{
    QSORecord qso = contact();
    EXPECT_EQ(ReportFields::cellValue(*qso, QStringLiteral("call"), true).toString(), QStringLiteral("VK2ABC"));
    EXPECT_EQ(ReportFields::cellValue(*qso, QStringLiteral("qso_start"), true).toString(),
              QStringLiteral("2024-03-01 13:45:00"));
    EXPECT_EQ(ReportFields::cellValue(*qso, QStringLiteral("qso_done"), true).toString(), QString());
    EXPECT_EQ(ReportFields::cellValue(*qso, QStringLiteral("rx_frequency"), true).typeId(), QMetaType::Double);
    EXPECT_EQ(ReportFields::cellValue(*qso, QStringLiteral("dxcc_id"), true).toInt(), 1);
    EXPECT_EQ(ReportFields::cellValue(*qso, QStringLiteral("distance"), true).toString(), QString());
    // isValid() is asked because an invalid QVariant also converts to an empty string, so
    // toString() could not tell the two apart.
    EXPECT_FALSE(ReportFields::cellValue(*qso, QStringLiteral("imageURLString"), true).isValid());
    qso->setExt_val_3(QStringLiteral("NSW"));
    EXPECT_EQ(ReportFields::cellValue(*qso, QStringLiteral("postal_state"), true).toString(), QStringLiteral("NSW"));

    qso->setDistance(1000);
    EXPECT_EQ(ReportFields::cellValue(*qso, QStringLiteral("distance"), true).toString(), QStringLiteral("1000.0"));
    // Distance is held in kilometres and scaled only for output: 1000 km times 0.621371 is
    // 621.371, shown with one decimal as 621.4.
    EXPECT_EQ(ReportFields::cellValue(*qso, QStringLiteral("distance"), false).toString(), QStringLiteral("621.4"));
}

TEST(ReportFieldsTest, ColumnsShowByDefaultButTheRareOnes)
{
    EXPECT_EQ(ReportColumns::identifiers().size(), 58);
    QStringList hidden;
    for (const QString &id : ReportColumns::identifiers()) {
        if (!ReportColumns::shownByDefault(id))
            hidden.append(id);
    }
    // The comparison depends on order too: the hidden columns must come out in the sequence
    // identifiers() gives them.
    EXPECT_EQ(hidden, QStringList({QStringLiteral("sig"), QStringLiteral("my_sig"), QStringLiteral("my_county"),
                                   QStringLiteral("my_state"), QStringLiteral("postal_state")}));
    EXPECT_EQ(ReportColumns::preferenceKey(QStringLiteral("qso_start")),
              QStringLiteral("report_column_qso_start_button"));
    // Every column has a title of its own, none a raw identifier.
    for (const QString &id : ReportColumns::identifiers()) {
        const QString title = ReportColumns::title(id);
        EXPECT_FALSE(title.contains(QLatin1Char('_'))) << id.toStdString();
        EXPECT_NE(title, id) << id.toStdString();
    }
}

TEST(ReportFieldsTest, ExportedFieldsKeepTheirFormats)
{
    struct Case
    {
        const char *column;
        std::function<void(QSOObject &)> set;
        bool km;
        const char *expected;
    };
    // The format depends on the column: dxcc_id is padded to three digits (1 gives 001), latitude
    // is rounded to three places (-33.86882 gives -33.869) and frequency is filled to five. A
    // distance of zero is written as 0.0, not left blank.
    const Case cases[] = {
        {"power", [](QSOObject &q) { q.setPower(100); }, true, "100"},
        {"power", [](QSOObject &q) { q.setPower(5.5); }, true, "5.5"},
        {"power", [](QSOObject &q) { q.setPower(1500); }, true, "1500"},
        {"dxcc_id", [](QSOObject &q) { q.setDxcc_id(1); }, true, "001"},
        {"dxcc_id", [](QSOObject &q) { q.setDxcc_id(291); }, true, "291"},
        {"srx_numeric", [](QSOObject &q) { q.setSrx_numeric(1234); }, true, "1234"},
        {"latitude", [](QSOObject &q) { q.setLatitude(-33.86882); }, true, "-33.869"},
        {"distance", [](QSOObject &q) { q.setDistance(0); }, true, "0.0"},
        {"distance", [](QSOObject &q) { q.setDistance(1000); }, true, "1000.0"},
        {"distance", [](QSOObject &q) { q.setDistance(1000); }, false, "621.4"},
        {"rx_frequency", [](QSOObject &q) { q.setRx_frequency(14.074); }, true, "14.07400"},
        {"qso_done", [](QSOObject &) {}, true, ""},
    };
    for (const Case &c : cases) {
        // A fresh record for each row keeps a value set by one case from reaching the next.
        QSOObject qso;
        c.set(qso);
        EXPECT_EQ(ReportFields::exportText(qso, QLatin1String(c.column), c.km), QLatin1String(c.expected)) << c.column;
    }
}

TEST(ReportFieldsTest, LinesFrameEveryFieldAndEscapeWhatWouldBreakTheColumns)
{
    QSORecord qso = contact();
    const QStringList columns = {QStringLiteral("mode"), QStringLiteral("rx_frequency")};
    // The separator follows each field, the last one included, so a line ends in a tab or comma
    // before its newline.
    EXPECT_EQ(ReportExport::recordLine(*qso, columns, false, true), QByteArray("FT8\t14.07400\t\n"));
    EXPECT_EQ(ReportExport::recordLine(*qso, columns, true, true), QByteArray("\"FT8\",\"14.07400\",\n"));
    EXPECT_EQ(ReportExport::headerLine(columns, true), QByteArray("\"mode\",\"rx_frequency\",\n"));
    EXPECT_EQ(ReportExport::headerLine({}, false), QByteArray("\n"));

    qso->setComments(QStringLiteral("say \"hi\", then\ttab\r\nnext"));
    const QStringList comment = {QStringLiteral("comments")};
    EXPECT_EQ(ReportExport::recordLine(*qso, comment, true, true), QByteArray("\"say \"\"hi\"\", then\ttab\r\nnext\",\n"));
    // Without quoting, a tab, CR or LF inside a value would break the columns, so each becomes one
    // space; the CR LF pair therefore gives two.
    EXPECT_EQ(ReportExport::recordLine(*qso, comment, false, true), QByteArray("say \"hi\", then tab  next\t\n"));
    // A column the exporter does not know writes nothing.
    EXPECT_EQ(ReportExport::recordLine(*qso, {QStringLiteral("nonsense")}, false, true), QByteArray("\n"));
}
