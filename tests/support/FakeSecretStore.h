#pragma once

#include "platform/Keychain.h"

#include <QHash>
#include <QString>

// A stand-in for the Secret Service that the keychain asks instead: reads of
// held keys wait until the test answers them (a keyring waiting to be
// unlocked), other reads find what items holds, and writes succeed unless
// refused. Installed for its lifetime.
class FakeSecretStore
{
public:
    FakeSecretStore()
    {
        Keychain::setStore([this](Keychain::Request request, const Keychain::Query &query, const QString &value,
                                  Keychain::Answer answer) { take(request, query.account, value, answer); });
    }
    ~FakeSecretStore() { Keychain::setStore({}); }
    FakeSecretStore(const FakeSecretStore &) = delete;
    FakeSecretStore &operator=(const FakeSecretStore &) = delete;

    void hold(const QString &key) { held.insert(key, {}); }
    bool waiting(const QString &key) const { return bool(held.value(key)); }
    // Answers a held read with the item's value, or with no item for an empty one.
    void answer(const QString &key, const QString &value)
    {
        const Keychain::Answer pending = held.take(key);
        Keychain::Result result;
        result.ok = !value.isEmpty();
        result.status = value.isEmpty() ? entryNotFound : 0;
        result.value = value;
        if (pending)
            pending(result);
    }

    static constexpr int entryNotFound = 1;
    static constexpr int otherError = 7;

    QHash<QString, QString> items;
    QHash<QString, Keychain::Answer> held;
    bool refuseWrites = false;

private:
    void take(Keychain::Request request, const QString &key, const QString &value, const Keychain::Answer &answer)
    {
        if (request == Keychain::Request::read && held.contains(key)) {
            held.insert(key, answer);
            return;
        }
        Keychain::Result result;
        switch (request) {
        case Keychain::Request::read:
            result.ok = items.contains(key);
            result.status = result.ok ? 0 : entryNotFound;
            result.value = items.value(key);
            break;
        case Keychain::Request::write:
            result.ok = !refuseWrites;
            result.status = refuseWrites ? otherError : 0;
            result.message = refuseWrites ? QStringLiteral("the keyring refused the item") : QString();
            if (result.ok)
                items.insert(key, value);
            break;
        case Keychain::Request::remove:
            result.ok = items.remove(key) > 0;
            result.status = result.ok ? 0 : entryNotFound;
            break;
        }
        answer(result);
    }
};
