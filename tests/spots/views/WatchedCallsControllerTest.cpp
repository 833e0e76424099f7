/*
 * Drives the watched-calls controller through the widgets of its window and checks what reaches
 * the table, the tracker and the stored preferences. A stub host stands behind the controller and
 * counts beeps, so that a refused action can be observed. The single test is one sequence whose
 * steps build on each other: the preferences written first are what the controller starts with,
 * and the two calls added next are what the selection and deletion work on.
 */
#include "core/ModeAndBandTables.h"
#include "platform/Preferences.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/intake/SpotSettings.h"
#include "spots/views/WatchedCallTableModel.h"
#include "spots/views/WatchedCallTracker.h"
#include "spots/views/WatchedCallsController.h"
#include "spots/views/WatchedCallsHost.h"
#include "spots/views/WatchedCallsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Host with fixed answers: no call is in the log and every spot qualifies. Lookups, tuning and
// status text are dropped; beep alone leaves a trace.
struct QuietHost : WatchedCallsHost
{
    NullSpotStoreControl store;
    int beeps = 0;
    bool logOpenAndNotBusy() const override { return true; }
    bool controllersStarted() const override { return true; }
    bool callInLog(const QString &) const override { return false; }
    quint64 logGeneration() const override { return 0; }
    std::optional<QSOList> fullLogSnapShot(bool *lockHeld) override
    {
        *lockHeld = false;
        return std::nullopt;
    }
    SpotStoreControl &spotStore() override { return store; }
    bool spotQualifiesForTable(const DXSpotObject &) override { return true; }
    void requestLookup(const DXSpotPtr &) override {}
    void queueTuneWithSpot(const DXSpotPtr &) override {}
    void setMainStatusText(const QString &) override {}
    void beep() override { ++beeps; }
};

} // namespace

// The window shows the list and hands its buttons to it; the delete button
// answers only with a selected row.
TEST(WatchedCallsController, WindowAddsShowsAndDeletesSelectedRows)
{
    buildModeAndBandTables();
    // Preferences outlast a test run, so values left by an earlier one would change the starting
    // state. The interval and the alarm are set before the controller exists because the checks
    // below expect it to start with them.
    for (const char *key : {"vlmr_watched_calls", "vlmr_watched_time_interval", "vlmr_watched_alarm", "vlmr_watched_floating"})
        Preferences().remove(QString::fromLatin1(key));
    Preferences().setString(QStringLiteral("vlmr_watched_time_interval"), QStringLiteral("1 week"));
    Preferences().setBool(QStringLiteral("vlmr_watched_alarm"), true);
    SpotSettings settings;
    QuietHost host;
    WatchedCallsController controller(settings, host, [] { return QColor(Qt::black); });
    const WatchedCallsWindow::Controls &c = controller.window()->controls();
    EXPECT_EQ(c.trackCallTimePopup->currentText(), QStringLiteral("1 week"));
    EXPECT_EQ(c.trackCallTimePopup->count(), 6);
    // One week is 7 * 24 * 3600 = 604800 seconds.
    EXPECT_EQ(controller.tracker().timeIntervalSeconds(), 604800.0);
    EXPECT_TRUE(c.trackCallAlarmCheckBox->isChecked());
    EXPECT_FALSE(c.trackFloatingButton->isChecked());
    EXPECT_FALSE(c.trackCallDeleteButton->isEnabled());

    c.trackCallTextField->setText(QStringLiteral("3y0j"));
    c.trackCallAddButton->click();
    c.trackCallTextField->setText(QStringLiteral("vp8a"));
    c.trackCallAddButton->click();
    QTableView *table = c.dxpeditionTrackerTable;
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(table->model()->index(0, WatchedCallTableModel::CallSign).data().toString(), QStringLiteral("3Y0J"));

    c.trackCallDeleteButton->click(); // disabled: nothing
    EXPECT_EQ(table->model()->rowCount(), 2);
    // The disabled button cannot reach the tracker, so the empty selection is passed directly; it
    // is answered with a beep and removes nothing.
    controller.tracker().removeSelectedCalls(controller.window()->selectedRows());
    EXPECT_EQ(host.beeps, 1);

    // Row 1 is VP8A, so 3Y0J must remain both in the table and in the stored list. After the
    // removal no row is selected, which disables the button again.
    table->selectRow(1);
    EXPECT_TRUE(c.trackCallDeleteButton->isEnabled());
    c.trackCallDeleteButton->click();
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(table->model()->index(0, WatchedCallTableModel::CallSign).data().toString(), QStringLiteral("3Y0J"));
    EXPECT_FALSE(c.trackCallDeleteButton->isEnabled());
    EXPECT_EQ(Preferences().stringListValue(QStringLiteral("vlmr_watched_calls")), QStringList{QStringLiteral("3Y0J")});

    c.trackFloatingButton->click();
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("vlmr_watched_floating"), false));
    EXPECT_TRUE(controller.window()->windowFlags() & Qt::WindowStaysOnTopHint);
    c.trackCallTimePopup->setCurrentIndex(c.trackCallTimePopup->findText(QStringLiteral("All")));
    // QComboBox emits activated for a choice by the user, not for setCurrentIndex, so the test
    // emits it by hand. The entry All becomes an interval of 0.0 seconds.
    emit c.trackCallTimePopup->activated(c.trackCallTimePopup->currentIndex());
    EXPECT_EQ(controller.tracker().timeIntervalSeconds(), 0.0);
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("vlmr_watched_time_interval")), QStringLiteral("All"));

    controller.showWindow();
    EXPECT_TRUE(controller.windowVisible());
}
