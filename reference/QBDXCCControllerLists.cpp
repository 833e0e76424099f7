// The place lists, membership lists, parks and summits: each kept by its own
// part of the service, reached through these forwarders.

#include "reference/QBDXCCController.h"

// Builds the three parts that the forwarders below reach through their pointers without a null
// check, so this has to run before any of them. Running it a second time destroys the earlier
// parts, along with whatever they had loaded or been given.
void QBDXCCController::createReferenceLists()
{
    m_locationLists = std::make_unique<LocationLists>(*this);
    m_membershipLists = std::make_unique<MembershipLists>(*this);
    m_parksAndSummits = std::make_unique<ParksAndSummits>(*this);
}

// The loaders return nothing, so a caller cannot tell from the call itself whether a list was
// read.
void QBDXCCController::loadBearings() { m_locationLists->loadBearings(); }
void QBDXCCController::loadCountries() { m_locationLists->loadCountries(); }
void QBDXCCController::loadCities() { m_locationLists->loadCities(); }
void QBDXCCController::loadZips() { m_locationLists->loadZips(); }

BearingPtr QBDXCCController::getBearing(const QString &call)
{
    return m_locationLists->getBearing(call);
}

CityPtr QBDXCCController::getCity(const QString &cityName, const QString &state, const QString &countryName)
{
    return m_locationLists->getCity(cityName, state, countryName);
}

ZipPtr QBDXCCController::getZip(const QString &code)
{
    return m_locationLists->getZip(code);
}

// The list comes back as a shared pointer to const data: a caller can go on reading it for as long
// as it holds the pointer, but cannot change it through that pointer.
std::shared_ptr<const LocationLists::CountryList> QBDXCCController::getCountries()
{
    return m_locationLists->getCountries();
}

void QBDXCCController::loadLotw() { m_membershipLists->loadLotw(); }
void QBDXCCController::loadeQSL_AG() { m_membershipLists->loadeQSL_AG(); }
void QBDXCCController::loadSkccs() { m_membershipLists->loadSkccs(); }
void QBDXCCController::loadCWops() { m_membershipLists->loadCWops(); }

bool QBDXCCController::doesLotw(const QString &call)
{
    return m_membershipLists->doesLotw(call);
}

bool QBDXCCController::isEqslAg(const QString &call)
{
    return m_membershipLists->isEqslAg(call);
}

SkccPtr QBDXCCController::getSkcc(const QString &call)
{
    return m_membershipLists->getSkcc(call);
}

quint64 QBDXCCController::getCWop(const QString &call)
{
    return m_membershipLists->getCWop(call);
}

void QBDXCCController::loadParks() { m_parksAndSummits->loadParks(); }
void QBDXCCController::loadSummits() { m_parksAndSummits->loadSummits(); }

ParkPtr QBDXCCController::getPark(const QString &text)
{
    return m_parksAndSummits->getPark(text);
}

QString QBDXCCController::getParkName(const QString &text)
{
    return m_parksAndSummits->getParkName(text);
}

SummitPtr QBDXCCController::getSummit(const QString &code)
{
    return m_parksAndSummits->getSummit(code);
}

int QBDXCCController::fastSotaStatus(const QString &code)
{
    return m_parksAndSummits->fastSotaStatus(code);
}

void QBDXCCController::fillInSotaStats()
{
    m_parksAndSummits->fillInSotaStats();
}

// The source goes to the parks and summits part that exists at this moment. Because
// createReferenceLists puts a new part in its place, the source has to be set after that call, not
// before.
void QBDXCCController::setLogSnapshotSource(LogSnapshotSource *source)
{
    m_parksAndSummits->setLogSnapshotSource(source);
}
