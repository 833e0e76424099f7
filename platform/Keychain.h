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
// thread that runs Qt events, as the preference windows do.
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
    };

    static Query newSearchDictionary(const QString &key);

    // The stored value of the key's item; found is false when there is none.
    static Result searchKeychainCopyMatching(const QString &key);
    // Adds the item or replaces its value.
    static Result writeKeychainValue(const QString &key, const QString &value);
    static Result deleteKeychainValue(const QString &key);

    // Stores a secret under its preference key. On success any plain copy of
    // the key in the preference file is removed; on failure the secret is kept
    // for this session only, the failure is logged and the operator told.
    // Answers whether the Secret Service holds the secret now.
    static bool savePrefToKeyChainWithKey(const QString &key, const QString &value);

    // The secret of a key: from the Secret Service, else from this session's
    // memory, else from a plain preference left by an older version, which is
    // then moved into the Secret Service and removed from the file. Nothing
    // when there is no secret anywhere.
    static std::optional<QString> loadPrefFromKeyChainWithKey(const QString &key);

    // How the operator is told that a secret could not be kept safely (the
    // program sets an alert here; without one the message is only logged).
    using FailureNotifier = std::function<void(const QString &message)>;
    static void setFailureNotifier(FailureNotifier notifier);

    static void setTimeLimit(std::chrono::milliseconds limit);

    // Test helper: forgets the secrets kept in memory and the notices given.
    static void resetSession();
};
