#include "spots/intake/SpotArchiveFiles.h"

#include "core/ArchiveFiles.h"
#include "platform/DebugLog.h"

#include <QCborArray>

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
    QCborArray archived;
    for (const DXSpotPtr &spot : spots) {
        if (!spot || (skipOwnStation && spot->origin == DXSpotObject::OriginOwnStation))
            continue;
        archived.append(spot->encodeWithCoder());
    }
    return encodeObject(archived, path);
}
