#pragma once

#include <QString>

// What the QRZ XML client needs of the program beyond the lookup host: the
// session key of this run, the account's status fields on the lookup page,
// the comments option, its hosts and the browser. Answered in app/; tests
// answer it with a fake.
class QRZHost
{
public:
    // The account's status fields of the lookup page.
    enum class Field { key, lookups, expires, gmt, error, version };

    virtual ~QRZHost() = default;

    // Any thread. Kept in memory for the run only; empty while none is held.
    virtual QString sessionKey() const = 0;
    virtual void setSessionKey(const QString &key) = 0;
    // Any thread: callbook extras go into the contact's comments.
    virtual bool includeComments() const = 0;
    // "Vellumar_V" and the program's version.
    virtual QString agentString() const = 0;
    // The XML service's address up to its "/xml/" path, and the web site's
    // root (both end in "/"): settings, so a local stand-in can answer.
    virtual QString xmlServiceBase() const = 0;
    virtual QString webSiteBase() const = 0;
    // The maker's site followed by the path of a data file.
    virtual QString makerSiteUrl(const QString &relativePath) const = 0;

    // Main thread. The key field shows "Expired" for an emptied key; the key
    // itself never leaves sessionKey().
    virtual void showField(Field field, const QString &text) = 0;
    virtual void openUrlWithString(const QString &address) = 0;
};
