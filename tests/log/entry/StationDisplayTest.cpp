// The panel stage of the station display: a spot, its contact and the log's
// statuses in; texts, colours, fonts and tooltips of the panel on screen out.

#include "tests/log/entry/EntryTestSupport.h"

#include "log/entry/DuplicateLight.h"
#include "log/entry/EntryPanelView.h"
#include "log/entry/StationDisplay.h"
#include "log/entry/StationDisplayHost.h"
#include "records/DXSpotObject.h"
#include "tests/log/entry/FakeCompletionHost.h"
#include "tests/support/LogCapture.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using Field = EntryField;
using Switch = EntryPanelSettings::Switch;
using Status = LookupController::StationStatus;

// Distinct colours, a VUCC table the test fills (or holds busy), the
// summit and park lists, and a record of what is handed on.
class FakeDisplayHost : public StationDisplayHost
{
public:
    QColor unConfirmedColor() const override { return QColor(200, 0, 0); }
    QColor workedColor() const override { return QColor(0, 0, 200); }
    QColor confirmedColor() const override { return QColor(0, 150, 0); }
    QColor tableGreySelected() const override { return QColor(120, 120, 120); }
    QColor tableBlack() const override { return QColor(1, 1, 1); }
    bool vuccOnly() const override { return vucc; }
    // Two kinds of "nothing" must be kept apart. False means the table is busy and the entry is
    // left alone; true with an empty entry means the table was read and does not hold the square.
    bool tryVuccSquare(const QString &square, std::optional<VuccSquareAward> *entry) override
    {
        if (vuccBusy)
            return false;
        *entry = squares.contains(square) ? std::optional(squares.value(square)) : std::nullopt;
        return true;
    }
    std::optional<QString> summitName(const QString &code) override
    {
        return code == QLatin1String("W7A/AE-001") ? std::optional(QStringLiteral("Humphreys Peak")) : std::nullopt;
    }
    // Knows a single park; any other reference gives no answer. Its grid has six characters, so it
    // can be told apart from a grid a test puts into the contact.
    std::optional<ParkAnswer> park(const QString &reference) override
    {
        if (reference != QLatin1String("K-0039"))
            return std::nullopt;
        return ParkAnswer{QStringLiteral("Acadia National Park"), QStringLiteral("ME"), QStringLiteral("FN54ii"), true};
    }
    // Only USB is mapped. Other modes come back unchanged, which lets a test see whether a mapping
    // took place.
    QString mappedModeForString(const QString &mode) const override
    {
        return mode == QLatin1String("USB") ? QStringLiteral("SSB") : mode;
    }
    void displayCompass(double bearing, double, double distance, const QString &call) override
    {
        // Bearing and distance are written with one decimal, so comparisons do not depend on the
        // last digits of the calculation.
        compass.append(QStringLiteral("%1 %2 %3").arg(bearing, 0, 'f', 1).arg(distance, 0, 'f', 1).arg(call));
    }
    // Alarms, panels and after-lookup alarms share one list, so a test can check their order as
    // well as their presence.
    void checkSpotAlarms(const DXSpotObject &spot) override { handedOn.append(QStringLiteral("alarms ") + spot.combinedCallsign); }
    void checkAlarmsAfterLookupSpot(const DXSpotObject &spot, const Status &) override
    {
        handedOn.append(QStringLiteral("after-lookup alarms ") + spot.combinedCallsign);
    }
    void showSpotAllPanels(const DXSpotObject &spot) override { handedOn.append(QStringLiteral("panels ") + spot.combinedCallsign); }
    void showQslPicForCall(const QString &base, const QString &combined, const QString &caption, const QString &url,
                           const QString &country, bool allowCache) override
    {
        // All arguments are joined into one text, with an empty one showing as two bars in a row.
        // The last part tells whether a cached picture was allowed.
        pictures.append(QStringList{base, combined, caption, url, country, allowCache ? "cache" : "no cache"}.join('|'));
    }

    bool vucc = false;
    bool vuccBusy = false;
    QHash<QString, VuccSquareAward> squares;
    QStringList compass, handedOn, pictures;
};

// Shows contacts through the panel stage on a real panel view. Most tests build the log's statuses
// by hand, so that one status can be checked without filling a log first.
class StationDisplayTest : public EntryPanelFixture
{
protected:
    void SetUp() override
    {
        EntryPanelFixture::SetUp();
        // The base fixture's controller is replaced by one that also gets the completion host. The
        // old one is destroyed first, so two controllers do not work on the same store and
        // settings.
        controller.reset();
        controller = std::make_unique<LookupController>(LookupController::Services{
            &host, store.get(), settings.get(), &uploads, &broadcaster, nullptr, &completion, nullptr});
        controller->awakeFromNib(QStringLiteral("test"));
        QObject::connect(controller.get(), &LookupController::logItFinished,
                         [this](bool written, const QSORecord &) { finished.append(written); });
        // Connected before the view is made and before anything is displayed, so no display can
        // take place without it.
        controller->setStationDisplayHost(&displayHost);
        view = std::make_unique<EntryPanelView>(controller.get(), settings.get());
    }
    void TearDown() override
    {
        // The view was built on the controller's plain pointer, so it has to go before the base
        // tear-down.
        view.reset();
        EntryPanelFixture::TearDown();
    }

    // One display of the contact through the panel stage.
    void show(const QSORecord &qso, const Status &status, DXSpotObject spot = DXSpotObject())
    {
        // A test that has no interest in the spot leaves it out; it then gets the contact's call.
        if (spot.combinedCallsign.isEmpty())
            spot.loadSpotWithCall(qso->call());
        StationDisplay(*controller, displayHost, *settings, &completion).show(spot, qso, status);
        // The spot was passed by value, so what the stage wrote into it would be lost to the
        // caller. Tests read results such as the time offset from this copy.
        shownSpot = spot;
    }
    QLineEdit *edit(Field field) const { return view->lineEdit(field); }
    // Reads the colour from the palette of the line edit itself, so what is checked is what the
    // panel shows and not only what the controller holds.
    QColor colour(Field field) const { return edit(field)->palette().color(QPalette::Text); }

    static QSORecord contact(const QString &call)
    {
        auto qso = std::make_shared<QSOObject>();
        qso->setCall(call);
        qso->setDxcc_id(291);
        qso->setDxcc_country(QStringLiteral("UNITED STATES"));
        return qso;
    }

    FakeCompletionHost completion;
    FakeDisplayHost displayHost;
    std::unique_ptr<EntryPanelView> view;
    DXSpotObject shownSpot;
};


// A worked call colours the call on both tabs, starts the flashing light and writes one line that
// serves as status and as tooltip. A new call then undoes the colour, the light and the tooltip.
TEST_F(StationDisplayTest, WorkedCallShowsItsColourARedFlashingLightAndTheEarlierContact)
{
    auto latest = contact(QStringLiteral("N0CALL"));
    latest->setQso_start(QDateTime(QDate(2023, 5, 1), QTime(23, 30), Qt::UTC));
    latest->setBand_rx(QStringLiteral("20M"));
    latest->setMode(QStringLiteral("CW"));
    Status status;
    status.call = 1;
    // Date, band and mode of the line come from this earlier contact, while the 3 in brackets is
    // the number of entries for the base call.
    status.duplicateQSO = latest;
    status.baseCallEntries = 3;
    DXSpotObject spot;
    spot.loadSpotWithCall(QStringLiteral("N0CALL"));
    spot.bandWorkedMap = 1;
    show(contact(QStringLiteral("N0CALL")), status, spot);

    const QString line = QStringLiteral("N0CALL Worked 2023-05-01 on 20M CW (3)");
    EXPECT_EQ(edit(Field::callSignTextField)->text(), QStringLiteral("N0CALL"));
    EXPECT_EQ(colour(Field::callSignTextField), displayHost.workedColor());
    EXPECT_EQ(colour(Field::contestCallSignTextField), displayHost.workedColor());
    EXPECT_EQ(controller->mainStatus(), line);
    EXPECT_EQ(view->dupButton()->toolTip(), line);
    EXPECT_TRUE(controller->duplicateLightOn());
    EXPECT_EQ(DuplicateLight::Bulb(controller->duplicateBulb()), DuplicateLight::Bulb::red);
    ASSERT_TRUE(controller->duplicateLight()->duplicateTimer());
    // The one-second tick is called by hand, so the change from red to gray and back is checked
    // without waiting.
    controller->oneSecondTimer();
    EXPECT_EQ(DuplicateLight::Bulb(controller->duplicateBulb()), DuplicateLight::Bulb::gray);
    controller->oneSecondTimer();
    EXPECT_EQ(DuplicateLight::Bulb(controller->duplicateBulb()), DuplicateLight::Bulb::red);

    // Never worked: the unworked colour, a dark light, the status line kept.
    show(contact(QStringLiteral("K9NEW")), Status());
    EXPECT_EQ(colour(Field::callSignTextField), displayHost.unConfirmedColor());
    EXPECT_FALSE(controller->duplicateLightOn());
    EXPECT_EQ(controller->mainStatus(), line);
    EXPECT_EQ(view->dupButton()->toolTip(), QStringLiteral("If flashing, click to display previous QSO's in the Log Panel"));
}

// An entity number of 0 overrides the colours that the statuses would give, on both tabs.
TEST_F(StationDisplayTest, StationWithoutEntityIsGreyedAndSerialFollowsTheLeadingZerosBox)
{
    auto qso = contact(QStringLiteral("K1ABC"));
    // Replaces the 291 set by contact(). Everything else about the contact stays ordinary, so the
    // grey can only come from the number.
    qso->setDxcc_id(0);
    qso->setMode(QStringLiteral("CW"));
    qso->setBand_rx(QStringLiteral("20M"));
    qso->setStx_numeric(7);
    Status status;
    // Status 2 would otherwise bring another colour to these fields, so dark grey shows that the
    // entity check wins.
    status.mode = status.band = status.dxcc = 2;
    settings->setOn(Switch::leadingZerosButton, true);
    show(qso, status);
    for (Field field : {Field::modeTextField, Field::contestModeTextField, Field::bandTextField,
                        Field::contestBandTextField, Field::dxccTextField, Field::contestDXCCNameTextField,
                        Field::dxccNumericTextField, Field::contestDXCCNumericTextField})
        EXPECT_EQ(colour(field), QColor(Qt::darkGray)) << qPrintable(entryFieldName(field));
    EXPECT_EQ(edit(Field::dxccNumericTextField)->text(), QStringLiteral("0"));
    // With the box on, the serial 7 is padded to three digits; with it off, the same number is
    // shown as it is.
    EXPECT_EQ(edit(Field::contestStxTextField)->text(), QStringLiteral("007"));

    settings->setOn(Switch::leadingZerosButton, false);
    show(qso, status);
    EXPECT_EQ(edit(Field::contestStxTextField)->text(), QStringLiteral("7"));
}

// A mode changed by the mapping is marked by its font on the DX tab only; the contest tab shows it
// without italics.
TEST_F(StationDisplayTest, MappedModeIsBoldItalicOnTheDXTabAndASpotSourceKeepsItsOwnMode)
{
    auto qso = contact(QStringLiteral("K1ABC"));
    // USB becomes SSB through the host's mapping, and this difference is what triggers the bold
    // italic font.
    qso->setMode(QStringLiteral("USB"));
    Status status;
    status.mode = 1;
    show(qso, status);
    EXPECT_EQ(edit(Field::modeTextField)->text(), QStringLiteral("SSB"));
    const QFont dxFont = edit(Field::modeTextField)->font();
    EXPECT_TRUE(dxFont.bold() && dxFont.italic());
    EXPECT_EQ(dxFont.pointSize(), 14);
    EXPECT_FALSE(edit(Field::contestModeTextField)->font().italic());
    EXPECT_EQ(colour(Field::modeTextField), displayHost.workedColor());

    DXSpotObject wsjtx;
    wsjtx.loadSpotWithCall(QStringLiteral("K1ABC"));
    // For this origin the spot's own FT8 is shown, although the contact still says USB. As nothing
    // was mapped, the font goes back to upright.
    wsjtx.origin = DXSpotObject::OriginWSJTX;
    wsjtx.mode = QStringLiteral("FT8");
    show(qso, status, wsjtx);
    EXPECT_EQ(edit(Field::modeTextField)->text(), QStringLiteral("FT8"));
    EXPECT_FALSE(edit(Field::modeTextField)->font().italic());
}

// From 0,0 to 0,90 the path follows the equator for a quarter of the globe: 6371 km times pi/2 is
// 10007.5 km. The way there is 90°, the long path 90 + 180 = 270°, and the bearing from the far
// end back is 270° too.
TEST_F(StationDisplayTest, BearingLineAndCompassFromTheOwnPositionToThePositionToLog)
{
    completion.stationLat = 0.0;
    completion.stationLon = 0.0;
    controller->setPositionToLog(0.0, 90.0);
    show(contact(QStringLiteral("K1ABC")), Status());
    EXPECT_EQ(edit(Field::bearingDisplayTextField)->text(), QStringLiteral("90.0°/270.0°/270.0° 10007.5 km"));
    EXPECT_EQ(edit(Field::bearingDisplayTextField)->toolTip(), QStringLiteral("Bearing to/long path/bearing from, distance"));
    EXPECT_EQ(displayHost.compass, QStringList{QStringLiteral("90.0 10007.5 K1ABC")});
}

TEST_F(StationDisplayTest, GridTooltipsFromTheVuccTableWithoutEverWaitingForIt)
{
    settings->setOn(Switch::leadingZerosButton, false);
    set(Field::gridTextField, QString());
    auto shortGrid = contact(QStringLiteral("K1ABC"));
    // Three characters do not make a square. Neither tab shows the text, and the tooltip set on
    // the next line must be gone after the display.
    shortGrid->setGrid(QStringLiteral("FN4"));
    // Put in so that an empty tooltip afterwards proves clearing, and not merely that none had
    // been set.
    controller->setFieldToolTip(Field::gridTextField, QStringLiteral("earlier"));
    show(shortGrid, Status());
    EXPECT_TRUE(edit(Field::gridTextField)->text().isEmpty());
    EXPECT_TRUE(edit(Field::contestGridTextField)->text().isEmpty());
    EXPECT_TRUE(edit(Field::gridTextField)->toolTip().isEmpty());

    auto qso = contact(QStringLiteral("K1ABC"));
    qso->setGrid(QStringLiteral("FN42aa"));
    // The fake table is still empty here, so FN42 is found to be unworked. The tooltip names the
    // square by the first four characters of FN42aa.
    displayHost.vucc = true;
    show(qso, Status());
    EXPECT_EQ(edit(Field::gridTextField)->text(), QStringLiteral("FN42aa"));
    EXPECT_EQ(edit(Field::contestGridTextField)->toolTip(), QStringLiteral("FN42 not worked on any VUCC band"));
    EXPECT_EQ(colour(Field::gridTextField), displayHost.unConfirmedColor());

    Status worked;
    worked.grid = 2;
    // With VUCC-only off, a square that is in the table still gets its tooltip, with worked and
    // confirmed bands on separate lines.
    displayHost.vucc = false;
    displayHost.squares.insert(QStringLiteral("FN42"), VuccSquareAward{3, 1, QStringLiteral("6M 2M"), QStringLiteral("6M")});
    show(qso, worked);
    EXPECT_EQ(edit(Field::gridTextField)->toolTip(), QStringLiteral("FN42 worked on 6M 2M\nconfirmed on 6M"));

    // The table busy elsewhere: the line, and the tooltips as they were.
    displayHost.vuccBusy = true;
    // Must exist before the display, as the message is written while the table is being asked for.
    LogCapture log;
    auto other = contact(QStringLiteral("K1ABC"));
    other->setGrid(QStringLiteral("FN31pr"));
    show(other, worked);
    EXPECT_TRUE(log.contains(QStringLiteral("displaySpotOnScreen:vucc_lock timeout")));
    EXPECT_EQ(edit(Field::gridTextField)->text(), QStringLiteral("FN31pr"));
    // The text has moved on to FN31pr while the tooltip still speaks of FN42: a busy table is
    // skipped and the old tooltip stays, so the panel does not wait.
    EXPECT_EQ(edit(Field::gridTextField)->toolTip(), QStringLiteral("FN42 worked on 6M 2M\nconfirmed on 6M"));
}

// A grid square from an entity's or a prefix's centre is shown as a guess but
// never stored; one a callbook or the operator gave is stored as given.
TEST_F(StationDisplayTest, AGuessedGridIsShownButNotStored)
{
    // A null typedGrid means that the operator does not touch the field in that round.
    const struct
    {
        int locator;
        const char *typedGrid;
        const char *stored;
    } cases[] = {
        {2, nullptr, ""},           // the entity's centre
        {5, nullptr, ""},           // "Call.be": the prefix area's centre
        {12, nullptr, "DK48ms"},    // a callbook's grid element
        {5, "DK48ms", "DK48ms"},    // the operator typed it in
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locator);
        // Each round starts with empty fields, so a grid left from the round before cannot pass
        // for a typed one.
        controller->clearLogFields();
        auto qso = contact(QStringLiteral("XE1AB"));
        qso->setGrid(QStringLiteral("DK48ms"));
        DXSpotObject spot;
        spot.loadSpotWithCall(QStringLiteral("XE1AB"));
        spot.locator = qint16(c.locator);
        show(qso, Status(), spot);
        // Every source shows the grid on the panel; the difference appears only in the stored row.
        EXPECT_EQ(edit(Field::gridTextField)->text(), QStringLiteral("DK48ms"));
        // The typed text is the same as the one already shown. What turns the guess into a value
        // to store is therefore the operator's edit and not a change of text.
        if (c.typedGrid) {
            set(Field::gridTextField, QString::fromLatin1(c.typedGrid));
            controller->controlTextDidEndEditing(Field::gridTextField, LookupController::tabMovement);
        }
        ASSERT_TRUE(logIt());
        // Each round adds a row, so the last entry of the column belongs to this one.
        EXPECT_EQ(column(QStringLiteral("grid")).last(), QString::fromLatin1(c.stored));
    }
}

// A looked-up contact's band (from an earlier frequency) gives way to the
// band of the frequency the panel shows.
TEST_F(StationDisplayTest, TheBandShownIsTheBandOfTheFrequencyShown)
{
    auto qso = contact(QStringLiteral("DL1ABC"));
    // Contradicts the 7.025 MHz set on the panel on purpose: 40M is expected on both tabs, so the
    // contact's band must lose.
    qso->setBand_rx(QStringLiteral("20M"));
    qso->setMode(QStringLiteral("RTTY"));
    set(Field::megahertzTextField, QStringLiteral("7.025"));
    show(qso, Status());
    EXPECT_EQ(edit(Field::bandTextField)->text(), QStringLiteral("40M"));
    EXPECT_EQ(edit(Field::contestBandTextField)->text(), QStringLiteral("40M"));
}

// Covers zones, references, email and picture in one display, since they all come from the same
// contact.
TEST_F(StationDisplayTest, AwardFieldsTakeTheirStatusReferenceNamesAndHints)
{
    auto qso = contact(QStringLiteral("K1ABC"));
    // Both zone statuses are set to 2 below, yet the colours differ: the CQ value lists two zones
    // and is shown grey, while the single ITU zone takes the confirmed colour.
    qso->setCq_zone(QStringLiteral("4,5"));
    qso->setItu(QStringLiteral("8"));
    qso->setSota(QString());
    qso->setPota(QStringLiteral("K-0039"));
    // A grid of its own, so that the later FN54ii shows the park's position replacing it and not
    // just filling a gap.
    qso->setGrid(QStringLiteral("FN43"));
    qso->setEmail(QStringLiteral("k1abc@example.org"));
    Status status;
    status.cqzone = 2;
    status.itu = 2;
    show(qso, status);
    EXPECT_EQ(colour(Field::cqTextField), displayHost.tableGreySelected());
    EXPECT_EQ(colour(Field::ituTextField), displayHost.confirmedColor());
    EXPECT_EQ(edit(Field::sotaTextField)->toolTip(),
              QStringLiteral("Enter SOTA code and press return to look up grid square"));
    EXPECT_EQ(edit(Field::contestSotaTextField)->toolTip(),
              QStringLiteral("Enter SOTA code and press return to look up grid square"));
    // A placed park moves the grid the grid step wrote.
    EXPECT_EQ(edit(Field::potaTextField)->toolTip(), QStringLiteral("Acadia National Park, ME"));
    EXPECT_EQ(edit(Field::gridTextField)->text(), QStringLiteral("FN54ii"));
    EXPECT_EQ(edit(Field::contestStateTextField)->text(), QStringLiteral("ME"));
    EXPECT_EQ(colour(Field::emailTextField), displayHost.linksColor());
    // The caption has the country in ordinary capitals while the country argument keeps the
    // contact's spelling. The empty part between the bars is the picture address.
    EXPECT_EQ(displayHost.pictures,
              QStringList{QStringLiteral("K1ABC|K1ABC|K1ABC - United States||UNITED STATES|cache")});
}

// First a cluster spot with a position and a known offset, then a plain lookup of the same call
// with neither.
TEST_F(StationDisplayTest, SpotterTimeOffsetAndAlarmsFollowTheSpotsOrigin)
{
    // The offset of 540 minutes, nine hours ahead, is what the spot must carry after the display.
    completion.addStation(completion.exact, QStringLiteral("JA1AAA"), 35.0, 139.0, 540);
    DXSpotObject spot;
    spot.loadSpotWithCall(QStringLiteral("JA1AAA"));
    spot.origin = DXSpotObject::OriginTelnet;
    // Blanks and a tab surround the spotter's call. The button shows it trimmed, whereas the
    // tooltip keeps the raw text, which explains its odd spacing.
    spot.dxde = QStringLiteral("  W3LPL\t");
    spot.reportingCountry = QStringLiteral("United States");
    spot.reportersDistanceFromMe = 100.0;
    // This position source is shown as "Country". Having a source also lets the time offset be
    // asked for, unlike the lookup below, which sets none.
    spot.locator = 2;
    spot.latitude = 35.0;
    spot.longitude = 139.0;
    // The choice stays set for the second display too, so the lookup's lack of alarms is not due
    // to a changed setting.
    settings->setIndex(EntryPanelSettings::Popup::alarmTypeTwo, 1);
    show(contact(QStringLiteral("JA1AAA")), Status(), spot);
    EXPECT_EQ(edit(Field::dxdeButton)->text(), QStringLiteral("W3LPL"));
    EXPECT_EQ(edit(Field::dxdeButton)->toolTip(),
              QStringLiteral("Lookup DX de Spotter   W3LPL\t in United States, 100.0 km away"));
    EXPECT_EQ(edit(Field::locatorTextField)->text(), QStringLiteral("Country"));
    EXPECT_EQ(shownSpot.minutesFromGMT, 540);
    // The order counts: alarms on the spot itself, then the panels, and last the alarms that need
    // the lookup's result.
    EXPECT_EQ(displayHost.handedOn, (QStringList{QStringLiteral("alarms JA1AAA"), QStringLiteral("panels JA1AAA"),
                                                 QStringLiteral("after-lookup alarms JA1AAA")}));

    // A station without a position source never asks for an offset; a panel
    // lookup raises no alarm unless asked and never takes a cached picture.
    completion.asked.clear();
    displayHost.handedOn.clear();
    displayHost.pictures.clear();
    DXSpotObject lookup;
    lookup.loadSpotWithCall(QStringLiteral("JA1AAA"));
    lookup.origin = DXSpotObject::OriginLookup;
    show(contact(QStringLiteral("JA1AAA")), Status(), lookup);
    EXPECT_FALSE(completion.asked.contains(QStringLiteral("exact:JA1AAA")));
    EXPECT_EQ(shownSpot.minutesFromGMT, DXSpotObject::unknownTimeOffset);
    EXPECT_EQ(displayHost.handedOn, QStringList{QStringLiteral("panels JA1AAA")});
    ASSERT_EQ(displayHost.pictures.size(), 1);
    EXPECT_TRUE(displayHost.pictures.first().endsWith(QLatin1String("|no cache")));
}

// The whole way, without statuses made by hand: contacts are logged first, and the display has to
// find them in the log.
TEST_F(StationDisplayTest, LookedUpStationReachesThePanelThroughTheLogsStatuses)
{
    // Two contacts go under N0CALL and the third under N0CALL/P. The expected count of 3 shows
    // that the portable call counts towards the base call.
    for (int round = 0; round < 3; ++round) {
        controller->clearLogFields();
        set(Field::callSignTextField, round == 2 ? QStringLiteral("N0CALL/P") : QStringLiteral("N0CALL"));
        set(Field::bandTextField, QStringLiteral("20M"));
        set(Field::megahertzTextField, QStringLiteral("14.025"));
        set(Field::modeTextField, QStringLiteral("CW"));
        ASSERT_TRUE(logIt());
    }
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(QStringLiteral("N0CALL"));
    spot->spot_qso = contact(QStringLiteral("N0CALL"));
    spot->spot_qso->setBand_rx(QStringLiteral("20M"));
    controller->displaySpotOnScreen(spot);
    // The statuses are read from the log before the panel is written, so the result is waited for
    // and not expected at once.
    ASSERT_TRUE(waitUntil([&] { return !controller->mainStatus().isEmpty(); }));
    EXPECT_TRUE(controller->mainStatus().startsWith(QLatin1String("N0CALL Worked "))) << qPrintable(controller->mainStatus());
    // The date in the middle of the line is the day the test runs, so only the text before and
    // after it is compared.
    EXPECT_TRUE(controller->mainStatus().endsWith(QLatin1String(" on 20M CW (3)"))) << qPrintable(controller->mainStatus());
    EXPECT_EQ(colour(Field::callSignTextField), displayHost.workedColor());
    EXPECT_TRUE(controller->duplicateLightOn());
}

// This line is shorter than the one of a full display: whole degrees, the direct and the long
// path, and no bearing from the far end.
TEST_F(StationDisplayTest, TypedGridPlacesTheStationWithAWholeDegreeBearingLine)
{
    completion.stationLat = 0.0;
    completion.stationLon = 0.0;
    set(Field::callSignTextField, QStringLiteral("K1ABC"));
    set(Field::megahertzTextField, QStringLiteral("14.025"));
    set(Field::bandTextField, QStringLiteral("20M"));
    // As on the equator above, 0,0 to 0,90 gives 90° and 10007.5 km. The 45,10 passed below would
    // give other figures, so a mix-up would show.
    controller->setPositionToLog(0.0, 90.0);
    // The arguments place the spot on the maps; the bearing is the position to log's.
    controller->updateDisplayLat(45.0, 10.0, QStringLiteral("JN45"), 8);
    EXPECT_EQ(controller->text(Field::bearingDisplayTextField), QStringLiteral("90°/270° 10007.5 km"));
    // The spot handed to the panels carries the call typed in the panel, as no call is passed in.
    EXPECT_EQ(displayHost.handedOn, QStringList{QStringLiteral("panels K1ABC")});
    EXPECT_EQ(displayHost.compass, QStringList{QStringLiteral("90.0 10007.5 K1ABC")});
}

// 95 lies beyond the latitude limit of 90 and -181 beyond the longitude limit of -180. The pair
// 0,0 is in range but counts as no position.
TEST_F(StationDisplayTest, PositionsOutOfRangeOrAtZeroAskForNoTimeOffset)
{
    for (const auto &[latitude, longitude] : {std::pair{95.0, 10.0}, std::pair{10.0, -181.0}, std::pair{0.0, 0.0}}) {
        // Emptied per round, so that a request made for one position cannot be blamed on the next.
        completion.asked.clear();
        DXSpotObject spot;
        spot.loadSpotWithCall(QStringLiteral("JA1AAA"));
        // A source is set because a spot without one asks for no offset anyway; only the position
        // is left as the reason.
        spot.locator = 8;
        spot.latitude = latitude;
        spot.longitude = longitude;
        show(contact(QStringLiteral("JA1AAA")), Status(), spot);
        EXPECT_FALSE(completion.asked.contains(QStringLiteral("exact:JA1AAA"))) << latitude << " " << longitude;
    }
}

} // namespace
