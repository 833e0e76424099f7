/*
 * Maps the empty string to an absent keychain entry both ways: absent loads as empty, and saving
 * empty deletes.
 */
#include "station/ProfileSecrets.h"

#include "platform/Keychain.h"

QString KeychainProfileSecrets::load(const QString &key)
{
    return Keychain::loadPrefFromKeyChainWithKey(key).value_or(QString());
}

void KeychainProfileSecrets::save(const QString &key, const QString &value)
{
    if (value.isEmpty())
        Keychain::deleteKeychainValue(key);
    else
        Keychain::savePrefToKeyChainWithKey(key, value);
}
