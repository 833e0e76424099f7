// The DXCC prefix list: loading, call-sign resolution and look-ups by number
// and name.

#include "reference/QBDXCCController.h"

#include "core/CallSign.h"
#include "core/RejectedPrefixes.h"
#include "core/StringToolkit.h"
#include "platform/DebugLog.h"
#include "reference/DxccPrefixListCache.h"
#include "reference/ShippedListFallback.h"
#include "reference/WholeCallParts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

constexpr qint32 guantanamoBay = 105;
constexpr qint32 antarctica = 13;
constexpr qint32 asiaticRussia = 15;
constexpr qint32 europeanRussia = 54;
constexpr qint32 kaliningrad = 126;

const QString collectionsLockTimeout = QStringLiteral("_dxccCollectionsLock:timeout in %1");

qint32 numberOf(const DxccPtr &record)
{
    return record ? record->dxcc_numeric : 0;
}

// The call area a one-digit suffix moves a Russian station to: 8, 9 and 0
// are Asiatic Russia, 2 is Kaliningrad, the rest European Russia. Area 4
// (the Volga) is European, as every R4, RA4 and UA4 call in the list is.
DxccPtr recordForCallArea(int digit, const DxccPrefixTables::SpecialRecords &special)
{
    switch (digit) {
    case 2:
        return special.kaliningrad;
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return special.europeanRussia;
    default:
        return special.asiaticRussia;
    }
}

// What the whole-call resolution running on this thread did with the call
// cache: its hits and misses, and whether its answer is settled (no cached
// prefix was missing, the list was read, no shut-down cut it short).
struct WholeCallTrace
{
    quint32 cacheHits = 0;
    quint32 cacheMisses = 0;
    bool settled = true;
};

thread_local WholeCallTrace *wholeCallTrace = nullptr;

// The cache keys of the last calls prefetched on this thread, by their text:
// the resolution that follows the prefetch takes its key from here rather
// than packing the call again. A key depends on the text alone; the text is
// kept as characters, so remembering a call shares no string with it.
struct PrefetchedKeys
{
    static constexpr int kept = 2;
    struct Entry
    {
        std::array<char16_t, PackedCallText::maxLength> text{};
        qsizetype size = 0; // 0: nothing kept
        DxccCallCacheKey key{QStringView()};
    };
    std::array<Entry, kept> entries;
    int next = 0;

    const DxccCallCacheKey &remember(const QString &call)
    {
        Entry &entry = entries[size_t(next)];
        next = (next + 1) % kept;
        entry.key = DxccCallCacheKey(call);
        // A longer call packs into no key worth keeping: it is not kept.
        entry.size = call.size() <= PackedCallText::maxLength ? call.size() : 0;
        std::copy_n(call.utf16(), entry.size, entry.text.begin());
        return entry.key;
    }
    DxccCallCacheKey keyOf(const QString &call) const
    {
        for (const Entry &entry : entries)
            if (!call.isEmpty() && entry.size == call.size() && std::equal(entry.text.begin(), entry.text.begin() + entry.size, call.utf16()))
                return entry.key;
        return DxccCallCacheKey(call);
    }
};

thread_local PrefetchedKeys prefetchedKeys;

void traceUnsettled()
{
    if (wholeCallTrace)
        wholeCallTrace->settled = false;
}

} // namespace

void QBDXCCController::loadDxccs()
{
    queue(LoaderQueue::Dxcc)->async([this] { loadDxccsJob(); });
}

void QBDXCCController::loadDxccsJob()
{
    QElapsedTimer elapsed;
    elapsed.start();
    readDXCCCache();

    const QString fileName = QStringLiteral("dxcclist.dat");
    if (listPath(fileName).isEmpty()) {
        debugLog(QStringLiteral("loadDxccs:no dxcclist.dat in %1 or %2")
                     .arg(m_appDelegate->dataPath(), m_appDelegate->shippedDataFilesPath()));
        return;
    }
    using Fallback = ShippedListFallback<DxccPrefixTablesPtr>;
    const std::optional<DxccPrefixTablesPtr> tables = Fallback::load(
        *m_appDelegate, fileName, [this](const QString &path) { return readPrefixList(path); },
        [](const DxccPrefixTablesPtr &list) { return qsizetype(list->prefixCount() + list->exceptionCount()); },
        [this](const QString &name, const QString &reason) { noteShippedListInUse(name, "loadDxccs", reason); });
    if (!tables)
        return;
    publishPrefixList(*tables);
    debugLog(QStringLiteral("loadDxccs:using quenbry exceptions"));
    if (m_devDebug || m_devDebugVerbose)
        logDevTables(**tables, elapsed.elapsed());
}

// One copy of the list, complete with its special records; none when it
// cannot be read or holds no usable line, so that a damaged update never
// wipes out a working list.
std::optional<DxccPrefixTablesPtr> QBDXCCController::readPrefixList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("loadDxccs:Error:[%1]").arg(file.errorString()));
        return std::nullopt;
    }
    if (file.size() > maxListFileBytes) {
        debugLog(QStringLiteral("loadDxccs:Error:[%1 is larger than %2 bytes]").arg(path).arg(maxListFileBytes));
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        debugLog(QStringLiteral("loadDxccs:Error:[%1]").arg(file.errorString()));
        return std::nullopt;
    }
    if (data.isEmpty())
        return std::nullopt;
    const DxccPrefixListCache::Found found = DxccPrefixListCache::obtain(data, [this](const QByteArray &bytes) {
        std::shared_ptr<DxccPrefixTables> tables = DxccPrefixTables::fromListData(bytes);
        if (tables->dxccPrefixArray().isEmpty() && tables->dxccExceptionsDictionary().isEmpty())
            return DxccPrefixTablesPtr();
        tables->setSpecialRecords(resolveSpecialRecords(*tables));
        return DxccPrefixTablesPtr(std::move(tables));
    });
    if (!found.tables) {
        debugLog(QStringLiteral("loadDxccs:no usable lines in %1, list unchanged").arg(path));
        return std::nullopt;
    }
    if (!found.built)
        found.tables->logDamagedLines();
    return found.tables;
}

DxccPrefixTables::SpecialRecords QBDXCCController::resolveSpecialRecords(const DxccPrefixTables &tables)
{
    DxccPrefixTables::SpecialRecords special;
    const auto resolve = [&](const char *prefix) {
        const QString text = QString::fromLatin1(prefix);
        return resolveInTables(tables, text, QString(), false, DxccCallCacheKey(text));
    };
    special.usa = resolve("K4");
    special.asiaticRussia = resolve("RA0");
    special.europeanRussia = resolve("RA1");
    special.kaliningrad = resolve("RA2");
    special.antarctica = resolve("VK0");
    auto invalid = std::make_shared<dxcc>();
    invalid->dxccEntity = QStringLiteral("Invalid");
    special.invalid = invalid;
    return special;
}

void QBDXCCController::publishPrefixList(const std::shared_ptr<const DxccPrefixTables> &tables)
{
    NamedLockGuard guard(m_dxccCollectionsLock, "loadDxccs");
    if (!guard) {
        debugLog(collectionsLockTimeout.arg(QStringLiteral("loadDxccs")));
        return;
    }
    m_dxccCollections = tables;
    // Cache lock inside the collections lock: the one nesting allowed.
    m_callCache.adoptPrefixList(tables);
    m_dxccSnapshot.store(tables);
}

void QBDXCCController::logDevTables(const DxccPrefixTables &tables, qint64 elapsedMs) const
{
    if (m_devDebugVerbose) {
        for (const DxccPtr &record : tables.dxccPrefixArray()) {
            if (record->dxcc_numeric == 0 || record->continent.isEmpty())
                debugLog(QStringLiteral("QB_DEV:loadDxccs:check line [%1] [%2] continent:[%3] dxcc:[%4]")
                             .arg(record->prefix, record->dxccEntity, record->continent, record->dxccCode));
        }
    }
    const int prefixes = tables.prefixCount();
    const int exceptions = tables.exceptionCount();
    debugLog(QStringLiteral("QB_DEV:loadDxccs:%1 prefixes %2 exceptions %3 total %4 entities %5 ms")
                 .arg(prefixes)
                 .arg(exceptions)
                 .arg(prefixes + exceptions)
                 .arg(tables.dxccDictionary().size())
                 .arg(double(elapsedMs), 0, 'f', 2));
}

DxccPrefixTablesPtr QBDXCCController::dxccSnapshot() const
{
    return m_dxccSnapshot.load();
}

DxccPrefixTablesPtr QBDXCCController::dxccCollections(const char *method)
{
    NamedLockGuard guard(m_dxccCollectionsLock, method, m_collectionsLockDeadline.load());
    if (!guard) {
        debugLog(collectionsLockTimeout.arg(QString::fromLatin1(method)));
        return nullptr;
    }
    return m_dxccCollections;
}

DxccPtr QBDXCCController::getDXCCidFromPrefix(const QString &prefix, const QString &suffix, bool searchExceptions)
{
    // Callers that hand over a whole call (entry panel, imports, spots) get
    // the whole-call answer, so one call has one entity wherever it is asked.
    if (searchExceptions && suffix.isEmpty() && CallSign::hasPrefixOrSuffix(prefix))
        return resolveWholeCall(prefix);
    return resolvePrefix(prefix, suffix, searchExceptions);
}

DxccPtr QBDXCCController::resolvePrefix(const QString &prefix, const QString &suffix, bool searchExceptions)
{
    if (m_shuttingDown.load(std::memory_order_relaxed)) {
        traceUnsettled();
        return nullptr;
    }
    const DxccCallCacheKey key = suffix.isEmpty() ? prefetchedKeys.keyOf(prefix) : DxccCallCacheKey(prefix, suffix);
    if (searchExceptions)
        m_callCache.prefetch(key);
    updateCacheRate();
    if (searchExceptions) {
        if (DxccPtr cached = m_callCache.readRecord(key)) {
            m_cacheHits.fetch_add(1, std::memory_order_relaxed);
            if (wholeCallTrace)
                ++wholeCallTrace->cacheHits;
            return cached;
        }
        // The first answer may be an exception's record that a hit later
        // gives as its entity's: not settled yet.
        traceUnsettled();
    }
    m_cacheMisses.fetch_add(1, std::memory_order_relaxed);
    if (wholeCallTrace)
        ++wholeCallTrace->cacheMisses;
    if (prefix.isEmpty()) {
        traceUnsettled(); // logged each time
        debugLog(QStringLiteral("getDXCCidFromPrefix:[%1] suffixString:[%2] exceptions:[%3]")
                     .arg(prefix, suffix, QString::number(int(searchExceptions))));
        return nullptr;
    }
    const DxccPrefixTablesPtr tables = dxccCollections("getDXCCidFromPrefix");
    if (!tables) {
        traceUnsettled();
        return nullptr;
    }
    return resolveInTables(*tables, prefix, suffix, searchExceptions, key);
}

void QBDXCCController::updateCacheRate()
{
    const quint64 hits = m_cacheHits.load(std::memory_order_relaxed);
    if (hits != 0) {
        const quint64 misses = m_cacheMisses.load(std::memory_order_relaxed);
        m_cacheRate.store(double(hits) / double(hits + misses) * 100.0, std::memory_order_relaxed);
    }
}

// Exceptions, the longest prefix and the fixed corrections, on one list.
// Caches the answer under cacheKey when exceptions are searched.
DxccPtr QBDXCCController::resolveInTables(const DxccPrefixTables &tables, const QString &prefix,
                                          const QString &suffix, bool searchExceptions,
                                          const DxccCallCacheKey &cacheKey)
{
    QElapsedTimer elapsed;
    if (m_devDebug)
        elapsed.start();

    QString searchSuffix;
    bool countrySuffix = false;
    int callAreaDigit = -1;
    QString searchText = prefix;
    if (!suffix.isEmpty()) {
        if (CallSign::legalCountrySuffixFor(suffix, prefix)) {
            searchSuffix = QLatin1Char('/') + suffix;
            searchText = CallSign::getBaseCall(prefix);
            countrySuffix = true;
        } else if (suffix.size() == 1 && StringToolkit::isAllDigits(suffix)) {
            callAreaDigit = suffix.at(0).digitValue();
        }
    }

    if (searchExceptions) {
        if (!suffix.isEmpty()) {
            if (DxccPtr exception = tables.exception(searchText + QLatin1Char('/') + suffix)) {
                m_callCache.store(cacheKey, exception->dxcc_numeric);
                return exception;
            }
        }
        if (DxccPtr exception = tables.exception(searchText)) {
            if (exception->dxcc_numeric != 0)
                m_callCache.store(cacheKey, exception->dxcc_numeric);
            return exception;
        }
    }

    const DxccPrefixTables::Match match = countrySuffix
                                              ? tables.longestPrefixMatchWithCountrySuffix(searchText, searchSuffix)
                                              : tables.longestPrefixMatch(searchText);
    DxccPtr result = match.record;
    const DxccPrefixTables::SpecialRecords &special = tables.special();

    if (numberOf(result) == 0 && match.length == 2)
        return special.invalid;
    // KG4 with two letters is Guantanamo Bay; with one or three it is the USA.
    if (numberOf(result) == guantanamoBay && prefix.size() != 5 && prefix.size() != 3
        && searchText.contains(QLatin1String("KG4"), Qt::CaseInsensitive))
        result = special.usa;
    if (prefix == QLatin1String("KC4"))
        result = special.antarctica;
    if (numberOf(result) == antarctica && prefix.size() != 5
        && searchText.contains(QLatin1String("R1A"), Qt::CaseInsensitive))
        result = special.europeanRussia;
    const qint32 number = numberOf(result);
    if ((number == asiaticRussia || number == europeanRussia || number == kaliningrad) && callAreaDigit >= 0) {
        result = recordForCallArea(callAreaDigit, special);
        if (m_devDebugVerbose)
            debugLog(QStringLiteral("QB_DEV:getDXCCidFromPrefix: numeric_suffix:%1 searchSuffix:[%2] dxcc_entity:[%3]")
                         .arg(callAreaDigit, 2, 10, QLatin1Char('0'))
                         .arg(searchSuffix, result ? result->dxccEntity : QString()));
    }

    if (searchExceptions)
        m_callCache.store(cacheKey, numberOf(result));
    if (m_devDebug)
        debugLog(QStringLiteral("QB_DEV:getDXCCidFromPrefix:[%1] suffix:[%2] prefix:[%3] length:%4 entity:[%5] %6 ms")
                     .arg(searchText, suffix, match.record ? match.record->prefix : QString(),
                          QString::number(match.length), result ? result->dxccEntity : QString(),
                          QString::number(double(elapsed.nsecsElapsed()) / 1e6, 'f', 2)));
    return result;
}

DxccPtr QBDXCCController::getDXCCFromCombinedCall(const QString &call)
{
    if (call.isEmpty())
        return nullptr;
    // Most calls have no parts: they are their own base call.
    if (!CallSign::hasPrefixOrSuffix(call))
        return resolvePrefix(call, QString(), true);
    return resolveWholeCall(call);
}

// A call with parts: the call as listed whole, then as listed without its
// operation marks; no entity at sea or in the air; then the location prefix
// that precedes the call; else the base call, with a country suffix or
// call-area digit that follows it handed to the suffix rules, or the prefix
// that follows it. Operation marks are never prefixes.
DxccPtr QBDXCCController::resolveWholeCall(const QString &call)
{
    if (m_shuttingDown.load(std::memory_order_relaxed))
        return nullptr;
    // The developer's traces log every step of a resolution: worked out anew.
    if (m_devDebug.load(std::memory_order_relaxed) || m_devDebugVerbose.load(std::memory_order_relaxed))
        return resolveWholeCallParts(call);
    const WholeCallMemo::State state{m_callCache.changes(), RejectedPrefixes::generation()};
    if (const std::optional<WholeCallMemo::Answer> kept = m_wholeCalls.find(call, state)) {
        updateCacheRate();
        m_cacheHits.fetch_add(kept->cacheHits, std::memory_order_relaxed);
        m_cacheMisses.fetch_add(kept->cacheMisses, std::memory_order_relaxed);
        return kept->record;
    }
    WholeCallTrace trace;
    wholeCallTrace = &trace;
    DxccPtr record = resolveWholeCallParts(call);
    wholeCallTrace = nullptr;
    if (trace.settled)
        m_wholeCalls.keep(call, {record, trace.cacheHits, trace.cacheMisses}, state);
    return record;
}

DxccPtr QBDXCCController::resolveWholeCallParts(const QString &call)
{
    if (m_shuttingDown.load(std::memory_order_relaxed)) {
        traceUnsettled();
        return nullptr;
    }
    const DxccPrefixTablesPtr tables = dxccCollections("getDXCCFromCombinedCall");
    if (!tables) {
        traceUnsettled();
        return nullptr;
    }
    if (DxccPtr listed = tables->exception(call))
        return listed;
    const WholeCallParts parts(call);
    if (parts.baseCall().isEmpty() || parts.hasVoidMark())
        return nullptr;
    for (const QString &shorter : parts.withoutTrailingOperationMarks()) {
        if (DxccPtr listed = tables->exception(shorter))
            return listed;
    }

    const QString &base = parts.baseCall();
    QString meaningfulSuffix;
    for (const QString &part : parts.followingParts()) {
        if (!WholeCallParts::isOperationMark(part)) {
            meaningfulSuffix = part;
            break;
        }
    }
    const auto isSuffixRule = [&](const QString &searchText) {
        return CallSign::legalCountrySuffixFor(meaningfulSuffix, searchText)
               || (meaningfulSuffix.size() == 1 && StringToolkit::isAllDigits(meaningfulSuffix));
    };

    const QString &prefix = parts.precedingPart();
    if (locationPrefix(prefix))
        return resolvePrefix(prefix, isSuffixRule(prefix) ? meaningfulSuffix : QString(), true);
    if (meaningfulSuffix.isEmpty())
        return resolvePrefix(base, QString(), true);
    if (isSuffixRule(base))
        return resolvePrefix(base, meaningfulSuffix, true);
    if (validDXCCPrefix(meaningfulSuffix))
        return resolvePrefix(meaningfulSuffix, QString(), true);
    return resolvePrefix(base, QString(), true);
}

// A part before the call names where the station operates. A one-letter
// part there is a country prefix when the list knows it (M/ England, R/
// Russia), although the same letter after a call marks an operation (/M
// mobile) and is therefore among the rejected prefixes.
bool QBDXCCController::locationPrefix(const QString &part)
{
    if (part.size() != 1)
        return validDXCCPrefix(part);
    if (part.contains(QLatin1Char('?')) || part.startsWith(QLatin1Char('Q'), Qt::CaseInsensitive))
        return false;
    return resolvePrefix(part, QString(), false) != nullptr;
}

void QBDXCCController::prefetchCall(const QString &call)
{
    if (call.isEmpty() || CallSign::hasPrefixOrSuffix(call))
        return;
    m_callCache.prefetch(prefetchedKeys.remember(call));
}

bool QBDXCCController::validDXCCPrefix(const QString &text)
{
    if (text.isEmpty() || CallSign::nonIdentifyingPrefix(text))
        return false;
    return resolvePrefix(text, QString(), false) != nullptr;
}

DxccPtr QBDXCCController::getDXCCException(const QString &call)
{
    const DxccPrefixTablesPtr tables = dxccCollections("getDXCCException");
    return tables ? tables->dxccExceptionsDictionary().value(call) : nullptr;
}

QString QBDXCCController::getDXCCName(qint32 number)
{
    const DxccPrefixTablesPtr tables = dxccCollections("getDXCCName");
    const DxccPtr record = tables ? tables->dxccDictionary().value(number) : nullptr;
    return record ? record->dxccEntity : QStringLiteral("Unknown DXCC");
}

qsizetype QBDXCCController::getDXCCByName(const QString &name)
{
    if (name.isEmpty())
        return notFound;
    const DxccPrefixTablesPtr tables = dxccCollections("getDXCCPrefix");
    const DxccPtr record = tables ? tables->dxccNameDictionary().value(name.toUpper()) : nullptr;
    return record ? record->dxcc_numeric : notFound;
}

QString QBDXCCController::getDXCCPrefixList(qint32 number)
{
    const DxccPrefixTablesPtr tables = dxccCollections("getDXCCPrefixList");
    QString list;
    if (!tables)
        return list;
    for (const DxccPtr &record : tables->dxccPrefixArray()) {
        if (record->dxcc_numeric == number)
            list = StringToolkit::addWithOptionalComma(list, record->prefix);
    }
    return list;
}

QString QBDXCCController::getContinentForDXCC(qint32 number)
{
    const DxccPrefixTablesPtr tables = dxccCollections("getContinentForDXCC");
    const DxccPtr record = tables ? tables->dxccDictionary().value(number) : nullptr;
    return record ? record->continent : QString();
}

DxccPtr QBDXCCController::getDXCCById(qint32 number)
{
    const DxccPrefixTablesPtr tables = dxccCollections("getDXCCById");
    return tables ? tables->dxccDictionary().value(number) : nullptr;
}
