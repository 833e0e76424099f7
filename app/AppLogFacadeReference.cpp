// The delegate's facade to the reference data and the call-sign
// geolocation, and the reference answers it gives itself: continent status,
// the call and ZIP tests, the rejected prefixes.

#include "app/AppLogFacade.h"

#include "app/AppController.h"
#include "core/CallSign.h"
#include "core/DateTimeHelpers.h"
#include "core/UserAlert.h"
#include "records/SpotWorkedStatus.h"
#include "platform/Clock.h"
#include "reference/QBDXCCController.h"
#include "reference/QBGeolocController.h"

namespace {

// The reference-data answer of the call, or the default when the reference
// data is not there yet.
template <typename Answer, typename Call>
Answer fromReference(QBDXCCController *dxcc, Call call)
{
    // Answer() is value-initialised, so missing reference data reads as a null pointer, an empty
    // string, 0 or false depending on the type. The callable runs before this returns, which is
    // why the callers' lambdas can capture their parameters by reference.
    return dxcc ? call(*dxcc) : Answer();
}

} // namespace

// ---- Reference data and geolocation ----

DxccPtr AppLogFacade::getDXCCidFromPrefix(const QString &prefix, const QString &suffix, bool searchExceptions)
{
    return fromReference<DxccPtr>(m_app.dxccController(), [&](QBDXCCController &d) {
        return d.getDXCCidFromPrefix(prefix, suffix, searchExceptions);
    });
}

DxccPtr AppLogFacade::getDXCCFromCombinedCall(const QString &call)
{
    return fromReference<DxccPtr>(m_app.dxccController(),
                                  [&](QBDXCCController &d) { return d.getDXCCFromCombinedCall(call); });
}

QString AppLogFacade::getDXCCPrefixList(qint32 number)
{
    return fromReference<QString>(m_app.dxccController(),
                                  [&](QBDXCCController &d) { return d.getDXCCPrefixList(number); });
}

// Bypasses fromReference because a default-constructed qsizetype would be 0, while a failed search
// has to read as QBDXCCController::notFound. Callers compare with that one constant whether the
// name or the whole controller is missing.
qsizetype AppLogFacade::getDXCCByName(const QString &name)
{
    QBDXCCController *dxcc = m_app.dxccController();
    return dxcc ? dxcc->getDXCCByName(name) : QBDXCCController::notFound;
}

QString AppLogFacade::getContinentForDXCC(qint32 number)
{
    return fromReference<QString>(m_app.dxccController(),
                                  [&](QBDXCCController &d) { return d.getContinentForDXCC(number); });
}

bool AppLogFacade::validDXCCPrefix(const QString &text)
{
    return fromReference<bool>(m_app.dxccController(), [&](QBDXCCController &d) { return d.validDXCCPrefix(text); });
}

QString AppLogFacade::suggestCqZoneForCall(const QString &call)
{
    return fromReference<QString>(m_app.dxccController(),
                                  [&](QBDXCCController &d) { return d.suggestCqZoneForCall(call); });
}

void AppLogFacade::loadClubLogCountries()
{
    // Without a controller the request is dropped, not queued, so it has to be made again once the
    // controller exists.
    if (QBDXCCController *dxcc = m_app.dxccController())
        dxcc->loadClubLogCountries();
}

SkccPtr AppLogFacade::getSkcc(const QString &call)
{
    return fromReference<SkccPtr>(m_app.dxccController(), [&](QBDXCCController &d) { return d.getSkcc(call); });
}

quint64 AppLogFacade::getCWop(const QString &call)
{
    return fromReference<quint64>(m_app.dxccController(), [&](QBDXCCController &d) { return d.getCWop(call); });
}

// False also covers the time before the reference data exists, so a caller should not store it as
// a lasting "no" for the call.
bool AppLogFacade::doesLotw(const QString &call)
{
    return fromReference<bool>(m_app.dxccController(), [&](QBDXCCController &d) { return d.doesLotw(call); });
}

bool AppLogFacade::isEqslAg(const QString &call)
{
    return fromReference<bool>(m_app.dxccController(), [&](QBDXCCController &d) { return d.isEqslAg(call); });
}

QString AppLogFacade::getParkName(const QString &text)
{
    return fromReference<QString>(m_app.dxccController(), [&](QBDXCCController &d) { return d.getParkName(text); });
}

ParkPtr AppLogFacade::getPark(const QString &text)
{
    return fromReference<ParkPtr>(m_app.dxccController(), [&](QBDXCCController &d) { return d.getPark(text); });
}

SummitPtr AppLogFacade::getSummit(const QString &code)
{
    return fromReference<SummitPtr>(m_app.dxccController(), [&](QBDXCCController &d) { return d.getSummit(code); });
}

// Gives 0 while there is no DXCC controller, the same value an int answer of 0 from the controller
// would have.
int AppLogFacade::fastSotaStatus(const QString &code)
{
    return fromReference<int>(m_app.dxccController(), [&](QBDXCCController &d) { return d.fastSotaStatus(code); });
}

BearingPtr AppLogFacade::getBearing(const QString &call)
{
    return fromReference<BearingPtr>(m_app.dxccController(), [&](QBDXCCController &d) { return d.getBearing(call); });
}

ZipPtr AppLogFacade::getZip(const QString &code)
{
    return fromReference<ZipPtr>(m_app.dxccController(), [&](QBDXCCController &d) { return d.getZip(code); });
}

CityPtr AppLogFacade::getCity(const QString &cityName, const QString &state, const QString &countryName)
{
    return fromReference<CityPtr>(m_app.dxccController(),
                                  [&](QBDXCCController &d) { return d.getCity(cityName, state, countryName); });
}

std::shared_ptr<const LocationLists::CountryList> AppLogFacade::getCountries()
{
    QBDXCCController *dxcc = m_app.dxccController();
    // A controller can exist before its countries are loaded, so both are tested. The null pointer
    // tells the caller "not yet", which an empty list would not.
    if (!dxcc || !dxcc->countriesLoaded())
        return nullptr;
    return dxcc->getCountries();
}

// Depends on the geolocation controller alone, so it can answer while the DXCC controller is still
// missing. Null means no controller or whatever null the controller itself returns.
CallGeolocPtr AppLogFacade::getGeoloc(const QString &call)
{
    QBGeolocController *geoloc = m_app.geolocController();
    return geoloc ? geoloc->getGeoloc(call) : nullptr;
}

CallGeolocPtr AppLogFacade::getGeolocBestMatch(const QString &call)
{
    QBGeolocController *geoloc = m_app.geolocController();
    return geoloc ? geoloc->getGeolocBestMatch(call) : nullptr;
}

// Swaps in a default-constructed set of counts as a whole instead of clearing entries one at a
// time, in keeping with fastContinentStatus, which reads one snapshot.
void AppLogFacade::zeroContinents() { m_app.setContinentCounts(DelegateState::ContinentCounts()); }

// Grades the spot's continent: 0 for not worked or not known, 1 for worked but not confirmed, 2
// for confirmed. With worked 12 and confirmed 0 the answer is 1; with worked 12 and confirmed 3 it
// is 2.
quint32 AppLogFacade::fastContinentStatus(const SpotWorkedStatus &spot) const
{
    if (spot.dxcc_id == 0 || spot.continent.isEmpty())
        return 0;
    const int index = DelegateState::ContinentCounts::indexOf(spot.continent);
    // Has to come before the size_t casts below, where a negative index would turn into a huge
    // one.
    if (index < 0)
        return 0;
    // One snapshot, so worked and confirmed come from the same rebuild.
    const DelegateState::ContinentCountsPtr counts = m_app.continentCounts();
    // Worked is the gate: confirmed is looked at only when worked is above 0, so a confirmed count
    // alone still gives 0.
    if (counts->worked[size_t(index)] <= 0)
        return 0;
    return counts->confirmed[size_t(index)] > 0 ? 2 : 1;
}

// Runs from the cheapest test to the dearest: length, then the base call's prefix, then the DXCC
// search. Since the search answers null without reference data, every call is invalid until that
// data is there.
bool AppLogFacade::validDXCCCallSign(const QString &call)
{
    if (call.size() < 3)
        return false;
    const QString baseCall = CallSign::getBaseCall(call);
    if (CallSign::nonIdentifyingPrefix(baseCall))
        return false;
    // The base call goes in whole with an empty suffix, and the true switches on searchExceptions.
    return getDXCCidFromPrefix(baseCall, QString(), true) != nullptr;
}

// Strips ASCII digits from both ends and accepts the text if at most one character is left between
// them. "12345-6789" stops at first = 5 and last = 6, leaving 1, so it passes; "1234" leaves 0 and
// passes; "K1ABC" leaves all 5 and fails. The remaining character may be anything and may stand at
// an end.
bool AppLogFacade::isZipCode(const QString &text)
{
    if (text.size() < 4)
        return false;
    qsizetype first = 0;
    qsizetype last = text.size();
    // isDigit() also accepts digits of other scripts, so the limit of 128 narrows it to 0 to 9.
    // The first < last test stops the scan at the end of an all-digit text.
    while (first < last && text.at(first).isDigit() && text.at(first).unicode() < 128)
        ++first;
    // Stops at first, so the two scans never cross and the difference below cannot be negative.
    while (last > first && text.at(last - 1).isDigit() && text.at(last - 1).unicode() < 128)
        --last;
    return last - first <= 1;
}

void AppLogFacade::loadRejectedPrefixes()
{
    // The loader only supplies a title; this callback turns it into a warning with the fixed
    // access text, so the loader needs no knowledge of how alerts are shown.
    RejectedPrefixes::loadRejectedPrefixes(m_app.paths().dataPath, [](const QString &title) {
        UserAlert alert;
        alert.message = title;
        alert.informativeText = RejectedPrefixes::accessAlertText();
        alert.style = UserAlert::Style::Warning;
        alert.origin = QStringLiteral("fileAndFolderAlert");
        UserAlertPresenter::present(alert);
    });
}

RejectedPrefixes::Snapshot AppLogFacade::rejectedPrefixes() const { return RejectedPrefixes::current(); }

double AppLogFacade::fractionalJulianDate() { return DateTimeHelpers::fractionalJulianDate(Clock::nowUtc()); }
