// The entry panel's preferences against the real preference store and a real
// Secret Service: ctest runs these inside run-with-keyring.sh (a private
// D-Bus session with an unlocked gnome-keyring on a temporary HOME;
// VELLUMAR_SECRET_SERVICE=running) and once with the session bus pointing
// nowhere (VELLUMAR_SECRET_SERVICE=absent). Run any other way, they skip; the
// slow-keyring cases use a stand-in store and run everywhere.

#include "tests/log/entry/EntryTestSupport.h"

#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelPrefsPage.h"
#include "platform/Clock.h"
#include "platform/Keychain.h"
#include "tests/support/FakeSecretStore.h"
#include "tests/support/LogCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTimeZone>
#include <QTabWidget>

using Switch = EntryPanelSettings::Switch;
using Text = EntryPanelSettings::Text;
using Popup = EntryPanelSettings::Popup;
using SessionKey = EntryPanelPreferences::SessionKey;

namespace {

// An unset variable gives an empty string, which the base fixture takes as its reason to skip.
QString secretServiceMode()
{
    return qEnvironmentVariable("VELLUMAR_SECRET_SERVICE");
}

// Asks the keyring through a separate program, so the answer shows what was really stored and not
// what this process remembers. An entry is found by two attributes, both built from the key.
QString keyringHolds(const QString &key)
{
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("lookup"), QStringLiteral("server"),
                  QStringLiteral("com.quenbrysoftware.vellumar.") + key, QStringLiteral("user"), key});
    // Also reached if the program cannot be started. The text returned equals no expected secret,
    // so the comparison fails with a readable reason.
    if (!lookup.waitForFinished(TestWait::limitMs))
        return QStringLiteral("<secret-tool did not finish>");
    return QString::fromUtf8(lookup.readAllStandardOutput());
}

// Shared by the tests that need one of the two prepared sessions. Tests placed directly on this
// class run in both, with and without a keyring; the two derived fixtures narrow that to one.
class EntryPanelPrefs : public EntryPanelFixture
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns before the base fixture is set up, yet TearDown is still called
        // afterwards.
        if (secretServiceMode().isEmpty())
            GTEST_SKIP() << "needs run-with-keyring.sh or a session bus that does not answer";
        EntryPanelFixture::SetUp();
        m_setUp = true;
        // The Keychain's state is shared by the whole process, so what an earlier test left behind
        // is dropped first.
        Keychain::resetSession();
        Keychain::setFailureNotifier([this](const QString &message) { m_told.append(message); });
    }

    void TearDown() override
    {
        // After a skip there is no base set-up to undo, and undoing it anyway would work on
        // objects that were not created.
        if (!m_setUp)
            return;
        // The notifier captures this fixture, so it is removed before the fixture goes away.
        Keychain::setFailureNotifier({});
        Keychain::resetSession();
        EntryPanelFixture::TearDown();
    }

    // Writes through QSettings directly, which lets a test plant values of the wrong type, such as
    // text for a switch. The sync makes them visible to other readers of the store.
    static void store(const QString &key, const QVariant &value)
    {
        QSettings settings(QString::fromLatin1(Preferences::organisation),
                           QString::fromLatin1(Preferences::application));
        settings.setValue(key, value);
        settings.sync();
    }
    static bool stored(const QString &key) { return Preferences().contains(key); }

    EntryPanelPreferences &prefs() const { return controller->prefs(); }

    // loadPrefs and the keychain load that follows it on the main queue.
    void loadPrefs()
    {
        controller->loadPrefs();
        // Secrets arrive after loadPrefs has returned, so a test that reads them must wait. A
        // failed ASSERT here leaves this helper but not the test that called it.
        ASSERT_TRUE(TestWait::until([&] { return prefs().secretsLoaded(); }));
    }

    // The messages meant for the operator about keychain failures, in order of arrival.
    QStringList m_told;
    // Set once the base SetUp has run; it stays false for a skipped test.
    bool m_setUp = false;
};

class EntryPanelPrefsWithKeyring : public EntryPanelPrefs
{
protected:
    void SetUp() override
    {
        // Checked before the base SetUp, so a skip here leaves m_setUp false and TearDown does
        // nothing.
        if (secretServiceMode() != QLatin1String("running"))
            GTEST_SKIP() << "needs run-with-keyring.sh";
        EntryPanelPrefs::SetUp();
    }
};

class EntryPanelPrefsWithoutKeyring : public EntryPanelPrefs
{
protected:
    void SetUp() override
    {
        // The counterpart for a session bus that does not answer: a keyring that works would make
        // the failure tests meaningless.
        if (secretServiceMode() != QLatin1String("absent"))
            GTEST_SKIP() << "needs a session bus that does not answer";
        EntryPanelPrefs::SetUp();
    }
};

TEST_F(EntryPanelPrefs, NothingStoredGivesTheDefaults)
{
    loadPrefs();
    // Goes through the switches by number. Six are on by default and the rest off, so a new switch
    // that starts on has to be added to this condition.
    for (int index = 0; index < EntryPanelSettings::switchCount; ++index) {
        const auto which = Switch(index);
        const bool on = which == Switch::includeSigNamesButton || which == Switch::allowRealTimeUploads
                        || which == Switch::clubLogCommentsButton || which == Switch::eQSLCommentsButton
                        || which == Switch::qrzUploadCommentsButton || which == Switch::lotwUploadCommentsButton;
        EXPECT_EQ(settings->isOn(which), on) << EntryPanelSettings::key(which).toStdString();
    }
    EXPECT_EQ(settings->text(Text::twitterLastLine), QStringLiteral("73 de @MYCALL #vlmr #hamradio"));
    EXPECT_EQ(settings->text(Text::qrzVersion), QStringLiteral("N/A"));
    EXPECT_EQ(settings->text(Text::qrzCQVersion), QStringLiteral("N/A"));
    for (SessionKey which : {SessionKey::qrz, SessionKey::qrzCQ, SessionKey::hamQTH})
        EXPECT_EQ(prefs().sessionKey(which), QString());
    EXPECT_EQ(prefs().primaryLookUpServiceIndex(), 0);
    EXPECT_FALSE(prefs().secondaryLookupEnabled()) << "primary None leaves the secondary pop-up disabled";
    // With nothing stored the serial number starts at 0, and without leading zeros.
    EXPECT_EQ(controller->text(EntryField::contestStxTextField), QStringLiteral("0"));
}

TEST_F(EntryPanelPrefs, CallbookTitleWinsOverIndexAndBadValuesFallBackClearly)
{
    // Title and index are both stored, and the title decides. The index serves as a fallback, not
    // as a second opinion.
    store(QStringLiteral("lookupservice_popup_title"), QStringLiteral("HamQTH"));
    store(QStringLiteral("lookupservice_popup_index"), 2);
    // 99 lies beyond the list, so the last callbook, QRZCQ, is taken and the log names the bad
    // value.
    store(QStringLiteral("secondarylookupservice_popup_index"), 99);
    store(QStringLiteral("include_sig_names"), QStringLiteral("not a switch"));
    LogCapture log;
    loadPrefs();
    EXPECT_EQ(prefs().primaryLookupServiceName(), QStringLiteral("HamQTH"));
    EXPECT_TRUE(prefs().secondaryLookupEnabled());
    EXPECT_EQ(prefs().secondaryLookupServiceName(), QStringLiteral("QRZCQ")) << "an index beyond the list is clamped";
    EXPECT_TRUE(log.contains(QStringLiteral("callbook index 99 is out of range")));
    EXPECT_TRUE(settings->isOn(Switch::includeSigNamesButton)) << "a wrong type gives the default";
    EXPECT_TRUE(log.contains(QStringLiteral("include_sig_names")));

    // An unknown title leads to item 0, None, and not to the stored index 2. With no primary
    // callbook the secondary is disabled as well.
    store(QStringLiteral("lookupservice_popup_title"), QStringLiteral("No Such Book"));
    loadPrefs();
    EXPECT_EQ(prefs().primaryLookUpServiceIndex(), 0);
    EXPECT_FALSE(prefs().secondaryLookupEnabled());
}

TEST_F(EntryPanelPrefs, SpecificCallsAndSerialNumberFormatting)
{
    // The text is split at commas, and the parts are trimmed and upper-cased. The part between the
    // two commas is blank and drops out, which leaves two calls.
    store(QStringLiteral("alarm_specific_call_text"), QStringLiteral(" k1abc , ,w1aw"));
    store(QStringLiteral("alarm_specific_call_button"), 1);
    // Leading zeros pad the number to three digits: 7 is shown as 007, and as plain 7 once the
    // switch is off.
    store(QStringLiteral("contest_numeric_sent_sn"), 7);
    store(QStringLiteral("contest_leading_zeros"), 1);
    loadPrefs();
    EXPECT_EQ(prefs().specificAlarmSet(), (QSet<QString>{QStringLiteral("K1ABC"), QStringLiteral("W1AW")}));
    EXPECT_EQ(controller->text(EntryField::contestStxTextField), QStringLiteral("007"));

    // The text stays stored, but with the switch off the set is empty, so no call can raise the
    // alarm.
    store(QStringLiteral("alarm_specific_call_button"), 0);
    store(QStringLiteral("contest_leading_zeros"), 0);
    loadPrefs();
    EXPECT_TRUE(prefs().specificAlarmSet().isEmpty());
    EXPECT_EQ(controller->text(EntryField::contestStxTextField), QStringLiteral("7"));
}

// Wildcards alone and overlong entries are skipped with a log line and a
// line under the field; the other entries keep working.
TEST_F(EntryPanelPrefs, SpecificCallEntriesThatCannotWorkAreSkippedAndNamed)
{
    LogCapture log;
    const QString longEntry(1000, u'K');
    // Five entries, of which two work. "vp8*" is kept because it has characters besides the
    // wildcard; " ** " is trimmed before it is judged, as the message shows.
    store(QStringLiteral("alarm_specific_call_text"), QStringLiteral("k1abc,*, ** ,vp8*,") + longEntry);
    store(QStringLiteral("alarm_specific_call_button"), 1);
    loadPrefs();
    EXPECT_EQ(prefs().specificAlarmSet(), (QSet<QString>{QStringLiteral("K1ABC"), QStringLiteral("VP8*")}));
    const QStringList problems = prefs().specificCallProblems();
    // One message per skipped entry, in the order of the text. The overlong one is described by
    // its length, 1000, against the limit of 64.
    EXPECT_EQ(problems,
              (QStringList{QStringLiteral("Skipped \"*\": it would match every spot (use \"Announce all spots\")."),
                           QStringLiteral("Skipped \"**\": it would match every spot (use \"Announce all spots\")."),
                           QStringLiteral("Skipped an entry of 1000 characters: an entry has at most 64.")}));
    EXPECT_TRUE(log.contains(QStringLiteral("reloadSpecificCalls: Skipped \"*\"")));
    EXPECT_FALSE(log.contains(longEntry)) << "the log names the length, not the text";

    // The page is built after the load, so it has to pick up problems that were found before it
    // existed.
    EntryPanelPrefsPage page(controller.get(), settings.get());
    auto *shown = page.findChild<QLabel *>(QStringLiteral("alarm_specific_call_problems"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text(), problems.join(QLatin1Char('\n')));
    // isHidden tells whether the label itself was hidden. isVisible would be false here in either
    // case, as the page is not shown.
    EXPECT_FALSE(shown->isHidden());

    // Mending the text clears the message.
    auto *field = page.findChild<QLineEdit *>(QStringLiteral("alarm_specific_call_text"));
    ASSERT_TRUE(field);
    field->setText(QStringLiteral("k1abc, vp8*"));
    // setText does not emit editingFinished, so the end of the edit is signalled by hand.
    emit field->editingFinished();
    EXPECT_TRUE(prefs().specificCallProblems().isEmpty());
    EXPECT_EQ(prefs().specificAlarmSet(), (QSet<QString>{QStringLiteral("K1ABC"), QStringLiteral("VP8*")}));
    EXPECT_TRUE(shown->isHidden());
}

TEST_F(EntryPanelPrefs, SaveBeforeLoadWritesNothingAndAfterLoadWritesThePanel)
{
    store(QStringLiteral("contest_numeric_sent_sn"), 41);
    store(QStringLiteral("map_exhange_title"), QStringLiteral("State"));
    // Taken before the early save and compared after it, so a key added under another name would
    // be noticed too.
    const QStringList keysBefore = QSettings(QString::fromLatin1(Preferences::organisation),
                                             QString::fromLatin1(Preferences::application))
                                       .allKeys();
    LogCapture log;
    // The panel says 99 while 41 is stored. Saving before the load would replace the operator's
    // serial number with whatever the fields happen to hold.
    controller->setText(EntryField::contestStxTextField, QStringLiteral("99"));
    controller->savePrefs();
    EXPECT_TRUE(log.contains(QStringLiteral("LookupController:savePrefs:Not saving prefs - never loaded")));
    EXPECT_EQ(settings->sentSerialNumber(), 41);
    EXPECT_EQ(QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application))
                  .allKeys(),
              keysBefore);

    loadPrefs();
    // The text is read as a number when saved, so the leading zero disappears: "042" is stored as
    // 42.
    controller->setText(EntryField::contestStxTextField, QStringLiteral("042"));
    controller->setText(EntryField::powTextField, QStringLiteral("100"));
    settings->setText(Text::mapExchangeTitle, QStringLiteral("None"));
    controller->savePrefs();
    EXPECT_EQ(settings->sentSerialNumber(), 42);
    EXPECT_EQ(settings->text(Text::power), QStringLiteral("100"));
    EXPECT_EQ(settings->storedText(Text::mapExchangeTitle), QString()) << "the first item is stored as empty";
    // The two titles differ in the store: the callbook keeps the word "None", while the exchange
    // title above is stored as empty.
    EXPECT_EQ(settings->storedText(Text::lookupServiceTitle), QStringLiteral("None"));
}

TEST_F(EntryPanelPrefs, SpecificDxccPopupAndWeatherService)
{
    store(QStringLiteral("specific_dxcc_alarm"), QStringLiteral("Japan"));
    // With an empty list the stored "Japan" cannot be selected and None is shown. The stored
    // choice survives, since the next call, with a full list, selects it.
    controller->loadDXCCPopupFromArray({});
    EXPECT_EQ(prefs().specificDxccTitles(), QStringList{QStringLiteral("None")});
    EXPECT_EQ(prefs().selectedSpecificDxcc(), QStringLiteral("None"));
    // The names are sorted with Canada first, and both spellings of Japan are kept; with None in
    // front that makes four. The selection goes to the spelling that was stored.
    controller->loadDXCCPopupFromArray({QStringLiteral("japan"), QStringLiteral("Japan"), QString(),
                                        QStringLiteral("Canada")});
    EXPECT_EQ(prefs().specificDxccTitles().first(), QStringLiteral("None"));
    EXPECT_EQ(prefs().specificDxccTitles().at(1), QStringLiteral("Canada"));
    EXPECT_EQ(prefs().specificDxccTitles().size(), 4) << "the empty name is left out";
    EXPECT_EQ(prefs().selectedSpecificDxcc(), QStringLiteral("Japan"));

    store(QStringLiteral("time_zone_popup_index"), 4); // "Local Weather"
    // Without the weather service its item leaves the list, even though the stored index points at
    // it, and the forecast button is hidden.
    prefs().applyWeatherService(false);
    EXPECT_FALSE(prefs().weatherTitles().contains(QStringLiteral("Local Weather")));
    EXPECT_FALSE(prefs().forecastButtonVisible());
    prefs().applyWeatherService(true);
    EXPECT_TRUE(prefs().forecastButtonVisible());
    EXPECT_EQ(prefs().lastWeatherService(), 17);
    store(QStringLiteral("time_zone_popup_index"), 1);
    prefs().applyWeatherService(true);
    EXPECT_TRUE(prefs().autoLookupTime()) << "Local Time Zone looks the time up itself";
    // Sunrise/Sunset is offered without the weather service as well, and choosing it does not look
    // the time up by itself.
    store(QStringLiteral("time_zone_popup_index"), 3);
    prefs().applyWeatherService(false);
    EXPECT_EQ(prefs().weatherTitles().value(3), QStringLiteral("Sunrise/Sunset"));
    EXPECT_FALSE(prefs().autoLookupTime());
}

TEST_F(EntryPanelPrefs, StartRunsTheStepsAndLogsTheCallbooks)
{
    store(QStringLiteral("lookupservice_popup_title"), QStringLiteral("QRZ XML"));
    LogCapture log;
    // The order of a program start: waking first, then the start itself, after which the secrets
    // arrive on their own.
    controller->awakeFromNib(QStringLiteral("1"));
    controller->startLookupController();
    ASSERT_TRUE(TestWait::until([&] { return prefs().secretsLoaded(); }));
    EXPECT_TRUE(log.contains(QStringLiteral("startLookupController:Primary Callbook: QRZ XML, Secondary Callbook: None")));
    EXPECT_EQ(host.titleUpdates, 1);
    EXPECT_TRUE(controller->text(EntryField::utcTextField).isEmpty()) << "no contact has begun yet";
    EXPECT_TRUE(prefs().prefsLoaded());
}

// The first contact after the start takes its time on as every contact after
// Clear does, not from the moment the program started.
TEST_F(EntryPanelPrefs, FirstContactAfterTheStartTakesItsTimeOnAsAfterClear)
{
    ManualClock clock(QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0), QTimeZone::utc()));
    controller->awakeFromNib(QStringLiteral("1"));
    controller->startLookupController();
    ASSERT_TRUE(TestWait::until([&] { return prefs().secretsLoaded(); }));
    for (const char *when : {"after the start", "after Clear"}) {
        SCOPED_TRACE(when);
        // Time passes before the call is typed. Had the start fixed the time on, the first contact
        // would read 12:00:00 instead of 12:02:22.
        clock.advanceSeconds(142);
        set(EntryField::callSignTextField, QStringLiteral("K1ABC"));
        ASSERT_TRUE(logIt());
        // The clock stands still between typing and logging, so the time on must equal the present
        // moment exactly.
        EXPECT_EQ(lastLogged()->qso_start(), clock.now());
        // Ends the contact, so the second pass begins from the state that Clear leaves.
        controller->clearLogFieldsAndFocusOnCallSign();
    }
}

TEST_F(EntryPanelPrefs, PageShowsSecretsAndSessionKeysMasked)
{
    loadPrefs();
    // Set after the load and before the page is built, so the page must show a key that exists in
    // memory.
    prefs().setSessionKey(SessionKey::qrz, QStringLiteral("session-abc"));
    EntryPanelPrefsPage page(controller.get(), settings.get());
    // The page names its fields after the secret keys, so a key added to secretKeys() without a
    // masked field fails here.
    for (const QString &key : EntryPanelPreferences::secretKeys()) {
        auto *field = page.findChild<QLineEdit *>(key);
        ASSERT_TRUE(field) << key.toStdString();
        EXPECT_EQ(field->echoMode(), QLineEdit::Password) << key.toStdString();
    }
    auto *session = page.findChild<QLineEdit *>(QStringLiteral("qrz_session_key_s"));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(session->isReadOnly());
    EXPECT_EQ(session->text(), QStringLiteral("session-abc"));
    // Nothing was stored, so the primary callbook is None, and the secondary pop-up is disabled
    // with it.
    EXPECT_FALSE(page.findChild<QComboBox *>(QStringLiteral("secondarylookupservice_popup"))->isEnabled());

    auto *primary = page.findChild<QComboBox *>(QStringLiteral("lookupservice_popup"));
    EXPECT_EQ(primary->itemText(0), QStringLiteral("None"));
    EXPECT_TRUE(primary->itemData(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(primary->itemData(0, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    for (const char *name : {"lookupservice_popup", "secondarylookupservice_popup"})
        EXPECT_EQ(page.findChild<QComboBox *>(QLatin1String(name))->findText(QStringLiteral("QRZ CD")), -1);
    // Both boxes exist on the page but are hidden, so findChild has to succeed before isHidden is
    // asked.
    for (const char *key : {"contest_band_dupes", "contest_mode_dupes"})
        EXPECT_TRUE(page.findChild<QCheckBox *>(QLatin1String(key))->isHidden()) << key;
}

TEST_F(EntryPanelPrefs, ContestShowBoxesLoadAtWakingAndStoreIntegersWhenClicked)
{
    using ContestShow = EntryPanelSettings::ContestShow;
    store(QStringLiteral("contest_show_rst"), 1);
    // Waking alone loads these boxes: loadPrefs is not called in this test.
    controller->awakeFromNib(QStringLiteral("1"));
    EXPECT_TRUE(prefs().contestFieldShown(int(ContestShow::rst)));
    EXPECT_FALSE(prefs().contestFieldShown(int(ContestShow::grid)));
    EntryPanelPrefsPage page(controller.get(), settings.get());
    auto *rst = page.findChild<QCheckBox *>(QStringLiteral("contest_show_rst"));
    auto *grid = page.findChild<QCheckBox *>(QStringLiteral("contest_show_grid"));
    ASSERT_TRUE(rst && grid);
    EXPECT_TRUE(rst->isChecked());
    EXPECT_FALSE(grid->isChecked());
    grid->click();
    EXPECT_EQ(Preferences().intValue(QStringLiteral("contest_show_grid"), -1), 1);
    // The default of -1 tells a stored 0 from a missing value. Clicking the grid box thus stores
    // the notes box as well, though it was not touched.
    EXPECT_EQ(Preferences().intValue(QStringLiteral("contest_show_notes"), -1), 0);
    EXPECT_TRUE(prefs().contestFieldShown(int(ContestShow::grid)));
}

TEST_F(EntryPanelPrefsWithKeyring, UploadKeysMoveIntoTheKeychainAndSessionKeysStayInMemory)
{
    // Planted in the ordinary preferences, where the load must find them, move the two upload keys
    // to the keychain and remove the plain copies.
    store(QStringLiteral("lookupservice_qrzapikey"), QStringLiteral("ABCD-1234"));
    store(QStringLiteral("lookupservice_hrdlog_uploadkey"), QStringLiteral("hrd-code"));
    store(QStringLiteral("qrz_session_key_s"), QStringLiteral("old-session"));
    store(QStringLiteral("hamqth_session_id"), QStringLiteral("old-id"));
    loadPrefs();
    EXPECT_EQ(prefs().secret(QStringLiteral("lookupservice_qrzapikey")), QStringLiteral("ABCD-1234"));
    EXPECT_EQ(keyringHolds(QStringLiteral("lookupservice_qrzapikey")), QStringLiteral("ABCD-1234"));
    EXPECT_EQ(keyringHolds(QStringLiteral("lookupservice_hrdlog_uploadkey")), QStringLiteral("hrd-code"));
    // The session keys are removed like the upload keys, but their values are dropped rather than
    // moved.
    for (const char *key : {"lookupservice_qrzapikey", "lookupservice_hrdlog_uploadkey", "qrz_session_key_s",
                            "hamqth_session_id"})
        EXPECT_FALSE(stored(QLatin1String(key))) << key;
    EXPECT_EQ(prefs().sessionKey(SessionKey::qrz), QString()) << "a session key of an older run is not used";

    prefs().setSessionKey(SessionKey::qrz, QStringLiteral("new-session"));
    // Setting the secret is followed by the change notice, which ends the session opened with the
    // earlier password and tells the host.
    prefs().setSecret(QStringLiteral("lookupservice_qrzpassword"), QStringLiteral("hunter2"));
    controller->lookupPrefsChanged(QStringLiteral("lookupservice_qrzpassword"));
    EXPECT_EQ(prefs().sessionKey(SessionKey::qrz), QString()) << "a new password ends the session";
    EXPECT_EQ(keyringHolds(QStringLiteral("lookupservice_qrzpassword")), QStringLiteral("hunter2"));
    EXPECT_FALSE(stored(QStringLiteral("lookupservice_qrzpassword")));
    EXPECT_FALSE(stored(QStringLiteral("qrz_session_key_s")));
    EXPECT_EQ(host.changes.last(), QStringLiteral("lookupPrefsChanged"));
    // With a working keyring the whole round must pass without a message to the operator.
    EXPECT_TRUE(m_told.isEmpty());
}

TEST_F(EntryPanelPrefsWithoutKeyring, FailedKeychainKeepsSecretsInMemoryOnlyAndTellsTheOperator)
{
    store(QStringLiteral("lookupservice_hrdlog_uploadkey"), QStringLiteral("legacy-code"));
    LogCapture log;
    loadPrefs();
    // The move to the keychain fails here, and the secret remains available in memory, so uploads
    // can go on using it.
    EXPECT_EQ(prefs().secret(QStringLiteral("lookupservice_hrdlog_uploadkey")), QStringLiteral("legacy-code"))
        << "a legacy key stays usable";
    prefs().setSecret(QStringLiteral("lookupservice_qrzapikey"), QStringLiteral("NEW-KEY"));
    // The save cannot reach the keyring. It must not fall back to the plain preferences; the
    // secret stays in memory and the operator is told.
    controller->savePrefs();
    EXPECT_FALSE(stored(QStringLiteral("lookupservice_qrzapikey"))) << "never in clear";
    EXPECT_EQ(prefs().secret(QStringLiteral("lookupservice_qrzapikey")), QStringLiteral("NEW-KEY"));
    EXPECT_FALSE(m_told.isEmpty());
    // The failure may be reported in detail, but neither the log nor the messages may contain the
    // secret itself.
    EXPECT_FALSE(log.contains(QStringLiteral("NEW-KEY")));
    for (const QString &message : m_told)
        EXPECT_FALSE(message.contains(QStringLiteral("NEW-KEY")));
}

// A keyring that waits for the operator to unlock it, played by a stand-in
// whose reads the test answers; the time limit is zero, so the panel stops
// waiting for it as soon as the events run.
class SlowKeyringPanelPrefs : public EntryPanelFixture
{
protected:
    void SetUp() override
    {
        EntryPanelFixture::SetUp();
        Keychain::resetSession();
        // Zero makes the wait end as soon as events run, so the test need not sit through a real
        // time limit.
        Keychain::setTimeLimit(std::chrono::milliseconds(0));
        Keychain::setFailureNotifier([this](const QString &message) { m_told.append(message); });
    }

    void TearDown() override
    {
        Keychain::setFailureNotifier({});
        // The limit belongs to the whole process, so ten seconds are put back for the tests that
        // follow.
        Keychain::setTimeLimit(std::chrono::seconds(10));
        Keychain::resetSession();
        EntryPanelFixture::TearDown();
    }

    EntryPanelPreferences &prefs() const { return controller->prefs(); }

    // A member, so it exists before SetUp begins and until TearDown has finished.
    FakeSecretStore m_keyring;
    QStringList m_told;
};

TEST_F(SlowKeyringPanelPrefs, SecretsTheKeyringGivesAfterTheLimitStillFillTheFields)
{
    const QString clubLog = QStringLiteral("lookupservice_clublogpassword");
    const QString qrzKey = QStringLiteral("lookupservice_qrzapikey");
    const QString hamQth = QStringLiteral("lookupservice_hamqthpassword");
    // Reads of these three keys stay open until the test answers them.
    for (const QString &key : {clubLog, qrzKey, hamQth})
        m_keyring.hold(key);
    controller->loadPrefs();
    // Becomes true although three reads are still open: it means that the panel stopped waiting,
    // not that the secrets are there.
    ASSERT_TRUE(TestWait::until([&] { return prefs().secretsLoaded(); }));
    // Built while the secrets are missing, so the fields start empty and the late answers must
    // reach widgets that already exist.
    EntryPanelPrefsPage page(controller.get(), settings.get());
    auto *clubLogField = page.findChild<QLineEdit *>(clubLog);
    auto *qrzKeyField = page.findChild<QLineEdit *>(qrzKey);
    ASSERT_TRUE(clubLogField && qrzKeyField);
    EXPECT_EQ(clubLogField->text(), QString());
    // Entered before the keyring answers for the same key; the late "stored-earlier" must not
    // replace it.
    prefs().setSecret(hamQth, QStringLiteral("typed-meanwhile"));

    m_keyring.answer(clubLog, QStringLiteral("club-secret"));
    m_keyring.answer(qrzKey, QStringLiteral("QRZ-KEY-1"));
    m_keyring.answer(hamQth, QStringLiteral("stored-earlier"));
    EXPECT_EQ(prefs().secret(clubLog), QStringLiteral("club-secret"));
    EXPECT_EQ(clubLogField->text(), QStringLiteral("club-secret"));
    EXPECT_EQ(qrzKeyField->text(), QStringLiteral("QRZ-KEY-1"));
    // The identities used for uploads must follow the late answer too, not just the field on the
    // page.
    EXPECT_EQ(prefs().uploadIdentities().qrz_upload_key, QStringLiteral("QRZ-KEY-1"));
    EXPECT_EQ(prefs().secret(hamQth), QStringLiteral("typed-meanwhile")) << "what was typed is newer";
}

TEST_F(SlowKeyringPanelPrefs, FailedSaveAlertNamesTheServiceInWords)
{
    // Only writing fails: the load still completes, and the secret set below is the first thing
    // that cannot be stored.
    m_keyring.refuseWrites = true;
    controller->loadPrefs();
    ASSERT_TRUE(TestWait::until([&] { return prefs().secretsLoaded(); }));
    prefs().setSecret(QStringLiteral("lookupservice_clublogpassword"), QStringLiteral("hunter2"));
    controller->savePrefs();
    // One message for the failed secret, although it is set and then saved. The ASSERT also keeps
    // first() from being called on an empty list.
    ASSERT_EQ(m_told.size(), 1);
    EXPECT_TRUE(m_told.first().contains(QStringLiteral("Club Log password")));
    EXPECT_FALSE(m_told.first().contains(QStringLiteral("lookupservice_clublogpassword")));
}

} // namespace
