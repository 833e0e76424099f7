/*
 * Compares, copies and archives spots. The similarity test builds on the call test, so frequencies
 * count only once the calls match. toArchive and fromArchive share seven keys and have to change
 * together; the byte forms wrap them.
 */
#include "sdr/objects/PanSpotObject.h"

#include "platform/KeyedArchive.h"
#include "sdr/objects/RecordArchive.h"

#include <cmath>

bool PanSpotObject::duplicatesCall(const PanSpotObject &other) const
{
    // Only presence is tested before the text, so two new records, both with the empty call, count
    // as duplicates.
    return combinedCallsign && other.combinedCallsign && *combinedCallsign == *other.combinedCallsign;
}

// With the same call, 14.07400 and 14.07405 MHz are similar, while 14.0740 and 14.0742 are not.
bool PanSpotObject::similarSpot(const PanSpotObject &other) const
{
    // A difference that is not a number fails the comparison by itself.
    return duplicatesCall(other) && std::fabs(megahertz - other.megahertz) < similarTolerance;
}

int PanSpotObject::compareFrequency(const PanSpotObject &other) const
{
    if (megahertz > other.megahertz)
        return -1;
    if (megahertz < other.megahertz)
        return 1;
    return 0;
}

// Starts from a new record, so whatever is not assigned here falls back to its default, such as a
// spotIndex of 0. A new field stays behind until it is added here, whereas plain assignment
// carries everything along.
PanSpotObject PanSpotObject::copy() const
{
    PanSpotObject copied;
    copied.combinedCallsign = combinedCallsign;
    copied.dxde = dxde;
    copied.timestamp = timestamp;
    copied.mode = mode;
    copied.comments = comments;
    copied.megahertz = megahertz;
    copied.qsx_megahertz = qsx_megahertz;
    return copied;
}

QString PanSpotObject::archiveClassName() { return QStringLiteral("PanSpotObject"); }

QCborMap PanSpotObject::toArchive() const
{
    QCborMap archive = KeyedArchive::newObject(archiveClassName());
    archiveText(archive, "pan_spot_combined", combinedCallsign);
    archiveText(archive, "pan_spot_dxde", dxde);
    // An absent time leaves its key out, while the two frequencies have no absent state and are
    // written even when 0.
    if (timestamp)
        archive.insert(QLatin1String("time_stamp"), QCborValue(*timestamp));
    archive.insert(QLatin1String("megahertz"), megahertz);
    archive.insert(QLatin1String("qsx_megahertz"), qsx_megahertz);
    archiveText(archive, "mode", mode);
    archiveText(archive, "comments", comments);
    return archive;
}

std::optional<PanSpotObject> PanSpotObject::fromArchive(const QCborMap &archive, QString *error)
{
    if (!RecordArchiveReader::isObjectOf(archive, archiveClassName(), error))
        return std::nullopt;
    RecordArchiveReader reader(archive);
    PanSpotObject spot;
    // Built from nothing, not from a new record: a missing call is no call.
    spot.combinedCallsign.reset();
    reader.text("pan_spot_combined", spot.combinedCallsign);
    reader.text("pan_spot_dxde", spot.dxde);
    reader.date("time_stamp", spot.timestamp);
    reader.real("megahertz", spot.megahertz);
    reader.real("qsx_megahertz", spot.qsx_megahertz);
    reader.text("mode", spot.mode);
    reader.text("comments", spot.comments);
    // One check covers all the reads above, so a partly filled spot is never returned.
    if (!reader.ok()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return spot;
}

QByteArray PanSpotObject::archivedData() const { return KeyedArchive::encode(QCborValue(toArchive())); }

std::optional<PanSpotObject> PanSpotObject::fromArchivedData(const QByteArray &bytes, QString *error)
{
    const std::optional<QCborMap> archive = RecordArchiveReader::objectFromData(bytes, archiveClassName(), error);
    return archive ? fromArchive(*archive, error) : std::nullopt;
}
