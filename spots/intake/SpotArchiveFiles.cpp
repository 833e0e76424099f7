#include "spots/intake/SpotArchiveFiles.h"

#include "core/ArchiveFiles.h"
#include "platform/DebugLog.h"
#include "platform/RecordBlocks.h"
#include "records/DXSpotStreamReader.h"

#include <QCborStreamWriter>
#include <QFileInfo>

#include <algorithm>

namespace {

// About what one archived cluster spot takes (its keys are most of it).
constexpr qsizetype archivedSpotBytes = 1400;

} // namespace

bool encodeSpots(const QList<DXSpotPtr> &spots, const QString &path, bool skipOwnStation)
{
    if (path.isEmpty()) {
        debugLog(QStringLiteral("encodeSpots: No spotsFilePath"));
        return false;
    }
    if (spots.isEmpty()) {
        debugLog(QStringLiteral("encodeSpots: No spots"));
        return false;
    }
    const auto kept = [skipOwnStation](const DXSpotPtr &spot) {
        return spot && !(skipOwnStation && spot->origin == DXSpotObject::OriginOwnStation);
    };
    // Streamed: a full day's list is never built a second time in memory
    // before it is written.
    return encodeStreamedObject(
        [&](QCborStreamWriter &writer) {
            writer.startArray(quint64(std::count_if(spots.cbegin(), spots.cend(), kept)));
            for (const DXSpotPtr &spot : spots) {
                if (kept(spot))
                    spot->encodeWithCoder(writer);
            }
            writer.endArray();
        },
        path, spots.size() * archivedSpotBytes);
}

std::optional<QList<DXSpotPtr>> decodeSpotsAtPath(const QString &path, const char *caller, qint64 maxBytes)
{
    const QString name = QLatin1String(caller);
    const qint64 bytes = QFileInfo(path).size();
    if (bytes > maxBytes) {
        debugLog(QStringLiteral("%1: %2 is %3 MB, more than is ever saved; not read")
                     .arg(name, path)
                     .arg(double(bytes) / 1048576.0, 0, 'f', 2));
        return std::nullopt;
    }
    QList<DXSpotPtr> spots;
    // Each spot is read straight from the stream into its record; one the
    // stream reader leaves is read as a value. The records of one file are
    // made side by side: they are read together and age out together.
    DXSpotStreamReader spotReader;
    RecordBlocks blocks;
    DXSpotPtr next;
    const auto readSpot = [&spots, &next, &spotReader, &blocks](QCborStreamReader &reader) {
        if (!next)
            next = blocks.makeShared<DXSpotObject>();
        if (!spotReader.read(reader, *next)) {
            next.reset();
            return KeyedArchive::ElementRead::NotRead;
        }
        spots.append(std::move(next));
        return KeyedArchive::ElementRead::Taken;
    };
    const auto takeSpot = [&spots, &path, &name](const QCborValue &value) {
        std::optional<DXSpotObject> spot = DXSpotObject::initWithCoder(value);
        if (!spot) {
            debugLog(QStringLiteral("%1: spot %2 of %3 is damaged; the file is not used")
                         .arg(name)
                         .arg(spots.size() + 1)
                         .arg(path));
            return false;
        }
        spots.append(std::make_shared<DXSpotObject>(std::move(*spot)));
        return true;
    };
    const KeyedArchive::ListRead read = decodeListAtPath(path, DXSpotObject::archiveClasses(), readSpot, takeSpot);
    if (read == KeyedArchive::ListRead::NotAList)
        debugLog(QStringLiteral("%1: %2 holds no list of spots; not used").arg(name, path));
    if (read != KeyedArchive::ListRead::Read)
        return std::nullopt;
    return spots;
}
