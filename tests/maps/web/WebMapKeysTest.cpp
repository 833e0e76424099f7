#include "maps/web/WebMapKeys.h"
#include "maps/web/WebMapPrefsPage.h"

#include "platform/Preferences.h"
#include "tests/support/FakeSecretStore.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class WebMapKeysTest : public ::testing::Test
{
protected:
    void SetUp() override { Keychain::resetSession(); }
    void TearDown() override
    {
        Preferences preferences;
        preferences.remove(QString::fromLatin1(WebMapKeys::embedKeyName));
        preferences.remove(QString::fromLatin1(WebMapKeys::staticKeyName));
        preferences.sync();
        Keychain::resetSession();
    }

    static void type(QLineEdit *field, const QString &text)
    {
        field->setText(text);
        emit field->editingFinished();
    }

    FakeSecretStore keyring;
};

TEST_F(WebMapKeysTest, WithoutKeysOfTheOperatorsThePlaceholdersGoOut)
{
    WebMapKeys keys;
    keys.loadOnce();
    EXPECT_EQ(keys.embedKey(), WebMapKeys::placeholderEmbedKey());
    EXPECT_EQ(keys.staticKey(), WebMapKeys::placeholderStaticKey());
}

// Keys typed on the page go to the keychain, never to the preference file,
// and the next run reads them back; an emptied field returns to the
// placeholder.
TEST_F(WebMapKeysTest, KeysTypedOnThePageAreKeptInTheKeychain)
{
    WebMapKeys keys;
    WebMapPrefsPage page(keys);
    type(page.embedKeyField(), QStringLiteral(" AIzaEmbed_Own-1 "));
    type(page.staticKeyField(), QStringLiteral("AIzaStatic_Own-2"));

    EXPECT_EQ(keys.embedKey(), QStringLiteral("AIzaEmbed_Own-1"));
    EXPECT_EQ(keyring.items.value(WebMapKeys::embedKeyName), QStringLiteral("AIzaEmbed_Own-1"));
    EXPECT_EQ(keyring.items.value(WebMapKeys::staticKeyName), QStringLiteral("AIzaStatic_Own-2"));
    EXPECT_FALSE(Preferences().contains(QString::fromLatin1(WebMapKeys::embedKeyName)));

    // The next run asks the keychain only when the page is shown.
    WebMapKeys nextRun;
    WebMapPrefsPage shown(nextRun);
    EXPECT_EQ(nextRun.staticKey(), WebMapKeys::placeholderStaticKey());
    shown.show();
    EXPECT_EQ(nextRun.staticKey(), QStringLiteral("AIzaStatic_Own-2"));
    EXPECT_EQ(shown.embedKeyField()->text(), QStringLiteral("AIzaEmbed_Own-1"));
    EXPECT_EQ(shown.embedKeyField()->echoMode(), QLineEdit::Password);

    type(page.embedKeyField(), QString());
    EXPECT_EQ(keys.embedKey(), WebMapKeys::placeholderEmbedKey());
}

// A key goes into the service's address as it is: one that would add to the
// address is refused, and the key before it stays.
TEST_F(WebMapKeysTest, KeyThatWouldChangeTheAddressIsRefused)
{
    WebMapKeys keys;
    WebMapPrefsPage page(keys);
    type(page.staticKeyField(), QStringLiteral("AIzaGood"));
    for (const QString &bad : {QStringLiteral("AIza&markers=x"), QStringLiteral("AIza#frag"),
                               QStringLiteral("AIza key"), QStringLiteral("AIza\"><script>")}) {
        SCOPED_TRACE(bad.toStdString());
        type(page.staticKeyField(), bad);
        EXPECT_FALSE(page.refusal().isEmpty());
        EXPECT_EQ(keys.staticKey(), QStringLiteral("AIzaGood"));
        EXPECT_EQ(keyring.items.value(WebMapKeys::staticKeyName), QStringLiteral("AIzaGood"));
        EXPECT_FALSE(keys.setOwnStaticKey(bad));
    }
    type(page.staticKeyField(), QStringLiteral("AIzaBetter"));
    EXPECT_TRUE(page.refusal().isEmpty());
}

// A key an older version left in the preference file moves into the
// keychain at the first read.
TEST_F(WebMapKeysTest, PlainKeyLeftInThePreferenceFileMovesIntoTheKeychain)
{
    {
        Preferences preferences;
        preferences.setString(QString::fromLatin1(WebMapKeys::embedKeyName), QStringLiteral("AIzaOld"));
        preferences.sync();
    }
    WebMapKeys keys;
    keys.loadOnce();
    EXPECT_EQ(keys.embedKey(), QStringLiteral("AIzaOld"));
    EXPECT_EQ(keyring.items.value(WebMapKeys::embedKeyName), QStringLiteral("AIzaOld"));
    EXPECT_FALSE(Preferences().contains(QString::fromLatin1(WebMapKeys::embedKeyName)));

    // Read once: a later change of the store is not read again.
    keyring.items.insert(WebMapKeys::embedKeyName, QStringLiteral("AIzaLater"));
    keys.loadOnce();
    EXPECT_EQ(keys.embedKey(), QStringLiteral("AIzaOld"));
}

} // namespace
