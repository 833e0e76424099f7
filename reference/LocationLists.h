#pragma once

#include "reference/BearingPrefixIndex.h"
#include "reference/PublishedValue.h"
#include "reference/bearing.h"
#include "reference/city.h"
#include "reference/country.h"
#include "reference/zip.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QBDXCCController;

// The four place lists of the reference service: prefix positions
// (bearings.dat), map label positions (countries.dat), city positions
// (cities.dat) and ZIP code positions (zips.dat). Each loads on its own queue
// of the service, is built aside and published whole, so lookups take no lock
// and never see a list half refilled. A file that cannot be read or holds no
// usable line leaves the previous list in place.
class LocationLists
{
public:
    using BearingList = QList<BearingPtr>;
    using CountryList = QList<CountryPtr>;
    using CityList = QList<CityPtr>;
    using ZipDictionary = QHash<QString, ZipPtr>;

    explicit LocationLists(QBDXCCController &service);
    LocationLists(const LocationLists &) = delete;
    LocationLists &operator=(const LocationLists &) = delete;

    void loadBearings();
    void loadCountries();
    void loadCities();
    void loadZips();

    BearingPtr getBearing(const QString &call) const;
    CityPtr getCity(const QString &cityName, const QString &state, const QString &countryName) const;
    ZipPtr getZip(const QString &code) const;
    // The country list while countriesLoaded is set; none otherwise.
    std::shared_ptr<const CountryList> getCountries() const;

    std::shared_ptr<const BearingList> bearingsArray() const { return m_bearings.load(); }
    std::shared_ptr<const CityList> citiesArray() const { return m_cities.load(); }
    std::shared_ptr<const ZipDictionary> zipsDictionary() const { return m_zips.load(); }
    // None until a countries load has stored a list, and while one is requested.
    std::shared_ptr<const CountryList> countryArray() const { return m_countries.load(); }

    // Fields of a TAB-separated list line: each field starts after any
    // control characters, so a run of TABs separates like one.
    static QStringList tabFields(const QString &line, int wanted);

private:
    void loadBearingsJob();
    void loadCountriesJob();
    void loadCitiesJob();
    void loadZipsJob();

    QBDXCCController &m_service;
    PublishedValue<BearingList> m_bearings;
    // Built with each bearings list, published just before it.
    PublishedValue<BearingPrefixIndex> m_bearingIndex;
    PublishedValue<CityList> m_cities;
    PublishedValue<ZipDictionary> m_zips;
    PublishedValue<CountryList> m_countries{nullptr};
    // The last country list a load stored, kept while a new load runs so a
    // damaged file can fall back to it.
    PublishedValue<CountryList> m_lastGoodCountries{nullptr};
};
