#include "awards/qsl/DymoConfigurationWindow.h"
#include "awards/qsl/LabelPageRenderer.h"
#include "awards/qsl/LabelsDataSource.h"
#include "awards/qsl/LabelsHost.h"
#include "awards/qsl/LabelsPanel.h"
#include "platform/Preferences.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSpinBox>
#include <QTableWidget>
#include <atomic>

namespace {

class FakeLabelsHost : public LabelsHost
{
public:
    QSOList selected;
    // Both the lock itself and a switch for tests: setting it to true makes the log look held by
    // someone else.
    std::atomic<bool> busy{false};
    std::atomic<int> locks{0};
    int beeps = 0;
    QStringList alerts;
    QStringList stamps;
    QString folder;

    QSOList selectedLogQSOs() const override { return selected; }
    bool lockDatabase() override
    {
        // The exchange reads and sets in one step, so two callers cannot both obtain the lock.
        if (busy.exchange(true))
            return false;
        ++locks;
        return true;
    }
    void unlockDatabase() override { busy = false; }
    bool checkForCancelAlert(const QString &) override { return false; }
    void tagQSLSentReceived(int field, const QString &stamp) override
    {
        // Field and stamp are joined, as in "4:Label Printed", so that a test can check both in
        // one string.
        stamps << QString::number(field) + QLatin1Char(':') + stamp;
    }
    QString qslPath() const override { return folder; }
    void beep() override { ++beeps; }
    void showCriticalAlert(const QString &message, const QString &text) override { alerts << message + " / " + text; }
};

// Only the call sign and names are filled in, so the address parts of a label stay empty.
QSORecord contact(const QString &call, const QString &first = QStringLiteral("Ann"))
{
    QSORecord qso = makeQSORecord(QSOObject());
    qso->setCall(call);
    qso->setFirst_name(first);
    qso->setLast_name(QStringLiteral("Lee"));
    return qso;
}

void clearLabelPreferences(Preferences &preferences)
{
    for (const char *key : {"labels_per_page", "labels_format", "paper_size", "labels_x_margin_inches",
                            "labels_y_margin_inches", "labels_print_boxes", "labels_print_frequency", "dymo_left",
                            "dymo_top", "dymo_width", "dymo_height", "dymo_printer_queue", "export_labels_display"})
        preferences.remove(QLatin1String(key));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that does not exist yet reads as empty, which lets a test poll for it from the start.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An xdg-open first on the PATH that notes what it was asked to open.
QString installXdgOpenStub()
{
    const QString bin = TestEnvironment::makeTempDir(QStringLiteral("xdgbin"));
    const QString record = bin + QStringLiteral("/opened.txt");
    QFile script(bin + QStringLiteral("/xdg-open"));
    if (script.open(QIODevice::WriteOnly)) {
        // Each call appends its argument as one line, so the number of lines is the number of
        // files opened. Qt fills in %1, while $1 is left for the shell.
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(record).toUtf8());
        script.close();
        // Without the execute bit the PATH search would pass over this script and find another
        // xdg-open.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // The change lasts for the rest of the process; a later call puts its own folder in front,
    // with its own record.
    qputenv("PATH", (bin + QLatin1Char(':')).toUtf8() + qgetenv("PATH"));
    return record;
}

// The preferences and host are declared before the source that is built from them, and so outlive
// it.
struct LabelsFixture
{
    Preferences preferences;
    FakeLabelsHost host;
    std::unique_ptr<LabelsDataSource> labels;
    QStringList statuses;

    LabelsFixture()
    {
        // Has to come before the source is built, because stored values such as the DYMO placement
        // are taken up at construction.
        clearLabelPreferences(preferences);
        host.folder = TestEnvironment::makeTempDir(QStringLiteral("labels"));
        labels = std::make_unique<LabelsDataSource>(host, preferences);
        QObject::connect(labels.get(), &LabelsDataSource::statusChanged, [this](const QString &t) { statuses << t; });
    }
    bool waitForStatus(const QString &text)
    {
        // Searches every status so far, so a text that has already been replaced is still found.
        // For the same reason, a text seen earlier in the test satisfies the wait immediately.
        return TestWait::until([&] { return statuses.contains(text); });
    }
};

} // namespace

TEST(LabelsDataSourceTest, ThePreviewShowsTheSelectionOnTheSheetsColumns)
{
    LabelsFixture f;
    for (int i = 0; i < 7; ++i)
        f.host.selected << contact(QStringLiteral("K%1AA").arg(i));
    LabelsPanel panel(*f.labels);
    f.labels->setSheetTitle(QStringLiteral("7x3"));
    EXPECT_EQ(f.statuses.last(), QStringLiteral("7 QSOs Selected in Log"));
    QTableWidget *preview = panel.previewTable();
    // Seven labels on three columns fill two rows and start a third, where K6AA stands alone. The
    // unused cells still have items, with empty text.
    EXPECT_EQ(preview->rowCount(), 3);
    EXPECT_FALSE(preview->isColumnHidden(2));
    EXPECT_TRUE(preview->isColumnHidden(3));
    EXPECT_TRUE(preview->item(2, 0)->text().contains(QStringLiteral("K6AA")));
    EXPECT_TRUE(preview->item(2, 1)->text().isEmpty());
    EXPECT_EQ(f.preferences.stringValue(QStringLiteral("labels_per_page")), QStringLiteral("7x3"));
    // The headers read as the sheet's columns; the identifiers stay with them.
    EXPECT_EQ(preview->horizontalHeaderItem(0)->text(), QStringLiteral("Column 1"));
    EXPECT_EQ(preview->horizontalHeaderItem(4)->data(Qt::UserRole).toString(), QStringLiteral("column_5"));
}

// The preview's font is the largest, in half points from 50, whose sample
// address line fits the label; narrower labels get a smaller one.
TEST(LabelsDataSourceTest, ThePreviewFontIsTheLargestThatFitsTheLabel)
{
    LabelsFixture f;
    LabelsPanel panel(*f.labels);
    f.labels->setSheetTitle(QStringLiteral("7x2"));
    const double twoAcross = f.labels->screenFontSize();
    f.labels->setSheetTitle(QStringLiteral("7x3"));
    const double threeAcross = f.labels->screenFontSize();
    EXPECT_LT(threeAcross, twoAcross);
    EXPECT_LT(twoAcross, 50);
    // The label's width in screen points is the limit handed to the fitting function; the height
    // of 1000 is generous enough not to matter.
    const double labelPoints = LabelSheet::screenDensity * f.labels->sheet().labelWidth();
    EXPECT_DOUBLE_EQ(LabelPageRenderer::fittingFontSize(50, 0.5, labelPoints, 1000, 72), threeAcross)
        << "with room to spare in height the width alone decides";
    // The table's font takes whole points, so the fraction is dropped.
    EXPECT_EQ(panel.previewTable()->font().pointSize(), int(threeAcross));
}

TEST(LabelsDataSourceTest, PrintingWritesOneThreeHundredDpiPageASheetAndOpensIt)
{
    const QString opened = installXdgOpenStub();
    LabelsFixture f;
    // One more than the 14 labels of the default sheet, so that a second page is needed.
    for (int i = 0; i < 15; ++i)
        f.host.selected << contact(QStringLiteral("K%1AA").arg(i));
    f.labels->reloadLabelsData();
    f.labels->labelsPrint();
    ASSERT_TRUE(f.waitForStatus(QStringLiteral("2 Pages Printed")));
    // The opener runs as a separate process, so its record may lag behind the status.
    ASSERT_TRUE(TestWait::until([&] { return readFile(opened).count('\n') == 2; }));
    const QImage second(f.host.folder + QStringLiteral("/Vellumar_label_0001.png"));
    ASSERT_FALSE(second.isNull());
    // Letter paper is 8.5 inches wide, and 8.5 × 300 = 2550. Page files are numbered from 0, so
    // 0001 is the second.
    EXPECT_EQ(second.width(), 2550);
    // PNG stores whole dots per metre, 11811 here, so converting back gives only nearly 300.
    EXPECT_NEAR(second.dotsPerMeterX() * 0.0254, 300, 0.5);
    EXPECT_TRUE(readFile(opened).contains("Vellumar_label_0000.png"));
    EXPECT_FALSE(f.host.busy);

    // Nothing selected: a beep and no job.
    f.host.selected.clear();
    f.labels->reloadLabelsData();
    f.labels->labelsPrint();
    EXPECT_EQ(f.host.beeps, 1);
}

TEST(LabelsDataSourceTest, ABusyLogStopsEveryJobWithABeep)
{
    LabelsFixture f;
    f.host.selected << contact(QStringLiteral("W1AW"));
    f.labels->reloadLabelsData();
    f.host.busy = true;
    const QString path = f.host.folder + QStringLiteral("/busy.txt");
    f.labels->exportLabels(path, false, false);
    ASSERT_TRUE(f.waitForStatus(QStringLiteral("Database is locked")));
    EXPECT_EQ(f.host.beeps, 1);
    // The lock is refused before the file is created, so nothing is left behind.
    EXPECT_FALSE(QFile::exists(path));
    f.labels->labelsDymoPrint();
    ASSERT_TRUE(TestWait::until([&] { return f.host.beeps == 2; }));
}

TEST(LabelsDataSourceTest, ExportWritesOneLinePerLabelEndedByCrLf)
{
    const QString opened = installXdgOpenStub();
    LabelsFixture f;
    f.host.selected << contact(QStringLiteral("A1A")) << contact(QStringLiteral("B1B")) << contact(QStringLiteral("C1C"));
    f.labels->reloadLabelsData();
    const QString path = f.host.folder + QStringLiteral("/labels.txt");
    f.labels->exportLabels(path, false, true);
    ASSERT_TRUE(f.waitForStatus(QStringLiteral("3 Labels Exported")));
    const QByteArray text = readFile(path);
    EXPECT_EQ(text.count("\r\n"), 3);
    // Four columns remain even without an address: name, empty street, the two spaces between an
    // empty city, state and zip, and an empty country.
    EXPECT_TRUE(text.startsWith("Ann Lee (A1A)\t\t  \t\r\n"));
    EXPECT_TRUE(f.preferences.boolValue(QStringLiteral("export_labels_display"), false));
    ASSERT_TRUE(TestWait::until([&] { return readFile(opened).contains("labels.txt"); }));

    // On Linux this device opens normally but fails every write for lack of space, which reaches
    // the failure after opening. The lock must be released on this path as well.
    f.labels->exportLabels(QStringLiteral("/dev/full"), true, false);
    ASSERT_TRUE(TestWait::until([&] { return !f.statuses.filter(QStringLiteral("Labels file incomplete: ")).isEmpty(); }));
    EXPECT_FALSE(f.host.busy);
}

TEST(LabelsDataSourceTest, MarkSentStampsTheSelectionOrSaysNothingIsSelected)
{
    LabelsFixture f;
    f.labels->labelsMarkSent();
    EXPECT_EQ(f.host.beeps, 1);
    EXPECT_EQ(f.statuses.last(), QStringLiteral("No QSOs Selected in Log"));
    EXPECT_EQ(f.host.alerts, QStringList({QStringLiteral("Mark Selected Sent / Nothing is selected in your Log.")}));

    f.host.selected << contact(QStringLiteral("A1A")) << contact(QStringLiteral("B1B"));
    f.labels->reloadLabelsData();
    f.labels->labelsMarkSent();
    EXPECT_EQ(f.statuses.last(), QStringLiteral("Marking 2 QSOs Sent"));
    // The whole selection is stamped by one call to the host, not one per contact.
    ASSERT_EQ(f.host.stamps.size(), 1);
    EXPECT_TRUE(f.host.stamps.first().startsWith(QStringLiteral("4:Label Printed 20")));
}

TEST(LabelsDataSourceTest, DymoLabelsPrintOnePagePerLabelAndAMissingQueueSaysSo)
{
    LabelsFixture f;
    f.host.selected << contact(QStringLiteral("A1A"), QStringLiteral("Zoë \"Zed\" O'Neil")) << contact(QStringLiteral("B1B"));
    f.labels->reloadLabelsData();
    f.labels->setDymoQueueName(QStringLiteral("No_Such_Dymo_Queue"));
    f.labels->labelsDymoPrint();
    ASSERT_TRUE(f.waitForStatus(QStringLiteral("0 of 2 Dymo Labels Printed")));
    // A missing queue gives one alert for the job, not one for each of the two labels.
    ASSERT_EQ(f.host.alerts.size(), 1);
    EXPECT_TRUE(f.host.alerts.first().startsWith(QStringLiteral("Application missing / No_Such_Dymo_Queue")));

    const QString pdf = f.host.folder + QStringLiteral("/dymo.pdf");
    // The PDF output takes the place of the queue: the missing queue name is still set, yet both
    // labels print.
    f.labels->setDymoPdfOutput(pdf);
    f.labels->labelsDymoPrint();
    ASSERT_TRUE(f.waitForStatus(QStringLiteral("2 of 2 Dymo Labels Printed")));
    // Each pattern includes the character after "Page", so the "/Type /Pages" tree node is not
    // counted as a page.
    EXPECT_EQ(readFile(pdf).count("/Type /Page\n") + readFile(pdf).count("/Type /Page\r") +
                  readFile(pdf).count("/Type /Page>") + readFile(pdf).count("/Type /Page "),
              2);
}

TEST(LabelsDataSourceTest, DymoDefaultsAreStoredAndApplyFromTheNextStart)
{
    LabelsFixture f;
    f.preferences.setInt(QStringLiteral("dymo_left"), 5);
    // A second source is built because the fixture's own was constructed before the left offset of
    // 5 was stored.
    LabelsDataSource started(f.host, f.preferences);
    DymoConfigurationWindow window(started);
    EXPECT_EQ(window.leftField()->value(), 5);
    // Editing a field stores its value at once, with no separate save.
    window.widthField()->setValue(200);
    EXPECT_EQ(f.preferences.intValue(QStringLiteral("dymo_width"), 0), 200);
    window.dymoDefaultsPressed();
    EXPECT_EQ(f.preferences.intValue(QStringLiteral("dymo_left"), 0), 50);
    EXPECT_EQ(f.preferences.intValue(QStringLiteral("dymo_top"), 0), 10);
    EXPECT_EQ(f.preferences.intValue(QStringLiteral("dymo_width"), 0), 150);
    EXPECT_EQ(f.preferences.intValue(QStringLiteral("dymo_height"), 0), 50);
    EXPECT_EQ(window.leftField()->value(), 50);
    // The defaults reach the preferences and the window's fields, but this source keeps the
    // placement it started with.
    EXPECT_EQ(started.dymoPlacement().left(), 5);

    // Ctrl on the DYMO button opens the window even with nothing selected.
    LabelsPanel panel(started);
    panel.labelsDymoPrint(Qt::ControlModifier);
    ASSERT_TRUE(panel.dymoWindow());
    EXPECT_TRUE(panel.dymoWindow()->isVisible());
    EXPECT_EQ(f.host.beeps, 0);
}
