// The keychain is exercised against a real Secret Service: ctest runs these
// tests once inside run-with-keyring.sh (a private D-Bus session with an
// unlocked gnome-keyring; VELLUMAR_SECRET_SERVICE=running) and once with the
// session bus pointing nowhere (VELLUMAR_SECRET_SERVICE=absent). Run any other
// way, they skip; the slow-keyring cases use a stand-in store and run everywhere.

#include "platform/Keychain.h"
#include "platform/Preferences.h"

#include "tests/support/FakeSecretStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// An unset variable gives an empty string, which matches neither "running" nor "absent", so both
// fixtures that ask for a mode then skip.
QString secretServiceMode()
{
    return qEnvironmentVariable("VELLUMAR_SECRET_SERVICE");
}

// What the Secret Service itself holds for a key, read with secret-tool
// through the attributes qtkeychain stores its items under.
QString secretToolLookup(const QString &key)
{
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("lookup"), QStringLiteral("server"),
                  QStringLiteral("com.quenbrysoftware.vellumar.") + key, QStringLiteral("user"), key});
    // The wait also fails when the program cannot be started. The marker text differs from an
    // empty answer, so a lookup that broke down cannot pass for a missing item.
    if (!lookup.waitForFinished(TestWait::limitMs))
        return QStringLiteral("<secret-tool did not finish>");
    // The exit code is not looked at: a key without an item prints nothing, and the tests compare
    // that with an empty QString.
    return QString::fromUtf8(lookup.readAllStandardOutput());
}

// Puts an item into the service without going through Keychain, so a test can begin with one that
// Keychain did not write. A failed assertion here leaves only this helper; the calling test goes
// on.
void storeWithSecretTool(const QString &key, const QByteArray &secret)
{
    QProcess store;
    store.start(QStringLiteral("secret-tool"),
                {QStringLiteral("store"), QStringLiteral("--label=test"), QStringLiteral("server"),
                 QStringLiteral("com.quenbrysoftware.vellumar.") + key, QStringLiteral("user"), key,
                 QStringLiteral("type"), QStringLiteral("plaintext")});
    store.write(secret);
    // secret-tool reads the secret from its standard input up to the end, so without the close it
    // would keep waiting and the wait below would run out.
    store.closeWriteChannel();
    ASSERT_TRUE(store.waitForFinished(TestWait::limitMs));
    ASSERT_EQ(store.exitCode(), 0);
}

// Gives each test an empty preference store and a session without remembered secrets, and gathers
// in m_told what the user would be told.
class KeychainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Session secrets belong to Keychain itself and not to the fixture object, so one left by
        // an earlier test could otherwise answer a load in this one.
        Keychain::resetSession();
        Keychain::setFailureNotifier([this](const QString &message) { m_told.append(message); });
        clearPlainPreferences();
    }

    void TearDown() override
    {
        // The notifier captured this fixture object, which is destroyed after the test, so it has
        // to be taken out of Keychain here.
        Keychain::setFailureNotifier({});
        Keychain::resetSession();
        clearPlainPreferences();
    }

    static void clearPlainPreferences()
    {
        // Opens the same store that Preferences uses. The clearing reaches the file with the sync.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("quenbrysoftware"), QStringLiteral("Vellumar"));
        settings.clear();
        settings.sync();
    }

    static void storePlainPreference(const QString &key, const QString &value)
    {
        Preferences preferences;
        preferences.setString(key, value);
        preferences.sync();
    }

    static bool plainPreferenceExists(const QString &key) { return Preferences().contains(key); }

    QStringList m_told;
};

class KeychainWithSecretService : public KeychainTest
{
protected:
    void SetUp() override
    {
        // The skip returns before the base class has set anything up, but TearDown still runs, so
        // TearDown must not rely on SetUp having finished.
        if (secretServiceMode() != QLatin1String("running"))
            GTEST_SKIP() << "needs run-with-keyring.sh";
        KeychainTest::SetUp();
    }
};

class KeychainWithoutSecretService : public KeychainTest
{
protected:
    void SetUp() override
    {
        if (secretServiceMode() != QLatin1String("absent"))
            GTEST_SKIP() << "needs a session bus that does not answer";
        // Bounds each wait on the dead bus. The limit is static in Keychain and outlives the test,
        // so it is set here and not taken for granted.
        Keychain::setTimeLimit(std::chrono::seconds(10));
        KeychainTest::SetUp();
    }
};

// A keyring that waits for the operator to unlock it, played by a stand-in
// whose reads the test answers; the time limit is zero, so the keychain
// stops waiting as soon as the events run.
class KeychainWithSlowStore : public KeychainTest
{
protected:
    void SetUp() override
    {
        KeychainTest::SetUp();
        // The zero limit would stay in force for later tests, which is why TearDown puts ten
        // seconds back.
        Keychain::setTimeLimit(std::chrono::milliseconds(0));
    }

    void TearDown() override
    {
        Keychain::setTimeLimit(std::chrono::seconds(10));
        KeychainTest::TearDown();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it is there during
    // both session resets.
    FakeSecretStore m_store;
};

// Needs no keyring. The service and account checked here are the values the two secret-tool
// helpers pass as server and user, so a change of the prefix has to be made in the helpers as
// well.
TEST(KeychainQuery, ServiceIsThePrefixedKeyAndAccountTheKey)
{
    const Keychain::Query query = Keychain::newSearchDictionary(QStringLiteral("qrz_password"));
    EXPECT_EQ(query.service, QStringLiteral("com.quenbrysoftware.vellumar.qrz_password"));
    EXPECT_EQ(query.account, QStringLiteral("qrz_password"));
}

TEST_F(KeychainWithSecretService, SavedPasswordLandsInTheSecretServiceItemAndNotInTheFile)
{
    LogCapture log;
    // The accented letter shows that text outside ASCII comes back unchanged, both from the item
    // itself and through Keychain.
    ASSERT_TRUE(Keychain::savePrefToKeyChainWithKey(QStringLiteral("qrz_password"), QStringLiteral("s3cr\u00e9t")));
    EXPECT_EQ(secretToolLookup(QStringLiteral("qrz_password")), QStringLiteral("s3cr\u00e9t"));
    EXPECT_FALSE(plainPreferenceExists(QStringLiteral("qrz_password")));
    EXPECT_EQ(Keychain::loadPrefFromKeyChainWithKey(QStringLiteral("qrz_password")), QStringLiteral("s3cr\u00e9t"));
    // Looks for the ASCII beginning only, so the secret would be found in the log however its
    // accented letter was written there.
    EXPECT_FALSE(log.contains(QStringLiteral("s3cr")));
    EXPECT_TRUE(m_told.isEmpty());
}

TEST_F(KeychainWithSecretService, SavingAgainReplacesTheValueAndRemovesAPlainCopy)
{
    ASSERT_TRUE(Keychain::savePrefToKeyChainWithKey(QStringLiteral("lotw_password"), QStringLiteral("first")));
    // Planted between the two saves, so that the second one meets both an item to replace and a
    // plain copy to remove.
    storePlainPreference(QStringLiteral("lotw_password"), QStringLiteral("stale"));
    ASSERT_TRUE(Keychain::savePrefToKeyChainWithKey(QStringLiteral("lotw_password"), QStringLiteral("second")));
    EXPECT_EQ(secretToolLookup(QStringLiteral("lotw_password")), QStringLiteral("second"));
    EXPECT_FALSE(plainPreferenceExists(QStringLiteral("lotw_password")));
}

TEST_F(KeychainWithSecretService, SavingOverAPlainPreferenceWithNoItemAddsTheItemAndRemovesThePreference)
{
    storePlainPreference(QStringLiteral("lookupservice_qrzapikey"), QStringLiteral("old-key"));
    // Makes sure the save below has to add an item and not replace one. The fixture has no step
    // that deletes keyring items, so a test that needs an empty place should use a key of its own.
    ASSERT_EQ(secretToolLookup(QStringLiteral("lookupservice_qrzapikey")), QString());
    ASSERT_TRUE(Keychain::savePrefToKeyChainWithKey(QStringLiteral("lookupservice_qrzapikey"), QStringLiteral("new-key")));
    EXPECT_EQ(secretToolLookup(QStringLiteral("lookupservice_qrzapikey")), QStringLiteral("new-key"));
    EXPECT_FALSE(plainPreferenceExists(QStringLiteral("lookupservice_qrzapikey")));
}

TEST_F(KeychainWithSecretService, LegacyPlainPreferenceIsMovedIntoTheSecretService)
{
    storePlainPreference(QStringLiteral("eqsl_password"), QStringLiteral("from-an-old-version"));
    // Only the preference holds the value at this point, so this load has to both return it and
    // move it.
    EXPECT_EQ(Keychain::loadPrefFromKeyChainWithKey(QStringLiteral("eqsl_password")),
              QStringLiteral("from-an-old-version"));
    EXPECT_EQ(secretToolLookup(QStringLiteral("eqsl_password")), QStringLiteral("from-an-old-version"));
    EXPECT_FALSE(plainPreferenceExists(QStringLiteral("eqsl_password")));
    // The plain copy is gone by now, so this second answer cannot come from the preferences.
    EXPECT_EQ(Keychain::loadPrefFromKeyChainWithKey(QStringLiteral("eqsl_password")),
              QStringLiteral("from-an-old-version"));
}

TEST_F(KeychainWithSecretService, KeychainItemWinsOverAPlainLeftover)
{
    // The item and the leftover hold different texts, so the loaded value tells which of them was
    // used. The load also removes the leftover.
    storeWithSecretTool(QStringLiteral("hamqth_password"), "in-the-keyring");
    storePlainPreference(QStringLiteral("hamqth_password"), QStringLiteral("leftover"));
    EXPECT_EQ(Keychain::loadPrefFromKeyChainWithKey(QStringLiteral("hamqth_password")),
              QStringLiteral("in-the-keyring"));
    EXPECT_FALSE(plainPreferenceExists(QStringLiteral("hamqth_password")));
}

TEST_F(KeychainWithSecretService, SecretNowhereGivesNothingAndDeleteRemovesTheItem)
{
    EXPECT_EQ(Keychain::loadPrefFromKeyChainWithKey(QStringLiteral("never_stored")), std::nullopt);
    // A missing item is a successful search that found nothing, which callers can tell from a
    // keyring that failed.
    const Keychain::Result missing = Keychain::searchKeychainCopyMatching(QStringLiteral("never_stored"));
    EXPECT_TRUE(missing.ok);
    EXPECT_FALSE(missing.found);

    ASSERT_TRUE(Keychain::savePrefToKeyChainWithKey(QStringLiteral("clublog_password"), QStringLiteral("x")));
    EXPECT_TRUE(Keychain::deleteKeychainValue(QStringLiteral("clublog_password")).ok);
    EXPECT_EQ(secretToolLookup(QStringLiteral("clublog_password")), QString());
    // Nothing may answer after the delete: neither the item, nor a preference, nor a value
    // remembered from the save.
    EXPECT_EQ(Keychain::loadPrefFromKeyChainWithKey(QStringLiteral("clublog_password")), std::nullopt);
}

TEST_F(KeychainWithoutSecretService, FailedSaveKeepsTheSecretForTheSessionOnlyAndTellsTheUser)
{
    LogCapture log;
    EXPECT_FALSE(Keychain::savePrefToKeyChainWithKey(QStringLiteral("qrz_password"), QStringLiteral("hunter2")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("createKeychainValue:error:status:[")));
    EXPECT_FALSE(plainPreferenceExists(QStringLiteral("qrz_password")));
    // Only the last message is examined, so the number of messages for one failed save is left
    // open here.
    ASSERT_FALSE(m_told.isEmpty());
    EXPECT_TRUE(m_told.last().contains(QStringLiteral("not written to disk")));

    // With no keyring and no preference, this value can only come from the copy kept in memory.
    EXPECT_EQ(Keychain::loadPrefFromKeyChainWithKey(QStringLiteral("qrz_password")), QStringLiteral("hunter2"));
    EXPECT_FALSE(plainPreferenceExists(QStringLiteral("qrz_password")));
    EXPECT_FALSE(log.contains(QStringLiteral("hunter2")));
    for (const QString &message : m_told)
        EXPECT_FALSE(message.contains(QStringLiteral("hunter2")));

    // Drops the copy in memory, as the end of the program would, and with it the last trace of the
    // secret.
    Keychain::resetSession();
    EXPECT_EQ(Keychain::loadPrefFromKeyChainWithKey(QStringLiteral("qrz_password")), std::nullopt);
}

TEST_F(KeychainWithoutSecretService, LegacyPlainPreferenceStaysUsableAndIsNotLost)
{
    storePlainPreference(QStringLiteral("lotw_password"), QStringLiteral("legacy"));
    // The move into the keyring fails here, so the preference must stay: it is the only lasting
    // copy. The second load shows that the first one did not use it up.
    EXPECT_EQ(Keychain::loadPrefFromKeyChainWithKey(QStringLiteral("lotw_password")), QStringLiteral("legacy"));
    EXPECT_EQ(Keychain::loadPrefFromKeyChainWithKey(QStringLiteral("lotw_password")), QStringLiteral("legacy"));
    EXPECT_TRUE(plainPreferenceExists(QStringLiteral("lotw_password")));
    EXPECT_EQ(m_told.size(), 1); // told once per session, not once per read
}

TEST_F(KeychainWithSlowStore, ReadAnsweredAfterTheLimitIsHandedOverAndLaterReadsDoNotWaitAgain)
{
    // Both reads are held back, so the second request finds the first one still unanswered.
    m_store.hold(QStringLiteral("clublog_password"));
    m_store.hold(QStringLiteral("qrz_password"));
    storePlainPreference(QStringLiteral("clublog_password"), QStringLiteral("leftover"));
    QStringList late;
    const auto collect = [&late](const QString &value) { late.append(value); };

    // The zero limit runs out at once and the plain leftover is returned for the time being. The
    // callback is for the keyring's own answer, should it come later.
    EXPECT_EQ(Keychain::loadPrefFromKeyChainWithKey(QStringLiteral("clublog_password"), collect),
              QStringLiteral("leftover"));
    ASSERT_EQ(m_told.size(), 1);
    EXPECT_TRUE(m_told.first().contains(QStringLiteral("did not answer")));

    // The keyring answers one request after another: a read behind an
    // unanswered one gives up at once, whatever the limit.
    Keychain::setTimeLimit(TestWait::limit);
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(Keychain::loadPrefFromKeyChainWithKey(QStringLiteral("qrz_password"), collect), std::nullopt);
    // The limit has just been raised to TestWait::limit, so a load that really waited would take
    // longer than half of it.
    EXPECT_LT(waited.elapsed(), TestWait::limitMs / 2);
    // Giving up early does not drop the request: it has reached the store and can still be
    // answered.
    EXPECT_TRUE(m_store.waiting(QStringLiteral("qrz_password")));

    // The late answer does two things: it passes the secret to the callback, and only now, with
    // the item known to exist, removes the leftover.
    m_store.answer(QStringLiteral("clublog_password"), QStringLiteral("from-the-keyring"));
    EXPECT_EQ(late, QStringList{QStringLiteral("from-the-keyring")});
    EXPECT_FALSE(plainPreferenceExists(QStringLiteral("clublog_password"))) << "the keyring's item wins";
    // A null string stands for no item, so the callback is not called and the list keeps its
    // single entry.
    m_store.answer(QStringLiteral("qrz_password"), QString());
    EXPECT_EQ(late.size(), 1) << "no item is no late secret";

    m_store.items.insert(QStringLiteral("lotw_password"), QStringLiteral("quick"));
    EXPECT_EQ(Keychain::loadPrefFromKeyChainWithKey(QStringLiteral("lotw_password")), QStringLiteral("quick"))
        << "once answered, reads wait for the keyring again";
}

TEST_F(KeychainWithSlowStore, FailedSaveNamesTheSecretInWordsNeverByKey)
{
    m_store.refuseWrites = true;
    // The third argument is the wording for the user and goes into the message after "The". The
    // second save gives none and gets the general "A password".
    EXPECT_FALSE(Keychain::savePrefToKeyChainWithKey(QStringLiteral("lookupservice_clublogpassword"),
                                                     QStringLiteral("hunter2"), QStringLiteral("Club Log password")));
    EXPECT_FALSE(Keychain::savePrefToKeyChainWithKey(QStringLiteral("a1b2c3_qrz_key"), QStringLiteral("hunter3")));
    // Each failed save is reported, unlike the repeated loads of a legacy preference, which are
    // reported once per session.
    ASSERT_EQ(m_told.size(), 2);
    EXPECT_TRUE(m_told.at(0).startsWith(QStringLiteral("The Club Log password could not be saved")));
    EXPECT_TRUE(m_told.at(1).startsWith(QStringLiteral("A password could not be saved")));
    for (const QString &message : m_told) {
        EXPECT_FALSE(message.contains(QStringLiteral("lookupservice_clublogpassword")));
        EXPECT_FALSE(message.contains(QStringLiteral("a1b2c3")));
    }
}

} // namespace
