// Lookups of the place, membership, park, summit and geolocation lists from
// several threads while the lists are reloaded and the summits recounted.
// Run under the thread sanitizer too.

#include "reference/QBDXCCController.h"
#include "reference/ReferenceSettings.h"
#include "reference/QBGeolocController.h"

#include "tests/reference/GeolocTestSupport.h"
#include "tests/reference/ReferenceTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Two versions of every list; a lookup must find one of them whole.
struct ListVersion
{
    QByteArray bearings, cities, zips, countries, lotw, eqsl, skcc, cwops, parks, summits, geoloc;
};

// The name is planted in the fields the readers compare, such as a bearing's country or a park's
// name, so an answer shows the version it came from. The calls and references looked up occur in
// both versions, so finding nothing is a failure whichever one is loaded.
ListVersion version(const char *name)
{
    const QByteArray tag(name);
    ListVersion v;
    v.bearings = "K\t" + tag + "\tNA\t5\t75.5\t37.6\nDL\t" + tag + "\tEU\t14\t-10\t51\n";
    v.cities = "Boston\t" + tag + "\tUnited States\t42.36\t-71.06\n";
    v.zips = "02134\t42.35\t-71.10\t" + tag + "\n";
    // Both lines carry the same name, so a list mixed from two versions shows up as two different
    // labels.
    v.countries = "1A\t41.9\t12.4\t" + tag + "\n3A\t43.7\t7.4\t" + tag + "\n";
    v.lotw = "K1ABC,2099-01-01,00:00:00\n" + tag + ",2099-01-01,00:00:00\n";
    v.eqsl = "Header\nK1ABC\nW1AW\nDL1ABC\n" + tag + "\n";
    v.skcc = "1|K1ABC|" + tag + "|MA|291|KA1XYZ|20100101\n";
    // The readers get this field back as a number, so the versions are told apart by 1 and 2
    // instead of by name.
    v.cwops = "header\nK1ABC," + QByteArray(tag == "First" ? "1" : "2") + "\n";
    QByteArray parks = "\"reference\",\"name\"\n";
    QByteArray summits = "Title\nHeader\n";
    for (int i = 0; i < 120; ++i) {
        const QByteArray number = QByteArray::number(i);
        parks += "K-" + number.rightJustified(4, '0') + "," + tag + " Park,1,291,US-ME,44.0,-68.0,FN54\n";
        summits += "W1/HA-" + number.rightJustified(3, '0') + ",USA,Region,Summit,1,1,0,0,-71.3,44.2,10,3\n";
    }
    v.geoloc = GeolocFixtures::tableFileInProcess("DL1AA\t60\t50\t8\nK1ABA\t0\t42\t-71\t" + tag + "\nK1ABB\t0\t42.1\t-71\n"
                                     "W1AW\t0\t41\t-72\n");
    v.parks = ReferenceTest::gzip(parks);
    v.summits = ReferenceTest::gzip(summits);
    return v;
}

// Overwrites the files in place. The test calls it only before the first load or after drainAll,
// so that no load is still reading a file while it changes.
void writeVersion(const FakeReferenceHost &host, const ListVersion &v)
{
    host.writeData("bearings.dat", v.bearings);
    host.writeData("cities.dat", v.cities);
    host.writeData("zips.dat", v.zips);
    host.writeData("countries.dat", v.countries);
    host.writeData("lotw-user-activity.csv", v.lotw);
    host.writeData("AGMemberList.dat", v.eqsl);
    host.writeData("skcc.dat", v.skcc);
    host.writeData("CWops.dat", v.cwops);
    host.writeData("parkslist.csv.gz", v.parks);
    host.writeData("summitslist.csv.gz", v.summits);
    host.writeData(QLatin1String(QBGeolocController::tableFileName), v.geoloc);
}

bool isVersionName(const QString &text)
{
    return text == QLatin1String("First") || text == QLatin1String("Second");
}

// The log is filled once in the constructor and not changed afterwards, so snapshots can be taken
// from several threads without a lock.
class ConstantLog : public LogSnapshotSource
{
public:
    ConstantLog()
    {
        // The 2000 QSOs are spread over 120 summits. As 120 is even, the QSOs of one summit are
        // all odd or all even: W1/HA-043 gets numbers 43, 163, 283 and so on, each marked "Y",
        // while W1/HA-042 gets only "N".
        for (int i = 0; i < 2000; ++i) {
            auto qso = std::make_shared<QSOObject>();
            qso->setSota(QStringLiteral("w1/ha-%1").arg(i % 120, 3, 10, QLatin1Char('0')));
            qso->setQsl_received(i % 2 ? QStringLiteral("Y") : QStringLiteral("N"));
            m_log.append(qso);
        }
    }
    bool dataBaseOpen() const override { return true; }
    bool dataBaseBusy() const override { return false; }
    bool shuttingDown() const override { return false; }
    Snapshot getFullLogSnapShot() override { return m_log; }

private:
    Snapshot m_log;
};

// Lends the fake host's folders to the geolocation controller, so both controllers read the same
// files. It keeps a reference, so the host must outlive it.
class GeolocFolders : public GeolocHost
{
public:
    explicit GeolocFolders(const FakeReferenceHost &host) : m_host(host) {}
    QString dataPath() const override { return m_host.dataPath(); }
    QString shippedDataFilesPath() const override { return m_host.shippedDataFilesPath(); }
    DxccPtr getDXCCException(const QString &) override { return nullptr; }

private:
    const FakeReferenceHost &m_host;
};

// Starts the loads of the controller's lists; callers run ReferenceTest::drainAll afterwards to
// wait for them. The geolocation table belongs to another controller and is loaded separately.
void loadEverything(QBDXCCController &controller)
{
    controller.loadBearings();
    controller.loadCities();
    controller.loadZips();
    controller.loadCountries();
    controller.loadLotw();
    controller.loadeQSL_AG();
    controller.loadSkccs();
    controller.loadCWops();
    controller.loadParks();
    controller.loadSummits();
}

} // namespace

TEST(ListsConcurrencyTest, ReadersSeeWholeListsWhileTheyAreReloaded)
{
    FakeReferenceHost host("lists-concurrency");
    const ListVersion first = version("First");
    const ListVersion second = version("Second");
    writeVersion(host, first);
    ConstantLog log;
    QBDXCCController controller(&host);
    controller.setLogSnapshotSource(&log);
    loadEverything(controller);
    ReferenceTest::drainAll(controller);

    GeolocFolders geolocHost(host);
    ReferenceSettings referenceSettings;
    QBGeolocController geoloc(&geolocHost, referenceSettings.dataFileKey);
    // This must be settled before the threads start: an ASSERT that returned while they ran would
    // destroy joinable threads and end the program.
    ASSERT_TRUE(geoloc.loadGeoloc());

    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::atomic<int> lookups{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                const BearingPtr bearing = controller.getBearing(QStringLiteral("K1ABC"));
                if (!bearing || !isVersionName(bearing->country))
                    ++failures;
                const CityPtr city = controller.getCity(QStringLiteral("Boston"), QString(),
                                                        QStringLiteral("United States"));
                // The state is stored in capitals, so "First" comes back as "FIRST" and
                // isVersionName would not match it.
                if (!city || !(city->state == QLatin1String("FIRST") || city->state == QLatin1String("SECOND")))
                    ++failures;
                if (!controller.getZip(QStringLiteral("02134")))
                    ++failures;
                // Both labels are read from one fetched list; fetching it twice could straddle a
                // reload and report a mixture that was never there.
                if (const auto countries = controller.getCountries()) {
                    if (countries->size() != 2 || countries->at(0)->country != countries->at(1)->country)
                        ++failures;
                }
                if (!controller.doesLotw(QStringLiteral("K1ABC")) || !controller.isEqslAg(QStringLiteral("K1ABC")))
                    ++failures;
                // KA1XYZ stands in the sixth field of K1ABC's line, so this goes through the
                // lookup by a member's other call.
                const SkccPtr member = controller.getSkcc(QStringLiteral("KA1XYZ"));
                if (!member || !isVersionName(member->name.value_or(QString())))
                    ++failures;
                const quint64 cwop = controller.getCWop(QStringLiteral("K1ABC"));
                if (cwop != 1 && cwop != 2)
                    ++failures;
                const QString park = controller.getParkName(QStringLiteral("K-0042"));
                if (park != QLatin1String("First Park") && park != QLatin1String("Second Park"))
                    ++failures;
                if (!controller.getSummit(QStringLiteral("W1/HA-042")))
                    ++failures;
                // The value is not checked while recounts are running; the call is here to overlap
                // with them. The final value is checked after the threads have ended.
                controller.fastSotaStatus(QStringLiteral("W1/HA-043"));
                // K1ABD is not in the table, so this takes the nearest-call path, and K1ABA must
                // win over K1ABB in both versions.
                const CallGeolocPtr station = geoloc.getGeolocBestMatch(QStringLiteral("K1ABD"));
                if (!station || station->base_call != QLatin1String("K1ABA")
                    || !isVersionName(station->first_name.value_or(QString())))
                    ++failures;
                ++lookups;
            }
        });
    }
    std::thread recounter([&] {
        while (!stop)
            controller.fillInSotaStats();
    });
    for (int round = 0; round < 10; ++round) {
        // Round 0 writes the second version, so the very first reload already changes the lists.
        writeVersion(host, round % 2 ? first : second);
        loadEverything(controller);
        if (!geoloc.loadGeoloc())
            ++failures;
        ReferenceTest::drainAll(controller);
    }
    // The threads use locals of this test by reference, so they must be stopped and joined before
    // it returns.
    stop = true;
    recounter.join();
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(failures.load(), 0);
    // Without this the test would also pass if no reader had finished a single pass.
    EXPECT_GT(lookups.load(), 0);
    // Every second QSO of each summit is confirmed.
    EXPECT_EQ(controller.fastSotaStatus(QStringLiteral("W1/HA-043")), 2);
}
