/*
 * Turns the stored filter settings into a state object and back, and derives the rejected lists
 * and the short cuts from the plain filter fields. The order matters: the rejected text is split
 * first, because the short cut for calls looks at the resulting lists. Code that changes a field
 * of a state by hand must run the same two steps again, or the derived members still describe the
 * former filters.
 */
#include "spots/views/SpotFilterState.h"

#include "core/StringToolkit.h"
#include "spots/views/SpotFilterSettings.h"

#include <algorithm>

namespace {

// The local distance the field shows before one is saved, in the unit in force.
constexpr double unsavedLocalDistance = 1000.0;

// Each write goes to the preference file at once: only changed values are
// written, so a click costs one write, not thirty. An absent key reads as
// its default, so leaving it absent keeps the same value.
template <typename T>
void storeIfChanged(Setting<T> &setting, const T &value)
{
    if (setting.value() != value)
        setting.set(value);
}

} // namespace

SpotFilterState SpotFilterState::fromSettings(SpotFilterSettings &settings)
{
    SpotFilterState state;
    // The loop runs to this struct's own bandCount, while the array is sized by the settings
    // class: both must stay equal and keep the bands in one order.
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
    // An absent distance would read as 0.0, hence the test. The fallback is 1000 in the unit in
    // force, held in kilometres: 1000.0 with kilometres chosen, 1000 * 1.609344 = 1609.344 with
    // miles. The unit must therefore be read before this.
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
        storeIfChanged(*bandSettings[band], bands[band]);
    storeIfChanged(settings.followBand, clusterBandFiltersFollowRadio);
    storeIfChanged(settings.onlyCq, onlyCq);
    storeIfChanged(settings.phone, phone);
    storeIfChanged(settings.cw, cw);
    storeIfChanged(settings.data, data);
    storeIfChanged(settings.local, local);
    storeIfChanged(settings.worked, worked);
    storeIfChanged(settings.confirmed, confirmed);
    storeIfChanged(settings.ignoreBand, ignoreBand);
    storeIfChanged(settings.rejectCalls, rejectCalls);
    storeIfChanged(settings.rejectedCallsText, rejectedCallsString);
    storeIfChanged(settings.rejectCallsOnBandToday, rejectCallsOnBandToday);
    // An absent key reads as 0.0, so the first save stores the fallback distance too; from then on
    // fromSettings takes the stored kilometres whatever the unit.
    storeIfChanged(settings.localDistanceKm, localDistanceKm);
    storeIfChanged(settings.bandPrefsSaved, true);
    storeIfChanged(settings.modePrefsSaved, true);
}

void SpotFilterState::reloadRejectedCalls()
{
    rejectedCalls.clear();
    rejectedFreqs.clear();
    if (!rejectCalls || rejectedCallsString.isEmpty())
        return;
    // From " k1abc,14,," K1ABC goes to the set and 14.0 to the frequencies; the empty pieces are
    // dropped.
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
    // The five flags must be fresh before they are joined. Only-CQ and the search text have no
    // flag of their own and are tested directly.
    allSpotsQualify = allBandsQualify && allModesQualify && allDistancesQualify && allWorkedQualify
        && allCallsQualify && !onlyCq && callSearchString.isEmpty();
}
