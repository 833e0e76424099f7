#include "spots/intake/SpotArchiveFiles.h"

#include "core/ArchiveFiles.h"
#include "platform/DebugLog.h"

#include <QCborStreamWriter>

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
