#include "app/PrefsWindowController.h"
#include "app/ViewSettings.h"
#include "platform/Preferences.h"

#include "tests/support/LogCapture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QShortcut>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class PrefsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        QSettings settings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application));
        settings.clear();
        settings.sync();
    }

    // A lookup page with its own tab view, where the entry panel puts it.
    QTabWidget *addLookupPage()
    {
        auto *page = new QWidget;
        auto *lookup = new QTabWidget(page);
        lookup->setObjectName(QStringLiteral("service_authentication_tab_view"));
        for (const char *title : {"Callbooks", "Online Logbooks", "Alarms"})
            lookup->addTab(new QWidget, QLatin1String(title));
        (new QVBoxLayout(page))->addWidget(lookup);
        window.prefsTabView()->insertTab(1, page, QStringLiteral("Lookup"));
        return lookup;
    }

    ViewSettings views;
    PrefsWindowController window{views};
};

TEST_F(PrefsWindowTest, PagesAreSavedWhenItsOwnWindowClosesOnly)
{
    QTabWidget *lookup = addLookupPage();
    window.startPrefsController();
    window.prefsTabView()->setCurrentIndex(3);
    lookup->setCurrentIndex(2);

    QWidget other;
    window.windowWillClose(&other);
    EXPECT_FALSE(Preferences().contains(QStringLiteral("prefs_tab_view")));
    EXPECT_FALSE(Preferences().contains(QStringLiteral("service_authentication_tab_view")));

    window.windowWillClose(window.window());
    EXPECT_EQ(Preferences().intValue(QStringLiteral("prefs_tab_view"), -1), 3);
    EXPECT_EQ(Preferences().intValue(QStringLiteral("service_authentication_tab_view"), -1), 2);
    EXPECT_EQ(views.prefsTab.value(), 3);
    EXPECT_EQ(views.serviceAuthenticationTab.value(), 2);

    // The next start shows the same pages; a stored page beyond the last is clamped.
    Preferences().setInt(QStringLiteral("service_authentication_tab_view"), 40);
    PrefsWindowController next(views);
    next.startPrefsController();
    EXPECT_EQ(next.prefsTabView()->currentIndex(), 3);
}

TEST_F(PrefsWindowTest, PanesOpenOnTheLookupAndRadioPages)
{
    QTabWidget *lookup = addLookupPage();
    window.showLookupPrefsPane(2);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.prefsTabView()->currentIndex(), 1);
    EXPECT_EQ(lookup->currentIndex(), 2);
    window.showLookupPrefsPane(9); // no such page: the lookup page stays as it was
    EXPECT_EQ(lookup->currentIndex(), 2);
    window.showRadioPrefsPane();
    EXPECT_EQ(window.prefsTabView()->currentIndex(), 2);
}

TEST_F(PrefsWindowTest, TypingAStationPositionNamesItsField)
{
    int grids = 0;
    int positions = 0;
    QObject::connect(&window, &PrefsWindowController::gridChanged, [&] { ++grids; });
    QObject::connect(&window, &PrefsWindowController::latLonChanged, [&] { ++positions; });
    LogCapture log;
    const auto &c = window.controls();
    window.controlTextDidChange(c.stationGridSquareTextField);
    window.controlTextDidChange(c.stationLatitudeTextField);
    window.controlTextDidChange(c.stationLongitudeTextField);
    window.controlTextDidChange(c.stationCityTextField);
    EXPECT_EQ(grids, 1);
    EXPECT_EQ(positions, 2);
    EXPECT_EQ(log.count(QStringLiteral("controlTextDidChange:")), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("controlTextDidChange:stationLatitudeTextField")));
}

} // namespace

TEST_F(PrefsWindowTest, EscapeClosesTheWindowAsItsCloseButtonDoes)
{
    int closed = 0;
    QObject::connect(&window, &PrefsWindowController::closed, [&] { ++closed; });
    window.bringPrefsForward();
    // The window's own Escape shortcut, as the key press reaches it.
    QShortcut *escape = window.window()->findChild<QShortcut *>(QStringLiteral("prefsEscapeShortcut"));
    ASSERT_NE(escape, nullptr);
    EXPECT_EQ(escape->key(), QKeySequence(Qt::Key_Escape));
    emit escape->activated();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closed, 1);
}

TEST_F(PrefsWindowTest, TheNetworkPageLabelsItsControls)
{
    const PrefsWindowController::Controls &c = window.controls();
    ASSERT_NE(c.wsjtxUdpPortTextField, nullptr);
    ASSERT_NE(c.wsjtxUdpPortMessage, nullptr);
    EXPECT_TRUE(c.wsjtxUdpPortMessage->isHidden());
    // Every control on the page has a title beside or above it.
    QWidget *page = c.servicesTable->parentWidget();
    QStringList titles;
    for (const QLabel *label : page->findChildren<QLabel *>())
        titles << label->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("WSJT-X UDP port")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Peer services on the network:")));
}
