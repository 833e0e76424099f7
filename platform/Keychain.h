#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// Passwords and upload keys, kept in the desktop's Secret Service through
// qtkeychain. Each secret is one item whose service is
// "com.quenbrysoftware.vellumar." + its preference key and whose account is
// the key itself.
//
// When the Secret Service cannot be reached or refuses a write, a secret the
// operator typed is kept in memory for this run only and the operator is told:
// a secret is never written to the preference file in clear. Secrets never go
// to the debug log.
//
// The calls block their caller while they wait for the Secret Service (up to
// the time limit), running a local event loop meanwhile; call them from a
// thread that runs Qt events, as the preference windows do. A keyring that
// waits for the operator to unlock it may answer a read after the limit; a
// caller that wants that late answer passes a LateAnswer. While a read is
// still unanswered past its limit, later reads do not wait again: the
// Secret Service answers one request after another, so they would only
// queue behind it.
class Keychain
{
public:
    static constexpr const char *servicePrefix = "com.quenbrysoftware.vellumar.";

    // What identifies an item: service and account.
    struct Query
    {
        QString service;
        QString account;
    };

    // The outcome of one Secret Service call. status is qtkeychain's error code
    // (0 no error, 1 entry not found, ...), message its description.
    struct Result
    {
        bool ok = false;
        bool found = false;
        int status = 0;
        QString message;
        QString value;
        bool timedOut = false; // no answer within the time limit
    };

    // What is asked of the place the secrets are kept.
    enum class Request { read, write, remove };
    using Answer = std::function<void(const Result &answer)>;
    // The place the secrets are kept: it answers a request through answer on
    // the asking thread, at once or later (also after the asker stopped
    // waiting). Only ok, status, message and value of the answer count.
    using Store = std::function<void(Request request, const Query &query, const QString &value, Answer answer)>;
    // Tests put a stand-in for the Secret Service here; an empty one puts the
    // Secret Service back.
    static void setStore(Store store);

    // Called on the asking thread with a secret that the keychain found after
    // the caller had stopped waiting.
    using LateAnswer = std::function<void(const QString &value)>;

    static Query newSearchDictionary(const QString &key);

    // The stored value of the key's item; found is false when there is none.
    static Result searchKeychainCopyMatching(const QString &key);
    // Adds the item or replaces its value.
    static Result writeKeychainValue(const QString &key, const QString &value);
    static Result deleteKeychainValue(const QString &key);

    // Stores a secret under its preference key. On success any plain copy of
    // the key in the preference file is removed; on failure the secret is kept
    // for this session only, the failure is logged and the operator told;
    // the message names the secret by title ("Club Log password"), never by
    // its key, and says only "a password" without one.
    // Answers whether the Secret Service holds the secret now.
    static bool savePrefToKeyChainWithKey(const QString &key, const QString &value,
                                          const QString &title = QString());

    // The secret of a key: from the Secret Service, else from this session's
    // memory, else from a plain preference left by an older version, which is
    // then moved into the Secret Service and removed from the file. Nothing
    // when there is no secret anywhere. When the keychain finds the secret
    // only after the time limit, lateAnswer gets it then.
    static std::optional<QString> loadPrefFromKeyChainWithKey(const QString &key, LateAnswer lateAnswer = {});

    // How the operator is told that a secret could not be kept safely (the
    // program sets an alert here; without one the message is only logged).
    using FailureNotifier = std::function<void(const QString &message)>;
    static void setFailureNotifier(FailureNotifier notifier);

    static void setTimeLimit(std::chrono::milliseconds limit);

    // Test helper: forgets the secrets kept in memory, the notices given and
    // the reads still unanswered.
    static void resetSession();
};
