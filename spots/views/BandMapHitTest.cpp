/*
 * Finds the label under the pointer and builds the one-line text for a spot. The hit is an index
 * into the list passed in, so it holds only while that list is unchanged.
 */
#include "spots/views/BandMapHitTest.h"

#include "core/DateTimeHelpers.h"
#include "core/StringToolkit.h"
#include "records/DXSpotObject.h"

#include <cmath>

int BandMapHitTest::findHitSpot(const QList<BandMapLabel> &labels, QPointF point)
{
    // The limit doubles as the first best distance: an anchor 24 across and 32 up is exactly 40
    // away and is not hit.
    float best = 40.0f;
    int hit = -1;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (!labels[i].drawn)
            continue;
        const float dx = float(labels[i].anchor.x() - point.x());
        const float dy = float(labels[i].anchor.y() - point.y());
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance < best) {
            best = distance;
            hit = int(i);
        }
    }
    return hit;
}

QString BandMapHitTest::displaySpotText(const DXSpotObject &spot)
{
    QString text;
    if (!spot.combinedCallsign.isEmpty())
        text = QStringLiteral("Call: ") + spot.combinedCallsign;
    if (!spot.dxcc_country.isEmpty())
        text += QLatin1Char(' ') + spot.dxcc_country;
    if (!spot.dxde.isEmpty())
        text += QStringLiteral(", DX de: ") + spot.dxde;
    if (!spot.band.isEmpty())
        text = StringToolkit::addWithOptionalComma(text, spot.band);
    // A frequency of 0 counts as unknown and is left out. The unit is appended after joining, so
    // 14.074 reads "14.07400 MHz".
    if (spot.megahertz != 0.0)
        text = StringToolkit::addWithOptionalComma(text, QString::asprintf("%0.5f", spot.megahertz))
               + QStringLiteral(" MHz");
    if (spot.timestamp.isValid())
        text = StringToolkit::addWithOptionalComma(text, DateTimeHelpers::adifDateHourMinute(spot.timestamp));
    return text;
}
