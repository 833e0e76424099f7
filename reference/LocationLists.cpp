/*
 * Turns four tab-separated place files into lists that are replaced whole, and answers lookups
 * from them. A load call only queues a job; the job gets its records through loadListRecords,
 * which parses a copy of the file with readListLines and readRecords, and then stores the result
 * for other threads. Bearings, cities and ZIP codes keep their old list during a load, while
 * countries are withdrawn first and guarded by a flag in the service. A lookup works on the list
 * it loaded, so a later store does not disturb it.
 */
#include "reference/LocationLists.h"

#include "platform/DebugLog.h"
#include "reference/DataFileText.h"
#include "reference/ShippedListFallback.h"
#include "reference/QBDXCCController.h"
#include "reference/SkippedLineCounter.h"
#include "reference/TextNumberValues.h"

namespace {

bool isControlCharacter(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// The visiting order of the lookups: from the end when the searched text's
// first character sorts after the middle entry's.
template <typename List, typename KeyOf>
bool visitBackwards(const List &list, QChar first, KeyOf keyOf)
{
    // The list must not be empty here, as the middle entry is read without a test. With a middle
    // entry starting with M, a search for S begins at the end and one for C at the front. An empty
    // middle key means forwards.
    const QString &middle = keyOf(*list.at(list.size() / 2));
    return !middle.isEmpty() && first > middle.at(0);
}

} // namespace

LocationLists::LocationLists(QBDXCCController &service)
    : m_service(service)
{
}

QStringList LocationLists::tabFields(const QString &line, int wanted)
{
    QStringList fields;
    qsizetype at = 0;
    const qsizetype length = line.size();
    // An empty field cannot be expressed: A, TAB, TAB, B gives the two fields A and B. Only a TAB
    // ends a field, so other control characters inside it stay.
    while (fields.size() < wanted) {
        while (at < length && isControlCharacter(line.at(at)))
            ++at;
        if (at >= length)
            break;
        const qsizetype start = at;
        while (at < length && line.at(at) != u'\t')
            ++at;
        fields.append(line.mid(start, at - start));
    }
    return fields;
}

// The lines of a list file, or none (logged) when the file is unreadable or
// empty.
static std::optional<QStringList> readListLines(const QString &path, const char *method)
{
    QString error;
    std::optional<QString> text;
    if (const std::optional<QByteArray> bytes = DataFileText::readFile(path, &error)) {
        if (bytes->isEmpty())
            error = QStringLiteral("%1 is empty").arg(path);
        else
            text = DataFileText::decodeUtf8(*bytes, &error);
    }
    if (!text) {
        debugLog(QStringLiteral("%1:Error:[%2]").arg(QLatin1String(method), error));
        return std::nullopt;
    }
    return DataFileText::splitLines(*text);
}

// Runs the line reader over every record line; none (logged) when no line
// gave a record, so a damaged file keeps the previous list.
template <typename Record, typename Reader>
static std::optional<QList<Record>> readRecords(const QStringList &lines, const char *method, int fieldCount,
                                                Reader recordFromFields)
{
    SkippedLineCounter skipped(method);
    QList<Record> records;
    records.reserve(lines.size());
    for (const QString &line : lines) {
        if (DataFileText::isSkippedLine(line) || skipped.isTooLong(line))
            continue;
        // tabFields returns at most fieldCount fields, so the equality test drops lines that are
        // too short and accepts longer ones, whose extra fields are ignored.
        const QStringList fields = LocationLists::tabFields(DataFileText::withoutLineBreaks(line), fieldCount);
        if (fields.size() == fieldCount)
            records.append(recordFromFields(fields));
    }
    skipped.log();
    if (records.isEmpty()) {
        debugLog(QStringLiteral("%1:Error:[no usable lines in %2 lines, list unchanged]")
                     .arg(QLatin1String(method))
                     .arg(lines.size()));
        return std::nullopt;
    }
    return records;
}

// The records of the data folder's copy of a list, or of the shipped copy
// when the data folder's is refused or cut off.
template <typename Record, typename Reader>
static std::optional<QList<Record>> loadListRecords(QBDXCCController &service, const QString &fileName,
                                                    const char *method, int fieldCount, Reader recordFromFields)
{
    using Fallback = ShippedListFallback<QList<Record>>;
    // The callbacks read one copy, tell its number of records and report the use of the shipped
    // copy. They capture by reference, so they must not be kept beyond this call.
    return Fallback::load(
        *service.app_delegate(), fileName,
        [&](const QString &path) -> std::optional<QList<Record>> {
            const std::optional<QStringList> lines = readListLines(path, method);
            if (!lines)
                return std::nullopt;
            return readRecords<Record>(*lines, method, fieldCount, recordFromFields);
        },
        [](const QList<Record> &list) { return list.size(); },
        [&](const QString &name, const QString &reason) { service.noteShippedListInUse(name, method, reason); });
}

void LocationLists::loadBearings()
{
    // The job holds a bare this, so the object has to outlive the work in the queue. The same goes
    // for the other three loads.
    m_service.queue(QBDXCCController::LoaderQueue::Bearings)->async([this] { loadBearingsJob(); });
}

void LocationLists::loadBearingsJob()
{
    // The reader takes fields 0 to 5 without a check, because readRecords passes on just the lines
    // that have all six.
    auto records = loadListRecords<BearingPtr>(m_service, QStringLiteral("bearings.dat"), "loadBearings", 6, [](const QStringList &fields) {
        auto record = std::make_shared<bearing>();
        record->prefix = fields.at(0);
        record->country = fields.at(1);
        record->continent = fields.at(2);
        record->zone = fields.at(3);
        // The file counts longitude west positive.
        record->longitude = float(-TextNumberValues::doubleValue(fields.at(4)));
        record->latitude = float(TextNumberValues::doubleValue(fields.at(5)));
        return BearingPtr(std::move(record));
    });
    if (!records)
        return;
    auto list = std::make_shared<const BearingList>(std::move(*records));
    // The index is built from this very list and has to come first, since the next line moves the
    // pointer away. getBearing reads the index alone.
    m_bearingIndex.store(std::make_shared<const BearingPrefixIndex>(list));
    m_bearings.store(std::move(list));
}

void LocationLists::loadCities()
{
    m_service.queue(QBDXCCController::LoaderQueue::Cities)->async([this] { loadCitiesJob(); });
}

void LocationLists::loadCitiesJob()
{
    auto records = loadListRecords<CityPtr>(m_service, QStringLiteral("cities.dat"), "loadCities", 5, [](const QStringList &fields) {
        auto record = std::make_shared<city>();
        // The names are put in upper case once, here, so getCity can compare them directly with
        // its upper-cased arguments.
        record->cityname = fields.at(0).toUpper();
        record->state = fields.at(1).toUpper();
        record->country = fields.at(2).toUpper();
        record->latitude = TextNumberValues::doubleValue(fields.at(3));
        // Unlike in the bearings list, the sign of the longitude is taken over as it stands.
        record->longitude = TextNumberValues::doubleValue(fields.at(4));
        return CityPtr(std::move(record));
    });
    if (records)
        m_cities.store(std::make_shared<const CityList>(std::move(*records)));
}

void LocationLists::loadZips()
{
    m_service.queue(QBDXCCController::LoaderQueue::Zips)->async([this] { loadZipsJob(); });
}

void LocationLists::loadZipsJob()
{
    auto records = loadListRecords<ZipPtr>(m_service, QStringLiteral("zips.dat"), "loadZips", 4, [](const QStringList &fields) {
        auto record = std::make_shared<zip>();
        record->zipcode = fields.at(0);
        record->latitude = float(TextNumberValues::doubleValue(fields.at(1)));
        record->longitude = float(TextNumberValues::doubleValue(fields.at(2)));
        return ZipPtr(std::move(record));
    });
    if (!records)
        return;
    auto dictionary = std::make_shared<ZipDictionary>();
    dictionary->reserve(records->size());
    // A later line with the same code replaces an earlier one.
    for (ZipPtr &record : *records)
        dictionary->insert(record->zipcode, std::move(record));
    m_zips.store(std::move(dictionary));
}

void LocationLists::loadCountries()
{
    // Readers get nothing until the new list is stored.
    m_service.setCountriesLoaded(false);
    // The flag is lowered and the list withdrawn in the caller's thread, before the job is queued,
    // so the old list is gone even if the job has to wait.
    m_countries.store(nullptr);
    m_service.queue(QBDXCCController::LoaderQueue::Countries)->async([this] { loadCountriesJob(); });
}

void LocationLists::loadCountriesJob()
{
    const QString fileName = QStringLiteral("countries.dat");
    const std::shared_ptr<const CountryList> lastGood = m_lastGoodCountries.load();
    const bool fileFound = !DataFileText::dataOrShippedPath(*m_service.app_delegate(), fileName).isEmpty();
    // With no file and no earlier list there is nothing to publish: the flag stays down and
    // getCountries goes on returning null. With an earlier list the job continues, so that list
    // can be published again.
    if (!fileFound && !lastGood)
        return;

    std::optional<QList<CountryPtr>> records =
        loadListRecords<CountryPtr>(m_service, fileName, "loadCountries", 4, [](const QStringList &fields) {
            auto record = std::make_shared<country>();
            record->abbreviation = fields.at(0);
            record->latitude = TextNumberValues::doubleValue(fields.at(1));
            record->longitude = TextNumberValues::doubleValue(fields.at(2));
            record->country = fields.at(3);
            return record;
        });

    std::shared_ptr<const CountryList> published;
    if (records) {
        published = std::make_shared<const CountryList>(std::move(*records));
        m_lastGoodCountries.store(published);
    } else {
        // The map keeps its labels when an update is damaged; with no good
        // list yet it gets an empty one.
        published = lastGood ? lastGood : std::make_shared<const CountryList>();
    }
    // The list is stored before the flag goes up. The other way round, getCountries could pass its
    // flag test and still return null.
    m_countries.store(published);
    m_service.setCountriesLoaded(true);
}

std::shared_ptr<const LocationLists::CountryList> LocationLists::getCountries() const
{
    if (!m_service.countriesLoaded())
        return nullptr;
    return m_countries.load();
}

// The first entry met, in the list's visiting order, with the highest
// prefix score; only the entries that can score are looked at.
BearingPtr LocationLists::getBearing(const QString &call) const
{
    return m_bearingIndex.load()->bestMatch(call.toUpper());
}

CityPtr LocationLists::getCity(const QString &cityName, const QString &state, const QString &countryName) const
{
    const std::shared_ptr<const CityList> list = m_cities.load();
    // visitBackwards reads the middle entry and the first character of the city, so an empty list
    // or city has to leave here. An empty country finds nothing, while an empty state further down
    // matches any state.
    if (list->isEmpty() || cityName.isEmpty() || countryName.isEmpty())
        return nullptr;
    const QString wantedCity = cityName.toUpper();
    const QString wantedState = state.toUpper();
    const QString wantedCountry = countryName.toUpper();
    const bool backwards = visitBackwards(*list, wantedCity.at(0), [](const city &c) -> const QString & {
        return c.cityname;
    });
    const qsizetype count = list->size();
    for (qsizetype step = 0; step < count; ++step) {
        // With five entries, going backwards visits 4, 3, 2, 1, 0. Both directions reach the whole
        // list; the direction decides just which of several equal matches is returned.
        const CityPtr &entry = list->at(backwards ? count - 1 - step : step);
        if (entry->cityname == wantedCity && (wantedState.isEmpty() || entry->state == wantedState)
            && entry->country == wantedCountry)
            return entry;
    }
    return nullptr;
}

ZipPtr LocationLists::getZip(const QString &code) const
{
    if (code.isEmpty())
        return nullptr;
    // A code that is not in the dictionary gives a null pointer. The text has to match the file's
    // exactly, as nothing is trimmed.
    return m_zips.load()->value(code);
}
