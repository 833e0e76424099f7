// The completion the file jobs, the bulk edit and the quick-entry window
// share: entities from the DXCC service once it exists, the own station from
// the station settings and the radio in place, bands from the band plan.

#include "core/BandPlanLookup.h"
#include "core/ModeAndBandTables.h"
#include "log/entry/RecordCompletionService.h"
#include "platform/Preferences.h"
#include "records/QSOObject.h"
#include "reference/QBDXCCController.h"
#include "reference/ReferenceDataHost.h"
#include "rig/core/NullRigControl.h"
#include "station/StationSettings.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <limits>

namespace {

// A controller that names its radio and reports a power. The enabled flag is public so a test can
// turn rig control off while the object stays in place.
class NamedRadio : public NullRigControl
{
public:
    QString radioNameToLog() const override { return QStringLiteral("IC-7300"); }
    bool rigControlEnabled() const override { return enabled; }
    bool enabled = true;
    double stationPower() const override { return 75.0; }
};

class FortyMetrePlan : public BandPlanLookup
{
public:
    QString frequencyToBand(double megahertz) const override
    {
        return bandOfFrequencyInSegments({{7.0, 7.3, QStringLiteral("40M")}}, megahertz);
    }
};

// Takes the shipped files from the source tree, while the data and cache paths both point to one
// temporary folder.
class ShippedReferenceData : public ReferenceDataHost
{
public:
    QString dataPath() const override { return folder; }
    QString shippedDataFilesPath() const override { return TestEnvironment::sourceDir() + "/data_files"; }
    QString dataCachePath() const override { return folder; }
    QString folder = TestEnvironment::makeTempDir(QStringLiteral("record-completion"));
};

class RecordCompletionServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Preferences outlive a test, so they are emptied before StationSettings is created, or it
        // could start from leftover values.
        clearPreferences();
        buildModeAndBandTables();
        // What is installed is a pointer to a member of this fixture, so TearDown has to take it
        // out before the fixture is destroyed.
        BandPlanLookup::install(&plan);
        station = std::make_unique<StationSettings>();
        station->callSign.set(QStringLiteral("DL1ABC"));
        station->gridSquare.set(QStringLiteral("JO31"));
        // Set in small letters on purpose; the completed record is expected to hold DE-0001.
        station->pota.set(QStringLiteral("de-0001"));
    }
    void TearDown() override
    {
        BandPlanLookup::install(nullptr);
        station.reset();
        clearPreferences();
    }
    static void clearPreferences()
    {
        QSettings settings(QString::fromLatin1(Preferences::organisation),
                           QString::fromLatin1(Preferences::application));
        settings.clear();
        settings.sync();
    }

    FortyMetrePlan plan;
    std::unique_ptr<StationSettings> station;
};


TEST_F(RecordCompletionServiceTest, OwnStationComesFromTheSettingsAndTheRadioInPlaceWhenFilled)
{
    const RigControl *radio = nullptr;
    NamedRadio named;
    // The lambda captures the pointer by reference, so a later change of radio is seen without
    // building a new service. The explicit return type keeps it handing out a reference instead of
    // a copy, and the static object keeps that reference valid after the lambda returns.
    RecordCompletionService completion(*station, {}, [&radio]() -> const RigControl & {
        static const NullRigControl none;
        return radio ? *radio : none;
    });

    QSOObject bare;
    EXPECT_TRUE(completion.fillInMyStationDetails(&bare));
    EXPECT_EQ(bare.my_call(), QStringLiteral("DL1ABC"));
    EXPECT_EQ(bare.my_grid(), QStringLiteral("JO31"));
    EXPECT_EQ(bare.my_pota(), QStringLiteral("DE-0001")) << "parks are kept in capitals";
    EXPECT_EQ(bare.my_rig(), QStringLiteral("Radio")) << "no controller names the radio";

    radio = &named;
    QSOObject later;
    EXPECT_TRUE(completion.fillInMyStationDetails(&later));
    EXPECT_EQ(later.my_rig(), QStringLiteral("IC-7300"));
    EXPECT_DOUBLE_EQ(later.power(), 75.0);

    // Rig control off: the selected model is no radio the contact was made with.
    named.enabled = false;
    // The radio still answers IC-7300 when asked for its name; the disabled state alone makes the
    // service fall back to the generic one.
    QSOObject off;
    completion.fillInMyStationDetails(&off);
    EXPECT_EQ(off.my_rig(), QStringLiteral("Radio"));

    // Without a radio source at all the record still gets the generic name.
    RecordCompletionService noRadio(*station, {}, {});
    QSOObject plain;
    noRadio.fillInMyStationDetails(&plain);
    EXPECT_EQ(plain.my_rig(), QStringLiteral("Radio"));
}

TEST_F(RecordCompletionServiceTest, BandsComeFromTheInstalledBandPlan)
{
    RecordCompletionService completion(*station, {}, {});
    EXPECT_EQ(completion.frequencyToBand(7.074), QStringLiteral("40M"));
    EXPECT_EQ(completion.frequencyToBand(14.074), QStringLiteral("???"));

    QSOObject qso;
    // Only the receive frequency is given. The band is derived from it, and the empty transmit
    // frequency takes the same 7.1.
    qso.setRx_frequency(7.1);
    EXPECT_TRUE(completion.fillInQSOBandAndFrequency(&qso));
    EXPECT_EQ(qso.band_rx(), QStringLiteral("40M"));
    EXPECT_DOUBLE_EQ(qso.tx_frequency(), 7.1);
}

TEST_F(RecordCompletionServiceTest, EntitiesWaitForTheDxccServiceAndThenFollowIt)
{
    QBDXCCController *service = nullptr;
    // The service pointer is fetched through a lambda that captures it by reference, so the same
    // completion object resolves entities once the pointer is set further down.
    RecordCompletionService completion(*station, [&service] { return service; }, {});

    // Before the service is made nothing resolves.
    EXPECT_EQ(completion.station_dxcc(), nullptr);
    EXPECT_EQ(completion.publishedDxccTable(), nullptr);
    EXPECT_EQ(completion.getDXCCFromCombinedCall(QStringLiteral("DL1ABC")), nullptr);
    // A name that cannot be resolved gives a number beyond the 32-bit range, not zero or a
    // negative one. Code that narrows the result to 32 bits has to test for this first.
    EXPECT_GT(completion.getDXCCByName(QStringLiteral("Fed. Rep. of Germany")),
              qsizetype(std::numeric_limits<qint32>::max()));
    EXPECT_EQ(completion.getDXCCName(230), RecordCompletionHost::unknownDxccName);

    ShippedReferenceData data;
    // Declared after the data host it points to, so it is destroyed before that host.
    QBDXCCController made(&data);
    made.loadDxccs();
    // Loading runs on the DXCC queue. Without waiting for it, the lookups below could run before
    // the table is there.
    made.queue(QBDXCCController::LoaderQueue::Dxcc)->drain(TestWait::limit);
    service = &made;

    const DxccPtr own = completion.station_dxcc();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->dxcc_numeric, 230);
    EXPECT_NE(completion.publishedDxccTable(), nullptr);
    const DxccPtr portable = completion.getDXCCFromCombinedCall(QStringLiteral("EA8/DL1ABC"));
    ASSERT_NE(portable, nullptr);
    // Compared with the service's own answer instead of a fixed number: the point is that the
    // completion passes the call on unchanged.
    EXPECT_EQ(portable->dxcc_numeric, made.getDXCCFromCombinedCall(QStringLiteral("EA8/DL1ABC"))->dxcc_numeric);
    EXPECT_EQ(completion.getDXCCName(230), made.getDXCCName(230));
    // A round trip: 230 gives a name, and that name has to lead back to 230.
    EXPECT_EQ(completion.getDXCCByName(made.getDXCCName(230)), 230);

    // A station without a call has no entity.
    station->callSign.set(QString());
    EXPECT_EQ(completion.station_dxcc(), nullptr);
}

} // namespace
