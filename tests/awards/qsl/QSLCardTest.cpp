/*
 * Checks how a QSL card is laid out, painted, named and described in an email, and how its box
 * colour is loaded. The stamp tests build a design, change the call or the image size, and compare
 * the rectangles and font sizes that come back without looking at pixels. The renderer test does
 * read a pixel, to see how picture and paper blend. The file name tests work in a temporary
 * folder, where the files already present decide the next name, and the settings test goes through
 * the preference store, so it first clears the keys it depends on.
 */
#include "awards/qsl/QSLCardRenderer.h"
#include "awards/qsl/QSLCardSettings.h"
#include "awards/qsl/QSLCardStamp.h"
#include "awards/qsl/QSLEmailText.h"
#include "awards/qsl/QSLFileNames.h"
#include "platform/Preferences.h"
#include "records/QSOObject.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>


namespace {

// The family name and the unnamed number are ignored, so requests differ only in size and
// boldness.
QFont qslCardTestFont(const QString &, quint32 traits, int, double size)
{
    QFont font;
    font.setPointSizeF(size);
    font.setBold(traits & QSLFontTraits::bold);
    return font;
}

// Fills in a complete contact; switches such as includeCall and callAtBottom keep the defaults of
// QSLCardDesign until a test sets them.
QSLCardDesign qslCardTestDesign(const QString &stationCall)
{
    QSLCardDesign design;
    design.stationCall = stationCall;
    design.stationGrid = QStringLiteral("FN42");
    design.address = QStringLiteral("1 Main St, Boston, MA, USA, 02101");
    design.call = QStringLiteral("W2ABC");
    design.timeOn = QStringLiteral("2024-05-01 12:34:00");
    design.megahertz = QStringLiteral("14.074");
    design.rst = QStringLiteral("59");
    design.mode = QStringLiteral("FT8");
    design.remarks = QStringLiteral("73");
    return design;
}

// Stamps onto a 72-dpi image of the size, as the renderer does.
QSLStampLayout qslCardTestStamp(const QSLCardDesign &design, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // 72 / 0.0254 = 2834.6, rounded to 2835 dots per metre. At 72 dpi one point of font size is
    // one pixel, so font sizes and rectangles share a scale.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    image.fill(Qt::transparent);
    // Declared after the image so that it is destroyed first: a QPainter has to end before the
    // device it paints on goes away.
    QPainter painter(&image);
    return QSLCardStamp(design, qslCardTestFont).stampImage(painter, QRectF(QPointF(), QSizeF(size)));
}

// ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper, while the
// calling test goes on.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

// In these cases the grid is kept at nine characters and dropped at ten: VP2E/K1AB has nine,
// VP2E/K1ABC has ten. Leaving out the call removes the grid as well, even for the short K1ABC.
TEST(QSLCardStampTest, TheGridFollowsShortCallsOnlyAndNothingWhenTheCallIsLeftOut)
{
    struct Case
    {
        QString call;
        bool includeCall;
        bool callDrawn;
        bool gridDrawn;
    } cases[] = {{QStringLiteral("K1ABC"), true, true, true},
                 {QStringLiteral("VP2E/K1AB"), true, true, true},
                 {QStringLiteral("VP2E/K1ABC"), true, true, false},
                 {QStringLiteral("K1ABC"), false, false, false}};
    for (const Case &c : cases) {
        QSLCardDesign design = qslCardTestDesign(c.call);
        design.includeCall = c.includeCall;
        const QSLStampLayout layout = qslCardTestStamp(design, QSize(396, 252));
        EXPECT_EQ(layout.callDrawn, c.callDrawn) << c.call.toStdString();
        EXPECT_EQ(layout.gridDrawn, c.gridDrawn) << c.call.toStdString();
    }
}

TEST(QSLCardStampTest, AWiderCardScalesOnlyTheHorizontalAndTheFonts)
{
    const QSLCardDesign design = qslCardTestDesign(QStringLiteral("K1ABC"));
    const QSLStampLayout narrow = qslCardTestStamp(design, QSize(396, 252));
    const QSLStampLayout wide = qslCardTestStamp(design, QSize(792, 252));
    EXPECT_DOUBLE_EQ(wide.boxRect.x(), 2 * narrow.boxRect.x());
    EXPECT_DOUBLE_EQ(wide.boxRect.width(), 2 * narrow.boxRect.width());
    EXPECT_DOUBLE_EQ(wide.boxRect.y(), narrow.boxRect.y());
    EXPECT_DOUBLE_EQ(wide.boxRect.height(), narrow.boxRect.height());
    // Positions must double exactly, but font sizes may be off by a tenth of the wide card's size.
    // A wide size of 40 accepts narrow sizes from 18 to 22.
    EXPECT_NEAR(wide.boxFontSize, 2 * narrow.boxFontSize, 2 * (wide.boxFontSize / 20));
    EXPECT_NEAR(wide.callFontSize, 2 * narrow.callFontSize, 2 * (wide.callFontSize / 20));
    EXPECT_DOUBLE_EQ(wide.callRect.center().x(), 2 * narrow.callRect.center().x());
}

// The y values count up from the bottom edge: a call at the bottom has y 36 on a card 504 high,
// with the box above it at 400. The second card is twice the first in both directions, so its 400
// corresponds to 200 at the first size, against 20 before the move.
TEST(QSLCardStampTest, TheBoxMovesUpWhenTheCallIsAtTheBottom)
{
    QSLCardDesign design = qslCardTestDesign(QStringLiteral("K1ABC"));
    EXPECT_DOUBLE_EQ(qslCardTestStamp(design, QSize(396, 252)).boxRect.y(), 20);
    design.callAtBottom = true;
    const QSLStampLayout bottom = qslCardTestStamp(design, QSize(792, 504));
    EXPECT_DOUBLE_EQ(bottom.boxRect.y(), 400);
    EXPECT_DOUBLE_EQ(bottom.callRect.y(), 36);
}

TEST(QSLCardStampTest, AVeryLongCallEndsAtTheSmallestSize)
{
    const QSLStampLayout layout =
        qslCardTestStamp(qslCardTestDesign(QString(60, QLatin1Char('W'))), QSize(396, 252));
    // The size stops shrinking at 7 even though the call is still wider than 218, so a long enough
    // call runs over instead of becoming unreadable.
    EXPECT_DOUBLE_EQ(layout.callFontSize, 7);
    EXPECT_GT(layout.callRect.width(), 218);
}

TEST(QSLCardRendererTest, ThePrintedCardHasWhiteUnderATranslucentPicture)
{
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QSLCardDesign design = qslCardTestDesign(QString());
    design.includeCall = false;
    const QImage card = QSLCardRenderer(design, qslCardTestFont, 0.5).scaledQSLImage(red, QSize(396, 252));
    ASSERT_EQ(card.size(), QSize(396, 252));
    const QColor corner = card.pixelColor(2, 120);
    // Half-opaque red over white leaves red at 255 and gives green 255 * 0.5 = 127.5, about 128.
    // Over black or nothing, green would stay at 0.
    EXPECT_EQ(corner.red(), 255);
    EXPECT_NEAR(corner.green(), 128, 2);

    // A picture that cannot be read falls back to the shipped card.
    bool failed = false;
    const QImage fallback = QSLCardRenderer::backgroundPicture(true, QStringLiteral("/no/such/card.png"), &failed);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(fallback.isNull());
    EXPECT_FALSE(QSLCardRenderer::backgroundPicture(false, QString()).isNull());
}

TEST(QSLFileNamesTest, ClashesCountOnAndNeverOverwrite)
{
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("qslnames"));
    const QString prefix = QStringLiteral("Vellumar_qsl_300dpi");
    QStringList made;
    for (int i = 0; i < 3; ++i) {
        // Creating the file after each request makes the next one find that name taken. The /P is
        // left out of the name, so the later request for plain W2ABC competes for the same names.
        made << QSLFileNames::uniquePicturePathForPrefix(folder, prefix, QStringLiteral("W2ABC/P"));
        touch(made.last());
    }
    EXPECT_EQ(made, QStringList({folder + "/Vellumar_qsl_300dpi_W2ABC.png", folder + "/Vellumar_qsl_300dpi_W2ABC_001.png",
                                 folder + "/Vellumar_qsl_300dpi_W2ABC_002.png"}));
    // Numbers are padded to three digits, so 3 becomes 003. Once 001 to 999 are all taken,
    // counting goes on to 1000 and the suffix simply grows a digit.
    for (int n = 3; n <= 999; ++n)
        touch(folder + QStringLiteral("/Vellumar_qsl_300dpi_W2ABC_%1.png").arg(n, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(QSLFileNames::uniquePicturePathForPrefix(folder, prefix, QStringLiteral("W2ABC")),
              folder + "/Vellumar_qsl_300dpi_W2ABC_1000.png");
}

TEST(QSLFileNamesTest, CallsBecomeSafeFileNames)
{
    const struct
    {
        QString call;
        QString name;
    } cases[] = {{QStringLiteral("K1ABC"), QStringLiteral("K1ABC")},
                 {QStringLiteral("../../etc"), QStringLiteral("_")},
                 {QStringLiteral("A\\B\nC"), QStringLiteral("A_B_C")},
                 {QString(), QStringLiteral("_")}};
    for (const auto &c : cases) {
        const QString name = QSLFileNames::safeBaseCall(c.call);
        EXPECT_FALSE(name.contains(QLatin1Char('/'))) << c.call.toStdString();
        EXPECT_FALSE(name.contains(QStringLiteral(".."))) << c.call.toStdString();
        EXPECT_FALSE(name.isEmpty());
        // The path-like call is held only to the general rules above: no slash, no double dot, not
        // empty. The others must match exactly, with a backslash or a line end turned into an
        // underscore.
        if (c.call != QStringLiteral("../../etc"))
            EXPECT_EQ(name, c.name);
    }
}

TEST(QSLEmailTextTest, SubjectAndBody)
{
    EXPECT_EQ(QSLEmailText::subject("K1XYZ", "W2ABC", "73"), QStringLiteral("QSL from K1XYZ to W2ABC, 73"));
    EXPECT_EQ(QSLEmailText::subject("K1XYZ", "W2ABC", QString()), QStringLiteral("QSL from K1XYZ to W2ABC"));
    // Without a contact the note and the closing text are both left out, and only the line naming
    // the station remains.
    EXPECT_EQ(QSLEmailText::body(nullptr, "K1XYZ", "note", "pre"), QStringLiteral("QSL from K1XYZ\n\n"));
    QSORecord qso = makeQSORecord(QSOObject());
    qso->setCall(QStringLiteral("W2ABC"));
    qso->setFirst_name(QStringLiteral("Ann"));
    qso->setBand_rx(QStringLiteral("20m"));
    qso->setMode(QStringLiteral("CW"));
    qso->setRst_sent(QStringLiteral("599"));
    qso->setRst_received(QStringLiteral("579"));
    qso->setQso_start(QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56), Qt::UTC));
    // The last argument is appended as it stands, so it brings its own blank line. The start time
    // loses its seconds: 12:34:56 is written as 12:34.
    EXPECT_EQ(QSLEmailText::body(qso, "K1XYZ", "Thanks.", "\n\nCard below."),
              QStringLiteral("Dear Ann,\n\nThanks.\n\nConfirming QSO with W2ABC\nUTC 2024-05-01 12:34\nBand 20m\tMode "
                             "CW\nRSTS 599 \tRSTR 579\n\nCard below."));
}

TEST(QSLCardSettingsTest, TheOlderFourKeysBecomeTheBoxColourOnce)
{
    // This object and the one inside the settings work on the same stored values, which is how the
    // test can feed keys to loadBoxColor.
    Preferences preferences;
    preferences.remove(QStringLiteral("qsl_color_well_color"));
    QSLCardSettings settings;
    for (const char *key : {"qsl_box_red", "qsl_box_green", "qsl_box_blue", "qsl_box_alpha"})
        preferences.remove(QLatin1String(key));
    EXPECT_EQ(settings.loadBoxColor(), QColor(Qt::white));
    // Components outside 0 to 1 are clamped: 1.5 loads as 255 and -2.0 as 0.
    preferences.setDouble(QStringLiteral("qsl_box_red"), 1.5);
    preferences.setDouble(QStringLiteral("qsl_box_green"), 0.0);
    preferences.setDouble(QStringLiteral("qsl_box_blue"), -2.0);
    preferences.setDouble(QStringLiteral("qsl_box_alpha"), 0.5);
    const QColor migrated = settings.loadBoxColor();
    EXPECT_EQ(migrated.red(), 255);
    EXPECT_EQ(migrated.blue(), 0);
    EXPECT_NEAR(migrated.alphaF(), 0.5, 0.01);
    // Loading also stores the combined colour under the newer key. The ASSERT guards the
    // dereference on the next line.
    ASSERT_TRUE(settings.boxColor.value());
    EXPECT_EQ(settings.boxColor.value()->rgba(), migrated.rgba());
    // Removes the stored colour so that it does not become the box colour of a later test.
    preferences.remove(QStringLiteral("qsl_color_well_color"));
}
