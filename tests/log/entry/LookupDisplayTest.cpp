// Completing a lookup and storing its spot, showing a looked-up station or a
// logged contact, contact completeness and the QSL-via colouring.

#include "tests/log/entry/EntryTestSupport.h"

#include "core/GridSquare.h"
#include "log/entry/LookupControllerResources.h"
#include "log/entry/StationDisplayHost.h"
#include "station/GeoCoder.h"
#include "station/Placemark.h"
#include "records/DXSpotObject.h"
#include "tests/log/entry/FakeCompletionHost.h"

#include <QFile>
#include <cmath>
#include <thread>

namespace {

using Field = EntryField;
using Switch = EntryPanelSettings::Switch;
using SpotPtr = std::shared_ptr<DXSpotObject>;

// Records the requests; the test answers them.
class FakeGeoCoder : public GeoCoder
{
public:
    // The request is noted before any answer, so both modes count it. With answerAtOnce the
    // completion runs inside this call, before the caller gets control back; otherwise it waits in
    // pending, in request order, until a test invokes it.
    void reverseGeocodeLocation(double latitude, double longitude, Completion completion) override
    {
        requests.append({latitude, longitude});
        if (answerAtOnce)
            completion(GeoCoderAnswer{});
        else
            pending.append(std::move(completion));
    }
    QList<std::pair<double, double>> requests;
    QList<Completion> pending;
    // A geocoder without a service answers before it returns.
    bool answerAtOnce = false;
};

// The panel's local-time look-up as the program has it: "..." first.
class PlaceholderDisplayHost : public StationDisplayHost
{
public:
    explicit PlaceholderDisplayHost(LookupController &controller) : m_controller(controller) {}
    // Calls straight back into the controller, so the placeholder replaces whatever time already
    // stands in the field when the display gets here.
    void lookupLocalTimeOrWeather(const DXSpotObject &, bool) override
    {
        m_controller.showLocalTime(QStringLiteral("..."));
    }

private:
    LookupController &m_controller;
};

// Swaps the base fixture's controller for one that also has a completion host and a geocoder, and
// collects what its signals deliver, so that the tests can count and compare displays and
// colourings.
class LookupDisplayTest : public EntryPanelFixture
{
protected:
    void SetUp() override
    {
        EntryPanelFixture::SetUp();
        // The old controller has to go first: a plain assignment would build the new one while the
        // old one was still alive, with both on the same host, store and settings.
        controller.reset();
        controller = std::make_unique<LookupController>(LookupController::Services{
            &host, store.get(), settings.get(), &uploads, &broadcaster, nullptr, &completion, &geoCoder});
        controller->awakeFromNib(QStringLiteral("test"));
        // Qt connections end with their sender, so the new controller needs its own connection to
        // fill the list of finished logs.
        QObject::connect(controller.get(), &LookupController::logItFinished,
                         [this](bool written, const QSORecord &) { finished.append(written); });
        // Only the path is set here. A test that writes a place mark by hand has to create the
        // directory itself.
        completion.placemarkFolder = folder + QStringLiteral("/placemarks");
        // Connected without a context object, so the lambda runs directly in whichever thread
        // emits the signal. The station status is dropped; the spot and its record are kept for
        // comparison by pointer.
        QObject::connect(controller.get(), &LookupController::spotReadyForDisplay,
                         [this](const SpotPtr &spot, const QSORecord &record, const LookupController::StationStatus &) {
                             shown.append({spot, record});
                         });
        // Ranges and colour of one emission are appended together, so equal indexes in the two
        // lists belong to the same colouring.
        QObject::connect(controller.get(), &LookupController::qslViaColoured,
                         [this](const QList<LookupController::TextRange> &ranges, const QColor &colour) {
                             colourings.append(ranges);
                             colours.append(colour);
                         });
    }

    // Gives the spot and its contact record the same call, as the tests go on to fill both. The
    // record is created here because the tests write through spot_qso without checking it.
    SpotPtr lookedUp(const QString &call, qint16 origin = 0)
    {
        auto spot = std::make_shared<DXSpotObject>();
        spot->loadSpotWithCall(call);
        spot->origin = origin;
        spot->spot_qso = std::make_shared<QSOObject>();
        spot->spot_qso->setCall(call);
        return spot;
    }

    // The lookup's completion, and the display that follows it.
    void completeAndShow(const SpotPtr &spot, qsizetype shownBefore = -1)
    {
        // The count has to be taken before the completion starts, or a display arriving early
        // would be counted as an old one and the wait below would run out.
        const qsizetype before = shownBefore < 0 ? shown.size() : shownBefore;
        controller->completeDisplayAndStoreSpot(spot);
        // A reporter lookup emits no display, so waiting for one would only end in a timeout.
        if (spot->origin != DXSpotObject::OriginReporterLookup) {
            // In a helper function a failed ASSERT leaves only the helper; the calling test
            // records the failure and carries on.
            ASSERT_TRUE(waitUntil([&] { return shown.size() > before; }));
        }
        // The signal alone isn't the end: work still queued for the main thread, such as setting
        // the position to log, has to run before the caller checks it.
        DispatchQueue::main()->drain(TestWait::limit);
    }

    // The display's stages and what follows them have run.
    void settle()
    {
        // The screen queue comes first because its stages can hand work on to the main thread.
        // Draining in the other order could leave that work unexecuted when the test looks at the
        // fields.
        controller->resources().queue(LookupQueue::lookup_screen)->drain(TestWait::limit);
        DispatchQueue::main()->drain(TestWait::limit);
    }

    // Logs through the panel's own fields and logIt() instead of writing to the store, so later
    // lookups find the contact as a user would have left it. Band, mode and frequency are the same
    // for each contact.
    void logContact(const QString &call, const QString &name, const QString &grid, double latitude, double longitude)
    {
        controller->clearLogFields();
        set(Field::callSignTextField, call);
        set(Field::firstNameTextField, name);
        set(Field::gridTextField, grid);
        set(Field::megahertzTextField, QStringLiteral("14.074"));
        set(Field::bandTextField, QStringLiteral("20M"));
        set(Field::modeTextField, QStringLiteral("FT8"));
        // Passing 0.0 for both values logs a contact without a usable position, which leaves a
        // later lookup nothing but the grid to place the station by.
        controller->setPositionToLog(latitude, longitude);
        ASSERT_TRUE(logIt());
    }

    // Answers the controller's questions about members, bearings, the radio and the Option key,
    // and keeps the spots handed over for storing and the antenna rotations requested.
    FakeCompletionHost completion;
    FakeGeoCoder geoCoder;
    // Holds shared pointers, not copies, so a test can tell whether the display got the very same
    // spot or record.
    struct Shown
    {
        SpotPtr spot;
        QSORecord record;
    };
    // One entry for each spotReadyForDisplay, in the order of emission; the waits in this file
    // watch its size.
    QList<Shown> shown;
    QList<QList<LookupController::TextRange>> colourings;
    QList<QColor> colours;
};

// Builds the baseline that incompleteQSO() accepts, from which each check then removes one value.
// The text only has to be present, so "x" does for all fields. The postal state is left out on
// purpose, as it isn't required.
QSOObject completeContact()
{
    QSOObject qso;
    using TextField = QSOObject::TextField;
    for (const TextField field :
         {TextField::first_name, TextField::last_name, TextField::street, TextField::city, TextField::zip,
          TextField::state, TextField::county, TextField::postal_country, TextField::cq_zone, TextField::itu,
          TextField::iota, TextField::sota, TextField::grid, TextField::dxcc_country, TextField::email,
          TextField::url, TextField::qsl_via, TextField::comments, TextField::band_rx, TextField::band_tx})
        qso.setText(field, QStringLiteral("x"));
    qso.setLatitude(45.0);
    // Not 0.0, because a longitude of zero counts as missing.
    qso.setLongitude(0.5);
    qso.setDxcc_id(230);
    return qso;
}


TEST(ContactCompleteness, EveryListedFieldMustBeFilled)
{
    EXPECT_FALSE(LookupController::incompleteQSO(completeContact()));
    QSOObject noSota = completeContact();
    noSota.setSota(QString());
    EXPECT_TRUE(LookupController::incompleteQSO(noSota));
    QSOObject onMeridian = completeContact();
    // Zero stands for "not set", so even a station exactly on the Greenwich meridian is reported
    // as incomplete.
    onMeridian.setLongitude(0.0);
    EXPECT_TRUE(LookupController::incompleteQSO(onMeridian));
    QSOObject noEntity = completeContact();
    noEntity.setDxcc_id(0);
    EXPECT_TRUE(LookupController::incompleteQSO(noEntity));
    QSOObject noPostalState = completeContact();
    noPostalState.setExt_val_3(QString());
    EXPECT_FALSE(LookupController::incompleteQSO(noPostalState)) << "the postal state plays no part";
}

TEST(QslViaColouring, NamesOfMembersTakeTheColourWithTheirComma)
{
    using Range = LookupController::TextRange;
    // Each range is a start and a length, counted in characters of the text.
    struct Case
    {
        QString text;
        bool lotw, ag;
        QList<Range> ranges;
    };
    // In "lotw, eQSL_AG" the first name covers 0 to 3 and takes the comma at 4, giving {0, 5}; the
    // space at 5 stays plain and the second name starts at 6 with 7 characters. In "via bureau,
    // LoTW" the comma belongs to the bureau, so only {12, 4} is coloured. Upper and lower case are
    // treated alike, and a name without its membership gets no range.
    for (const Case &test : {Case{QStringLiteral("lotw, eQSL_AG"), true, true, {{0, 5}, {6, 7}}},
                             Case{QStringLiteral("via bureau, LoTW"), true, false, {{12, 4}}},
                             Case{QStringLiteral("LoTW"), false, false, {}},
                             Case{QStringLiteral("eqsl_ag,LOTW"), false, true, {{0, 8}}}}) {
        SCOPED_TRACE(test.text.toStdString());
        EXPECT_EQ(LookupController::qslViaLinkRanges(test.text, test.lotw, test.ag), test.ranges);
    }
}

TEST_F(LookupDisplayTest, QslViaFieldIsColouredOnlyWithACall)
{
    completion.lotwUsers.insert(QStringLiteral("K1ABC"));
    set(Field::qslviaTextField, QStringLiteral("via bureau, LoTW"));
    controller->display_qsl_via_attributes();
    // Membership is looked up by the call in the panel, so without one no signal is emitted at
    // all, not even one with an empty list.
    EXPECT_TRUE(colourings.isEmpty()) << "empty call field";
    set(Field::callSignTextField, QStringLiteral("K1ABC"));
    controller->display_qsl_via_attributes();
    ASSERT_EQ(colourings.size(), 1);
    // K1ABC is entered as a LoTW user only, and the range covers just that name: "via bureau,"
    // takes up 0 to 10 and the space 11, so it starts at 12.
    EXPECT_EQ(colourings.first(), (QList<LookupController::TextRange>{{12, 4}}));
    EXPECT_EQ(colours.first(), QColor(Qt::blue));
}

TEST_F(LookupDisplayTest, QslRoutesFromMembershipListsAndClusterFlags)
{
    struct Case
    {
        bool lotw, ag;
        quint32 flags;
        QString via;
    };
    // The last row has no membership, yet flags of 3 still put both names into the text, while the
    // lotw and eqsl_ag members of the spot stay false. The first two rows show that a route known
    // from both the list and the flags is named once.
    for (const Case &test : {Case{true, false, 1, QStringLiteral("LoTW")}, Case{false, true, 2, QStringLiteral("eQSL_AG")},
                             Case{false, false, 3, QStringLiteral("LoTW, eQSL")}}) {
        SCOPED_TRACE(test.via.toStdString());
        // All rows use the same call, so a membership left from the row before would change the
        // result of the next one.
        completion.lotwUsers.clear();
        completion.agMembers.clear();
        if (test.lotw)
            completion.lotwUsers.insert(QStringLiteral("G3XYZ"));
        if (test.ag)
            completion.agMembers.insert(QStringLiteral("G3XYZ"));
        const SpotPtr spot = lookedUp(QStringLiteral("G3XYZ"));
        spot->dxcluster_flags = test.flags;
        completeAndShow(spot);
        EXPECT_EQ(spot->qsl_via, test.via);
        // The route has to reach the contact record as well as the spot, since the record is what
        // the display hands on.
        EXPECT_EQ(spot->spot_qso->qsl_via(), test.via);
        EXPECT_EQ(spot->lotw, test.lotw);
        EXPECT_EQ(spot->eqsl_ag, test.ag);
    }
}

TEST_F(LookupDisplayTest, EarlierContactGivesNameAndPositionUnlessTheCallbookPlacedTheStation)
{
    double centreLatitude = 0.0, centreLongitude = 0.0;
    // The longitude is the first output and the latitude the second, the opposite of the order in
    // the function's name.
    ASSERT_TRUE(Grid2LatLon(QStringLiteral("FN31"), &centreLongitude, &centreLatitude));
    // The two contacts differ in what the log can offer: K1ABC has a grid and no coordinates,
    // K1XYZ has both, and its coordinates aren't the centre of the square.
    logContact(QStringLiteral("K1ABC"), QStringLiteral("Anna"), QStringLiteral("FN31"), 0.0, 0.0);
    logContact(QStringLiteral("K1XYZ"), QStringLiteral("Bert"), QStringLiteral("FN31"), 41.7, -72.7);

    const SpotPtr fromGrid = lookedUp(QStringLiteral("K1ABC"));
    fromGrid->spot_qso->setFirst_name(QStringLiteral("Callbook Ann"));
    completeAndShow(fromGrid);
    // A locator of 9 goes with a position worked out from the logged grid, shown as "Log G" in the
    // panel; the check further down expects 10 when the logged coordinates themselves were used.
    EXPECT_EQ(fromGrid->locator, 9);
    EXPECT_DOUBLE_EQ(fromGrid->latitude, centreLatitude);
    EXPECT_DOUBLE_EQ(fromGrid->longitude, centreLongitude);
    // The logged name wins over the callbook's "Callbook Ann" in both the spot and its record, and
    // the override flag tells that this happened.
    EXPECT_EQ(fromGrid->first_name, QStringLiteral("Anna"));
    EXPECT_EQ(fromGrid->spot_qso->first_name(), QStringLiteral("Anna"));
    EXPECT_TRUE(fromGrid->log_first_name_override);
    EXPECT_EQ(controller->text(Field::locatorTextField), QStringLiteral("Log G"));

    const SpotPtr fromPosition = lookedUp(QStringLiteral("K1XYZ"));
    completeAndShow(fromPosition);
    EXPECT_EQ(fromPosition->locator, 10);
    // K1XYZ was logged with FN31 too, so getting 41.7 and not the centre of the square proves that
    // logged coordinates go before the logged grid.
    EXPECT_DOUBLE_EQ(fromPosition->latitude, 41.7);
    EXPECT_DOUBLE_EQ(fromPosition->longitude, -72.7);

    // With Option held the name from the callbook stays and the override flag isn't set, although
    // the log knows this station as "Bert".
    completion.optionKey = true;
    const SpotPtr callbookPlaced = lookedUp(QStringLiteral("K1XYZ"));
    // Preset before the completion to say that the callbook has already placed the station. The
    // log's 41.7 / -72.7 must then leave the 10.0 / 20.0 of the record alone, and the spot takes
    // its position from the record.
    callbookPlaced->locator = 12;
    callbookPlaced->spot_qso->setFirst_name(QStringLiteral("Bertram"));
    callbookPlaced->spot_qso->setLatitude(10.0);
    callbookPlaced->spot_qso->setLongitude(20.0);
    completeAndShow(callbookPlaced);
    EXPECT_EQ(callbookPlaced->locator, 12);
    EXPECT_DOUBLE_EQ(callbookPlaced->latitude, 10.0);
    EXPECT_EQ(callbookPlaced->spot_qso->first_name(), QStringLiteral("Bertram")) << "Option keeps the callbook's name";
    EXPECT_FALSE(callbookPlaced->log_first_name_override);
}

TEST_F(LookupDisplayTest, StationWithoutPositionGetsThePlaceholderGridAndPlanAnswers)
{
    const SpotPtr spot = lookedUp(QStringLiteral("ZZ9ZZ"));
    spot->spot_qso->setRx_frequency(7.1);
    completeAndShow(spot);
    // JJ00aa is the Maidenhead square that begins at 0/0, so it is what a station without
    // coordinates comes out as.
    EXPECT_EQ(spot->grid, QStringLiteral("JJ00aa"));
    // The spot has no frequency of its own here, and the 7.1 in its record isn't used to work out
    // a band or mode.
    EXPECT_EQ(spot->band, QStringLiteral("???"));
    EXPECT_EQ(spot->mode, QStringLiteral("???"));
    EXPECT_DOUBLE_EQ(spot->spot_qso->rx_frequency(), 7.1) << "no radio and no frequency: the record keeps its own";

    completion.radio = true;
    completion.rigMhz = 14.025;
    completion.rigMode = QStringLiteral("CW");
    completion.rigBand = QStringLiteral("20M");
    const SpotPtr spotted = lookedUp(QStringLiteral("ZZ9ZZ"));
    spotted->megahertz = 7.010;
    completeAndShow(spotted);
    // With a radio connected, the record describes what the rig is doing: 14.025 MHz, 20M, CW. The
    // spot keeps the frequency it was reported on, so 7.010 still gives 40M there.
    EXPECT_DOUBLE_EQ(spotted->spot_qso->rx_frequency(), 14.025);
    EXPECT_EQ(spotted->spot_qso->band_rx(), QStringLiteral("20M"));
    EXPECT_EQ(spotted->spot_qso->mode(), QStringLiteral("CW"));
    EXPECT_DOUBLE_EQ(spotted->megahertz, 7.010);
    EXPECT_EQ(spotted->band, QStringLiteral("40M"));
}

TEST_F(LookupDisplayTest, StoredAndShownOnceWithSoundAndTheDisplayWorksOnACopy)
{
    settings->setOn(Switch::soundsButton, true);
    // Gives the host a position for the call; a station placed this way gets locator 5, as checked
    // below.
    completion.addBearing(QStringLiteral("DL1ABC"), 50.0f, 8.0f);
    const SpotPtr spot = lookedUp(QStringLiteral("DL1ABC"));
    spot->cq_zone = QStringLiteral("14");
    completeAndShow(spot);
    const QList<FakeCompletionHost::Stored> stored = completion.storedSpots();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().spot, spot);
    // False for a lookup, which is displayed on its own path; a logged contact is handed over with
    // true instead.
    EXPECT_FALSE(stored.first().display);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_NE(shown.first().spot, spot) << "the spot store and the screen never share a spot";
    EXPECT_EQ(shown.first().spot->locator, 5);
    // Only the spot is copied for the screen. The contact record is the same object in both, so a
    // change to it shows on either side.
    EXPECT_EQ(shown.first().record, spot->spot_qso);
    // The zone was set on the spot alone, so finding it in the record shows that the completion
    // carries it across.
    EXPECT_EQ(spot->spot_qso->cq_zone(), QStringLiteral("14"));
    EXPECT_TRUE(host.sounds.contains(QStringLiteral("lookup")));
    // lookedUp() leaves the origin at 0 here, and the antenna is turned for OriginLookup.
    EXPECT_TRUE(completion.rotationList().isEmpty()) << "not a clicked cluster line";
}

TEST_F(LookupDisplayTest, ReporterLookupIsCompletedButNeitherStoredNorShown)
{
    settings->setOn(Switch::soundsButton, true);
    completion.lotwUsers.insert(QStringLiteral("DL1ABC"));
    completion.addBearing(QStringLiteral("DL1ABC"), 50.0f, 8.0f);
    const SpotPtr spot = lookedUp(QStringLiteral("DL1ABC"), DXSpotObject::OriginReporterLookup);
    completeAndShow(spot);
    // The reporter's spot still gets its route and position. What is left out is everything that
    // touches the user's panel: the stored spot, the display, the sound and the position to log.
    EXPECT_EQ(spot->qsl_via, QStringLiteral("LoTW"));
    EXPECT_EQ(spot->locator, 5);
    EXPECT_TRUE(completion.storedSpots().isEmpty());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(host.sounds.contains(QStringLiteral("lookup")));
    // The bearing of 50 / 8 was found, so a zero here means it was deliberately kept away from the
    // contact being entered.
    EXPECT_EQ(controller->latitude_to_log(), 0.0);
}

TEST_F(LookupDisplayTest, ClickedClusterLineTurnsTheAntennaOnlyToAPosition)
{
    const SpotPtr nowhere = lookedUp(QStringLiteral("ZZ9ZZ"), DXSpotObject::OriginLookup);
    completeAndShow(nowhere);
    // No bearing is known for ZZ9ZZ, and the placeholder position of such a station must not send
    // the antenna towards 0/0.
    EXPECT_TRUE(completion.rotationList().isEmpty());

    completion.addBearing(QStringLiteral("DL1ABC"), 50.0f, 8.0f);
    const SpotPtr placed = lookedUp(QStringLiteral("DL1ABC"), DXSpotObject::OriginLookup);
    placed->megahertz = 14.2;
    completeAndShow(placed);
    // Each rotation is listed as latitude, longitude and band; 20M follows from the 14.2 MHz set
    // on the spot.
    EXPECT_EQ(completion.rotationList(), QStringList{QStringLiteral("50,8,20M")});
}

TEST_F(LookupDisplayTest, SpotWithoutACallOrWithABadPositionIsHandledQuietly)
{
    const SpotPtr noCall = lookedUp(QString());
    // Called directly instead of through completeAndShow(), which would wait for a display that a
    // spot without a call never produces.
    controller->completeDisplayAndStoreSpot(noCall);
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_TRUE(completion.storedSpots().isEmpty());

    const SpotPtr badPosition = lookedUp(QStringLiteral("K1ABC"), DXSpotObject::OriginLookup);
    // Presents the position as already found, with a latitude that is no number and a longitude
    // beyond 180 degrees. The origin is one that would normally turn the antenna.
    badPosition->locator = 11;
    badPosition->spot_qso->setLatitude(std::nan(""));
    badPosition->spot_qso->setLongitude(200.0);
    completeAndShow(badPosition);
    // The spot without a call stored nothing, so the single entry belongs to this one.
    EXPECT_EQ(completion.storedSpots().size(), 1) << "stored all the same";
    EXPECT_TRUE(completion.rotationList().isEmpty());
}

TEST_F(LookupDisplayTest, PositionToLogIsSetOnTheMainThreadInOneStep)
{
    completion.addBearing(QStringLiteral("DL1ABC"), 50.0f, 8.0f);
    const SpotPtr spot = lookedUp(QStringLiteral("DL1ABC"));
    const qsizetype before = shown.size();
    std::thread lookupThread([&] { controller->completeDisplayAndStoreSpot(spot); });
    // After the join the completion has returned on its own thread, while the main thread hasn't
    // run its queue yet. The zero checked next therefore shows that the write was queued and not
    // made from the lookup thread.
    lookupThread.join();
    EXPECT_EQ(controller->latitude_to_log(), 0.0) << "the lookup thread never writes it";
    ASSERT_TRUE(waitUntil([&] { return shown.size() > before; }));
    DispatchQueue::main()->drain(TestWait::limit);
    // Bearings are handed over as floats, so the expected values take the same conversion to
    // double.
    EXPECT_DOUBLE_EQ(controller->latitude_to_log(), double(50.0f));
    EXPECT_DOUBLE_EQ(controller->longitude_to_log(), double(8.0f));
}

TEST_F(LookupDisplayTest, DisplaysFollowTheOrderTheyWereHandedIn)
{
    // Nothing is waited for between the three calls, so displays that overtook each other would
    // end up in the wrong order in the list.
    for (const char *call : {"K1AAA", "K1BBB", "K1CCC"})
        controller->displaySpotOnScreen(lookedUp(QString::fromLatin1(call)));
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 3; }));
    EXPECT_EQ(shown.at(0).spot->combinedCallsign, QStringLiteral("K1AAA"));
    EXPECT_EQ(shown.at(2).spot->combinedCallsign, QStringLiteral("K1CCC"));
}

// ---- A logged contact in the panel ----


QSORecord loggedContact(double latitude, double longitude)
{
    // A contact from the evening of a winter-time day: 18:30 UTC is 1:30 PM in New York at -0500.
    // The local times expected further down are all worked out from this start.
    auto qso = std::make_shared<QSOObject>();
    qso->setCall(QStringLiteral("K1ABC"));
    qso->setLatitude(latitude);
    qso->setLongitude(longitude);
    qso->setGrid(QStringLiteral("FN31pr"));
    qso->setBand_rx(QStringLiteral("20M"));
    qso->setMode(QStringLiteral("CW"));
    qso->setRx_frequency(14.025);
    qso->setQso_start(QDateTime(QDate(2024, 3, 1), QTime(18, 30), Qt::UTC));
    return qso;
}


TEST_F(LookupDisplayTest, ContactWithoutPositionIsShownAndStoredWithoutARequest)
{
    // One coordinate at zero is enough to count as no position: the geocoder isn't asked although
    // the longitude is 12.5. That longitude is still passed on as the position to log.
    const QSORecord qso = loggedContact(0.0, 12.5);
    controller->displayQSO(qso);
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(geoCoder.requests.isEmpty());
    EXPECT_TRUE(controller->localTime().isEmpty());
    const QList<FakeCompletionHost::Stored> stored = completion.storedSpots();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().display);
    // Sharing the record matters here, because the contact on the screen is the logged one and not
    // a new one made from it.
    EXPECT_EQ(stored.first().spot->spot_qso, qso) << "the contact itself, not a copy";
    EXPECT_EQ(stored.first().spot->origin, DXSpotObject::OriginLoggedContact);
    EXPECT_EQ(stored.first().spot->dxde, QStringLiteral("Log"));
    EXPECT_EQ(stored.first().spot->band_numeric, 12u);
    EXPECT_EQ(controller->text(Field::locatorTextField), QStringLiteral("Log G"));
    EXPECT_DOUBLE_EQ(controller->longitude_to_log(), 12.5);
}

TEST_F(LookupDisplayTest, GeocoderAnswerWithoutZoneEstimatesFromTheLongitudeCutTowardZero)
{
    struct Case
    {
        double longitude;
        QString text;
    };
    // Fifteen degrees make one hour. -75.5 gives -5.03, cut to -5, so 18:30 becomes 1:30 PM. -7.4
    // gives -0.49 and is cut to 0, where rounding down would give -1. 22.6 gives 1.51 and is cut
    // to 1, where rounding would give 2. The full stop at the end marks an estimate.
    for (const Case &test : {Case{-75.5, QStringLiteral("1:30 PM -0500.")}, Case{-7.4, QStringLiteral("6:30 PM +0000.")},
                             Case{22.6, QStringLiteral("7:30 PM +0100.")}}) {
        SCOPED_TRACE(test.longitude);
        // Emptied for each row so that first() means the request of this row.
        geoCoder.requests.clear();
        geoCoder.pending.clear();
        controller->displayQSO(loggedContact(40.0, test.longitude));
        ASSERT_EQ(geoCoder.requests.size(), 1);
        EXPECT_DOUBLE_EQ(geoCoder.requests.first().second, test.longitude);
        // The answer arrives on a foreign thread, as it may from a real service, so the time has
        // to appear by way of a wait and not straight after the call.
        std::thread answer([&] { geoCoder.pending.first()(GeoCoderAnswer{}); });
        answer.join();
        // This works for the second and third row because showing a contact clears the earlier
        // time; otherwise the old text would end the wait at once.
        ASSERT_TRUE(waitUntil([&] { return !controller->localTime().isEmpty(); }));
        EXPECT_EQ(controller->localTime(), test.text);
        EXPECT_FALSE(QFile::exists(completion.fullApplePlaceMarkPath(QStringLiteral("K1ABC"))))
            << "an estimate is not cached";
    }
}

TEST_F(LookupDisplayTest, PlacemarkWithZoneIsCachedAndUsedForSixtyDays)
{
    controller->displayQSO(loggedContact(41.7, -72.7));
    ASSERT_EQ(geoCoder.requests.size(), 1);
    Placemark placemark;
    placemark.locality = QStringLiteral("Hartford");
    placemark.timeZone = QStringLiteral("America/New_York");
    // No error and a place mark with a time zone: the time now comes from the zone, without the
    // full stop of an estimate, and the place mark is written to disk.
    geoCoder.pending.first()(GeoCoderAnswer{QString(), {placemark}});
    settle();
    EXPECT_EQ(controller->localTime(), QStringLiteral("1:30 PM -0500"));
    const QString path = completion.fullApplePlaceMarkPath(QStringLiteral("K1ABC"));
    ASSERT_TRUE(QFile::exists(path));

    struct Case
    {
        int ageDays;
        bool asks;
    };
    for (const Case &test : {Case{59, false}, Case{61, true}}) {
        SCOPED_TRACE(test.ageDays);
        QFile file(path);
        // ReadWrite is needed because the file time can only be set on an open file, and WriteOnly
        // would empty the cached place mark.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Backdates the file, since its modification time decides the age: 59 days is still used,
        // 61 days leads to a new request.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-test.ageDays),
                                     QFileDevice::FileModificationTime));
        file.close();
        geoCoder.requests.clear();
        controller->displayQSO(loggedContact(41.7, -72.7));
        settle();
        EXPECT_EQ(geoCoder.requests.size(), test.asks ? 1 : 0);
        // Nobody answers the new request of the 61-day row, so the field stays empty; the expired
        // place mark isn't shown in the meantime.
        EXPECT_EQ(controller->localTime(), test.asks ? QString() : QStringLiteral("1:30 PM -0500"));
    }
}

// The display of the contact puts "..." into the field before its own
// look-up; a time known at once (a geocoder without a service, a cached
// place mark) still ends up in the field.
TEST_F(LookupDisplayTest, ContactTimeKnownAtOnceIsNotHiddenByTheDisplaysPlaceholder)
{
    PlaceholderDisplayHost displayHost(*controller);
    controller->setStationDisplayHost(&displayHost);
    geoCoder.answerAtOnce = true;
    controller->displayQSO(loggedContact(41.7, -72.7));
    settle();
    ASSERT_EQ(shown.size(), 1);
    // -72.7 / 15 is -4.85, cut to -4, so the estimate is 2:30 PM with a full stop. It differs from
    // the zone's 1:30 PM, which lets the second half of the test tell a cached answer from a new
    // estimate.
    EXPECT_EQ(controller->localTime(), QStringLiteral("2:30 PM -0400."));

    Placemark placemark;
    placemark.timeZone = QStringLiteral("America/New_York");
    // Estimates aren't cached, so nothing has created the folder up to here.
    ASSERT_TRUE(QDir().mkpath(completion.placemarkFolder));
    ASSERT_TRUE(placemark.writeFile(completion.fullApplePlaceMarkPath(QStringLiteral("K1ABC"))));
    controller->displayQSO(loggedContact(41.7, -72.7));
    settle();
    ASSERT_EQ(shown.size(), 2);
    // The geocoder would still answer at once with an estimate, so this text can only come from
    // the cached place mark.
    EXPECT_EQ(controller->localTime(), QStringLiteral("1:30 PM -0500"));
    // Detached while the display host still exists, because it is local to this test and the
    // controller lives on until the fixture is torn down.
    controller->setStationDisplayHost(nullptr);
}

TEST_F(LookupDisplayTest, CorruptPlacemarkFileIsTreatedAsMissingAndErrorsShowNoTime)
{
    const QString path = completion.fullApplePlaceMarkPath(QStringLiteral("K1ABC"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an archive");
    file.close();
    controller->displayQSO(loggedContact(41.7, -72.7));
    // The file exists, so a request being made shows that unreadable content is passed over like a
    // missing file.
    ASSERT_EQ(geoCoder.requests.size(), 1);
    // An answer with an error text is not the same as an empty one: the empty answer leads to an
    // estimate from the longitude, this one leaves the field blank.
    geoCoder.pending.first()(GeoCoderAnswer{QStringLiteral("network down"), {}});
    settle();
    EXPECT_TRUE(controller->localTime().isEmpty());
}

TEST_F(LookupDisplayTest, ImmediateDisplayFillsTheFieldsAndNothingElse)
{
    const QSORecord qso = loggedContact(41.7, -72.7);
    qso->setFirst_name(QStringLiteral("Ann"));
    qso->setExt_val_3(QStringLiteral("CT"));
    qso->setComments(QStringLiteral("nice"));
    set(Field::utcEndTextField, QStringLiteral("left over"));
    // Takes the contact by reference and fills the fields before it returns, so the checks follow
    // without a wait.
    controller->displayQSOImmediate(*qso);
    EXPECT_EQ(controller->text(Field::callSignTextField), QStringLiteral("K1ABC"));
    EXPECT_EQ(controller->text(Field::firstNameTextField), QStringLiteral("Ann"));
    // The postal state of the panel is kept in the record's ext_val_3.
    EXPECT_EQ(controller->text(Field::postalStateTextField), QStringLiteral("CT"));
    EXPECT_EQ(controller->text(Field::notesTextField), QStringLiteral("nice"));
    EXPECT_EQ(controller->text(Field::bandTextField), QStringLiteral("20M"));
    EXPECT_FALSE(controller->text(Field::utcTextField).isEmpty());
    EXPECT_TRUE(controller->text(Field::utcEndTextField).isEmpty()) << "no end time: the cleared field";
    EXPECT_EQ(controller->latitude_to_log(), 0.0);
    // Drained before checking that nothing happened; otherwise a display or a stored spot still
    // waiting in the queue would go unnoticed.
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_TRUE(completion.storedSpots().isEmpty());
    EXPECT_TRUE(shown.isEmpty());
}

} // namespace
