/*
 * Checks helpers for alerts, focus, tooltips, text fades, colours, fonts, table positions, web
 * addresses, palettes and icons. Many act only after a delay, so the tests keep the event loop
 * running with waitUntil() or spin() and then look at the widget or the captured log. Where an
 * object is deleted early, the test shows that the pending action copes with its absence. Web
 * addresses are caught by handlers, so no browser is started.
 */
#include "core/widgets/DesktopQueries.h"
#include "core/widgets/StyleIconCache.h"
#include "core/widgets/WindowHelpers.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGraphicsEffect>
#include <QStyleFactory>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <QImage>
#include <gtest/gtest.h>

namespace {

bool waitUntil(const std::function<bool()> &condition, int milliseconds = TestWait::limitMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before events are processed, so one that already holds returns at
    // once. After the limit the answer is false, and the caller decides whether that is a failure.
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void spin(int milliseconds)
{
    // A condition that never holds uses up the whole time, and the false it ends with is expected.
    waitUntil([] { return false; }, milliseconds);
}

TEST(DismissAfter, HalfASecondPressesTheLastAddedButtonOnTheNextTurn)
{
    QMessageBox alert;
    alert.setText(QStringLiteral("Newer version"));
    QPushButton *later = alert.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    QPushButton *ok = alert.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QAbstractButton *pressed = nullptr;
    QObject::connect(later, &QPushButton::clicked, [&] { pressed = later; });
    QObject::connect(ok, &QPushButton::clicked, [&] { pressed = ok; });

    LogCapture log;
    dismissAfter(&alert, 0.5);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("dismiss [Newer version] after 0.5 seconds")));
    // Nothing may be pressed inside the call itself; the press needs the event loop, which first
    // runs in the wait below.
    EXPECT_EQ(pressed, nullptr);
    ASSERT_TRUE(waitUntil([&] { return pressed != nullptr; }));
    // OK was added last, and it is pressed even though the other button has the reject role.
    EXPECT_EQ(pressed, ok);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("dismissAfter:dismissAlert")));
}

TEST(DismissAfter, AlertGoneBeforeTheDelayIsSkipped)
{
    auto *alert = new QMessageBox;
    alert->addButton(QMessageBox::Ok);
    dismissAfter(alert, 0.0);
    delete alert;
    // There is nothing left to compare. The wait gives the pending call time to run, and it must
    // not touch the deleted alert.
    spin(50);
}

TEST(AgeOffAlert, EndsASheetStillShownAndLeavesAClosedOneAlone)
{
    QWidget parent;
    parent.show();
    auto *alert = new QMessageBox(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("Spot alarm"),
                                  QMessageBox::Ok, &parent);
    alert->setWindowModality(Qt::WindowModal);
    int result = -1;
    QObject::connect(alert, &QDialog::finished, [&](int code) { result = code; });
    // open() returns at once, whereas exec() would block here and ageOffAlert() would never be
    // reached.
    alert->open();

    LogCapture log;
    ageOffAlert(&parent, alert, 0.05);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("ageOffAlert in 0.05 seconds")));
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("ageOffAlert:endSheet OK on main queue")); }));
    EXPECT_FALSE(alert->isVisible());
    // The sheet ends as rejected, although its button is OK and the log line says so.
    EXPECT_EQ(result, static_cast<int>(QDialog::Rejected));

    log.clear();
    ageOffAlert(&parent, alert, 0.05); // already answered
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("ageOffAlert:sheet already closed")); }));

    // A closed alert and a deleted one log the same line, so the earlier one must go or the next
    // wait would end at once.
    log.clear();
    alert->open();
    ageOffAlert(&parent, alert, 0.05);
    // Deleting a child takes it off its parent's list, so the parent won't delete it again.
    delete alert; // its window went away first
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("ageOffAlert:sheet already closed")); }));
}

TEST(RestoreFocus, EmptySearchFieldGetsTheFocusBackLater)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *search = new QLineEdit;
    auto *other = new QLineEdit;
    layout->addWidget(search);
    layout->addWidget(other);
    window.show();
    other->setFocus();
    // focusWidget() on the window works even when the window isn't active, which hasFocus() would
    // require.
    ASSERT_EQ(window.focusWidget(), other);

    restoreFocus(search);
    // The focus comes back only after a delay, so after 300 ms it must still be on the other
    // field.
    spin(300);
    EXPECT_EQ(window.focusWidget(), other);
    ASSERT_TRUE(waitUntil([&] { return window.focusWidget() == search; }));

    other->setFocus();
    // A search field with text in it doesn't get the focus back.
    search->setText(QStringLiteral("K1"));
    restoreFocus(search);
    spin(1000);
    EXPECT_EQ(window.focusWidget(), other);
}

TEST(TempToolTip, ShowsTheWholeTextThenRestoresTheOldTip)
{
    QLabel field(QStringLiteral("A very long cluster status text"));
    field.setToolTip(QStringLiteral("Cluster status"));
    makeTempToolTip(&field, std::chrono::milliseconds(200));
    // The two waits must come in this order: first the whole text as the tip, then the old tip
    // again after 200 ms.
    ASSERT_TRUE(waitUntil([&] { return field.toolTip() == field.text(); }));
    ASSERT_TRUE(waitUntil([&] { return field.toolTip() == QStringLiteral("Cluster status"); }));

    QLabel empty;
    empty.setToolTip(QStringLiteral("kept"));
    // With no text to show, the existing tip must not be replaced.
    makeTempToolTip(&empty);
    spin(200);
    EXPECT_EQ(empty.toolTip(), QStringLiteral("kept"));
}

TEST(AnimatedText, SameTextStartsNoAnimationUnlessForced)
{
    QLabel field(QStringLiteral("Connected"));
    EXPECT_FALSE(setAnimatedStringValue(&field, QStringLiteral("Connected")));
    // The graphics effect marks a running animation: absent when nothing was started, present
    // during the fade and removed when it ends.
    EXPECT_EQ(field.graphicsEffect(), nullptr);
    // This variant animates even when the text is the same.
    EXPECT_TRUE(setAnimatedStringVal(&field, QStringLiteral("Connected")));
    EXPECT_NE(field.graphicsEffect(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return field.graphicsEffect() == nullptr; }, 4000));
    EXPECT_EQ(field.text(), QStringLiteral("Connected"));
}

TEST(AnimatedText, NewTextArrivesAfterTheFadeOut)
{
    QLabel field(QStringLiteral("Connecting"));
    ASSERT_TRUE(setAnimatedStringValue(&field, QStringLiteral("Connected")));
    // Halfway through the test the old text must still be there, because the new one is set only
    // when the fade-out is done.
    spin(500);
    EXPECT_EQ(field.text(), QStringLiteral("Connecting"));
    ASSERT_TRUE(waitUntil([&] { return field.text() == QStringLiteral("Connected"); }, 1500));
    ASSERT_TRUE(waitUntil([&] { return field.graphicsEffect() == nullptr; }, 2000));
}

TEST(BrighterColor, MovesOnlyTheBrightness)
{
    const QColor base = QColor::fromHsvF(0.5f, 0.6f, 0.5f, 0.8f);
    const QColor brighter = brighterColor(base, 0.25);
    // The amount is added to the HSV value: 0.5 + 0.25 = 0.75. Further down, 0.5 + 0.9 is held at
    // 1.0. The tolerance allows for QColor's rounding.
    EXPECT_NEAR(brighter.valueF(), 0.75, 1e-3);
    EXPECT_NEAR(brighter.hsvHueF(), 0.5, 1e-3);
    EXPECT_NEAR(brighter.hsvSaturationF(), 0.6, 1e-3);
    EXPECT_NEAR(brighter.alphaF(), 0.8, 1e-3);
    EXPECT_NEAR(brighterColor(base, -0.25).valueF(), 0.25, 1e-3);
    EXPECT_NEAR(brighterColor(base, 0.9).valueF(), 1.0, 1e-6);

    LogCapture log;
    // An invalid colour comes back invalid and leaves a log line, rather than turning into a real
    // colour.
    EXPECT_FALSE(brighterColor(QColor(), 0.25).isValid());
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("brighterColor:Error Exception:[")));
}

TEST(FontPopup, ListsEveryFamilyInItsOwnFont)
{
    QComboBox popup;
    // Must be gone after loading; otherwise the count would be one more than the families.
    popup.addItem(QStringLiteral("stale"));
    loadPopupWithFonts(&popup);
    const QStringList families = QFontDatabase::families();
    ASSERT_EQ(popup.count(), families.size());
    for (int index = 0; index < popup.count(); ++index) {
        EXPECT_EQ(popup.itemText(index), families.at(index));
        const QVariant font = popup.itemData(index, Qt::FontRole);
        // An item may come without a font of its own, so the size is checked only where there is
        // one.
        if (font.isValid()) {
            EXPECT_EQ(font.value<QFont>().pointSize(), 12);
        }
    }
}

TEST(SelectedRowOrigin, IsTheFirstCellOfTheSelectedRowInWindowCoordinates)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Pushes the table down, so that coordinates in the table and in the window differ.
    layout->addWidget(new QLabel(QStringLiteral("header")));
    QStandardItemModel model(6, 3);
    auto *table = new QTableView;
    table->setModel(&model);
    layout->addWidget(table);
    window.resize(400, 300);
    window.show();

    // Without a selected row the answer is the zero point, which a caller can't tell from a real
    // position there.
    EXPECT_EQ(selectedRowOriginInFrameForTable(table), QPoint(0, 0));
    table->selectRow(2);
    // visualRect() is relative to the viewport, not to the table widget, so the mapping has to
    // start from the viewport.
    const QPoint expected = table->viewport()->mapTo(&window, table->visualRect(model.index(2, 0)).topLeft());
    EXPECT_EQ(selectedRowOriginInFrameForTable(table), expected);
    EXPECT_GT(expected.y(), 0);
}

TEST(DeleteButtonImage, DependsOnTheAppearance)
{
    EXPECT_EQ(deleteButtonImageNameForAppearance(true), QStringLiteral("delete_light"));
    EXPECT_EQ(deleteButtonImageNameForAppearance(false), QStringLiteral("delete"));

    // Drawn, not loaded: light ink for dark windows, dark ink for light ones.
    const QImage forLight = deleteButtonImageForAppearance(false).pixmap(32, 32).toImage();
    const QImage forDark = deleteButtonImageForAppearance(true).pixmap(32, 32).toImage();
    ASSERT_FALSE(forLight.isNull());
    ASSERT_FALSE(forDark.isNull());
    // Reading the middle pixel relies on the drawn sign covering the centre of the image.
    const QColor inkOnLight = forLight.pixelColor(forLight.width() / 2, forLight.height() / 2);
    const QColor inkOnDark = forDark.pixelColor(forDark.width() / 2, forDark.height() / 2);
    EXPECT_GT(inkOnLight.alpha(), 0);
    // Lightness runs from 0 to 255, so a gap of 100 is a clear contrast and not a rounding effect.
    EXPECT_GT(inkOnDark.lightness(), inkOnLight.lightness() + 100);
}

// QDesktopServices calls its handler by slot name, so this has to be a QObject with a real slot.
// As the class is declared in a source file, the moc output is included at the end.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

TEST(OpenUrl, WebAddressesAreOpenedAndOthersLogged)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    // File addresses are caught as well. If one were opened by mistake it would be recorded here
    // and raise the count checked below.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    LogCapture log;
    DesktopQueries::openUrlWithString(QStringLiteral("https://www.example.org/dx?call=K1ABC"));
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://www.example.org/dx?call=K1ABC"))});
    EXPECT_TRUE(log.lines().isEmpty());

    // A space in the address, a scheme other than the web's and an empty text are refused, so the
    // count stays at one.
    DesktopQueries::openUrlWithString(QStringLiteral("https://www.example.org/a b"));
    DesktopQueries::openUrlWithString(QStringLiteral("file:///usr/bin/xterm"));
    DesktopQueries::openUrlWithString(QString());
    EXPECT_EQ(catcher.opened.size(), 1);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("openUrlWithString:failed:[https://www.example.org/a b]")));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("openUrlWithString:failed:[file:///usr/bin/xterm]")));
    // Handlers apply to the whole process, so they are taken off before the catcher goes out of
    // scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

TEST(Appearance, DarkPaletteHasLightTextOnADarkWindow)
{
    const QPalette dark = DesktopQueries::desiredAppearanceObject(true);
    EXPECT_LT(dark.color(QPalette::Window).lightness(), dark.color(QPalette::WindowText).lightness());
    const QPalette light = DesktopQueries::desiredAppearanceObject(false);
    EXPECT_GT(light.color(QPalette::Window).lightness(), light.color(QPalette::WindowText).lightness());
}

// A standard icon is made once per style; a style that takes another's
// place (even at the same address) makes its own, never a stale one.
TEST(Appearance, StandardIconsAreMadeOncePerStyle)
{
    const auto icon = [](QStyle *style) {
        return StyleIconCache::standardIcon(style, QStyle::SP_FileDialogContentsView);
    };
    // Made by the test itself and not taken from the application, so that it can be destroyed
    // halfway.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    const QIcon first = icon(fusion.get());
    ASSERT_FALSE(first.isNull());
    // Copies of one QIcon share a cache key, so equal keys show that the icon wasn't made again.
    // Another icon of the same style has a different key.
    EXPECT_EQ(icon(fusion.get()).cacheKey(), first.cacheKey());
    EXPECT_NE(StyleIconCache::standardIcon(fusion.get(), QStyle::SP_DirIcon).cacheKey(), first.cacheKey());

    // Kept only to be compared in the failure message; it is never followed after the style is
    // gone.
    QStyle *const address = fusion.get();
    // The first style must go before the second is created, as only then can the new one land at
    // the same address. A cache that went by the address alone would then return the old icon.
    fusion.reset();
    std::unique_ptr<QStyle> next(QStyleFactory::create(QStringLiteral("Fusion")));
    const QIcon fromNext = icon(next.get());
    EXPECT_NE(fromNext.cacheKey(), first.cacheKey()) << "same address: " << (next.get() == address);
    EXPECT_FALSE(fromNext.isNull());
}

} // namespace

#include "WindowHelpersTest.moc"
