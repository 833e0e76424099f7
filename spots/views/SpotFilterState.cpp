#include "spots/views/SpotFilterState.h"

#include "core/StringToolkit.h"
#include "spots/views/SpotFilterSettings.h"

#include <algorithm>

namespace {

// The local distance the field shows before one is saved, in the unit in force.
constexpr double unsavedLocalDistance = 1000.0;

} // namespace

SpotFilterState SpotFilterState::fromSettings(SpotFilterSettings &settings)
{
    SpotFilterState state;
    const auto bandSettings = settings.bands();
    for (int band = 0; band < bandCount; ++band)
        state.bands[band] = bandSettings[band]->value();
    state.clusterBandFiltersFollowRadio = settings.followBand.value();
    state.onlyCq = settings.onlyCq.value();
    state.phone = settings.phone.value();
    state.cw = settings.cw.value();
    state.data = settings.data.value();
    state.local = settings.local.value();
    state.worked = settings.worked.value();
    state.confirmed = settings.confirmed.value();
    state.ignoreBand = settings.ignoreBand.value();
    state.rejectCalls = settings.rejectCalls.value();
    state.rejectedCallsString = settings.rejectedCallsText.value();
    state.rejectCallsOnBandToday = settings.rejectCallsOnBandToday.value();
    state.workedTodayFilterMode = settings.workedTodayFilterMode.value();
    state.workedTodayFilterPota = settings.workedTodayFilterPota.value();
    state.kilometerValues = settings.kilometers.value();
    state.localDistanceKm = settings.localDistanceKm.isStored()
        ? settings.localDistanceKm.value()
        : unsavedLocalDistance * (state.kilometerValues ? 1.0 : kilometresPerMile);
    state.reloadRejectedCalls();
    state.computeShortcuts();
    return state;
}

void SpotFilterState::save(SpotFilterSettings &settings) const
{
    const auto bandSettings = settings.bands();
    for (int band = 0; band < bandCount; ++band)
        bandSettings[band]->set(bands[band]);
    settings.followBand.set(clusterBandFiltersFollowRadio);
    settings.onlyCq.set(onlyCq);
    settings.phone.set(phone);
    settings.cw.set(cw);
    settings.data.set(data);
    settings.local.set(local);
    settings.worked.set(worked);
    settings.confirmed.set(confirmed);
    settings.ignoreBand.set(ignoreBand);
    settings.rejectCalls.set(rejectCalls);
    settings.rejectedCallsText.set(rejectedCallsString);
    settings.rejectCallsOnBandToday.set(rejectCallsOnBandToday);
    settings.localDistanceKm.set(localDistanceKm);
    settings.bandPrefsSaved.set(true);
    settings.modePrefsSaved.set(true);
}

void SpotFilterState::reloadRejectedCalls()
{
    rejectedCalls.clear();
    rejectedFreqs.clear();
    if (!rejectCalls || rejectedCallsString.isEmpty())
        return;
    for (const QString &piece : rejectedCallsString.split(QLatin1Char(','))) {
        const QString entry = piece.toUpper().trimmed();
        if (entry.isEmpty())
            continue;
        bool isNumber = false;
        const double megahertz = StringToolkit::isAllDecimalDigits(entry) ? entry.toDouble(&isNumber) : 0.0;
        // "1-2" or "+" are made of number characters but are no number:
        // they stay entries of the set, as any other text.
        if (isNumber)
            rejectedFreqs.append(megahertz);
        else
            rejectedCalls.insert(entry);
    }
}

bool SpotFilterState::includeAllBands() const
{
    return std::all_of(bands.cbegin(), bands.cend(), [](bool on) { return on; });
}

bool SpotFilterState::includeAllModes() const { return phone && cw && data; }

bool SpotFilterState::includeAllCalls() const
{
    if (rejectCalls && (!rejectedCalls.isEmpty() || !rejectedFreqs.isEmpty()))
        return false;
    return !rejectCallsOnBandToday;
}

void SpotFilterState::computeShortcuts()
{
    allBandsQualify = includeAllBands();
    allModesQualify = includeAllModes();
    allDistancesQualify = includeAllSpotterDistances();
    allWorkedQualify = includeAllWorked();
    allCallsQualify = includeAllCalls();
    allSpotsQualify = allBandsQualify && allModesQualify && allDistancesQualify && allWorkedQualify
        && allCallsQualify && !onlyCq && callSearchString.isEmpty();
}
