/*
 * Keeps a comma list of bands without repeats; listed items are trimmed before comparing, since
 * "20M, 17M" splits into "20M" and " 17M".
 */
#include "spots/intake/propagation_report.h"

#include "core/StringToolkit.h"

#include <QStringList>

void propagation_report::addBand(const QString &bandText)
{
    if (band.isEmpty()) {
        band = bandText;
        return;
    }
    const QStringList listed = band.split(QLatin1Char(','));
    for (const QString &item : listed) {
        if (item.trimmed() == bandText)
            return;
    }
    band = StringToolkit::addWithOptionalComma(band, bandText);
}
