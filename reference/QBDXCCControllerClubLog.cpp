// The Club Log country file and the grid-to-zone tables.

#include "core/LogFieldRules.h"
#include "reference/QBDXCCController.h"

#include "core/GridSquare.h"
#include "core/StringToolkit.h"
#include "core/XMLReaderSAX.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/KeyedArchive.h"
#include "reference/GzipData.h"

#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace {

// Both parses call this before they map element names to these classes by their text names.
// call_once makes a second caller wait until the first has registered all five.
void registerClubLogClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        XMLModelObject::registerClass(club_log_prefix::xmlClass());
        XMLModelObject::registerClass(club_log_exception::xmlClass());
        XMLModelObject::registerClass(club_log_zone_exception::xmlClass());
        XMLModelObject::registerClass(club_log_invalid::xmlClass());
        XMLModelObject::registerClass(club_log_entity::xmlClass());
    });
}

// Every word's first letter upper case and the rest lower case; words are
// separated by blanks and line breaks only, so "D'IVOIRE" becomes "D'ivoire".
QString capitalizedWords(const QString &text)
{
    QString result = text;
    // Starts true so that the first character of the text counts as a word start.
    bool wordStart = true;
    for (QChar &c : result) {
        if (c.isSpace()) {
            wordStart = true;
            continue;
        }
        // The first character of a word uses up the upper-case step even when it is not a letter:
        // "(WEST" becomes "(west", because the bracket already cleared wordStart.
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return result;
}

void logParseFailure(const char *method, const XMLReaderSAX::ParseError &error)
{
    if (error.description.isEmpty())
        debugLog(QStringLiteral("%1:parse error").arg(QLatin1String(method)));
    else
        debugLog(QStringLiteral("%1:parse error:[%2]").arg(QLatin1String(method), error.description));
}

// A map of texts to texts from a grid-to-zone archive; none when the bytes
// are not such an archive.
std::optional<QBDXCCController::ZoneTable> decodeZoneTable(const QByteArray &bytes, QString *error)
{
    // Bounds on size, nesting and element count keep a damaged archive from using up memory or
    // stack during decoding.
    KeyedArchive::Limits limits;
    limits.maxBytes = QBDXCCController::maxZoneTableBytes;
    limits.maxDepth = 4;
    limits.maxElements = 2 * 1000 * 1000;
    const QCborValue root = KeyedArchive::decode(bytes, {}, error, limits);
    if (!root.isMap()) {
        // A decoder message is kept; this text covers bytes that decoded well but hold something
        // other than a map.
        if (error && error->isEmpty())
            *error = QStringLiteral("not a map of grids");
        return std::nullopt;
    }
    const QCborMap map = root.toMap();
    QBDXCCController::ZoneTable table;
    table.reserve(map.size());
    for (auto entry = map.constBegin(); entry != map.constEnd(); ++entry) {
        // Entries whose key or value is not text are skipped without failing the table, so the
        // result can be smaller than the map, or even empty.
        if (entry.key().isString() && entry.value().isString())
            table.insert(entry.key().toString(), entry.value().toString());
    }
    return table;
}

} // namespace

void QBDXCCController::loadClubLogCountries()
{
    // Returns at once. The queue is serial, so repeated requests run one after another, and the
    // captured pointer stays valid because the destructor drains the queue.
    queue(LoaderQueue::ClubLog)->async([this] { loadClubLogCountriesJob(); });
}

// Picks a file, reads and unpacks it, then hands one part of the text to each parse. Publishing
// happens only inside the parses, so an early return here leaves the earlier tables in use.
void QBDXCCController::loadClubLogCountriesJob()
{
    const QString fileName = QStringLiteral("club_log.gz");
    QString path = QDir(m_appDelegate->dataPath()).filePath(fileName);
    // Readability, not mere existence, decides, so a data-folder copy without read permission also
    // gives way to the shipped one.
    if (!QFileInfo(path).isReadable()) {
        path = QDir(m_appDelegate->shippedDataFilesPath()).filePath(fileName);
        if (!QFileInfo(path).isReadable()) {
            debugLog(QStringLiteral("loadClubLogCountries:no file at %1").arg(path));
            return;
        }
    }
    const qint64 maxBytes = m_maxClubLogBytes.load();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("loadClubLogCountries:read failed for %1, %2").arg(path, file.errorString()));
        return;
    }
    // The limit is applied to the compressed size here and to the unpacked size in gunzip, since a
    // small archive can expand to many times its length.
    if (file.size() > maxBytes) {
        debugLog(QStringLiteral("loadClubLogCountries:read failed for %1, %2")
                     .arg(path, QStringLiteral("larger than %1 bytes").arg(maxBytes)));
        return;
    }
    const QByteArray compressed = file.readAll();
    // readAll has no failure result of its own and may return only part of the file, so the error
    // state has to be asked for afterwards.
    if (file.error() != QFileDevice::NoError) {
        debugLog(QStringLiteral("loadClubLogCountries:read failed for %1, %2").arg(path, file.errorString()));
        return;
    }
    QString reason;
    const std::optional<QByteArray> xml = GzipData::gunzip(compressed, maxBytes, &reason);
    if (!xml) {
        debugLog(QStringLiteral("loadClubLogCountries:decompression failed for %1").arg(path));
        debugLog(QStringLiteral("loadClubLogCountries:%1").arg(reason));
        return;
    }
    const QString text = QString::fromUtf8(*xml);
    if (text.isEmpty())
        return;

    // Each parse gets only the sections it reads.
    const QString calls = StringToolkit::removeCharsBetween(text, QStringLiteral("<entities>"),
                                                             QStringLiteral("</entities>"));
    if (!calls.isEmpty())
        parseAllCLubLog(calls.toUtf8());
    const QString entities = StringToolkit::removeCharsBetween(text, QStringLiteral("<exceptions>"),
                                                                QStringLiteral("</zone_exceptions>"));
    // Runs whatever the outcome of the call parse, so one half of the file can be renewed while
    // the other keeps its earlier tables.
    if (!entities.isEmpty())
        parseCLubLogEntities(entities.toUtf8());
}

// Turns the prefix, exception, zone exception and invalid records into call tables and swaps them
// in. True means the new tables are published; after a parse error or lock time-out the earlier
// ones remain.
bool QBDXCCController::parseAllCLubLog(const QByteArray &xml)
{
    registerClubLogClasses();
    XMLReaderSAX::Limits limits;
    // Raises the reader's own limit to the size accepted for the unpacked file, and never lowers
    // it: a smaller setting leaves the reader's default in force.
    limits.maxBytes = std::max<qint64>(m_maxClubLogBytes.load(), limits.maxBytes);
    XMLReaderSAX reader(limits);
    reader.setModelObjectDictionary({
        {QStringLiteral("prefix"), QStringLiteral("club_log_prefix")},
        {QStringLiteral("exception"), QStringLiteral("club_log_exception")},
        {QStringLiteral("zone_exception"), QStringLiteral("club_log_zone_exception")},
        {QStringLiteral("invalid"), QStringLiteral("club_log_invalid")},
    });
    XMLReaderSAX::ParseError error;
    if (!reader.parseXMLData(xml, &error)) {
        logParseFailure("parseAllCLubLog", error);
        return false;
    }
    // Built before the lock, so suggestions wait only for the swap.
    const ClubLogCallTablesPtr tables = ClubLogCallTables::fromRecords(reader.parsedModelObjects(), Clock::nowUtc());

    NamedLockGuard guard(m_clubLogCollectionsLock, "parseAllCLubLog");
    if (!guard) {
        debugLog(QStringLiteral("QBDXCCController:parseAllCLubLog:_clubLogCollectionsLock timed out"));
        return false;
    }
    m_clubLogCalls = tables;
    // Either parse sets this flag. If only the entities have been published, suggestCqZoneForCall
    // passes its test and searches the empty call tables from the constructor.
    m_clubLogLoaded = true;
    return true;
}

// Builds the dictionary of entities by adif number and swaps it in whole, with the same meaning of
// the result as parseAllCLubLog.
bool QBDXCCController::parseCLubLogEntities(const QByteArray &xml)
{
    registerClubLogClasses();
    XMLReaderSAX::Limits limits;
    limits.maxBytes = std::max<qint64>(m_maxClubLogBytes.load(), limits.maxBytes);
    XMLReaderSAX reader(limits);
    reader.setModelObjectDictionary({{QStringLiteral("entity"), QStringLiteral("club_log_entity")}});
    XMLReaderSAX::ParseError error;
    if (!reader.parseXMLData(xml, &error)) {
        logParseFailure("parseCLubLogEntities", error);
        return false;
    }
    auto entities = std::make_shared<ClubLogEntities>();
    for (const XMLModelObjectPtr &object : reader.parsedModelObjects()) {
        const auto entity = std::dynamic_pointer_cast<club_log_entity>(object);
        // Records of another class and entities without a name are left out, so getClubLogName
        // gives its "Unknown DXCC" text for them.
        if (!entity || entity->name.isEmpty())
            continue;
        // The name is changed while the object still belongs to this parse alone. After
        // publication readers share the same object without holding the lock.
        entity->name = StringToolkit::fixDxccNameCaps(capitalizedWords(entity->name));
        // When a number occurs twice, the later record replaces the earlier one.
        entities->insert(entity->adif, entity);
    }

    NamedLockGuard guard(m_clubLogCollectionsLock, "parseCLubLogEntities");
    if (!guard) {
        debugLog(QStringLiteral("QBDXCCController:parseCLubLogEntities:_clubLogCollectionsLock timed out"));
        return false;
    }
    m_clubLogEntities = std::move(entities);
    m_clubLogLoaded = true;
    return true;
}

QString QBDXCCController::suggestCqZoneForCall(const QString &call)
{
    // Before anything is published this answers without touching the lock.
    if (!m_clubLogLoaded || call.isEmpty())
        return QString();
    ClubLogCallTablesPtr tables;
    {
        NamedLockGuard guard(m_clubLogCollectionsLock, "suggestCqZoneForCall");
        if (!guard) {
            debugLog(QStringLiteral("QBDXCCController:suggestCqZoneForCall:_clubLogCollectionsLock timed out"));
            return QString();
        }
        // Only the pointer is copied under the lock. The search runs after its release, and the
        // copy keeps these tables alive if a reload swaps in new ones meanwhile.
        tables = m_clubLogCalls;
    }
    return tables->suggestCqZone(call);
}

club_log_entity_ptr QBDXCCController::getClubLogDXCCById(qint32 adif)
{
    const auto entities = clubLogEntityDictionary();
    if (!entities) {
        debugLog(QStringLiteral("_clubLogCollectionsLock:timeout in getClubLogDXCCById"));
        return nullptr;
    }
    // An unknown number yields a null pointer, the same result as a lock time-out; only the
    // time-out is logged.
    return entities->value(adif);
}

QString QBDXCCController::getClubLogName(qint32 adif)
{
    const auto entities = clubLogEntityDictionary();
    if (!entities) {
        debugLog(QStringLiteral("_clubLogCollectionsLock:timeout in getClubLogName"));
        return QStringLiteral("Unknown DXCC");
    }
    const club_log_entity_ptr entity = entities->value(adif);
    // The caller gets the same text for an unknown number as for a time-out, so the result is
    // always fit for display.
    return entity ? entity->name : QStringLiteral("Unknown DXCC");
}

ClubLogCallTablesPtr QBDXCCController::clubLogCallTables()
{
    NamedLockGuard guard(m_clubLogCollectionsLock, "clubLogCallTables");
    // The pointer is copied into the result before the guard is released. Null stands for a
    // time-out; before the first load the caller gets the constructor's empty tables.
    return guard ? m_clubLogCalls : nullptr;
}

std::shared_ptr<const QBDXCCController::ClubLogEntities> QBDXCCController::clubLogEntityDictionary()
{
    NamedLockGuard guard(m_clubLogCollectionsLock, "clubLogEntityDictionary");
    return guard ? m_clubLogEntities : nullptr;
}

void QBDXCCController::loadCQSuggestions()
{
    // Shares a queue with the ITU loader, so the two tables are never read at the same time.
    queue(LoaderQueue::Suggestions)->async([this] { loadZoneTable(ZoneKind::Cq); });
}

void QBDXCCController::loadITUSuggestions()
{
    queue(LoaderQueue::Suggestions)->async([this] { loadZoneTable(ZoneKind::Itu); });
}

// Loads one grid table from the data folder, with no shipped copy to fall back on. A missing file
// returns early and keeps the table in memory, while a file that exists but cannot be read clears
// it.
void QBDXCCController::loadZoneTable(ZoneKind kind)
{
    const bool cq = kind == ZoneKind::Cq;
    const QString method = cq ? QStringLiteral("loadCQSuggestions") : QStringLiteral("loadITUSuggestions");
    const QString path = QDir(m_appDelegate->dataPath()).filePath(cq ? QStringLiteral("cq.plist")
                                                                      : QStringLiteral("itu.plist"));
    QFile file(path);
    if (!file.exists())
        return;
    // A file that cannot be read as a table leaves no table; the next lookup
    // starts an empty one.
    std::shared_ptr<const ZoneTable> table;
    QString error;
    // Each test runs only if the one before it passed, so an oversized file is not opened and the
    // table stays null unless decoding succeeds.
    if (file.size() > maxZoneTableBytes)
        error = QStringLiteral("larger than %1 bytes").arg(maxZoneTableBytes);
    else if (!file.open(QIODevice::ReadOnly))
        error = file.errorString();
    else if (auto decoded = decodeZoneTable(file.readAll(), &error))
        table = std::make_shared<const ZoneTable>(std::move(*decoded));
    if (!table)
        debugLog(QStringLiteral("QBDXCCController:%1:cannot read %2 [%3]").arg(method, path, error));

    // Taken only after reading and decoding, so lookups wait for no more than the pointer swap.
    NamedLockGuard guard(m_zoneSuggestionsLock, cq ? "loadCQSuggestions" : "loadITUSuggestions");
    if (!guard) {
        debugLog(QStringLiteral("QBDXCCController:%1:_zoneSuggestionsLock timed out").arg(method));
        return;
    }
    (cq ? m_cqZoneDictionary : m_ituZoneDictionary) = std::move(table);
}

std::optional<QString> QBDXCCController::cqZoneForGrid(const QString &grid)
{
    return zoneForGrid(ZoneKind::Cq, grid);
}

std::optional<QString> QBDXCCController::ituZoneForGrid(const QString &grid)
{
    return zoneForGrid(ZoneKind::Itu, grid);
}

// Looks up the full grid first and then its four-character square. None means a malformed grid, a
// lock time-out or a zone text that fails the field rules.
std::optional<QString> QBDXCCController::zoneForGrid(ZoneKind kind, const QString &grid)
{
    const bool cq = kind == ZoneKind::Cq;
    QString longKey;
    QString shortKey;
    if (validateLongGrid(grid)) {
        // Keys are compared in upper case: "jo65ha" gives the long key "JO65HA" and the short key
        // "JO65".
        longKey = grid.toUpper();
        shortKey = longKey.left(4);
    } else if (validateShortGrid(grid)) {
        shortKey = grid.toUpper();
    } else {
        return std::nullopt;
    }

    QString zone;
    {
        NamedLockGuard guard(m_zoneSuggestionsLock, cq ? "cqZoneForGrid" : "ituZoneForGrid");
        if (!guard) {
            debugLog(cq ? QStringLiteral("QBDXCCController:cqZoneForGrid:_zoneSuggestionsLock timed out")
                        : QStringLiteral("QBDXCCController:ituZoneForGrid:_zoneSuggestionsLock timed out"));
            return std::nullopt;
        }
        // A reference to the member, so the empty table made below is stored for later lookups
        // too. It must not be used outside the lock.
        std::shared_ptr<const ZoneTable> &table = cq ? m_cqZoneDictionary : m_ituZoneDictionary;
        if (!table)
            table = std::make_shared<const ZoneTable>();
        // A short grid leaves longKey empty and goes straight to the square.
        if (!longKey.isEmpty())
            zone = table->value(longKey);
        // Also reached when the long key is listed with an empty text, so such an entry does not
        // hide the zone of its square.
        if (zone.isEmpty())
            zone = table->value(shortKey);
    }
    // The text comes from a file that was checked only for being text, so its value is tested
    // before a caller sees it.
    const bool valid = cq ? LogFieldRules::validCqZone(zone) : LogFieldRules::validItuZone(zone);
    if (!valid)
        return std::nullopt;
    return zone;
}
