/*
 * Finds coordinates for a call sign, either by exact look-up or from the listed calls that share
 * its longest beginning. The data is an enciphered, gzip-compressed, tab-separated table, which
 * loadGeoloc decodes completely before swapping it in under m_geolocLock. Look-ups take a shared
 * pointer to the current table under that lock and search after releasing it, so a reload never
 * changes a table in the middle of a search. installDownloadedTable checks a new table and writes
 * it to the data folder, but the table in memory stays as it is until loadGeoloc runs again.
 */
#include "reference/QBGeolocController.h"

#include "platform/DebugLog.h"
#include "reference/DataFileCipher.h"
#include "reference/DataFileText.h"
#include "reference/GzipData.h"
#include "reference/ShippedListFallback.h"
#include "reference/TextNumberValues.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace {

constexpr double earthRadiusKm = 6371.0;
// Only a starting size for the hash, to spare rehashing while it fills; a longer table still fits.
constexpr qsizetype initialTableCapacity = 20000;

double radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

} // namespace

// The table starts out empty rather than null, so a null from currentTable means that the lock was
// not obtained. The host pointer is used without a check and must stay valid as long as this
// object.
QBGeolocController::QBGeolocController(GeolocHost *appDelegate, const Setting<QString> &dataFileKey)
    : m_appDelegate(appDelegate)
    , m_dataFileKey(dataFileKey)
    , m_geolocLock(QStringLiteral("com.quenbrysoftware.vlmr_geoloc_lock"))
    , m_table(std::make_shared<const Table>())
{
}

// Returns true only when a new table has been published. When no copy can be used or the lock is
// not obtained, it returns false and look-ups go on with the table they had.
bool QBGeolocController::loadGeoloc()
{
    const QString fileName = QLatin1String(tableFileName);
    const QString updated = QDir(m_appDelegate->dataPath()).filePath(fileName);
    const QString shipped = QDir(m_appDelegate->shippedDataFilesPath()).filePath(fileName);
    // A damaged or cut-short copy in the data folder gives way to the shipped
    // one, as the other lists do; with no shipped copy the table in use stays.
    std::optional<Table> table = ShippedListFallback<Table>::load(
        QFileInfo(updated).isReadable() ? updated : QString(), QFileInfo::exists(shipped) ? shipped : QString(),
        fileName, [this](const QString &path) { return readTable(path); },
        [](const Table &read) { return read.inFileOrder.size(); },
        [this](const QString &name, const QString &reason) {
            debugLog(QStringLiteral("loadGeoloc:%1 of the data folder refused (%2), the shipped copy is used")
                         .arg(name, reason));
            m_appDelegate->shippedListInUse(name, reason);
        });
    if (!table)
        return false;
    // Counted here because the move on the next line leaves the local table without its records.
    const qsizetype records = table->inFileOrder.size();
    auto published = std::make_shared<const Table>(std::move(*table));

    // Declared outside the locked block so that the old table, if nobody else holds it, is freed
    // after the lock is released. Freeing many records inside the lock would keep look-ups
    // waiting.
    TablePtr previous;
    {
        NamedLockGuard guard(m_geolocLock, "loadGeoloc");
        if (!guard) {
            debugLog(QStringLiteral("loadGeoloc:failed to lock"));
            return false;
        }
        previous = std::exchange(m_table, std::move(published));
        m_recordCount = records;
    }
    return true;
}

// A missing, empty or undecodable file gives no table, never an empty one, which lets the caller
// fall back to another copy.
std::optional<QBGeolocController::Table> QBGeolocController::readTable(const QString &path)
{
    QString error;
    const std::optional<QByteArray> bytes = DataFileText::readFile(path, &error);
    if (!bytes) {
        debugLog(QStringLiteral("loadGeoloc array:no file to load:[%1]").arg(path));
        return std::nullopt;
    }
    if (m_devDebug || bytes->isEmpty())
        debugLog(QStringLiteral("loadGeoloc array:length:[%1]").arg(bytes->size()));
    if (bytes->isEmpty())
        return std::nullopt;
    return decodeTable(*bytes, true);
}

// Undoes the layers in order: decipher, decompress, then split into lines. The key setting is read
// on each call. With resolveExceptions false the records keep their default exception flag, which
// is enough when the table is only being tested for readability.
std::optional<QBGeolocController::Table> QBGeolocController::decodeTable(const QByteArray &fileBytes,
                                                                         bool resolveExceptions)
{
    QString error;
    const std::optional<QByteArray> compressed = DataFileCipher::decrypt(fileBytes, m_dataFileKey.value(), &error);
    if (!compressed) {
        debugLog(QStringLiteral("loadGeoloc:decryptedDataUsingAlgorithm failed: %1\n").arg(error));
        return std::nullopt;
    }
    // The size cap keeps a small file from expanding into an unbounded amount of memory.
    const std::optional<QByteArray> plain = GzipData::gunzip(*compressed, DataFileText::maxDecompressedBytes, &error);
    if (!plain) {
        debugLog(QStringLiteral("loadGeoloc:gunzippedData failed:"));
        return std::nullopt;
    }
    const QStringList lines = DataFileText::splitLines(QString::fromUtf8(*plain));

    Table table;
    table.byCall.reserve(initialTableCapacity);
    for (const QString &line : lines) {
        if (DataFileText::isSkippedLine(line) || line.size() > DataFileText::maxLineLength)
            continue;
        std::shared_ptr<call_geoloc> record = recordFromLine(DataFileText::withoutTrailingCarriageReturn(line));
        // bestMatchIn reads the first character of the middle record without checking its length,
        // so a record with an empty call must not enter the table.
        if (!record || record->base_call.size() < 2)
            continue;
        if (resolveExceptions)
            record->exception = m_appDelegate->getDXCCException(record->base_call) != nullptr;
        // When a call is listed twice, the hash keeps the later record, while the ordered list
        // keeps both and each can become a candidate in a best match. The insert comes first
        // because the append moves the pointer away.
        table.byCall.insert(record->base_call, record);
        table.inFileOrder.append(std::move(record));
    }
    if (table.inFileOrder.isEmpty()) {
        // Deciphering and decompression succeeded, yet nothing is usable:
        // better the old table than none.
        debugLog(QStringLiteral("loadGeoloc:no usable lines in %1 lines, table kept").arg(lines.size()));
        return std::nullopt;
    }
    return table;
}

// Needs at least four tab-separated fields: call, minutes from GMT, latitude and longitude in
// degrees. A fifth, the first name, is optional. A line with three fields gives null and is
// skipped by the caller.
std::shared_ptr<call_geoloc> QBGeolocController::recordFromLine(const QString &line) const
{
    const QStringList fields = line.split(u'\t');
    if (fields.size() < 4)
        return nullptr;
    auto record = std::make_shared<call_geoloc>();
    record->base_call = fields.at(0);
    record->minutesFromGMT = qint16(TextNumberValues::intValue(fields.at(1)));
    record->latitude = TextNumberValues::doubleValue(fields.at(2));
    record->longitude = TextNumberValues::doubleValue(fields.at(3));
    if (fields.size() > 4)
        record->first_name = fields.at(4);
    // Worked out once per record, so that voterStatisticalMode can compare places by a single
    // number.
    record->km_from_zero = greatCircleKm(0, 0, record->latitude, record->longitude);
    return record;
}

QBGeolocController::TablePtr QBGeolocController::currentTable(const char *method)
{
    NamedLockGuard guard(m_geolocLock, method);
    if (!guard) {
        debugLog(QStringLiteral("%1:failed to lock").arg(QLatin1String(method)));
        return nullptr;
    }
    return m_table;
}

// The call is looked up exactly as given, without the upper-casing that bestMatchIn does. Records
// flagged as exceptions are returned here too.
CallGeolocPtr QBGeolocController::getGeoloc(const QString &call)
{
    if (call.isEmpty() || m_recordCount == 0)
        return nullptr;
    const TablePtr table = currentTable("getGeoloc");
    return table ? table->byCall.value(call) : nullptr;
}

// Two characters are the minimum because bestMatchIn reads both without a further check.
CallGeolocPtr QBGeolocController::getGeolocBestMatch(const QString &call)
{
    if (m_recordCount == 0 || call.size() < 2)
        return nullptr;
    const TablePtr table = currentTable("getGeolocBestMatch");
    if (!table || table->inFileOrder.isEmpty())
        return nullptr;
    return bestMatchIn(*table, call);
}

// The table is sorted by call, so the calls sharing the searched call's first
// characters stand together: walking in from the nearer end, the match count
// rises to its best over that run and falls after it, where the walk stops.
CallGeolocPtr QBGeolocController::bestMatchIn(const Table &table, const QString &rawCall) const
{
    QElapsedTimer elapsed;
    elapsed.start();
    const QString call = rawCall.toUpper();
    const QChar first = call.at(0);
    const QChar second = call.at(1);
    const QList<CallGeolocPtr> &list = table.inFileOrder;
    const qsizetype count = list.size();
    // If the middle record's first letter comes before the searched one, the run lies in the later
    // half and the walk starts at the end. With K in the middle, a W call is searched backwards, a
    // K or A call forwards.
    const bool backwards = list.at(count / 2)->base_call.at(0) < first;

    int best = 0;
    bool found = false;
    CallGeolocPtr result;
    QList<CallGeolocPtr> candidates;
    for (qsizetype step = 0; step < count; ++step) {
        const CallGeolocPtr &record = list.at(backwards ? count - 1 - step : step);
        const QString &recordCall = record->base_call;
        // An exception's prefix does not tell where it is, so it must not lend its position to
        // others. Skipping it before the match is counted also keeps it from ending the walk.
        if (record->exception || recordCall.size() < 2)
            continue;
        int match = 0;
        if (recordCall.at(0) == first)
            match = recordCall.at(1) == second ? matchCountFindPrefix(call, recordCall) : 1;
        // For K1ABC, the records K1AA, K1ABD, K1ABX, K1AC match 3, 4, 4 and 3 characters: the best
        // rises to 4, two candidates gather, and K1AC ends the walk.
        if (match < best)
            break;
        if (match == best && best >= 2) {
            candidates.append(record);
        } else if (match > best) {
            best = match;
            if (best >= 2) {
                found = true;
                result = record;
                // A longer match makes the shorter ones worthless, so the candidates start afresh
                // with this record.
                candidates = {record};
            }
        }
    }

    // Three or more candidates vote on the position. Two cannot outvote each other: if they lie
    // further apart than candidateSpreadKm there is no answer, otherwise the first one met stands.
    if (candidates.size() >= 3 && best >= 2) {
        result = voterStatisticalMode(candidates);
    } else if (candidates.size() == 2) {
        const call_geoloc &a = *candidates.at(0);
        const call_geoloc &b = *candidates.at(1);
        if (greatCircleKm(a.latitude, a.longitude, b.latitude, b.longitude) > candidateSpreadKm)
            found = false;
    }

    if (m_devDebugVerbose)
        debugLog(QStringLiteral("QB_DEV:getGeolocBestMatch:[%1] backwards:%2 %3:[%4] best:%5 candidates:%6 "
                                "elapsed:%7 ms")
                     .arg(call, backwards ? QStringLiteral("YES") : QStringLiteral("NO"),
                          found ? QStringLiteral("found") : QStringLiteral("rejected"),
                          result ? result->base_call : QString())
                     .arg(best)
                     .arg(candidates.size())
                     .arg(elapsed.elapsed()));
    return found ? result : nullptr;
}

// Counts the equal leading characters, case-sensitively: K1ABC against K1AXY gives 3, against K2A
// gives 1, and against W1ABC gives 0.
int QBGeolocController::matchCountFindPrefix(const QString &prefix, const QString &call)
{
    const qsizetype shorter = std::min(prefix.size(), call.size());
    if (shorter == 0 || prefix.at(0) != call.at(0))
        return 0;
    if (shorter < 2 || prefix.at(1) != call.at(1))
        return 1;
    qsizetype equal = 2;
    while (equal < shorter && prefix.at(equal) == call.at(equal))
        ++equal;
    return int(equal);
}

// Picks the record whose distance value occurs most often. Distances 100, 250, 250 and 900 get 1,
// 2, 2 and 1 votes, so the first 250 wins; on a tie the earlier record stays, because a later one
// needs strictly more votes.
CallGeolocPtr QBGeolocController::voterStatisticalMode(const QList<CallGeolocPtr> &records)
{
    CallGeolocPtr winner;
    int winningVotes = 0;
    for (const CallGeolocPtr &record : records) {
        const int votes = voteAppearsCount(records, record->km_from_zero);
        if (votes > winningVotes) {
            winningVotes = votes;
            winner = record;
        }
    }
    return winner;
}

int QBGeolocController::voteAppearsCount(const QList<CallGeolocPtr> &records, double kmFromZero)
{
    int votes = 0;
    for (const CallGeolocPtr &record : records) {
        // Exact comparison of doubles works here because equal coordinates went through the same
        // calculation in recordFromLine.
        if (record->km_from_zero == kmFromZero)
            ++votes;
    }
    return votes;
}

// Haversine formula, with arguments in degrees. From 0,0 to 0,90 a is 0.5, the angle is a quarter
// circle and the result about 10,008 km.
double QBGeolocController::greatCircleKm(double latitude1, double longitude1, double latitude2, double longitude2)
{
    const double halfLatitude = std::sin(radians(latitude2 - latitude1) / 2);
    const double halfLongitude = std::sin(radians(longitude2 - longitude1) / 2);
    const double a = halfLatitude * halfLatitude
                     + std::cos(radians(latitude1)) * std::cos(radians(latitude2)) * halfLongitude * halfLongitude;
    // Rounding can push a slightly above 1 for opposite points, where asin would return NaN; the
    // cap prevents that.
    return 2 * std::asin(std::sqrt(std::min(1.0, a))) * earthRadiusKm;
}

// Size, digest and a trial decode all have to pass before anything is written, so a refused
// download leaves the existing file alone. The error pointer may be null.
bool QBGeolocController::installDownloadedTable(const QByteArray &bytes, qint64 expectedSize,
                                                const QByteArray &expectedSha256Hex, QString *error)
{
    const auto refuse = [error](const QString &reason) {
        debugLog(QStringLiteral("installDownloadedTable:refused:[%1]").arg(reason));
        if (error)
            *error = reason;
        return false;
    };
    if (bytes.isEmpty() || bytes.size() != expectedSize)
        return refuse(QStringLiteral("size %1, expected %2").arg(bytes.size()).arg(expectedSize));
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    // toHex gives lower-case digits, so the expected digest is trimmed and lower-cased before the
    // comparison.
    if (digest != expectedSha256Hex.trimmed().toLower())
        return refuse(QStringLiteral("SHA-256 %1 differs from the published digest").arg(QLatin1String(digest)));
    if (!decodeTable(bytes, false))
        return refuse(QStringLiteral("the table cannot be read"));

    QDir().mkpath(m_appDelegate->dataPath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves the previous table in place.
    QSaveFile file(QDir(m_appDelegate->dataPath()).filePath(QLatin1String(tableFileName)));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return refuse(file.errorString());
    return true;
}
