#pragma once

#include <QString>

// Where the station profiles keep their upload keys: the keychain in the
// program, a plain table in tests. Main thread.
class ProfileSecrets
{
public:
    virtual ~ProfileSecrets() = default;
    // The secret of the key; empty when there is none.
    virtual QString load(const QString &key) = 0;
    // Stores the secret (an empty one removes it).
    virtual void save(const QString &key, const QString &value) = 0;
};

// The program's keeping: the Secret Service through the platform keychain,
// which keeps a secret in memory for the run and tells the operator when the
// service refuses it.
class KeychainProfileSecrets : public ProfileSecrets
{
public:
    QString load(const QString &key) override;
    void save(const QString &key, const QString &value) override;
};
