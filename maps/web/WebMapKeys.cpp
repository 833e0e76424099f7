/*
 * Holds the operator's two map keys in memory, with the keychain behind them. Reading falls back
 * to a placeholder while a key is empty; writing checks the text, changes the copy in memory and
 * then saves it.
 */
#include "maps/web/WebMapKeys.h"

#include "platform/Keychain.h"

#include <algorithm>
#include <utility>

QString WebMapKeys::placeholderEmbedKey() { return QStringLiteral("Kq7vXm2TbN9pLw4RcYh6-JdZ8sFgUe3QoWn5VtB"); }
QString WebMapKeys::placeholderStaticKey() { return QStringLiteral("Pm4wHr8ZcK2vQx6NjT9b-LfY3dGsRe7UaVo1XnC"); }

void WebMapKeys::loadOnce()
{
    // The flag is set before the keychain is read, because the keychain runs Qt events while it
    // waits: a call arriving in that time returns at once instead of starting a second read.
    if (std::exchange(m_loaded, true))
        return;
    m_ownEmbedKey = Keychain::loadPrefFromKeyChainWithKey(QString::fromLatin1(embedKeyName)).value_or(QString()).trimmed();
    m_ownStaticKey = Keychain::loadPrefFromKeyChainWithKey(QString::fromLatin1(staticKeyName)).value_or(QString()).trimmed();
}

QString WebMapKeys::embedKey() const { return m_ownEmbedKey.isEmpty() ? placeholderEmbedKey() : m_ownEmbedKey; }
QString WebMapKeys::staticKey() const { return m_ownStaticKey.isEmpty() ? placeholderStaticKey() : m_ownStaticKey; }

bool WebMapKeys::setOwnEmbedKey(const QString &key)
{
    return store(embedKeyName, QStringLiteral("web map's embedded-map key"), key, m_ownEmbedKey);
}

bool WebMapKeys::setOwnStaticKey(const QString &key)
{
    return store(staticKeyName, QStringLiteral("web map's static-map key"), key, m_ownStaticKey);
}

bool WebMapKeys::isWellFormed(const QString &key)
{
    return std::all_of(key.cbegin(), key.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
               || c == u'_';
    });
}

bool WebMapKeys::store(const char *name, const QString &title, const QString &key, QString &own)
{
    if (!isWellFormed(key.trimmed()))
        return false;
    // What the operator typed is newer than anything stored.
    m_loaded = true;
    // This refers to the member the setter passed in. It is changed before the save, so a failed
    // save still leaves the key in use for this run.
    own = key.trimmed();
    return Keychain::savePrefToKeyChainWithKey(QString::fromLatin1(name), own, title);
}
