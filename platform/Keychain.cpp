/*
 * Keeps passwords in the system keyring through QtKeychain and makes its asynchronous jobs look
 * like plain calls. ask() hands a request to the store, then waits in a nested event loop up to a
 * time limit; a read answered later can still reach a late-answer callback. Loading tries the
 * keyring, then the secrets kept in memory for this session, then an old clear copy in the
 * preferences, which is moved into the keyring when possible. Saving falls back to memory when the
 * keyring write fails. One mutex-guarded Session holds the state the calls share.
 */
#include "platform/Keychain.h"

#include "platform/DebugLog.h"
#include "platform/Preferences.h"

#include <QEventLoop>
#include <QHash>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <mutex>
#include <qt6keychain/keychain.h>

namespace {

// Process-wide state behind one non-recursive mutex. The notifier and the store are copied out
// under the lock and called after it is released, since they may call back into functions that
// take it.
struct Session
{
    std::mutex mutex;
    QHash<QString, QString> secrets;
    Keychain::FailureNotifier notifier;
    Keychain::Store store;
    bool readFailureTold = false;
    int unansweredReads = 0;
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

void askSecretService(Keychain::Request request, const Keychain::Query &query, const QString &value,
                      Keychain::Answer answer)
{
    QKeychain::Job *job = nullptr;
    switch (request) {
    case Keychain::Request::read:
        job = new QKeychain::ReadPasswordJob(query.service);
        break;
    case Keychain::Request::write: {
        auto *writing = new QKeychain::WritePasswordJob(query.service);
        writing->setTextData(value);
        job = writing;
        break;
    }
    case Keychain::Request::remove:
        job = new QKeychain::DeletePasswordJob(query.service);
        break;
    }
    job->setKey(query.account);
    // The job deletes itself when it finishes, also when that happens after
    // the asker stopped waiting.
    job->setAutoDelete(true);
    // The lambda's copy of answer keeps the asker's PendingRequest alive until the job ends, so a
    // late finish has something valid to write to.
    QObject::connect(job, &QKeychain::Job::finished, job, [answer](QKeychain::Job *done) {
        Keychain::Result result;
        result.status = static_cast<int>(done->error());
        result.ok = done->error() == QKeychain::NoError;
        result.message = done->errorString();
        if (auto *reading = qobject_cast<QKeychain::ReadPasswordJob *>(done); reading && result.ok)
            result.value = reading->textData();
        answer(result);
    });
    job->start();
}

Keychain::Store currentStore()
{
    std::lock_guard<std::mutex> lock(session().mutex);
    if (session().store)
        return session().store;
    return askSecretService;
}

// A read that ran past its limit keeps the later reads from waiting.
bool readStillUnanswered()
{
    std::lock_guard<std::mutex> lock(session().mutex);
    return session().unansweredReads > 0;
}

void countUnansweredRead(int change)
{
    std::lock_guard<std::mutex> lock(session().mutex);
    // Clamped because resetSession() can zero the count while a read is still out: its late answer
    // then gives max(0, 0 - 1) = 0, not -1.
    session().unansweredReads = std::max(0, session().unansweredReads + change);
}

// One request, shared between the asker and an answer that may come after
// the asker stopped waiting.
struct PendingRequest
{
    bool answered = false;
    bool gaveUp = false;
    bool countedUnanswered = false;
    Keychain::Result result;
    // Points into ask()'s stack frame, hence null once the wait is over.
    QEventLoop *loop = nullptr;
    std::function<void(const Keychain::Result &)> lateAnswer;
};

// Asks the store and waits for its answer up to the time limit.
Keychain::Result ask(Keychain::Request request, const Keychain::Query &query, const QString &value = QString(),
                     std::function<void(const Keychain::Result &)> lateAnswer = {})
{
    auto pending = std::make_shared<PendingRequest>();
    pending->lateAnswer = std::move(lateAnswer);
    QEventLoop loop;
    pending->loop = &loop;
    const bool reading = request == Keychain::Request::read;
    // While an earlier read is unanswered, a further read waits 0 ms instead of the limit, so
    // loading several passwords from a locked keyring costs one full wait, not one each. It is
    // still sent, so a late answer can arrive. Writes and removals get the full limit.
    const std::chrono::milliseconds limit =
        reading && readStillUnanswered() ? std::chrono::milliseconds(0) : timeLimit();
    currentStore()(request, query, value, [pending](const Keychain::Result &answer) {
        if (pending->answered)
            return;
        pending->answered = true;
        pending->result = answer;
        if (pending->loop)
            pending->loop->quit();
        // Taken back before the late callback runs, so reads started there are not cut short on
        // this read's account.
        if (pending->countedUnanswered)
            countUnansweredRead(-1);
        if (pending->gaveUp && pending->lateAnswer)
            pending->lateAnswer(answer);
    });
    // A store may answer inside the call above. quit() has no effect on a loop not yet running, so
    // entering it then would wait out the whole limit.
    if (!pending->answered) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        // User input stays queued while waiting, so a click or key press cannot start another
        // operation in the middle of this one.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Cleared before the loop goes out of scope; a late answer would otherwise call quit() on a
    // dead object.
    pending->loop = nullptr;
    if (pending->answered)
        return pending->result;
    pending->gaveUp = true;
    if (reading) {
        pending->countedUnanswered = true;
        countUnansweredRead(+1);
    }
    Keychain::Result result;
    result.timedOut = true;
    result.status = static_cast<int>(QKeychain::OtherError);
    result.message = QStringLiteral("the Secret Service did not answer within %1 ms")
                         .arg(static_cast<qint64>(timeLimit().count()));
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
        // Marked before the lock is released, so two failing reads cannot both tell. tell() takes
        // the same mutex and must run outside this block.
        session().readFailureTold = true;
    }
    tell(QStringLiteral("Saved passwords cannot be read from the system keychain (%1). "
                        "Passwords typed now are kept until Vellumar quits.")
             .arg(result.message));
}

// A missing item is an answer, not a failure.
Keychain::Result asReadAnswer(Keychain::Result result)
{
    // A hit gives ok and found, a missing entry ok without found, and a real failure neither.
    result.found = result.ok;
    if (result.status == static_cast<int>(QKeychain::EntryNotFound)) {
        result.ok = true;
        result.found = false;
    }
    return result;
}

Keychain::Result readKeychainValue(const QString &key, const std::function<void(const Keychain::Result &)> &lateAnswer)
{
    std::function<void(const Keychain::Result &)> late;
    if (lateAnswer)
        late = [lateAnswer](const Keychain::Result &answer) { lateAnswer(asReadAnswer(answer)); };
    return asReadAnswer(ask(Keychain::Request::read, Keychain::newSearchDictionary(key), QString(), late));
}

void removePlainLeftover(const QString &key)
{
    Preferences preferences;
    if (preferences.contains(key)) {
        preferences.remove(key);
        preferences.sync();
    }
}

// The keyring answered after the caller stopped waiting, typically once the
// operator unlocked it.
void takeLateAnswer(const QString &key, const Keychain::Result &answer, const Keychain::LateAnswer &lateAnswer)
{
    // A late "missing" leaves a clear copy in the preferences alone; a later load can move it.
    if (!answer.found) {
        if (!answer.ok)
            debugLog(QStringLiteral("searchKeychainCopyMatching:late:error:status:[%1] [%2]")
                         .arg(answer.status)
                         .arg(answer.message));
        return;
    }
    debugLog(QStringLiteral("loadPrefFromKeyChainWithKey:[%1] answered after the time limit").arg(key));
    removePlainLeftover(key);
    lateAnswer(answer.value);
}

} // namespace

Keychain::Query Keychain::newSearchDictionary(const QString &key)
{
    // The key serves twice: as the account and, behind the prefix, as the service name.
    return Query{QString::fromLatin1(servicePrefix) + key, key};
}

Keychain::Result Keychain::searchKeychainCopyMatching(const QString &key)
{
    if (key.isEmpty())
        return Result{};
    return readKeychainValue(key, {});
}

Keychain::Result Keychain::writeKeychainValue(const QString &key, const QString &value)
{
    if (key.isEmpty())
        return Result{};
    Result result = ask(Request::write, newSearchDictionary(key), value);
    result.found = result.ok;
    return result;
}

Keychain::Result Keychain::deleteKeychainValue(const QString &key)
{
    if (key.isEmpty())
        return Result{};
    Result result = ask(Request::remove, newSearchDictionary(key));
    // Nothing to delete counts as success, as the item is gone either way.
    if (result.status == static_cast<int>(QKeychain::EntryNotFound))
        result.ok = true;
    result.found = false;
    return result;
}

bool Keychain::savePrefToKeyChainWithKey(const QString &key, const QString &value, const QString &title)
{
    if (key.isEmpty())
        return false;
    // Looked up only to choose the log wording on failure. With a silent keyring and the default
    // limit, a save can take 10000 ms here and 10000 ms for the write.
    const Result existing = searchKeychainCopyMatching(key);
    const Result written = writeKeychainValue(key, value);
    if (written.ok) {
        // Loading falls back to this copy when the keyring finds nothing, so an older one must not
        // linger.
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
    // Loading prefers this copy to a clear one in the preferences, so the new value wins over an
    // older one left there.
    keepForSession(key, value);
    const QString what = title.isEmpty() ? QStringLiteral("A password") : QStringLiteral("The %1").arg(title);
    tell(QStringLiteral("%1 could not be saved in the system keychain (%2). "
                        "It is kept until Vellumar quits and is not written to disk.")
             .arg(what, written.message));
    return false;
}

std::optional<QString> Keychain::loadPrefFromKeyChainWithKey(const QString &key, LateAnswer lateAnswer)
{
    if (key.isEmpty())
        return std::nullopt;
    std::function<void(const Result &)> late;
    if (lateAnswer)
        late = [key, lateAnswer](const Result &answer) { takeLateAnswer(key, answer, lateAnswer); };
    const Result stored = readKeychainValue(key, late);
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
    // Moved only when the keyring has confirmed that it holds no such item; after a failed read,
    // writing could replace one that exists. The clear copy is removed only after a successful
    // write, so a failed move does not lose the password.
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

void Keychain::setStore(Store store)
{
    std::lock_guard<std::mutex> lock(session().mutex);
    // An empty store brings askSecretService back.
    session().store = std::move(store);
}

void Keychain::setTimeLimit(std::chrono::milliseconds limit)
{
    std::lock_guard<std::mutex> lock(session().mutex);
    // Read when a request starts, so one already waiting keeps its old limit.
    session().timeLimit = limit;
}

void Keychain::resetSession()
{
    // The notifier, store and time limit survive, and requests already sent are not cancelled.
    std::lock_guard<std::mutex> lock(session().mutex);
    session().secrets.clear();
    session().readFailureTold = false;
    session().unansweredReads = 0;
}
