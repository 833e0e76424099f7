/*
 * Keeps the set of rejected call parts as an immutable snapshot that is replaced as a whole under
 * a mutex, with a generation number that moves at each replacement. Each thread that looks up a
 * part keeps its own reference to the snapshot and compares generations, so an ordinary lookup
 * takes no lock. loadRejectedPrefixes publishes what it read, even if that is nothing; the next
 * refresh of a thread's copy then puts the default prefixes in place of an empty set.
 */
#include "core/RejectedPrefixes.h"

#include "core/StringToolkit.h"
#include "platform/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <bitset>
#include <mutex>

namespace {

// The file is a short list of call-sign parts; anything far larger is not
// ours and is refused rather than read into memory.
constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

std::mutex &snapshotMutex()
{
    // A function-local static is built on first use, so these shared objects do not depend on the
    // order in which other files' statics are initialised.
    static std::mutex mutex;
    return mutex;
}

RejectedPrefixes::Snapshot &publishedSnapshot()
{
    // Null until the first publication. Callers must hold snapshotMutex() while they use the
    // reference.
    static RejectedPrefixes::Snapshot snapshot;
    return snapshot;
}

// Moves on each publication, under the snapshot's mutex.
std::atomic<quint64> &publishedGeneration()
{
    static std::atomic<quint64> generation{1};
    return generation;
}

RejectedPrefixes::Set prefixesFromText(const QString &text)
{
    RejectedPrefixes::Set prefixes;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Tested on the raw line, so "//" marks a comment only at the very start.
        if (line.isEmpty() || line.startsWith(QLatin1String("//")))
            continue;
        const QString entry = StringToolkit::removeLineControls(line);
        // Tested again because the clean-up can leave nothing of a line that was not empty.
        if (!entry.isEmpty())
            prefixes.insert(entry);
    }
    return prefixes;
}

// The file's text, or a null string with *error set when it cannot be read
// as UTF-8.
QString readUtf8File(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return QString();
    }
    if (file.size() > maxFileBytes) {
        *error = QStringLiteral("file larger than %1 bytes").arg(maxFileBytes);
        return QString();
    }
    // One byte more than allowed is asked for, so a file that grew after the size test is still
    // noticed.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxFileBytes) {
        *error = file.error() != QFileDevice::NoError
            ? file.errorString()
            : QStringLiteral("file larger than %1 bytes").arg(maxFileBytes);
        return QString();
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        *error = QStringLiteral("not valid UTF-8");
        return QString();
    }
    // A null text means failure to the caller, so an empty file must answer an empty text that is
    // not null.
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

} // namespace

QString RejectedPrefixes::accessAlertTitle()
{
    return QStringLiteral("No Files and Folders access");
}

QString RejectedPrefixes::accessAlertText()
{
    return QStringLiteral("Please enable Files and Folders Access in the System Preferences / Security & Privacy / "
                          "Privacy panel.");
}

QString RejectedPrefixes::fileName()
{
    return QStringLiteral("rejected_prefixes.dat");
}

QStringList RejectedPrefixes::defaultPrefixes()
{
    // Written in upper case, as lookups compare exactly.
    return {QStringLiteral("B"),      QStringLiteral("R"),      QStringLiteral("P"),
            QStringLiteral("AG"),     QStringLiteral("PM"),     QStringLiteral("BB"),
            QStringLiteral("M"),      QStringLiteral("ASIA"),   QStringLiteral("DEL"),
            QStringLiteral("LID"),    QStringLiteral("LIDS"),   QStringLiteral("L1D"),
            QStringLiteral("L1DS"),   QStringLiteral("PIRAT"),  QStringLiteral("P1RAT"),
            QStringLiteral("P1RATE"), QStringLiteral("P1RATS"), QStringLiteral("P1RATES")};
}

RejectedPrefixes::Snapshot RejectedPrefixes::current()
{
    // The returned pointer is null before the first publication and may hold an empty set after a
    // failed load; currentOrDefaults rules out both.
    std::lock_guard<std::mutex> guard(snapshotMutex());
    return publishedSnapshot();
}

void RejectedPrefixes::publish(Set prefixes)
{
    // The set is built before the lock is taken, which keeps the locked part short. Readers that
    // hold the former snapshot keep it alive.
    auto snapshot = std::make_shared<const Set>(std::move(prefixes));
    std::lock_guard<std::mutex> guard(snapshotMutex());
    publishedSnapshot() = std::move(snapshot);
    // Moved after the set and under the same lock: a thread that sees the new number and then
    // takes the mutex finds this set or a later one.
    publishedGeneration().fetch_add(1, std::memory_order_release);
}

RejectedPrefixes::Snapshot RejectedPrefixes::currentOrDefaults()
{
    int loadedDefaults = 0;
    Snapshot snapshot;
    {
        // The test and the fill are one step, so a loader publishing at the
        // same moment is never overwritten by the defaults.
        std::lock_guard<std::mutex> guard(snapshotMutex());
        Snapshot &published = publishedSnapshot();
        // An empty set counts as not loaded, so a file holding only comments also leads to the
        // defaults.
        if (!published || published->isEmpty()) {
            const QStringList defaults = defaultPrefixes();
            published = std::make_shared<const Set>(defaults.cbegin(), defaults.cend());
            publishedGeneration().fetch_add(1, std::memory_order_release);
            loadedDefaults = int(published->size());
        }
        snapshot = published;
    }
    // Logged after the lock is released, so other threads do not wait for the log.
    if (loadedDefaults > 0)
        debugLog(QStringLiteral("nonIdentifyingPrefix:loaded %1 default prefixes").arg(loadedDefaults));
    return snapshot;
}

quint64 RejectedPrefixes::generation()
{
    return publishedGeneration().load(std::memory_order_acquire);
}

namespace {

// The set a thread last read, with a sketch of its entries by first character
// and length: nearly every call part asked about is in no entry's slot and
// needs no hashing at all.
struct KeptRejectedPrefixes
{
    // Shares ownership, so the set stays alive for this thread while others publish newer ones.
    RejectedPrefixes::Snapshot set;
    // Published generations start at 1, so 0 never matches one.
    quint64 generation = 0;
    std::bitset<256> entrySlots;
};

uint slotOf(QStringView text)
{
    // "LID" gives 76 * 8 + 3 = 611, and 611 & 255 is slot 99; "L1D" shares it, while "LIDS" falls
    // in 100. Lengths from 7 up count as 7. A shared slot only costs a hash lookup, but a clear
    // slot proves absence, so entries and questions must both use this function.
    return text.isEmpty() ? 0u : (uint(text.at(0).unicode()) * 8u + uint(std::min<qsizetype>(text.size(), 7))) & 255u;
}

const KeptRejectedPrefixes &keptRejectedPrefixes()
{
    thread_local KeptRejectedPrefixes kept;
    const quint64 generation = RejectedPrefixes::generation();
    // If the first lookup itself installs the defaults, it notes generation 1 while the number
    // moves to 2. The second lookup therefore reads once more, and later ones reuse the copy until
    // the next publication.
    if (!kept.set || kept.generation != generation) {
        // Read before the set: a publication in between only makes the next
        // call read again.
        kept.generation = generation;
        kept.set = RejectedPrefixes::currentOrDefaults();
        // Slots of the former set must go, or they would stay marked for entries that no longer
        // exist.
        kept.entrySlots.reset();
        for (const QString &entry : *kept.set)
            kept.entrySlots.set(slotOf(entry));
    }
    return kept;
}

} // namespace

bool RejectedPrefixes::containsUpperCase(const QString &part)
{
    // The part must already be in upper case, as nothing is converted here. The reference belongs
    // to the calling thread and its contents change at the next refresh.
    const KeptRejectedPrefixes &kept = keptRejectedPrefixes();
    return kept.entrySlots.test(slotOf(part)) && kept.set->contains(part);
}

bool RejectedPrefixes::containsUpperCase(QStringView part)
{
    // A text of its own only for the few parts that share an entry's slot.
    const KeptRejectedPrefixes &kept = keptRejectedPrefixes();
    return kept.entrySlots.test(slotOf(part)) && kept.set->contains(part.toString());
}

void RejectedPrefixes::loadRejectedPrefixes(const QString &dataFolder, const AlertPresenter &showAlert)
{
    // Stays empty on every failure below, and is published all the same.
    Set prefixes;
    const QString path = QDir(dataFolder).filePath(fileName());
    const QFileInfo info(path);
    if (!info.exists())
        debugLog(QStringLiteral("fileAndFolderAlert:%1 does not exist.").arg(path));
    else if (!info.isReadable())
        debugLog(QStringLiteral("fileAndFolderAlert:%1. %2").arg(accessAlertTitle(), accessAlertText()));
    else
        debugLog(QStringLiteral("fileAndFolderAlert:Files and Folders access:YES for %1").arg(path));
    if (info.exists() && info.isReadable()) {
        QString error;
        const QString text = readUtf8File(path, &error);
        // Null, not empty, is the sign of a failed read; only then does the error text hold a
        // reason.
        if (text.isNull()) {
            debugLog(QStringLiteral("loadRejectedPrefixes:error:[%1] reading prefixes from:%2").arg(error, path));
        } else if (text.isEmpty()) {
            debugLog(QStringLiteral("loadRejectedPrefixes:no lines read from %1").arg(path));
        } else {
            prefixes = prefixesFromText(text);
        }
    } else {
        debugLog(QStringLiteral("loadRejectedPrefixes:%1 is not readable").arg(path));
        // A missing file is only logged; the alert is for one that exists but may not be read.
        if (info.exists() && showAlert)
            showAlert(accessAlertTitle());
    }
    // Counted first, because the set is moved away by the next step.
    const int count = int(prefixes.size());
    // Replaces the former set even when nothing was read, so after a failed reload lookups work
    // with the defaults and not with the earlier entries.
    publish(std::move(prefixes));
    debugLog(QStringLiteral("setNonIdentifyingPrefixes:loaded with %1 downloaded prefixes").arg(count));
}
