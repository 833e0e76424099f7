/*
 * Prints the head of a packet's payload to the debug log, building all three rows in one loop so
 * that a column belongs to the same position in each.
 */
#include "sdr/display/StreamPacketDump.h"

#include "platform/DebugLog.h"
#include "sdr/link/VITA.h"

void dumpStreamPacketHead(const VITA &packet, qsizetype shown, const QString &method)
{
    const char *payload = packet.payload();
    const qsizetype length = payload ? qMin<qsizetype>(shown, qsizetype(packet.payloadLength)) : 0;
    QString positions, bytes, swapped;
    for (qsizetype at = 0; at < length; ++at) {
        positions += QString::asprintf("%02d ", int(at));
        bytes += QString::asprintf("%02X ", quint8(payload[at]));
        // Flipping the lowest bit pairs 0 with 1 and 2 with 3; with length 3, position 2 has no
        // partner and shows 00.
        const qsizetype partner = at ^ 1;
        swapped += QString::asprintf("%02X ", partner < length ? quint8(payload[partner]) : 0);
    }
    const QString version = QString::number(packet.fversion, 'g');
    debugLog(QString(45, u'-'));
    for (const QString &row : {positions, bytes, swapped})
        debugLog(QStringLiteral("%1: v%2 message: [%3]").arg(method, version, row));
}
