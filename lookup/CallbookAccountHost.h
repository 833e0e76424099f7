#pragma once

#include <QString>
#include <QtGlobal>

// What the callbooks that log in (HamQTH, QRZCQ) need of the program beyond
// the lookup host: the session key of the run, the account's status fields on
// the lookup page, the comment switch and the program's name for the service.
//
// The session keys live in memory for the run only; the program drops a key
// when the operator edits that service's account. sessionKey and
// setSessionKey may be called from any thread; showStatus only on the main
// thread.
class CallbookAccountHost
{
public:
    // The status fields of the lookup page the clients write.
    enum class StatusField {
        hamQTHKeyTextField,
        hamQTHErrorTextField,
        hamQTHVersionTextField,
        qrzCQKeyTextField,
        qrzCQLookupsTextField,
        qrzCQExpiresTextField,
        qrzCQGMTTextField,
        qrzCQErrorTextField,
        qrzCQVersionTextField, // kept as "qrzcq_version" as well
    };

    virtual ~CallbookAccountHost() = default;

    // Empty while the service holds no session.
    virtual QString sessionKey(qint64 service) const = 0;
    virtual void setSessionKey(qint64 service, const QString &key) = 0;
    // The preference "include_comments": callbook extras go into the comments.
    virtual bool includeComments() const = 0;
    // "Vellumar_V<version>", how a request names this program.
    virtual QString agentString() const = 0;
    // Main thread. A key field shows its key masked, or "Expired".
    virtual void showStatus(StatusField field, const QString &text) = 0;
};
