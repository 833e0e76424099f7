/*
 * Turns the two gzip list files into hashes keyed by upper-case code and counts the log's contacts
 * for each summit. A load request queues a job that reads, checks and parses without a list lock,
 * then swaps the finished hash in under pota_lock or sota_lock. Lookups take the same lock briefly
 * and hand out shared pointers. A completed summits load marks the awards idle and starts a
 * recount, because the new summits carry no counts yet. A recount holds m_recountLock from start
 * to end and takes sota_lock inside it, just to apply the result.
 */
#include "reference/ParksAndSummits.h"

#include "core/GridSquare.h"
#include "core/StringToolkit.h"
#include "platform/DebugLog.h"
#include "reference/AwardListCsv.h"
#include "reference/DataFileText.h"
#include "reference/GzipData.h"
#include "reference/QBDXCCController.h"
#include "reference/SkippedLineCounter.h"
#include "reference/TextNumberValues.h"

#include <QCollator>

#include <algorithm>

namespace {

// Lines sorted by the user's collation, case-insensitively: of two parks with
// the same reference, the one that sorts later wins.
QStringList sortedLines(const QStringList &lines)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort key is built once per line instead of at each comparison, and index leads back to
    // the line it came from.
    struct Keyed
    {
        QCollatorSortKey key;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        keyed.push_back({collator.sortKey(lines.at(i)), i});
    // Stable, so lines that compare equal, such as two that differ just in case, keep their file
    // order and the later one in the file still wins.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed &a, const Keyed &b) { return a.key.compare(b.key) < 0; });
    QStringList sorted;
    sorted.reserve(lines.size());
    for (const Keyed &entry : keyed)
        sorted.append(lines.at(entry.index));
    return sorted;
}

QString cutBefore(const QString &text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    return (at < 0 ? text : text.left(at)).trimmed();
}

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

ParksAndSummits::ParksAndSummits(QBDXCCController &service)
    : m_service(service)
    , m_recountLock(QStringLiteral("com.quenbrysoftware.vlmr_sotaRecountLock"))
    , m_parks(std::make_shared<const ParkDictionary>())
    , m_summits(std::make_shared<const SummitDictionary>())
{
}

// Sets *readFailed before anything can fail and clears it once the file has given some bytes. A
// none with it still set therefore means a missing, unreadable or empty file; a none with it
// cleared means bad gzip data or too few lines.
std::optional<QStringList> ParksAndSummits::readListLines(const QString &fileName, const char *method,
                                                          const QString &missingLine, bool *readFailed) const
{
    const QLatin1String name(method);
    *readFailed = true;
    const QString path = DataFileText::readableDataPath(*m_service.app_delegate(), fileName);
    if (path.isEmpty()) {
        debugLog(missingLine);
        return std::nullopt;
    }
    QString error;
    const std::optional<QByteArray> compressed = DataFileText::readFile(path, &error);
    if (!compressed || compressed->isEmpty()) {
        debugLog(QStringLiteral("%1 error data:length:[%2] error:[%3]")
                     .arg(name)
                     .arg(compressed ? compressed->size() : 0)
                     .arg(compressed ? QStringLiteral("empty file") : error));
        return std::nullopt;
    }
    *readFailed = false;
    const std::optional<QByteArray> plain = GzipData::gunzip(*compressed, DataFileText::maxDecompressedBytes, &error);
    if (!plain) {
        debugLog(QStringLiteral("%1:gunzippedData failed").arg(name));
        return std::nullopt;
    }
    // Text that is not UTF-8 gives no lines at all, like an empty list.
    QString decodingError;
    const QString text = DataFileText::decodeUtf8(*plain, &decodingError).value_or(QString());
    QStringList lines = DataFileText::decodeLines(text, minimumListLines);
    if (lines.size() < minimumListLines) {
        debugLog(QStringLiteral("%1:Line End Error, lines:[%2] ").arg(name).arg(lines.size()));
        return std::nullopt;
    }
    // A list saved with CR LF ends cut at LF would keep a CR in its last column.
    for (QString &line : lines)
        line = DataFileText::withoutTrailingCarriageReturn(line);
    return lines;
}

void ParksAndSummits::loadParks()
{
    QElapsedTimer requested;
    requested.start();
    // The timer is copied into the job, so the time logged at the end includes the wait on the
    // queue.
    m_service.queue(QBDXCCController::LoaderQueue::Parks)->async([this, requested] { loadParksJob(requested); });
}

void ParksAndSummits::loadParksJob(const QElapsedTimer &requested)
{
    bool readFailed = false;
    const std::optional<QStringList> lines =
        readListLines(QStringLiteral("parkslist.csv.gz"), "loadParks",
                      QStringLiteral("loadParks:parksslist.csv.gz not on disk"), &readFailed);
    if (!lines)
        return;

    SkippedLineCounter skipped("loadParks");
    auto parks = std::make_shared<ParkDictionary>();
    parks->reserve(parksCapacity);
    for (const QString &line : sortedLines(*lines)) {
        if (skipped.isTooLong(line) || skipped.hasUnbalancedQuotes(line))
            continue;
        // Inserting a key that is already there replaces its park, which is why the order from
        // sortedLines decides between duplicates. getPark relies on the upper-case key.
        if (ParkPtr park = Park::initWithCSV(line))
            parks->insert(park->reference.toUpper(), std::move(park));
    }
    skipped.log();
    if (parks->isEmpty()) {
        debugLog(QStringLiteral("loadParks:no parks in %1 lines, list unchanged").arg(lines->size()));
        return;
    }

    // Taken before the swap, which moves the new list out of parks and leaves that pointer null.
    const qsizetype count = parks->size();
    {
        // Declared before the guard so that it is destroyed after it: if this was the last
        // reference, the old list's thousands of parks are freed once pota_lock is released, and
        // lookups do not wait for that.
        std::shared_ptr<const ParkDictionary> previous;
        NamedLockGuard guard(m_service.pota_lock(), "loadParks");
        if (!guard) {
            debugLog(QStringLiteral("QBDXCCController:loadParks:_pota_lock timed out"));
            return;
        }
        previous = std::exchange(m_parks, std::move(parks));
    }
    debugLog(QStringLiteral("loadParks:%1 parks loaded, elapsed:%2 ms.").arg(count).arg(elapsedMs(requested), 0, 'f', 2));
}

void ParksAndSummits::loadSummits()
{
    // Cleared at the request, not in the job, so a recount asked for while the load waits or runs
    // returns early instead of counting for a list about to be replaced.
    m_service.setSotaAwardsIdle(false);
    QElapsedTimer requested;
    requested.start();
    m_service.queue(QBDXCCController::LoaderQueue::Summits)->async([this, requested] { loadSummitsJob(requested); });
}

void ParksAndSummits::loadSummitsJob(const QElapsedTimer &requested)
{
    bool readFailed = false;
    const std::optional<QStringList> lines =
        readListLines(QStringLiteral("summitslist.csv.gz"), "loadSummits",
                      QStringLiteral("loadSummits:summitslist.csv.gz not on disk"), &readFailed);
    if (!lines) {
        // A damaged download keeps the old summits, counted against the log.
        if (!readFailed)
            finishSummitsLoad();
        return;
    }

    // Safe to take without a test, because readListLines gives none for fewer than
    // minimumListLines lines.
    const QString title = lines->constFirst();
    int badSummits = 0;
    SkippedLineCounter skipped("loadSummits");
    auto summits = std::make_shared<SummitDictionary>();
    summits->reserve(lines->size());
    // The title and the column header come first.
    for (qsizetype i = 2; i < lines->size(); ++i) {
        const QString &line = lines->at(i);
        if (skipped.isTooLong(line) || skipped.hasUnbalancedQuotes(line))
            continue;
        const QStringList columns = AwardListCsv::columns(line);
        // The highest column read below is index 9, so a row needs at least ten.
        if (columns.size() < 10)
            continue;
        auto summit = std::make_shared<Summit>();
        summit->summitCode = columns.at(0).toUpper();
        summit->summitName = QString(columns.at(3)).replace(u'|', u',');
        summit->longitude = columns.at(8);
        summit->latitude = columns.at(9);
        if (summit->summitCode.isEmpty() || summit->longitude.isEmpty() || summit->latitude.isEmpty())
            continue;
        const double latitude = TextNumberValues::doubleValue(summit->latitude);
        const double longitude = TextNumberValues::doubleValue(summit->longitude);
        // The ranges are tested in the positive and then negated, so a NaN counts as a bad summit
        // as well. Rows dropped earlier, for too few columns or an empty field, are not in
        // badSummits.
        if (!(latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180)) {
            ++badSummits;
            continue;
        }
        summit->grid = LatLon2Grid(latitude, longitude);
        const QString code = summit->summitCode;
        summits->insert(code, std::move(summit));
    }
    skipped.log();
    if (summits->isEmpty()) {
        debugLog(QStringLiteral("loadSummits:no summits in %1 lines, list unchanged").arg(lines->size()));
        // The old summits stay, but the awards were marked busy at the request, so the load still
        // has to end by clearing that and recounting.
        finishSummitsLoad();
        return;
    }

    const qsizetype count = summits->size();
    {
        // As in loadParksJob, outlives the guard so that the old summits are released after
        // sota_lock.
        std::shared_ptr<const SummitDictionary> previous;
        NamedLockGuard guard(m_service.sota_lock(), "loadSummits");
        if (!guard) {
            debugLog(QStringLiteral("QBDXCCController:loadSummits:_sota_lock timed out"));
            return;
        }
        previous = std::exchange(m_summits, std::move(summits));
        // The new summits start uncounted.
        m_countedCodes.clear();
    }
    debugLog(QStringLiteral("loadSummits: %1, %2 summits loaded, %3 bad summits, elapsed:%4 ms.")
                 .arg(title)
                 .arg(count)
                 .arg(badSummits)
                 .arg(elapsedMs(requested), 0, 'f', 2));
    // Called after the block above has let go of sota_lock, because the recount takes that lock
    // again in applySummitCounts.
    finishSummitsLoad();
}

// The flag has to be set first: fillInSotaStats returns without counting while the awards are not
// idle.
void ParksAndSummits::finishSummitsLoad()
{
    m_service.setSotaAwardsIdle(true);
    fillInSotaStats();
}

// Runs on the caller's thread, which is the Summits queue after a load. It gives up with a log
// line, leaving the old counts, when the summits are loading, the log is busy or not open, or
// another recount holds the lock too long.
void ParksAndSummits::fillInSotaStats()
{
    // Loaded once, so the checks and the pass over the log use the same source even if
    // setLogSnapshotSource is called meanwhile.
    LogSnapshotSource *source = m_logSource.load();
    if (!m_service.sotaAwardsIdle()) {
        debugLog(QStringLiteral("QBDXCCController:fillInSotaStats:sota Busy"));
        return;
    }
    if (source && source->dataBaseBusy()) {
        debugLog(QStringLiteral("QBDXCCController:fillInSotaStats:db Busy"));
        return;
    }
    if (!source || !source->dataBaseOpen()) {
        debugLog(QStringLiteral("QBDXCCController:fillInSotaStats:db Not Open"));
        return;
    }
    // Held over both the counting and the applying; otherwise a slower, older count could
    // overwrite a newer one.
    NamedLockGuard recount(m_recountLock, "fillInSotaStats");
    if (!recount) {
        debugLog(QStringLiteral("QBDXCCController:fillInSotaStats:_sota_lock timed out"));
        return;
    }
    // The pass over the log runs without sota_lock: status lookups go on
    // answering the previous counts until the new ones are applied.
    const SummitCountTable counts = countSummits(source->getFullLogSnapShot(), *source);
    applySummitCounts(counts);
}

// Works on its arguments alone and needs no lock. Codes are folded to upper case, so records for
// "g/ld-001" and "G/LD-001", one of them confirmed, give one entry with worked 2 and confirmed 1.
// Null records, records without a summit and those ignored for awards add nothing.
ParksAndSummits::SummitCountTable ParksAndSummits::countSummits(const LogSnapshotSource::Snapshot &log,
                                                                const LogSnapshotSource &source)
{
    SummitCountTable counts;
    for (const std::shared_ptr<const QSOObject> &qso : log) {
        // Asked before the record is counted but acted on after it, so the record in hand is still
        // included when the walk stops.
        const bool lastOne = source.dataBaseBusy() || source.shuttingDown();
        if (qso) {
            const QString code = qso->sota();
            if (!code.isEmpty() && !qso->ignoreForAwards()) {
                SummitCounts &summit = counts[code.toUpper()];
                ++summit.worked;
                if (qso->qslReceivedStatus())
                    ++summit.confirmed;
            }
        }
        if (lastOne)
            break;
    }
    return counts;
}

// Replaces the previous counts with the new ones in a single hold of sota_lock, so a status lookup
// cannot see the summits half reset. If A and B were counted last time and B and C now, A and B
// are reset, B and C get their counts, and m_countedCodes ends as B and C.
void ParksAndSummits::applySummitCounts(const SummitCountTable &counts)
{
    NamedLockGuard guard(m_service.sota_lock(), "fillInSotaStats");
    if (!guard) {
        debugLog(QStringLiteral("QBDXCCController:fillInSotaStats:_sota_lock timed out"));
        return;
    }
    // Only the summits counted last time and this time change, so the lock
    // is held for the log's few summits, not for the whole list.
    for (const QString &code : std::as_const(m_countedCodes)) {
        if (const SummitPtr summit = m_summits->value(code))
            summit->resetValues();
    }
    m_countedCodes.clear();
    for (auto entry = counts.constBegin(); entry != counts.constEnd(); ++entry) {
        // A code in the log that the list does not hold is dropped here and not remembered, so
        // m_countedCodes names just summits that were given counts.
        if (const SummitPtr summit = m_summits->value(entry.key())) {
            summit->setCounts(entry.value().worked, entry.value().confirmed);
            m_countedCodes.insert(entry.key());
        }
    }
}

// The caller's pointer keeps this list alive and unchanged after the lock is released, even when a
// later load swaps in another. Test it for null, which means a timeout and not an empty list.
std::shared_ptr<const ParksAndSummits::ParkDictionary> ParksAndSummits::potaDictionary()
{
    NamedLockGuard guard(m_service.pota_lock(), "potaDictionary");
    return guard ? m_parks : nullptr;
}

// The set of summits in the returned list is fixed, but the Summit objects are shared: a recount
// goes on changing their counts under sota_lock while the caller holds the list.
std::shared_ptr<const ParksAndSummits::SummitDictionary> ParksAndSummits::summitsDictionary()
{
    NamedLockGuard guard(m_service.sota_lock(), "summitsDictionary");
    return guard ? m_summits : nullptr;
}

SummitPtr ParksAndSummits::getSummit(const QString &code)
{
    if (code.isEmpty())
        return nullptr;
    NamedLockGuard guard(m_service.sota_lock(), "getSummit");
    if (!guard) {
        debugLog(QStringLiteral("QBDXCCController:getSummit:_sota_lock timed out"));
        return nullptr;
    }
    // The keys were stored in upper case, so the code is folded the same way. An unknown code
    // gives a null pointer, just as a timeout does.
    return m_summits->value(code.toUpper());
}

int ParksAndSummits::fastSotaStatus(const QString &code)
{
    if (code.isEmpty())
        return 0;
    NamedLockGuard guard(m_service.sota_lock(), "fastSotaStatus");
    if (!guard) {
        debugLog(QStringLiteral("QBDXCCController:fastSotaStatus:_sota_lock timed out"));
        return 0;
    }
    const SummitPtr summit = m_summits->value(code.toUpper());
    if (!summit)
        return 0;
    // Confirmed is tested first because a confirmed contact is counted as worked too: worked 3 and
    // confirmed 1 gives 2, worked 3 and confirmed 0 gives 1.
    if (summit->confirmed() >= 1)
        return 2;
    return summit->worked() > 0 ? 1 : 0;
}

// A text that isAllPotaRef accepts is returned whole, with no cutting. Otherwise the cuts run in
// turn, each on what the last one left: " us-0001@us-me, us-0002" becomes "US-0001@US-ME" at the
// comma and "US-0001" at the "@". A text that starts with a separator ends up empty.
QString ParksAndSummits::parkReference(const QString &text)
{
    QString reference = text.trimmed().toUpper();
    if (reference.isEmpty() || StringToolkit::isAllPotaRef(reference))
        return reference;
    reference = cutBefore(reference, u',');
    if (!reference.isEmpty())
        reference = cutBefore(reference, u'@');
    if (!reference.isEmpty())
        reference = cutBefore(reference, u'/');
    return reference;
}

ParkPtr ParksAndSummits::getPark(const QString &text)
{
    // The text is reduced before the lock is taken, so pota_lock covers just the hash lookup.
    const QString reference = parkReference(text);
    if (reference.isEmpty())
        return nullptr;
    NamedLockGuard guard(m_service.pota_lock(), "getPark");
    if (!guard) {
        debugLog(QStringLiteral("QBDXCCController:getPark:_pota_lock timed out"));
        return nullptr;
    }
    return m_parks->value(reference);
}

QString ParksAndSummits::getParkName(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // The pointer keeps the park alive while its name is copied, although getPark has already
    // released the lock. An empty result can mean an unknown park or a timeout.
    const ParkPtr park = getPark(text);
    return park ? park->name : QString();
}
