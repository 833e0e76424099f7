#include "platform/Keychain.h"

#include "platform/DebugLog.h"
#include "platform/Preferences.h"

#include <QEventLoop>
#include <QHash>
#include <QTimer>
#include <mutex>
#include <qt6keychain/keychain.h>

namespace {

struct Session
{
    std::mutex mutex;
    QHash<QString, QString> secrets;
    Keychain::FailureNotifier notifier;
    bool readFailureTold = false;
    std::chrono::milliseconds timeLimit{10000};
};

Session &session()
{
    static Session instance;
    return instance;
}

std::chrono::milliseconds timeLimit()
{
    std::lock_guard<std::mutex> lock(session().mutex);
    return session().timeLimit;
}

// Runs a qtkeychain job to its end or to the time limit. The job deletes
// itself when it finishes, also when that happens after we stopped waiting.
Keychain::Result runJob(QKeychain::Job *job)
{
    Keychain::Result result;
    bool finished = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
        finished = true;
        result.status = static_cast<int>(done->error());
        result.ok = done->error() == QKeychain::NoError;
        result.found = result.ok;
        result.message = done->errorString();
        if (auto *reading = qobject_cast<QKeychain::ReadPasswordJob *>(done); reading && result.ok)
            result.value = reading->textData();
        loop.quit();
    });
    QTimer::singleShot(timeLimit(), &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        result.ok = false;
        result.status = static_cast<int>(QKeychain::OtherError);
        result.message = QStringLiteral("the Secret Service did not answer within %1 ms")
                             .arg(static_cast<qint64>(timeLimit().count()));
    }
    return result;
}

void tell(const QString &message)
{
    debugLog(QStringLiteral("Keychain:") + message);
    Keychain::FailureNotifier notifier;
    {
        std::lock_guard<std::mutex> lock(session().mutex);
        notifier = session().notifier;
    }
    if (notifier)
        notifier(message);
}

void keepForSession(const QString &key, const QString &value)
{
    std::lock_guard<std::mutex> lock(session().mutex);
    session().secrets.insert(key, value);
}

void forgetForSession(const QString &key)
{
    std::lock_guard<std::mutex> lock(session().mutex);
    session().secrets.remove(key);
}

std::optional<QString> sessionSecret(const QString &key)
{
    std::lock_guard<std::mutex> lock(session().mutex);
    const auto found = session().secrets.constFind(key);
    if (found == session().secrets.constEnd())
        return std::nullopt;
    return *found;
}

void tellReadFailureOnce(const Keychain::Result &result)
{
    {
        std::lock_guard<std::mutex> lock(session().mutex);
        if (session().readFailureTold)
            return;
        session().readFailureTold = true;
    }
    tell(QStringLiteral("Saved passwords cannot be read from the system keychain (%1). "
                        "Passwords typed now are kept until Vellumar quits.")
             .arg(result.message));
}

} // namespace

Keychain::Query Keychain::newSearchDictionary(const QString &key)
{
    return Query{QString::fromLatin1(servicePrefix) + key, key};
}

Keychain::Result Keychain::searchKeychainCopyMatching(const QString &key)
{
    if (key.isEmpty())
        return Result{};
    const Query query = newSearchDictionary(key);
    auto *job = new QKeychain::ReadPasswordJob(query.service);
    job->setKey(query.account);
    Result result = runJob(job);
    if (result.status == static_cast<int>(QKeychain::EntryNotFound)) {
        // No item is an answer, not a failure.
        result.ok = true;
        result.found = false;
    }
    return result;
}

Keychain::Result Keychain::writeKeychainValue(const QString &key, const QString &value)
{
    if (key.isEmpty())
        return Result{};
    const Query query = newSearchDictionary(key);
    auto *job = new QKeychain::WritePasswordJob(query.service);
    job->setKey(query.account);
    job->setTextData(value);
    Result result = runJob(job);
    result.found = result.ok;
    return result;
}

Keychain::Result Keychain::deleteKeychainValue(const QString &key)
{
    if (key.isEmpty())
        return Result{};
    const Query query = newSearchDictionary(key);
    auto *job = new QKeychain::DeletePasswordJob(query.service);
    job->setKey(query.account);
    Result result = runJob(job);
    if (result.status == static_cast<int>(QKeychain::EntryNotFound))
        result.ok = true;
    result.found = false;
    return result;
}

bool Keychain::savePrefToKeyChainWithKey(const QString &key, const QString &value)
{
    if (key.isEmpty())
        return false;
    const Result existing = searchKeychainCopyMatching(key);
    const Result written = writeKeychainValue(key, value);
    if (written.ok) {
        forgetForSession(key);
        Preferences preferences;
        if (preferences.contains(key)) {
            preferences.remove(key);
            preferences.sync();
        }
        return true;
    }
    const QString line = existing.found ? QStringLiteral("updateKeychainValue:error:status:[%1] [%2]")
                                        : QStringLiteral("createKeychainValue:error:status:[%1] [%2]");
    debugLog(line.arg(written.status).arg(written.message));
    keepForSession(key, value);
    tell(QStringLiteral("The password for %1 could not be saved in the system keychain (%2). "
                        "It is kept until Vellumar quits and is not written to disk.")
             .arg(key, written.message));
    return false;
}

std::optional<QString> Keychain::loadPrefFromKeyChainWithKey(const QString &key)
{
    if (key.isEmpty())
        return std::nullopt;
    const Result stored = searchKeychainCopyMatching(key);
    Preferences preferences;
    if (stored.found) {
        if (preferences.contains(key)) {
            // A clear copy beside the keychain item is only a leftover.
            preferences.remove(key);
            preferences.sync();
        }
        return stored.value;
    }
    if (!stored.ok) {
        debugLog(QStringLiteral("searchKeychainCopyMatching:error:status:[%1] [%2]")
                     .arg(stored.status)
                     .arg(stored.message));
        tellReadFailureOnce(stored);
    }
    if (const auto kept = sessionSecret(key))
        return kept;
    if (!preferences.contains(key))
        return std::nullopt;
    const QString legacy = preferences.stringValue(key);
    if (stored.ok) {
        const Result moved = writeKeychainValue(key, legacy);
        if (moved.ok) {
            preferences.remove(key);
            preferences.sync();
            debugLog(QStringLiteral("loadPrefFromKeyChainWithKey:moved [%1] into the keychain").arg(key));
        } else {
            debugLog(QStringLiteral("createKeychainValue:error:status:[%1] [%2]")
                         .arg(moved.status)
                         .arg(moved.message));
        }
    }
    return legacy;
}

void Keychain::setFailureNotifier(FailureNotifier notifier)
{
    std::lock_guard<std::mutex> lock(session().mutex);
    session().notifier = std::move(notifier);
}

void Keychain::setTimeLimit(std::chrono::milliseconds limit)
{
    std::lock_guard<std::mutex> lock(session().mutex);
    session().timeLimit = limit;
}

void Keychain::resetSession()
{
    std::lock_guard<std::mutex> lock(session().mutex);
    session().secrets.clear();
    session().readFailureTold = false;
}
