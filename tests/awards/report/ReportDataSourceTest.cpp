/*
 * Tests the report from request to exported file: which contacts it takes, which columns it shows,
 * how rows are coloured and what is written. A fake host supplies the contacts, the data source
 * fills the table model and opens the window, and column and font choices go through the
 * preference store. Most tests clear those keys first, since values left behind would change the
 * result. Exports finish after the call that starts them, so a test waits until none is running
 * before it reads the file or the status.
 */
#include "awards/report/ReportColumns.h"
#include "awards/report/ReportDataSource.h"
#include "awards/report/ReportTableModel.h"
#include "awards/report/ReportWindow.h"
#include "platform/Preferences.h"
#include "tests/awards/report/FakeReportHost.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>

namespace {

QSORecord contact(const QString &call, const QString &mode = QStringLiteral("CW"), double mhz = 7.02)
{
    QSORecord qso = makeQSORecord(QSOObject());
    qso->setCall(call);
    qso->setMode(mode);
    qso->setRx_frequency(mhz);
    return qso;
}

void clearReportPreferences(Preferences &preferences)
{
    for (const QString &id : ReportColumns::identifiers())
        preferences.remove(ReportColumns::preferenceKey(id));
    preferences.remove(QStringLiteral("report_font_name"));
    preferences.remove(QStringLiteral("report_font_size"));
}

// A file that cannot be opened gives a marker text, so it is not mistaken for an empty export.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList calls(const QSOList &qsos)
{
    QStringList list;
    for (const QSORecord &qso : qsos)
        list.append(qso->call());
    return list;
}

// True means only that no export is still running. A failed export ends as well, so success has to
// be checked separately.
bool waitForExport(ReportDataSource &report) { return TestWait::until([&] { return report.runningExports() == 0; }); }

} // namespace

TEST(ReportDataSourceTest, ARequestTakesTheSelectionOrElseEverythingListedAndReplacesTheLastReport)
{
    Preferences preferences;
    clearReportPreferences(preferences);
    FakeReportHost host;
    ReportDataSource report(host, preferences);
    host.shown = {contact(QStringLiteral("A1A")), contact(QStringLiteral("B1B")), contact(QStringLiteral("C1C"))};

    report.reportRequested();
    EXPECT_EQ(calls(report.model().qsos()), QStringList({"A1A", "B1B", "C1C"}));
    // The count is padded to four digits: 3 is shown as 0003.
    EXPECT_EQ(report.statusText(), QStringLiteral("0003 Records"));
    ASSERT_TRUE(report.window());
    EXPECT_TRUE(report.window()->isVisible());

    // A selection takes precedence over the shown list, and the new request replaces the three
    // earlier rows with these two.
    host.selected = {host.shown.at(0), host.shown.at(2)};
    report.reportRequested();
    EXPECT_EQ(calls(report.model().qsos()), QStringList({"A1A", "C1C"}));

    // Closing the window empties the report as well, so the count returns to zero without a new
    // request.
    report.window()->close();
    EXPECT_TRUE(report.model().qsos().isEmpty());
    EXPECT_EQ(report.statusText(), QStringLiteral("0000 Records"));

    host.selected.clear();
    host.shown.clear();
    report.reportRequested();
    EXPECT_EQ(report.statusText(), QStringLiteral("0000 Records"));
}

TEST(ReportDataSourceTest, ColumnChoiceIsStoredAndTheCallAlwaysShows)
{
    Preferences preferences;
    clearReportPreferences(preferences);
    // A stored choice to hide the call is overruled: the column is shown, and the preference is
    // written back as true.
    preferences.setBool(ReportColumns::preferenceKey(QStringLiteral("call")), false);
    FakeReportHost host;
    {
        ReportDataSource report(host, preferences);
        report.startReportDataSource();
        EXPECT_TRUE(report.isColumnShown(QStringLiteral("call")));
        EXPECT_FALSE(report.isColumnShown(QStringLiteral("sig")));
        EXPECT_TRUE(preferences.boolValue(ReportColumns::preferenceKey(QStringLiteral("call")), false));
        // The default passed here is the opposite of the expected value, so a key that was never
        // stored would fail the check. Starting the source must therefore have written the hidden
        // state.
        EXPECT_FALSE(preferences.boolValue(ReportColumns::preferenceKey(QStringLiteral("postal_state")), true));

        report.reportRequested();
        QCheckBox *box = report.window()->columnButton(QStringLiteral("mode"));
        ASSERT_TRUE(box);
        // Changing the box is enough: the column is hidden in the table and the choice stored at
        // once, with no separate save.
        box->setChecked(false);
        const int modeColumn = int(ReportColumns::identifiers().indexOf(QStringLiteral("mode")));
        EXPECT_TRUE(report.window()->reportTableView()->isColumnHidden(modeColumn));
        EXPECT_FALSE(preferences.boolValue(ReportColumns::preferenceKey(QStringLiteral("mode")), true));
    }
    // The first source is gone by now, so the hidden mode column can only come from the
    // preferences.
    ReportDataSource again(host, preferences);
    EXPECT_FALSE(again.isColumnShown(QStringLiteral("mode")));
}

TEST(ReportDataSourceTest, AFontTheSystemLacksFallsBackToTheStandardFontAndIsRewritten)
{
    Preferences preferences;
    clearReportPreferences(preferences);
    preferences.setString(QStringLiteral("report_font_name"), QStringLiteral("No Such Font Family 123"));
    preferences.setDouble(QStringLiteral("report_font_size"), 11);
    FakeReportHost host;
    ReportDataSource report(host, preferences);
    // The stored size is dropped together with the unknown family: the result is 14 points, not
    // 11. Both keys are rewritten to match, so the next load finds a font that exists.
    EXPECT_EQ(report.reportFont().pointSize(), 14);
    EXPECT_EQ(preferences.stringValue(QStringLiteral("report_font_name")), report.reportFont().family());
    EXPECT_EQ(preferences.doubleValue(QStringLiteral("report_font_size"), 0), 14);
}

TEST(ReportDataSourceTest, RowsAreColouredByTheirQslState)
{
    Preferences preferences;
    FakeReportHost host;
    ReportTableModel model(host);
    QSORecord ignored = contact(QStringLiteral("I1I"));
    // Ignored outranks confirmed: this contact also has a received card, yet its row must be grey
    // and not brightened. The lower case i has to count as well.
    ignored->setQsl_sent(QStringLiteral("i"));
    ignored->setQsl_received(QStringLiteral("Y"));
    QSORecord confirmed = contact(QStringLiteral("C1C"));
    confirmed->setQsl_received(QStringLiteral("Y"));
    QSORecord sent = contact(QStringLiteral("S1S"));
    sent->setQsl_sent(QStringLiteral("Y"));
    model.setQSOs({ignored, confirmed, sent, contact(QStringLiteral("N1N"))});
    auto colour = [&](int row) { return model.data(model.index(row, 0), Qt::ForegroundRole).value<QColor>(); };
    auto brighten = [&](int row) { return model.data(model.index(row, 0), ReportTableModel::BrightenWhenSelectedRole).toBool(); };
    EXPECT_EQ(colour(0), QColor(Qt::gray));
    EXPECT_FALSE(brighten(0));
    EXPECT_EQ(colour(1), host.confirmedColor());
    EXPECT_TRUE(brighten(1));
    EXPECT_EQ(colour(2), host.unConfirmedColor());
    EXPECT_EQ(colour(3), host.defaultTableTextColor());
    EXPECT_FALSE(brighten(3));
    // Four contacts fill rows 0 to 3, so row 4 is just past the end. It must give no contact and
    // an invalid value instead of reading beyond the list.
    EXPECT_FALSE(model.safeQSOForRow(4));
    EXPECT_FALSE(model.data(model.index(4, 0), Qt::DisplayRole).isValid());
}

TEST(ReportDataSourceTest, ExportWritesTheVisibleColumnsInTableOrderAndTheSortedList)
{
    Preferences preferences;
    clearReportPreferences(preferences);
    FakeReportHost host;
    ReportDataSource report(host, preferences);
    host.shown = {contact(QStringLiteral("B1B"), QStringLiteral("FT8"), 14.074),
                  contact(QStringLiteral("A1A"), QStringLiteral("CW"), 7.02)};
    // The window exists only after a request, so this comes before the columns are set and the
    // header is used.
    report.reportRequested();
    ReportWindow *window = report.window();
    for (const QString &id : ReportColumns::identifiers())
        report.setColumnShown(id, id == QLatin1String("mode") || id == QLatin1String("rx_frequency") ||
                                      id == QLatin1String("call"));
    QHeaderView *header = window->reportTableView()->horizontalHeader();
    // mode dragged before rx_frequency.
    const int rx = int(ReportColumns::identifiers().indexOf(QStringLiteral("rx_frequency")));
    const int mode = int(ReportColumns::identifiers().indexOf(QStringLiteral("mode")));
    // moveSection takes positions on screen, not model columns, so both are looked up first.
    // Dropping mode at the place of rx_frequency pushes that column one to the right.
    header->moveSection(header->visualIndex(mode), header->visualIndex(rx));
    EXPECT_EQ(window->visibleColumns(), QStringList({"call", "mode", "rx_frequency"}));
    // The headers read as names; the export keeps the identifiers.
    EXPECT_EQ(window->reportTableView()->model()->headerData(rx, Qt::Horizontal).toString(), QStringLiteral("Freq RX"));
    const int start = int(ReportColumns::identifiers().indexOf(QStringLiteral("qso_start")));
    EXPECT_EQ(window->reportTableView()->model()->headerData(start, Qt::Horizontal).toString(),
              QStringLiteral("Start (UTC)"));
    QStringList statuses;
    QObject::connect(&report, &ReportDataSource::statusChanged, [&](const QString &text) { statuses.append(text); });
    // The host listed B1B before A1A. Sorting reverses them, and the export must follow the sorted
    // order.
    window->reportTableView()->sortByColumn(0, Qt::AscendingOrder);

    const QString path = TestEnvironment::makeTempDir(QStringLiteral("report")) + QStringLiteral("/Report.txt");
    window->exportToPath(path, false);
    ASSERT_TRUE(waitForExport(report));
    // A separator follows every field, the last one included, and frequencies get five decimals:
    // 7.02 becomes 7.02000 and 14.074 becomes 14.07400.
    EXPECT_EQ(readFile(path), QByteArray("call\tmode\trx_frequency\t\nA1A\tCW\t7.02000\t\nB1B\tFT8\t14.07400\t\n"));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Exported 2 of 2 Report Records")));
    EXPECT_EQ(host.dings, 1);
    EXPECT_FALSE(window->progressIndicator()->isVisible());

    const QString csv = TestEnvironment::makeTempDir(QStringLiteral("reportcsv")) + QStringLiteral("/Report.csv");
    window->exportToPath(csv, true);
    ASSERT_TRUE(waitForExport(report));
    // The comma form quotes each field and also ends its lines with a separator.
    EXPECT_TRUE(readFile(csv).startsWith("\"call\",\"mode\",\"rx_frequency\",\n\"A1A\",\"CW\",\"7.02000\",\n"));
}

TEST(ReportDataSourceTest, AnEmptyReportExportsTheHeaderAlone)
{
    Preferences preferences;
    clearReportPreferences(preferences);
    FakeReportHost host;
    ReportDataSource report(host, preferences);
    const QString path = TestEnvironment::makeTempDir(QStringLiteral("reportempty")) + QStringLiteral("/Report.txt");
    // No report was requested, so there is no window. An export can be started on the data source
    // directly, with the columns given by the caller.
    ASSERT_TRUE(report.exportReport(path, false, {QStringLiteral("call")}));
    ASSERT_TRUE(waitForExport(report));
    EXPECT_EQ(readFile(path), QByteArray("call\t\n"));
    EXPECT_EQ(report.statusText(), QStringLiteral("Exported 0 of 0 Report Records"));
}

TEST(ReportDataSourceTest, FilesThatCannotBeWrittenAreNeverReportedComplete)
{
    Preferences preferences;
    FakeReportHost host;
    ReportDataSource report(host, preferences);
    host.shown = {contact(QStringLiteral("A1A"))};
    report.reportRequested();

    const QString missing = TestEnvironment::makeTempDir(QStringLiteral("reportbad")) + QStringLiteral("/no/such/dir/r.txt");
    // A path that cannot be opened is refused at once: the call returns false, nothing is created,
    // and there is no export to wait for.
    EXPECT_FALSE(report.exportReport(missing, false, {QStringLiteral("call")}));
    EXPECT_TRUE(report.statusText().startsWith(QStringLiteral("Report not exported: ")));
    EXPECT_FALSE(QFile::exists(missing));

    // A full disk: the bytes are accepted into the buffer and refused at the end.
    QString failure;
    QObject::connect(&report, &ReportDataSource::exportFinished, [&](const QString &text) { failure = text; });
    QStringList statuses;
    QObject::connect(&report, &ReportDataSource::statusChanged, [&](const QString &text) { statuses.append(text); });
    // Linux's /dev/full opens normally but refuses written data for lack of space. The export
    // therefore starts with true, and the error can only show up later.
    ASSERT_TRUE(report.exportReport(QStringLiteral("/dev/full"), false, {QStringLiteral("call")}));
    ASSERT_TRUE(waitForExport(report));
    EXPECT_FALSE(failure.isEmpty());
    // The record count alone would look like success, 1 of 1, so the error text from
    // exportFinished has to be part of the status.
    EXPECT_TRUE(statuses.contains(QStringLiteral("Exported 1 of 1 Report Records, file incomplete: ") + failure));
    // The sound stands for a completed export, so neither failure may cause one.
    EXPECT_EQ(host.dings, 0);
}
