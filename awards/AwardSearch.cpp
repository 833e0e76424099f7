/*
 * Decides whether a contact passes the band and mode search fields of an award table. matches lets
 * an empty field pass and needs both others to hold; bandMatch and modeMatch apply their own test
 * for BandOrMode and hand other categories to categoryMatch, so either field can search the same
 * contact values.
 */
#include "awards/AwardSearch.h"

#include "core/ModeAndBandTables.h"
#include "core/StringToolkit.h"
#include "records/QSOObject.h"

namespace {

bool beginsWith(const QString &text, const QString &prefix)
{
    return StringToolkit::hasPrefixCaseInsensitive(text, prefix);
}

bool bandCategoryMatch(const QString &text, const QSOObject &qso, bool satelliteMatchesByBand)
{
    if (qso.satelliteQSO() && beginsWith(text, QStringLiteral("sat")))
        return true;
    // Without the flag, a satellite contact whose text does not begin with "sat" stops here; with
    // it, one received on "2M" is also found by "2m".
    if (!satelliteMatchesByBand) {
        if (qso.satelliteQSO())
            return false;
        if (beginsWith(text, QStringLiteral("eme")))
            return qso.emeQSO();
    } else if (qso.emeQSO() && beginsWith(text, QStringLiteral("eme"))) {
        return true;
    }
    // Here the typed text is the prefix: "1" finds "10M" and "160M".
    const QString band = qso.band_rx();
    return !band.isEmpty() && !text.isEmpty() && beginsWith(band, text);
}

} // namespace

bool AwardSearch::matches(const QSOObject &qso) const
{
    return (bandText.isEmpty() || bandMatch(bandText, qso)) && (modeText.isEmpty() || modeMatch(modeText, qso));
}

bool AwardSearch::bandMatch(const QString &text, const QSOObject &qso) const
{
    if (searchBandCategory == BandOrMode)
        return bandCategoryMatch(text, qso, satelliteMatchesByBand);
    return categoryMatch(searchBandCategory, text, qso);
}

bool AwardSearch::modeMatch(const QString &text, const QSOObject &qso) const
{
    if (searchModeCategory == BandOrMode) {
        if (fuzzyModes)
            return mappedModeType(text) == mappedModeType(qso.mode());
        const QString mode = qso.mode();
        return !mode.isEmpty() && mode.contains(text, Qt::CaseInsensitive);
    }
    return categoryMatch(searchModeCategory, text, qso);
}

bool AwardSearch::categoryMatch(unsigned category, const QString &text, const QSOObject &qso) const
{
    switch (category) {
    case QslReceived: {
        const QString received = qso.qsl_received();
        return !received.isEmpty() && received.contains(text, Qt::CaseInsensitive);
    }
    case DxccId:
        // Compared as whole numbers, so "29" does not find 291, unlike the partial text matches
        // beside it.
        return text.toInt() == qso.dxcc_id();
    case MyCall:
        return qso.my_call().contains(text, Qt::CaseInsensitive);
    case MyGrid:
        return qso.my_grid().contains(text, Qt::CaseInsensitive);
    default:
        // A category without a case matches no contact.
        return false;
    }
}
