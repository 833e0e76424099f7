// The station half on a laptop screen (1280 by 800, no window manager), in a
// fixed font: the controls an operator must reach lie whole in what the
// windows show, none cut off by a window's edge or a scrolled view. It checks
// the widgets' geometry, not pixels. Run by the ctest entry
// app_small_screen_layout, whose offscreen screen is 1280 by 800; on another
// screen it is skipped.

#include "app/AppController.h"
#include "app/AppLogCommands.h"
#include "app/AppRig.h"
#include "app/AppRigKeyer.h"
#include "app/ControllerSet.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "log/entry/EntryPanelView.h"
#include "log/window/LogTablePanel.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/keying/KeyerWindow.h"
#include "rig/keying/KeyerWindowController.h"
#include "spots/views/BandsController.h"
#include "tests/support/AppTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr QSize laptopScreen(1280, 800);
// What a window manager's title bar takes of the screen's height.
constexpr int titleBarAllowance = 30;

// The widget's whole rectangle is shown: every widget it stands in, up to
// its window, holds it (a scroll area's viewport or a window's edge would
// cut it off), and none of them is hidden.
::testing::AssertionResult wholeInView(const QWidget *widget)
{
    if (!widget)
        return ::testing::AssertionFailure() << "no widget";
    if (!widget->isVisible())
        return ::testing::AssertionFailure() << widget->objectName().toStdString() << " is not shown";
    QRect shown = widget->rect();
    const QWidget *inner = widget;
    while (!inner->isWindow()) {
        const QWidget *outer = inner->parentWidget();
        shown.translate(inner->pos());
        if (!outer->rect().contains(shown)) {
            return ::testing::AssertionFailure()
                   << widget->objectName().toStdString() << " is cut off by " << outer->metaObject()->className() << " "
                   << outer->objectName().toStdString() << " (" << shown.x() << "," << shown.y() << " "
                   << shown.width() << "x" << shown.height() << " in " << outer->width() << "x" << outer->height()
                   << ")";
        }
        inner = outer;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult fitsTheScreen(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    if (QRect(QPoint(0, 0), laptopScreen).contains(frame))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << window->objectName().toStdString() << " at " << frame.x() << ","
                                         << frame.y() << " " << frame.width() << "x" << frame.height();
}

int headerColumn(const QTableView *table, const QString &title)
{
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        if (table->model()->headerData(column, Qt::Horizontal).toString() == title)
            return column;
    }
    return -1;
}

class SmallScreenLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::primaryScreen()->size() != laptopScreen)
            GTEST_SKIP() << "needs the 1280 by 800 offscreen screen of the ctest entry app_small_screen_layout";
        clearPreferenceStore();
        m_font = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        m_app = std::make_unique<AppController>();
        m_app->setTerminateHandler([](int) {});
        m_app->setMachineDiagnosticsEnabled(false);
        ASSERT_TRUE(m_app->start());
        m_window = m_app->mainWindow();
        m_window->move(0, 0);
        m_window->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (m_app)
            m_app->stopHeartbeatTimer();
        m_app.reset();
        QApplication::setFont(m_font);
        clearPreferenceStore();
    }

    void showPage(int page)
    {
        m_app->mainTabs().setMainTab(page);
        QApplication::processEvents();
    }

    StandardErrorGuard m_keepStandardError;
    RecordingAlertPresenter m_alerts{0};
    QFont m_font;
    std::unique_ptr<AppController> m_app;
    MainWindow *m_window = nullptr;
};

// The main window opens on the screen less a title bar; the entry panel
// shows its fields and its commands, and the log table keeps ten rows.
TEST_F(SmallScreenLayout, TheFirstPageShowsTheEntryPanelWholeAndTenLogRows)
{
    EXPECT_EQ(m_window->size(), laptopScreen - QSize(0, titleBarAllowance));
    EXPECT_TRUE(fitsTheScreen(m_window));
    auto *entry = m_window->findChild<EntryPanelView *>();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(wholeInView(entry->logButton()));
    EXPECT_TRUE(wholeInView(entry->logAndClearButton()));
    EXPECT_TRUE(wholeInView(entry->lookupButton()));
    for (EntryField field : {EntryField::callSignTextField, EntryField::notesTextField, EntryField::utcEndTextField,
                             EntryField::bearingDisplayTextField})
        EXPECT_TRUE(wholeInView(entry->lineEdit(field))) << entryFieldName(field).toStdString();
    EXPECT_TRUE(wholeInView(m_window->findChild<QWidget *>(QStringLiteral("imageView"))));
    auto *connect = m_window->findChild<QWidget *>(QStringLiteral("rotor_enabled"));
    EXPECT_TRUE(wholeInView(connect));

    QTableView *table = m_app->logCommands()->table()->findChild<QTableView *>();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(wholeInView(table));
    const int rows = table->viewport()->height() / table->verticalHeader()->defaultSectionSize();
    EXPECT_GE(rows, 10) << "viewport " << table->viewport()->height() << " rows of "
                        << table->verticalHeader()->defaultSectionSize();
}

// The spot table on the DX Clusters page shows its time column whole; the
// band map on the Bands page stands whole in the window.
TEST_F(SmallScreenLayout, TheSpotTablesTimeColumnAndTheBandMapAreInView)
{
    showPage(MainTabs::DXClustersPage);
    m_app->mainTabs().DXClusterTabView()->setCurrentIndex(MainTabs::SpotTablePage);
    QApplication::processEvents();
    auto *spots = m_window->findChild<QTableView *>(QStringLiteral("clusterSpotsTable"));
    ASSERT_NE(spots, nullptr);
    EXPECT_TRUE(wholeInView(spots));
    const int time = headerColumn(spots, QStringLiteral("Time"));
    ASSERT_GE(time, 0);
    EXPECT_FALSE(spots->isColumnHidden(time));
    const int left = spots->columnViewportPosition(time);
    const int width = spots->columnWidth(time);
    EXPECT_GE(left, 0);
    EXPECT_LE(left + width, spots->viewport()->width());
    // A spot of this week: weekday and time to the second, not elided.
    const int needed = spots->fontMetrics().horizontalAdvance(QStringLiteral("Wed 23:59:59"));
    EXPECT_GE(width, needed) << "the time column is " << width << " px, its text " << needed;

    showPage(MainTabs::BandsPage);
    auto *bands = dynamic_cast<BandsController *>(m_app->controllers().bands);
    ASSERT_NE(bands, nullptr);
    EXPECT_TRUE(wholeInView(bands));
}

// The rig window opens whole with its on/off switch in view; the keyer
// window opens whole with Record in view and, with no keyer set, no alert.
TEST_F(SmallScreenLayout, TheRigAndKeyerWindowsOpenWholeWithTheirControlsInView)
{
    ASSERT_NE(m_app->appRig(), nullptr);
    MyRadioController &rig = m_app->appRig()->controller();
    RigWindow *rigWindow = rig.window();
    rigWindow->show();
    QApplication::processEvents();
    EXPECT_TRUE(fitsTheScreen(rigWindow));
    EXPECT_TRUE(wholeInView(rigWindow->settingsPanel()->rigControlCheckBox()));
    EXPECT_TRUE(wholeInView(rigWindow->frequencyDisplay()));

    ASSERT_NE(m_app->appRig()->rigKeyer(), nullptr);
    KeyerWindowController &keyer = m_app->appRig()->rigKeyer()->keyer();
    const qsizetype alertsBefore = m_alerts.alerts().size();
    rigWindow->keyerButton()->click();
    QApplication::processEvents();
    KeyerWindow *keyerWindow = keyer.window();
    EXPECT_TRUE(keyerWindow->isVisible());
    EXPECT_EQ(m_alerts.alerts().size(), alertsBefore) << m_alerts.alerts().last().message.toStdString();
    EXPECT_TRUE(fitsTheScreen(keyerWindow));
    EXPECT_TRUE(wholeInView(keyerWindow->findChild<QPushButton *>(QStringLiteral("recordStop"))));
    EXPECT_TRUE(wholeInView(keyerWindow->sendButton()));
}

} // namespace
