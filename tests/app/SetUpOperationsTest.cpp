/*
 * Checks the pieces the program sets up at its start: the UTC clock, undo steps, recent documents,
 * sounds, speech, number formats and the WSJT debug box. Most tests clear the preference store,
 * write what an earlier run would have left, build the settings and the set-up object, act on a
 * control, and then read both the object and the stored value. That order matters, because stored
 * values have to be in place before the settings that read them are made. Results that arrive on
 * the main queue are drained, and sound files are given time to finish loading.
 */
#include "app/AppCallStack.h"
#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppFormatters.h"
#include "app/AppOnlineLogbooks.h"
#include "app/AppSetUpOperations.h"
#include "app/AppSettings.h"
#include "app/AppSounds.h"
#include "app/PrefsWindowController.h"
#include "log/window/AppUndoManager.h"
#include "app/ClockAndSpeechPage.h"
#include "log/commands/RecentDocuments.h"
#include "clock/UTC_WindowController.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QStandardPaths>
#include <QTimeZone>
#include <QUrl>
#include <QUndoStack>
#include <QWidget>
#include <gtest/gtest.h>

#include <thread>

namespace {

// The month is fixed at December 2026. The default day, the 14th, is a Monday, and the 13th is the
// Sunday that the weekday test needs.
QDateTime utc(int hour, int minute, int second, int day = 14)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second), QTimeZone::utc());
}

} // namespace

TEST(UTCClock, ComposesTheTimeAsTheSettingsSay)
{
    // With 59 seconds on the clock, the short form must still say 13:05: the seconds are cut off,
    // not rounded up.
    const QDateTime moment = utc(13, 5, 59);
    EXPECT_EQ(UTC_WindowController::composeTimeString(moment, false, false), QStringLiteral("13:05"));
    EXPECT_EQ(UTC_WindowController::composeTimeString(moment, true, false), QStringLiteral("13:05:59"));
    // The expected local time is worked out in the machine's own zone, so the test holds wherever
    // it runs. Local time stands on the first line, UTC on the second.
    const QString local = moment.toLocalTime().toString(QStringLiteral("HH:mm"));
    EXPECT_EQ(UTC_WindowController::composeTimeString(moment, false, true), local + QStringLiteral("\n13:05"));
}

// Shown and hidden by the settings, the panel keeps its state for the next
// start; closed by hand it is off for the next start.
TEST(UTCClock, VisibilityIsStoredAndTheTitleIsTheUTCWeekday)
{
    clearPreferenceStore();
    AppSettings settings;
    AppSetUpOperations setUp(settings);
    setUp.initUTCClock();
    UTC_WindowController *clock = setUp.utcWindowController();
    ASSERT_NE(clock, nullptr);
    EXPECT_FALSE(clock->visibility());

    // A click goes the way of a user's choice: the panel appears, and the preference is written at
    // once rather than at quit.
    setUp.page()->showUTCClockButton->click();
    EXPECT_TRUE(clock->visibility());
    // The fallback is the opposite of the expected value, so a key that was not written fails the
    // test. The check after the panel is closed uses true for the same reason.
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("utc_panel_visible"), false));

    clock->clockTick(utc(23, 59, 59, 13)); // a Sunday
    EXPECT_EQ(clock->timeString(), QStringLiteral("23:59"));
    EXPECT_EQ(clock->utcPanel()->windowTitle(), QLocale().dayName(7));
    // One second later it is Monday in UTC. The title must follow that day and not the local date,
    // which may differ.
    clock->clockTick(utc(0, 0, 0, 14));
    EXPECT_EQ(clock->utcPanel()->windowTitle(), QLocale().dayName(1));

    // The setting takes effect at the next tick, so the time is composed again before it is
    // compared.
    setUp.page()->includeSecondsButton->click();
    clock->clockTick(utc(0, 0, 7, 14));
    EXPECT_EQ(clock->timeString(), QStringLiteral("00:00:07"));
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("utc_clock_include_seconds"), false));

    // Closing by hand counts as switching the clock off: the preference goes to false and the box
    // on the settings page loses its tick.
    clock->utcPanel()->close();
    EXPECT_FALSE(clock->visibility());
    EXPECT_FALSE(Preferences().boolValue(QStringLiteral("utc_panel_visible"), true));
    EXPECT_FALSE(setUp.page()->showUTCClockButton->isChecked());
    clearPreferenceStore();
}

// Quitting with the panel open keeps it on for the next start and saves its
// frame, even when the quit closes the panel; a narrow panel shrinks the figures.
TEST(UTCClock, QuitKeepsItVisibleAndSavesTheFrameANarrowPanelShrinksTheFigures)
{
    clearPreferenceStore();
    AppSettings settings;
    AppSetUpOperations setUp(settings);
    setUp.initUTCClock();
    setUp.setClockVisible(true);
    UTC_WindowController *clock = setUp.utcWindowController();
    // A known width comes first, so that the font size measured here can be compared with the one
    // in the narrow panel.
    clock->utcPanel()->resize(400, 160);
    clock->clockTick(utc(13, 5, 59));
    EXPECT_EQ(clock->timeString(), QStringLiteral("13:05"));
    const double wide = clock->fontSize();
    // No tick follows the resize; the change of size alone has to fit the figures again.
    clock->utcPanel()->resize(120, 160);
    EXPECT_LT(clock->fontSize(), wide);
    auto *field = clock->utcPanel()->findChild<QLabel *>(QStringLiteral("utc_text_field"));
    ASSERT_NE(field, nullptr);
    // The text may fill nine tenths of the field, with one pixel allowed for rounding. In a field
    // 120 wide the limit would be 109.
    EXPECT_LE(QFontMetricsF(field->font()).horizontalAdvance(QStringLiteral("13:05")),
              field->contentsRect().width() * 0.9 + 1);

    // This call has to come before the close. The same close without it is taken as the user's
    // wish and turns the clock off for the next start, as the test above shows.
    clock->shutDown();
    clock->utcPanel()->close();
    DispatchQueue::main()->drain();
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("utc_panel_visible"), false));
    EXPECT_FALSE(Preferences().dataValue(QStringLiteral("vellumar_utc_panel_frame")).isEmpty());
    clearPreferenceStore();
}

TEST(UTCClock, StartsAsStored)
{
    clearPreferenceStore();
    // Written before the settings object is made, as if an earlier run had left them.
    Preferences().setBool(QStringLiteral("utc_panel_visible"), true);
    Preferences().setBool(QStringLiteral("utc_clock_include_local"), true);
    AppSettings settings;
    AppSetUpOperations setUp(settings);
    LogCapture debug;
    setUp.initUTCClock();
    EXPECT_TRUE(debug.contains(QStringLiteral("initUTCClock")));
    EXPECT_TRUE(setUp.utcWindowController()->visibility());
    EXPECT_TRUE(setUp.page()->includeLocalButton->isChecked());
    EXPECT_TRUE(setUp.page()->showUTCClockButton->isChecked());
    setUp.utcWindowController()->clockTick(utc(9, 30, 0));
    // The local line depends on the machine's zone, so only the UTC line at the end is compared.
    EXPECT_TRUE(setUp.utcWindowController()->timeString().endsWith(QStringLiteral("\n09:30")));
    clearPreferenceStore();
}

// Steps registered from the delete job's queue land on the stack the Edit
// menu shows; an undo that cannot register its opposite leaves nothing to
// redo.
TEST(AppUndoManager, StepsFromAnyThreadAndFailedUndoDropsTheStep)
{
    // The stack is declared before the manager that works on it and so outlives it.
    QUndoStack stack;
    AppUndoManager undo(stack);
    int restored = 0;
    // Undoing registers the opposite step, and running that registers this one again, so the pair
    // can go back and forth without end. The function refers to itself by reference and must stay
    // alive while such steps can still run.
    std::function<void()> restore = [&] {
        ++restored;
        undo.registerUndo(QStringLiteral("Delete K1ABC"), [&] { undo.registerUndo(QStringLiteral("Delete K1ABC"), restore); });
    };
    std::thread job([&] { undo.registerUndo(QStringLiteral("Delete K1ABC"), restore); });
    job.join();
    // A step from another thread is handed to the main queue and does not touch the stack
    // directly, so the stack stays empty until the drain.
    EXPECT_EQ(stack.count(), 0);
    DispatchQueue::main()->drain();
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.undoText(), QStringLiteral("Delete K1ABC"));

    // The first undo raises the count to 1, the redo runs the opposite step, which leaves the
    // count alone, and the second undo raises it to 2. The stack still holds one step: an opposite
    // registered during an undo or redo belongs to that step and is not pushed as a new one.
    EXPECT_TRUE(undo.undo());
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(stack.canRedo());
    EXPECT_TRUE(undo.redo());
    EXPECT_TRUE(undo.undo());
    EXPECT_EQ(restored, 2);
    EXPECT_EQ(stack.count(), 1);

    // Registered on the main thread, so it is on the stack without a drain. As a new step it also
    // discards the undone K1ABC step, which is why W2XYZ is the only name left.
    undo.registerUndo(QStringLiteral("Delete W2XYZ"), [] {}); // its restore fails
    EXPECT_FALSE(stack.canRedo());
    EXPECT_EQ(undo.undoActionNames(), QStringList{QStringLiteral("Delete W2XYZ")});
    // The undo itself reports success, but its function registered no opposite, so the step is
    // removed and the stack ends empty.
    EXPECT_TRUE(undo.undo());
    EXPECT_FALSE(stack.canRedo());
    EXPECT_EQ(stack.count(), 0);
}

TEST(RecentDocuments, KeepsNewestFirstAndTheDesktopList)
{
    clearPreferenceStore();
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("recent"));
    QStringList logs;
    // Real files are needed, because the list leaves out logs that no longer exist.
    for (const QString &name : {QStringLiteral("a.sql"), QStringLiteral("b.sql")}) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        logs.append(file.fileName());
    }
    LogSettings settings;
    RecentDocuments recent(settings.recentDocuments);
    recent.noteRecentDocument(logs[0]);
    recent.noteRecentDocument(logs[1]);
    // Noting the first log again moves it to the front and adds no second entry: a, b, a gives the
    // list a, b.
    recent.noteRecentDocument(logs[0]);
    EXPECT_EQ(recent.recentDocuments(), QStringList({logs[0], logs[1]}));
    // Kept for the next run; a log gone since is left out.
    ASSERT_TRUE(QFile::remove(logs[1]));
    // A fresh settings object reads the stored list as the next start would. The second log is
    // still stored, but its file is gone, so the first alone is returned.
    LogSettings nextRun;
    EXPECT_EQ(RecentDocuments(nextRun.recentDocuments).recentDocuments(), QStringList({logs[0]}));
    // The clearing has to be stored too, which another fresh settings object confirms.
    recent.clearRecentDocuments();
    LogSettings afterClearing;
    EXPECT_TRUE(RecentDocuments(afterClearing.recentDocuments).recentDocuments().isEmpty());

    const QString xbel = folder + QStringLiteral("/recently-used.xbel");
    const QDateTime when = utc(12, 0, 0);
    ASSERT_TRUE(RecentDocuments::addToRecentlyUsed(xbel, logs[0], when));
    // Adding the same file a minute later must update its bookmark: one entry remains, with the
    // time moved from 12:00 to 12:01 and the count at 2.
    ASSERT_TRUE(RecentDocuments::addToRecentlyUsed(xbel, logs[0], when.addSecs(60)));
    QFile file(xbel);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(&file));
    const QDomNodeList bookmarks = document.elementsByTagName(QStringLiteral("bookmark"));
    ASSERT_EQ(bookmarks.size(), 1);
    const QDomElement bookmark = bookmarks.at(0).toElement();
    // The list refers to files by URL, not by path.
    EXPECT_EQ(bookmark.attribute(QStringLiteral("href")), QUrl::fromLocalFile(logs[0]).toString());
    EXPECT_EQ(bookmark.attribute(QStringLiteral("modified")), QStringLiteral("2026-12-14T12:01:00Z"));
    const QDomElement application = bookmark.elementsByTagName(QStringLiteral("bookmark:application")).at(0).toElement();
    EXPECT_EQ(application.attribute(QStringLiteral("count")), QStringLiteral("2"));
    file.close();

    // Another program's list that we cannot read is left as it is.
    const QString broken = folder + QStringLiteral("/broken.xbel");
    QFile damaged(broken);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<xbel><bookmark");
    damaged.close();
    EXPECT_FALSE(RecentDocuments::addToRecentlyUsed(broken, logs[0], when));
    // Read back to show that the refused call changed no byte: an unreadable list must not be
    // replaced by a new one.
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), QByteArray("<xbel><bookmark"));
    clearPreferenceStore();
}

TEST(AppSounds, LoadsEachSoundOnlyWhenItsFileExists)
{
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("sounds"));
    // Just one of the three sound files is put into the folder, so the other two must be reported
    // as absent.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files/sounds/ding.wav"),
                            folder + QStringLiteral("/ding.wav")));
    AppSounds sounds;
    sounds.loadSounds(folder);
    EXPECT_TRUE(sounds.hasDingSound());
    EXPECT_FALSE(sounds.hasStackSound());
    EXPECT_FALSE(sounds.hasCameraShutterSound());
    sounds.playStackSound(); // nothing loaded: nothing happens

    // The shipped folder is loaded as well, which catches a sound file that was renamed or left
    // out of the program's data.
    AppSounds shipped;
    shipped.loadSounds(QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files/sounds"));
    EXPECT_TRUE(shipped.hasStackSound());
    EXPECT_TRUE(shipped.hasDingSound());
    EXPECT_TRUE(shipped.hasCameraShutterSound());

    // Let Qt finish reading the files before the sounds go.
    EXPECT_TRUE(TestWait::until([&] { return !sounds.stillLoading() && !shipped.stillLoading(); }));
}

// The entry panel's sounds and the rest of the program's play through the
// one service. Only the program's own ding asks the sound setting, as it
// always has; the online logbooks' ding never did, and the panel's callers
// ask the setting before they play.
TEST(AppSounds, ThePanelAndTheProgramPlayThroughTheOneService)
{
    clearPreferenceStore();
    RecordingAlertPresenter alerts{1};
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("all_sounds"));
    // One recording serves under six names, because the test compares names and not what is heard.
    // No file is made for clublogerror, which gives the silent case below.
    for (const char *name : {"stack", "ding", "camera_shutter", "lookup", "log", "clublogok"}) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files/sounds/ding.wav"),
                                QStringLiteral("%1/%2.wav").arg(folder, QLatin1String(name))));
    }
    AppController controller;
    controller.setFolderPaths();
    controller.setCachePaths();
    AppSounds &sounds = controller.setUpOperations()->sounds();
    sounds.loadSounds(folder);
    QStringList played;
    // The listener gets the name of each sound as it is played, so the order can be checked
    // without listening.
    sounds.setPlayListener([&](const QString &name) { played.append(name); });
    AppEntryPanel *panel = controller.entryPanel();
    AppOnlineLogbooks *logbooks = panel->onlineLogbooks();

    controller.settings().general.sounds.set(true);
    panel->playLookupSound();
    panel->playLogSound();
    logbooks->playUploadSound(true);
    logbooks->playUploadSound(false); // no "clublogerror" file: silent
    logbooks->playDingSound();
    controller.playDingSound();
    controller.callStack()->playStackSound();
    sounds.playCameraShutterSound();
    // Eight calls give seven names, since the failed-upload sound has no file. The two dings come
    // from the logbooks and from the program.
    EXPECT_EQ(played, QStringList({QStringLiteral("lookup"), QStringLiteral("log"), QStringLiteral("clublogok"),
                                   QStringLiteral("ding"), QStringLiteral("ding"), QStringLiteral("stack"),
                                   QStringLiteral("camera_shutter")}));
    EXPECT_TRUE(panel->hasSound(QStringLiteral("clublogok")));
    EXPECT_FALSE(panel->hasSound(QStringLiteral("clublogerror")));

    played.clear();
    // With the setting off, the same two dings are asked for again and one name is recorded: the
    // logbooks' ding does not look at the setting.
    controller.settings().general.sounds.set(false);
    controller.playDingSound();
    logbooks->playDingSound();
    EXPECT_EQ(played, QStringList{QStringLiteral("ding")});

    // Let Qt finish reading the files before the sounds go.
    EXPECT_TRUE(TestWait::until([&] { return !sounds.stillLoading(); }));
    clearPreferenceStore();
}

// The alarm sounds the operator picks play through the one service too: from
// the entry panel by title, from the Spots page's pop-up when chosen.
TEST(AppSounds, TheChosenAlarmSoundPlaysFromThePanelAndTheSpotsPage)
{
    clearPreferenceStore();
    RecordingAlertPresenter alerts{1};
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("alarm_sounds"));
    const QString glass = folder + QStringLiteral("/Glass.wav");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files/sounds/ding.wav"), glass));
    AppController controller;
    AppSounds &sounds = controller.setUpOperations()->sounds();
    QStringList played;
    sounds.setPlayListener([&](const QString &path) { played.append(path); });
    const QString missing = folder + QStringLiteral("/gone.wav");
    // The missing file is put first, so Glass has index 1. A title looked up wrongly, or taken as
    // index 0, would not play the expected file.
    controller.setUpOperations()->setAlarmSounds({{QStringLiteral("gone"), missing}, {QStringLiteral("Glass"), glass}});

    AppEntryPanel *panel = controller.entryPanel();
    panel->playSystemSound(panel->systemSoundIndex(QStringLiteral("Glass")));
    EXPECT_EQ(played, QStringList{glass});

    LogCapture debug;
    // Index 0 is the file that does not exist: the failure is logged, and the list of played
    // sounds stays as it was.
    controller.playSystemSound(0); // the file went: a beep and a line say so
    EXPECT_TRUE(debug.contains(QStringLiteral("playSystemSound:cannot play [%1]").arg(missing)));
    EXPECT_EQ(played, QStringList{glass});
    clearPreferenceStore();
}

// The user's own sounds follow the desktop theme's, in the Spots page's
// pop-up and in the list its index plays from; a missing folder is logged.
TEST(AppSounds, TheUsersSoundFolderJoinsTheAlarmSoundsAndThePopUpPlaysItsChoice)
{
    clearPreferenceStore();
    const QString userSounds =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/sounds");
    // Removed first, so that the run begins without the folder and the line about it being missing
    // can be expected.
    QDir(userSounds).removeRecursively();
    AppController controller;
    AlertSounds &alarmSounds = controller.setUpOperations()->alertSounds();
    QComboBox *popUp = controller.prefsWindow()->controls().alarmSoundPopUp;
    LogCapture debug;
    controller.loadAlarmSounds();
    EXPECT_TRUE(debug.contains(QStringLiteral("loadAlarmSounds:no readable sound folder [%1]").arg(userSounds)));
    // How many theme sounds there are depends on the machine, so the number is taken as found and
    // later counts are relative to it.
    const qsizetype themeSounds = alarmSounds.sounds().size();
    EXPECT_EQ(popUp->count(), themeSounds);

    ASSERT_TRUE(QDir().mkpath(userSounds));
    const QString glass = userSounds + QStringLiteral("/Glass.wav");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files/sounds/ding.wav"), glass));
    // A text file in the same folder must be passed over, so two new files add one sound.
    QFile readMe(userSounds + QStringLiteral("/README.txt"));
    ASSERT_TRUE(readMe.open(QIODevice::WriteOnly));
    readMe.close();
    controller.loadAlarmSounds();
    ASSERT_EQ(alarmSounds.sounds().size(), themeSounds + 1) << "only audio files are sounds";
    // The user's sounds come after the theme's, so the first of them has the index that equals the
    // theme count: with five theme sounds, Glass would be at index 5.
    const int last = int(themeSounds);
    EXPECT_EQ(popUp->itemText(last), QStringLiteral("Glass"));

    QStringList played;
    controller.setUpOperations()->sounds().setPlayListener([&](const QString &path) { played.append(path); });
    // Changing the index from code does not send activated, which Qt keeps for a choice made by
    // the user, so the signal is sent by hand after it.
    popUp->setCurrentIndex(last);
    emit popUp->activated(last);
    // The file is played by its full path, while the setting keeps the title shown in the pop-up.
    EXPECT_EQ(played, QStringList{QFileInfo(glass).absoluteFilePath()});
    EXPECT_EQ(controller.settings().general.alarmSoundTitle.value(), QStringLiteral("Glass"));
    QDir(userSounds).removeRecursively();
    clearPreferenceStore();
}

// The voices pop-up keeps the identifier of the voice chosen, empty when no
// installed voice has the title.
TEST(SpeechSetUp, AVoiceChosenInThePopUpIsKeptByItsIdentifier)
{
    clearPreferenceStore();
    AppSettings settings;
    // A stored voice is needed to tell the two cases below apart: one leaves it as it is, the
    // other replaces it with an empty identifier.
    settings.general.selectedVoice.set(QStringLiteral("an old voice"));
    AppSetUpOperations setUp(settings);
    setUp.setUpSpeech();
    LogCapture debug;
    // An empty title is no choice and must not wipe out the stored voice.
    emit setUp.page()->voicesPopUp->textActivated(QString());
    EXPECT_EQ(settings.general.selectedVoice.value(), QStringLiteral("an old voice"));
    // A title that no installed voice has does count as a choice: the stored identifier becomes
    // empty, and the log line shows empty brackets.
    emit setUp.page()->voicesPopUp->textActivated(QStringLiteral("no such voice"));
    EXPECT_EQ(settings.general.selectedVoice.value(), QString());
    EXPECT_TRUE(debug.contains(QStringLiteral("voicesPopUpChanged:selectedVoiceID:[]")));
    clearPreferenceStore();
}

TEST(AppFormatters, DistancesAndKilohertz)
{
    // Whole numbers with thousands separators. Halves go to the even neighbour: 1234.5 becomes
    // 1,234 while 1235.5 becomes 1,236.
    const std::pair<double, const char *> distances[] = {
        {0, "0"}, {12.4, "12"}, {1234.5, "1,234"}, {1235.5, "1,236"}, {12345678.9, "12,345,679"}};
    for (const auto &[distance, text] : distances)
        EXPECT_EQ(AppFormatters::formatDistance(distance), QLatin1String(text)) << distance;
    // Up to three decimals are shown and trailing zeros are left out: 7074.1234 gives 7,074.123,
    // and 3500 has no decimal point.
    const std::pair<double, const char *> kilohertz[] = {
        {14074.5, "14,074.5"}, {7074.1234, "7,074.123"}, {3500, "3,500"}, {0.25, "0.25"}};
    for (const auto &[value, text] : kilohertz)
        EXPECT_EQ(AppFormatters::formatKHz(value), QLatin1String(text)) << value;

    const AppFormatters formatters;
    EXPECT_FALSE(formatters.megahertzFormatter().showHz());
    // At 23:30 UTC it is already the 14th in zones to the east, so a date taken from local time
    // would be wrong there.
    EXPECT_EQ(formatters.dateInUTC(utc(23, 30, 0, 13)), QDate(2026, 12, 13));
    EXPECT_TRUE(formatters.gregorian().isGregorian());
}

TEST(SpeechSetUp, UsesTheStoredVoiceAndLogsIt)
{
    clearPreferenceStore();
    AppSettings settings;
    settings.general.selectedVoice.set(QStringLiteral("no such voice"));
    AppSetUpOperations setUp(settings);
    LogCapture debug;
    // The capture above has to exist first, since the lines checked below are written during this
    // call.
    setUp.setUpSpeech();
    // The stored identifier is kept although no such voice is installed; it is not overwritten by
    // the default that speaks in its place.
    EXPECT_EQ(setUp.speech().selectedVoice(), QStringLiteral("no such voice"));
    EXPECT_TRUE(debug.contains(QStringLiteral("setUpSpeech:selectedVoice:[no such voice]")));
    // The default voice speaks instead, and the log says so (or that no engine speaks at all).
    EXPECT_TRUE(debug.contains(QStringLiteral("setUpSpeech:no voice [no such voice], the default voice speaks"))
                || debug.contains(QStringLiteral("setUpSpeech:no speech engine installed")));
    // With no speech engine the pop-up may be empty, and the loop then checks nothing.
    for (int index = 0; index < setUp.page()->voicesPopUp->count(); ++index)
        EXPECT_FALSE(setUp.page()->voicesPopUp->itemText(index).isEmpty());
    clearPreferenceStore();
}

TEST(WsjtDebugBox, FollowsItsSettingAndTheDebugLogGuard)
{
    clearPreferenceStore();
    Preferences().setBool(QStringLiteral("wsjt_debug"), true);
    AppSettings settings;
    AppSetUpOperations setUp(settings);
    QList<bool> told;
    // The callback is told the stored state during the set-up, which is why the list of states
    // begins with true before anything has changed.
    setUp.setUpWsjtDebugBox([&told](bool on) { told.append(on); });
    EXPECT_TRUE(setUp.page()->wsjtDebugCheckBox->isChecked());
    LogCapture log;
    // Switching off from code has to do all that a click would: untick the box, store the value
    // and tell the callback.
    setUp.setWsjtDebugState(false); // the debug log grew too large
    EXPECT_FALSE(setUp.page()->wsjtDebugCheckBox->isChecked());
    EXPECT_FALSE(Preferences().boolValue(QStringLiteral("wsjt_debug"), true));
    EXPECT_EQ(told, QList<bool>({true, false}));
    // Setting the same state again is logged as already set and goes no further, so the callback
    // has still been told two states, true and false.
    setUp.setWsjtDebugState(false);
    EXPECT_EQ(log.lines().filter(QStringLiteral("setDebugState:WSJT:")),
              (QStringList{QStringLiteral("setDebugState:WSJT:NO"), QStringLiteral("setDebugState:WSJT:NO (already set)")}));
    EXPECT_EQ(told.size(), 2);
    clearPreferenceStore();
}
