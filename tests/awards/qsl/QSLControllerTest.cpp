/*
 * Drives the QSL controller through printing, emailing, marking as sent and previewing, with a
 * fake host in place of the program. Printed and emailed cards are real files, while shell scripts
 * placed first on the PATH stand in for the desktop's opener and mail program and record their
 * arguments. Each test builds a fixture, sets the host's selection or units, calls the controller,
 * and then checks the files, the recorded arguments, the status texts and what the host was told.
 * Batches and status changes can finish after the call returns, so those checks wait for their
 * result.
 */
#include "awards/qsl/QSLController.h"
#include "awards/qsl/QSLPanel.h"
#include "platform/Preferences.h"
#include "platform/desktop/OpenFileWithApp.h"
#include "platform/desktop/ShareEmail.h"
#include "records/QSOObject.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>

namespace {

QFont qslControllerTestFont(const QString &, quint32 traits, int, double size)
{
    QFont font;
    font.setPointSizeF(size);
    font.setBold(traits & QSLFontTraits::bold);
    return font;
}

// The program's side of the card, with the desktop's own openers, so the
// xdg-open and xdg-email stubs on the PATH see what the operator would get.
class FakeQSLCardHost : public QSLCardHost
{
public:
    QSLStationFields stationFields{QStringLiteral("K1XYZ"), QStringLiteral("FN42"), QStringLiteral("Boston")};
    QSLContactFields contactFields{QStringLiteral("W2ABC"), QStringLiteral("2024-05-01 12:34:00"),
                                   QStringLiteral("14.074"), QStringLiteral("59"), QStringLiteral("FT8"),
                                   QStringLiteral("w2abc@example.org")};
    bool metric = false;
    QString folder;
    // An empty optional means the log cannot be read just now, while an empty list means that
    // nothing is selected. The controller reports the two differently, so they must not be merged.
    std::optional<QSOList> selected = QSOList();
    QSOList deselected;
    QStringList stamps;
    QStringList alerts;
    int beeps = 0;

    QSLStationFields station() const override { return stationFields; }
    QSLContactFields displayedContact() const override { return contactFields; }
    // Changes what displayedContact returns from now on. Only the call and email are taken over;
    // time, frequency and the other fields stay as they were.
    void displayQSOImmediate(const QSORecord &qso) override
    {
        contactFields.call = qso->call();
        contactFields.email = qso->email();
    }
    bool kmDistance() const override { return metric; }
    QString qslPath() const override { return folder; }
    QSLFontService fonts() const override { return qslControllerTestFont; }
    std::optional<QSOList> selectedQSOsOfSnapshot() override { return selected; }
    int numberOfRowsSelected() const override { return selected ? int(selected->size()) : 0; }
    void deSelectQSOinTable(const QSORecord &qso) override { deselected << qso; }
    // Field and text are joined into one string, such as "4:" followed by the stamp, so a single
    // comparison covers both.
    void tagQSLSentReceived(int field, const QString &stamp) override
    {
        stamps << QString::number(field) + QLatin1Char(':') + stamp;
    }
    bool checkForCancelAlert(const QString &) override { return false; }
    // The leading :: in the call picks the free function. The bare name would find this member
    // first.
    void shareEmailTo(const QStringList &recipients, const QString &subject, const QString &body,
                      const QString &picturePath) override
    {
        ::shareEmailTo(recipients, subject, body, {picturePath});
    }
    void openInImageViewer(const QString &path) override { openFileWithApp(path, QStringLiteral("xdg-open"), true); }
    void beep() override { ++beeps; }
    void showCriticalAlert(const QString &message, const QString &text) override { alerts << message + " / " + text; }
};

// A stub first on the PATH that writes each argument on a line of its own,
// then a line "--end--".
QString installQslStub(const QString &bin, const QString &name)
{
    const QString record = bin + QLatin1Char('/') + name + QStringLiteral(".txt");
    QFile script(bin + QLatin1Char('/') + name);
    if (script.open(QIODevice::WriteOnly)) {
        // Both %1 are replaced by the path of the record, and the %s is left for the shell's
        // printf. Appending with >> lets several runs collect in one record.
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                                    "echo --end-- >> '%1'\n")
                         .arg(record)
                         .toUtf8());
        // The script is closed before it is made executable, so its whole text is on disk by the
        // time something can run it.
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    return record;
}

// The record does not exist until the stub has run once, and then this gives an empty list. Empty
// lines are dropped, so an empty argument or a trailing line end in an argument leaves no trace.
QStringList readQslStubLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void clearQslPreferences()
{
    Preferences preferences;
    for (const char *key :
         {"qsl_include_call", "qsl_include_grid", "qsl_include_image", "qsl_call_at_bottom", "qsl_dark_text",
          "qsl_dark_call", "qsl_use_selected", "qsl_image_alpha", "qsl_color_well_color", "qsl_image_path",
          "qsl_popup_font_name", "qsl_remarks_string", "email_note_string", "qsl_page_width_cm",
          "qsl_page_height_cm", "qsl_page_width_in", "qsl_page_height_in", "qsl_picture_preamble_string"})
        preferences.remove(QLatin1String(key));
}

QSORecord qslContact(const QString &call, const QString &email)
{
    QSORecord qso = makeQSORecord(QSOObject());
    qso->setCall(call);
    qso->setEmail(email);
    qso->setFirst_name(QStringLiteral("Bo"));
    return qso;
}

// The controller works on this very host, so host is declared first and outlives it. The status
// connection keeps a pointer to the fixture, which therefore has to stay where it was built.
struct QSLControllerFixture
{
    FakeQSLCardHost host;
    std::unique_ptr<QSLController> controller;
    QStringList statuses;
    QString opened;
    QString mailed;

    QSLControllerFixture()
    {
        // Runs before the controller is made, so that it starts from defaults and not from choices
        // left by an earlier test.
        clearQslPreferences();
        host.folder = TestEnvironment::makeTempDir(QStringLiteral("qslcards"));
        const QString bin = TestEnvironment::makeTempDir(QStringLiteral("qslbin"));
        opened = installQslStub(bin, QStringLiteral("xdg-open"));
        mailed = installQslStub(bin, QStringLiteral("xdg-email"));
        // The stub folder goes in front of the existing PATH, which still supplies the shell
        // tools. The change lasts for the whole process, but each new fixture puts its own folder
        // first, so a test reads its own records.
        qputenv("PATH", (bin + QLatin1Char(':')).toUtf8() + qgetenv("PATH"));
        controller = std::make_unique<QSLController>(host);
        // Connected after construction, so statuses sent by the constructor itself are not
        // recorded.
        QObject::connect(controller.get(), &QSLController::statusChanged, [this](const QString &t) { statuses << t; });
    }
    // The stub writes the end line after its arguments, so counting end lines counts completed
    // runs. The outcome of the wait is not returned; too few runs show up in the caller's own
    // checks.
    QStringList waitForStub(const QString &record, int runs)
    {
        TestWait::until([&] { return readQslStubLines(record).count(QStringLiteral("--end--")) >= runs; });
        return readQslStubLines(record);
    }
};

} // namespace

TEST(QSLControllerTest, ThePrintedCardIs300DpiAndOpensInTheViewer)
{
    QSLControllerFixture f;
    const QString first = f.controller->printSingleQSL();
    ASSERT_EQ(first, f.host.folder + "/Vellumar_qsl_300dpi_W2ABC.png");
    QImageReader reader(first);
    const QImage card = reader.read();
    // 5.5 by 3.5 inches at 300 dpi gives 1650 by 1050 pixels.
    EXPECT_EQ(card.size(), QSize(1650, 1050));
    // Images store whole dots per metre, so 300 dpi becomes 11811 and reads back as 299.9994,
    // hence the tolerance.
    EXPECT_NEAR(card.dotsPerMeterX() * 0.0254, 300, 0.01);
    EXPECT_NEAR(card.dotsPerMeterY() * 0.0254, 300, 0.01);
    EXPECT_EQ(f.controller->printSingleQSL(), f.host.folder + "/Vellumar_qsl_300dpi_W2ABC_001.png");
    EXPECT_EQ(f.controller->printSingleQSL(), f.host.folder + "/Vellumar_qsl_300dpi_W2ABC_002.png");
    EXPECT_EQ(f.waitForStub(f.opened, 3).first(), first);

    // Metric cards at 118 pixels per centimetre.
    f.host.metric = true;
    f.controller->unitsChanged();
    // The same card is 13.97 by 8.89 cm: 13.97 * 118 = 1648.46 and 8.89 * 118 = 1049.02, both
    // rounded to whole pixels.
    EXPECT_EQ(f.controller->printPixelSize(), QSize(1648, 1049));
    // A size that is no card prints nothing and says so.
    f.controller->dimensionsChanged(QStringLiteral("abc"), QStringLiteral("8.89"));
    EXPECT_TRUE(f.controller->printSingleQSL().isEmpty());
    EXPECT_EQ(f.host.beeps, 1);
    EXPECT_TRUE(f.statuses.last().startsWith(QStringLiteral("Invalid QSL card size")));
}

TEST(QSLControllerTest, OneEmailCarriesTheShortBodyTheRemarksAndTheCard)
{
    QSLControllerFixture f;
    f.controller->remarksTextFieldChanged(QStringLiteral("73"));
    f.controller->emailQSL(Qt::NoModifier);
    const QStringList arguments = f.waitForStub(f.mailed, 1);
    // Three options with their values, one address and the end line make eight lines. The body
    // counts as one because its empty lines are dropped.
    ASSERT_GE(arguments.size(), 8);
    EXPECT_EQ(arguments.at(arguments.indexOf("--subject") + 1), QStringLiteral("QSL from K1XYZ to W2ABC, 73"));
    // The body's two line ends end it, so the recorded lines show only its text.
    EXPECT_EQ(arguments.at(arguments.indexOf("--body") + 1), QStringLiteral("QSL from K1XYZ"));
    const QString picture = arguments.at(arguments.indexOf("--attach") + 1);
    // The attached card has twice the preview's logical size, so a preview of 396 by 252 would be
    // sent as 792 by 504. Using the logical size keeps the screen's pixel ratio out of the result.
    EXPECT_EQ(QImageReader(picture).size(), f.controller->previewImage().deviceIndependentSize().toSize() * 2);
    EXPECT_TRUE(arguments.contains(QStringLiteral("w2abc@example.org")));
}

TEST(QSLControllerTest, BatchEmailWithAltSkipsContactsWithoutAnAddress)
{
    QSLControllerFixture f;
    f.host.selected = QSOList{qslContact("G4AAA", "g4@example.org"), qslContact("N3Q", QString()),
                              qslContact("W2ABC", "-x@evil")};
    // Set after the fixture is built, because its constructor clears this key.
    Preferences().setBool(QStringLiteral("qsl_use_selected"), true);
    f.controller->emailQSL(Qt::AltModifier);
    const QStringList arguments = f.waitForStub(f.mailed, 2);
    // Only the contact with no address at all is deselected and left out of the count. W2ABC still
    // counts as emailed, which gives 2 of 3, although its address is not passed on.
    ASSERT_EQ(f.host.deselected.size(), 1);
    EXPECT_EQ(f.host.deselected.first()->call(), QStringLiteral("N3Q"));
    EXPECT_TRUE(arguments.contains(QStringLiteral("g4@example.org")));
    // An address that reads as an option never reaches the mail program.
    EXPECT_FALSE(arguments.contains(QStringLiteral("-x@evil")));
    EXPECT_TRUE(TestWait::until([&] { return f.statuses.contains(QStringLiteral("Emailed 2 of 3 QSOs")); }));
    Preferences().remove(QStringLiteral("qsl_use_selected"));
}

TEST(QSLControllerTest, BatchesStopOnABusyLogOrAnEmptySelection)
{
    QSLControllerFixture f;
    Preferences().setBool(QStringLiteral("qsl_use_selected"), true);
    f.controller->printQSL300dpi();
    EXPECT_EQ(f.host.alerts, QStringList("Use QSOs selected in Log is checked. / Nothing is selected in your Log."));
    EXPECT_EQ(f.statuses.last(), QStringLiteral("No QSOs Selected in Log"));
    f.host.selected = std::nullopt;
    f.controller->printBulkQSLs();
    EXPECT_EQ(f.statuses.last(), QStringLiteral("Database is busy"));
    // One refusal for the empty selection and one for the busy log bring the count to two.
    EXPECT_EQ(f.host.beeps, 2);

    // Two contacts with the same call must end in two files: the first takes the plain name and
    // the second gets _001.
    f.host.selected = QSOList{qslContact("G4AAA", QString()), qslContact("G4AAA", QString())};
    f.controller->printQSL300dpi();
    EXPECT_TRUE(TestWait::until([&] { return f.statuses.contains(QStringLiteral("Printed 2 of 2 QSOs")); }));
    EXPECT_TRUE(QFile::exists(f.host.folder + "/Vellumar_qsl_300dpi_G4AAA_001.png"));
    Preferences().remove(QStringLiteral("qsl_use_selected"));
}

TEST(QSLControllerTest, MarkSentStampsTheSelectionAndCountsIt)
{
    QSLControllerFixture f;
    f.controller->markSent();
    EXPECT_EQ(f.host.alerts, QStringList("Mark Selected Sent / Nothing is selected in your Log."));
    EXPECT_TRUE(f.host.stamps.isEmpty());

    f.host.selected = QSOList{qslContact("G4AAA", QString())};
    f.controller->markSent();
    ASSERT_EQ(f.host.stamps.size(), 1);
    const QString today = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd"));
    // Only the start is compared, up to the UTC date, so whatever follows the date in the stamp is
    // left open.
    EXPECT_TRUE(f.host.stamps.first().startsWith(QStringLiteral("4:QSL Panel Mark Sent  ") + today));
    EXPECT_EQ(f.statuses.last(), QStringLiteral("Marking 1 QSO Sent"));
    // The first status is there as soon as markSent returns; the final one comes later and has to
    // be waited for.
    EXPECT_TRUE(TestWait::until([&] { return f.statuses.last() == QStringLiteral("1 QSO Marked Sent"); }));

    QSLPanel *panel = f.controller->createPanel(nullptr);
    // A panel without a parent is not deleted by Qt, so the test owns it. Being declared after the
    // fixture, it is destroyed before the controller.
    std::unique_ptr<QSLPanel> owner(panel);
    f.host.selected = QSOList{qslContact("G4AAA", QString()), qslContact("N3Q", QString())};
    f.controller->showSelectedCount();
    EXPECT_TRUE(TestWait::until([&] { return panel->statusField()->text() == QStringLiteral("2 QSOs Selected in Log"); }));
    EXPECT_TRUE(panel->markSentButton()->isEnabled());
}

TEST(QSLControllerTest, ThePreviewFallsBackFromAMissingPictureAndTheLabelsStillReload)
{
    QSLControllerFixture f;
    Preferences().setString(QStringLiteral("qsl_image_path"), f.host.folder + QStringLiteral("/gone.jpg"));
    f.controller->loadPrefs();
    EXPECT_TRUE(f.controller->qslPicPath().isEmpty());
    // Choosing a picture that does not exist also empties the stored path, so the next start does
    // not look for it again.
    f.controller->newImage(f.host.folder + QStringLiteral("/gone.jpg"));
    EXPECT_TRUE(f.controller->qslPicPath().isEmpty());
    EXPECT_TRUE(Preferences().stringValue(QStringLiteral("qsl_image_path")).isEmpty());
    EXPECT_FALSE(f.controller->previewImage().isNull());

    std::unique_ptr<QSLPanel> panel(f.controller->createPanel(nullptr));
    f.controller->setSwitch(f.controller->settings().includeCall, false);
    // The grid is not drawn without the call, so turning the call off disables the grid's box too.
    EXPECT_FALSE(panel->includeGridBox()->isEnabled());
    EXPECT_EQ(f.controller->qslImageView(), panel->imageView());

    int reloads = 0;
    f.controller->setLabelsReload([&] { ++reloads; });
    f.controller->reloadLabelsData();
    EXPECT_EQ(reloads, 1);
}
