#pragma once

#include <QString>

// The map service's two keys, one for its embedded map and one for its
// static pictures. The service answers only the operator's own keys, so they
// are set on the preferences' Maps page and kept in the system keychain
// under "web_map_embed_key" and "web_map_static_key", as every application
// key is; a copy left in the preference file by an older version moves into
// the keychain at the first read. Without a key of the operator's the
// program's placeholder goes out, and the service shows its own refusal.
// Main thread (the keychain runs Qt events while it waits).
class WebMapKeys
{
public:
    static constexpr const char *embedKeyName = "web_map_embed_key";
    static constexpr const char *staticKeyName = "web_map_static_key";
    static QString placeholderEmbedKey();
    static QString placeholderStaticKey();

    // Reads both keys from the keychain the first time it is called; the
    // users call it when a key is first needed, never during the start, so a
    // keyring that asks to be unlocked does not hold the start up. Until
    // then, and for a key never set, the placeholders are used.
    void loadOnce();

    // The key each request carries.
    QString embedKey() const;
    QString staticKey() const;
    // The operator's own keys: empty when none was set.
    const QString &ownEmbedKey() const { return m_ownEmbedKey; }
    const QString &ownStaticKey() const { return m_ownStaticKey; }

    // A key goes into the service's addresses as it is, so only the
    // characters keys are made of are taken: ASCII letters, digits, "-"
    // and "_". The empty text (no key of one's own) passes.
    static bool isWellFormed(const QString &key);

    // Stores a key the operator typed (trimmed; empty goes back to the
    // placeholder). Answers whether the keychain holds it now: when it
    // cannot, the key is used for this run only and the operator is told.
    // A key that is not well formed is refused and changes nothing.
    bool setOwnEmbedKey(const QString &key);
    bool setOwnStaticKey(const QString &key);

private:
    bool store(const char *name, const QString &title, const QString &key, QString &own);

    QString m_ownEmbedKey;
    QString m_ownStaticKey;
    bool m_loaded = false;
};
