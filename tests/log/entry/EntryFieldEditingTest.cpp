/*
 * Drives the entry panel with simulated typing, Return, Tab and clicks, and checks what reaches
 * the controller, the settings, the fake host and the twin field on the other tab. An edit goes
 * from the view to the controller, which stores it, asks the host or changes further fields, and
 * the view then shows the result. The controller holds a new text at once while a line edit may
 * still be fading to it, so tests read the controller for the value and wait for TextFade before
 * reading the widget. The preference tests add an EntryPanelPrefsPage on the same controller and
 * settings.
 */
#include "tests/log/entry/EntryTestSupport.h"

#include "core/GridSquare.h"
#include "log/entry/EntryPanelPrefsPage.h"
#include "log/entry/EntryPanelView.h"
#include "log/entry/TextFade.h"

#include "platform/Preferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <functional>

using Field = EntryField;

namespace {

class EntryFieldEditingTest : public EntryPanelFixture
{
protected:
    void SetUp() override
    {
        EntryPanelFixture::SetUp();
        // The controller is woken before the view is built on it, so the view starts from a
        // controller that is already set up.
        controller->awakeFromNib(QStringLiteral("1.0"));
        view = std::make_unique<EntryPanelView>(controller.get(), settings.get());
        view->show();
        // Qt gives keyboard focus only within the active window, and the tests depend on fields
        // gaining and losing focus.
        QApplication::setActiveWindow(view.get());
    }
    void TearDown() override
    {
        // The view holds plain pointers to the controller and settings, so it must go before the
        // base fixture tears down.
        view.reset();
        EntryPanelFixture::TearDown();
    }
    QLineEdit *edit(Field field) const { return view->lineEdit(field); }
    // Types into the field and ends the edit with Return.
    void typeAndReturn(Field field, const QString &text)
    {
        // Keys are inserted into whatever the field already holds, which is why tests clear a
        // field before typing a second value into it.
        edit(field)->setFocus();
        QTest::keyClicks(edit(field), text);
        QTest::keyClick(edit(field), Qt::Key_Return);
    }

    std::unique_ptr<EntryPanelView> view;
};

TEST_F(EntryFieldEditingTest, ReportIsRememberedForTheModesKindAndCopiedToTheOtherTab)
{
    controller->setLogMode(QStringLiteral("CW"));
    typeAndReturn(Field::rstsTextField, QStringLiteral("5NN"));
    // The key follows the kind of mode: a report sent in CW goes under the cw key, one sent in SSB
    // under the ssb key, and neither overwrites the other.
    EXPECT_EQ(settings->reportDefault(QStringLiteral("persistant_fields_cw_rst_sent")), QStringLiteral("5NN"));
    EXPECT_EQ(edit(Field::contestRstsTextField)->text(), QStringLiteral("5NN"));
    // An edit finished with Return leaves the reports unfrozen, so a later mode change may still
    // rewrite them.
    EXPECT_FALSE(controller->rstFrozen());

    controller->setLogMode(QStringLiteral("SSB"));
    edit(Field::rstsTextField)->clear();
    typeAndReturn(Field::rstsTextField, QStringLiteral("59"));
    EXPECT_EQ(settings->reportDefault(QStringLiteral("persistant_fields_ssb_rst_sent")), QStringLiteral("59"));
    EXPECT_EQ(settings->reportDefault(QStringLiteral("persistant_fields_cw_rst_sent")), QStringLiteral("5NN"));

    // Typed on the contest tab this time: power is copied from there to the DX tab and stored,
    // just as reports travel the other way.
    typeAndReturn(Field::contestPowTextField, QStringLiteral("100"));
    EXPECT_EQ(edit(Field::powTextField)->text(), QStringLiteral("100"));
    EXPECT_EQ(settings->text(EntryPanelSettings::Text::power), QStringLiteral("100"));
}

TEST_F(EntryFieldEditingTest, ContestCallIsLookedUpWhenLeftWithTabNotByAClickElsewhere)
{
    view->dxContestTabView()->setCurrentIndex(1);
    QLineEdit *call = edit(Field::contestCallSignTextField);
    call->setFocus();
    QTest::keyClicks(call, QStringLiteral("k1abc"));
    EXPECT_EQ(call->text(), QStringLiteral("K1ABC"));
    // The focus reason stands in for a mouse click. Whether the call is looked up depends on how
    // the field was left, not merely on the edit ending.
    edit(Field::contestNotesTextField)->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(host.lookedUp.isEmpty()) << "a click elsewhere does not look up";

    call->setFocus();
    // The field still holds K1ABC, so one more letter makes K1ABCD. The single lookup afterwards
    // shows that the earlier exit left nothing pending.
    QTest::keyClicks(call, QStringLiteral("d"));
    QTest::keyClick(call, Qt::Key_Tab);
    EXPECT_FALSE(call->hasFocus());
    EXPECT_EQ(host.lookedUp, QStringList{"K1ABCD"});
}

TEST_F(EntryFieldEditingTest, ReceivedExchangeIsUpperCasedIntoThePopUpsField)
{
    view->dxContestTabView()->setCurrentIndex(1);
    auto *map = view->findChild<QComboBox *>(QStringLiteral("mapExchangePopup"));
    ASSERT_TRUE(map);
    // The pop-up's item picks the field that receives the exchange: "State" sends it to
    // contestStateTextField.
    map->setCurrentText(QStringLiteral("State"));
    edit(Field::contestSrxStringTextField)->setFocus();
    // No Return or Tab follows, so the copy has to happen while the text is being typed.
    QTest::keyClicks(edit(Field::contestSrxStringTextField), QStringLiteral("ma"));
    EXPECT_EQ(edit(Field::contestSrxStringTextField)->text(), QStringLiteral("MA"));
    EXPECT_EQ(edit(Field::contestStateTextField)->text(), QStringLiteral("MA"));
}

TEST_F(EntryFieldEditingTest, GridIsCopiedAsTypedAndPlacesTheStationFromItsUpperCase)
{
    typeAndReturn(Field::gridTextField, QStringLiteral("fn42aa"));
    EXPECT_EQ(edit(Field::contestGridTextField)->text(), QStringLiteral("fn42aa"));
    double latitude = 0, longitude = 0;
    // Grid2LatLon takes the longitude pointer before the latitude one; swapping them would still
    // compile, as both are doubles. The fields keep "fn42aa" as typed, yet the position must equal
    // that of "FN42AA".
    ASSERT_TRUE(Grid2LatLon(QStringLiteral("FN42AA"), &longitude, &latitude));
    EXPECT_DOUBLE_EQ(controller->latitude_to_log(), latitude);
    EXPECT_DOUBLE_EQ(controller->longitude_to_log(), longitude);
    EXPECT_EQ(controller->text(Field::locatorTextField), QStringLiteral("Grid"));

    edit(Field::gridTextField)->clear();
    // A grid with "#" in it beeps once, and the position found from FN42AA stays in place.
    typeAndReturn(Field::gridTextField, QStringLiteral("F#42"));
    EXPECT_EQ(host.beeps, 1);
    EXPECT_DOUBLE_EQ(controller->latitude_to_log(), latitude) << "an invalid grid moves nothing";
}

// The locator field fades out, takes the position's source and fades in; it
// ends at full opacity with the last text, a later change replacing an earlier one.
TEST_F(EntryFieldEditingTest, TheLocatorFadesToThePositionsSource)
{
    QLineEdit *locator = edit(Field::locatorTextField);
    controller->setText(Field::locatorTextField, QStringLiteral("Country"));
    typeAndReturn(Field::gridTextField, QStringLiteral("FN42"));
    // During the fade the two sides differ: the widget still shows "Country" while the controller
    // already answers "Grid".
    EXPECT_TRUE(TextFade::fading(locator));
    EXPECT_EQ(locator->text(), QStringLiteral("Country")) << "the old text fades out first";
    EXPECT_EQ(controller->text(Field::locatorTextField), QStringLiteral("Grid"));
    ASSERT_TRUE(waitUntil([&] { return !TextFade::fading(locator); }));
    EXPECT_EQ(locator->text(), QStringLiteral("Grid"));
    EXPECT_EQ(locator->graphicsEffect(), nullptr) << "full opacity at the end";

    // What the host will answer to the park lookup: name, state, grid, latitude, longitude and
    // whether the position is valid.
    host.park = ReferencePlace{QStringLiteral("Acadia"), QStringLiteral("ME"), QStringLiteral("FN54"), 44.3, -68.2, true};
    // The grid edit and the park lookup follow each other without a wait, so the locator gets two
    // changes in quick succession and has to end on the second.
    controller->gridEdited(QStringLiteral("FN31"), 8);
    typeAndReturn(Field::potaTextField, QStringLiteral("K-0001"));
    ASSERT_TRUE(waitUntil([&] { return !TextFade::fading(locator); }));
    EXPECT_EQ(locator->text(), QStringLiteral("POTA")) << "the later change wins";
    // The grid field has a fade of its own, so the locator being done does not mean the grid is.
    ASSERT_TRUE(waitUntil([&] { return !TextFade::fading(edit(Field::gridTextField)); }));
    EXPECT_EQ(edit(Field::gridTextField)->text(), QStringLiteral("FN54")) << "the park's grid fades in too";

    // Takes the locator from "POTA" towards "Grid", which gives the plain setText on the next line
    // a running fade to cut short.
    controller->gridEdited(QStringLiteral("FN31"), 8);
    controller->setText(Field::locatorTextField, QStringLiteral("Log G"));
    EXPECT_FALSE(TextFade::fading(locator)) << "a plain change ends the fade";
    EXPECT_EQ(locator->text(), QStringLiteral("Log G"));
    EXPECT_EQ(locator->graphicsEffect(), nullptr);
}

TEST_F(EntryFieldEditingTest, UnknownParkBeepsAndEmptiesTheDxGridOnly)
{
    // setGRID fills both tabs, so what the failed lookup empties and what it leaves can be told
    // apart.
    controller->setGRID(QStringLiteral("FN42"));
    // The host has no park set, so the lookup finds nothing. The code is still upper-cased, and
    // the tooltip stays at its prompt.
    typeAndReturn(Field::potaTextField, QStringLiteral("k-9999"));
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(edit(Field::potaTextField)->text(), QStringLiteral("K-9999"));
    EXPECT_TRUE(edit(Field::gridTextField)->text().isEmpty());
    EXPECT_EQ(edit(Field::contestGridTextField)->text(), QStringLiteral("FN42"));
    EXPECT_EQ(controller->fieldStyle(Field::potaTextField).toolTip,
              QStringLiteral("Enter POTA code and press return to look up grid square"));

    // A park that is found fills several fields from one answer: tooltip, grid, state, locator,
    // position and notes.
    host.park = ReferencePlace{QStringLiteral("Acadia"), QStringLiteral("ME"), QStringLiteral("FN54"), 44.3, -68.2, true};
    edit(Field::potaTextField)->clear();
    typeAndReturn(Field::potaTextField, QStringLiteral("K-0001"));
    EXPECT_EQ(controller->fieldStyle(Field::potaTextField).toolTip, QStringLiteral("Acadia, ME"));
    EXPECT_EQ(controller->text(Field::gridTextField), QStringLiteral("FN54")) << "the field fades to it";
    EXPECT_EQ(edit(Field::contestStateTextField)->text(), QStringLiteral("ME"));
    EXPECT_EQ(controller->text(Field::locatorTextField), QStringLiteral("POTA"));
    EXPECT_DOUBLE_EQ(controller->latitude_to_log(), 44.3);
    EXPECT_TRUE(controller->text(Field::notesTextField).contains(QStringLiteral("Acadia")));
}

TEST_F(EntryFieldEditingTest, SummitWithoutPositionBeepsAndAKnownOneMovesBothGrids)
{
    // Name and grid are present but validGeo is false, and that alone makes the lookup count as
    // failed: a beep, and the prompt stays as tooltip.
    host.summit = ReferencePlace{QStringLiteral("Mount Greylock"), QString(), QStringLiteral("FN32"), 42.6, -73.2, false};
    typeAndReturn(Field::sotaTextField, QStringLiteral("w1/am-001"));
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(controller->fieldStyle(Field::sotaTextField).toolTip,
              QStringLiteral("Enter SOTA code and press return to look up grid square"));
    host.summit->validGeo = true;
    edit(Field::sotaTextField)->clear();
    typeAndReturn(Field::sotaTextField, QStringLiteral("W1/AM-001"));
    // The summit has no state, so the tooltip is the bare name, without the comma seen in "Acadia,
    // ME".
    EXPECT_EQ(controller->fieldStyle(Field::sotaTextField).toolTip, QStringLiteral("Mount Greylock"));
    EXPECT_EQ(controller->text(Field::locatorTextField), QStringLiteral("SOTA"));
    ASSERT_TRUE(waitUntil([&] { return !TextFade::fading(edit(Field::contestGridTextField)); }));
    EXPECT_EQ(edit(Field::gridTextField)->text(), QStringLiteral("FN32")) << "both grids fade to the summit's";
    EXPECT_EQ(edit(Field::contestGridTextField)->text(), QStringLiteral("FN32"));

    // Sent straight to the controller, as if Return had been pressed in the empty field. The count
    // goes from 1 to 2, so the known summit added no beep.
    controller->controlTextDidEndEditing(Field::iotaTextField, LookupController::returnMovement);
    EXPECT_EQ(host.beeps, 2) << "an empty IOTA field beeps";
}

} // namespace

namespace {

TEST_F(EntryFieldEditingTest, UploadKeyTypedShowsItsLengthNeverTheKeyAndBeepsOnABadCharacter)
{
    // The hyphen counts towards the length and is accepted. In the second key the "z" causes the
    // beep, yet its length is still reported as 7.
    EXPECT_EQ(controller->uploadKeyTyped(QStringLiteral("ab12-cd")), QStringLiteral("7 characters"));
    EXPECT_EQ(host.beeps, 0);
    EXPECT_EQ(controller->uploadKeyTyped(QStringLiteral("ab12-cz")), QStringLiteral("7 characters"));
    EXPECT_EQ(host.beeps, 1);

    EntryPanelPrefsPage page(controller.get(), settings.get());
    // The page names its key fields after their settings keys. Both mask the text and update the
    // length in the tooltip as characters arrive.
    for (const char *name : {"lookupservice_qrzapikey", "lookupservice_hrdlog_uploadkey"}) {
        auto *key = page.findChild<QLineEdit *>(QLatin1String(name));
        ASSERT_TRUE(key) << name;
        EXPECT_EQ(key->echoMode(), QLineEdit::Password);
        QTest::keyClicks(key, QStringLiteral("0f3a"));
        EXPECT_EQ(key->toolTip(), QStringLiteral("4 characters"));
    }
}

// A report never fetched reads "never", not the year-one date the services
// are asked with, and leaving the field so keeps that date; the tqsl
// program has its field beside its title.
TEST_F(EntryFieldEditingTest, NeverFetchedReportsReadNeverAndTheTqslProgramHasItsField)
{
    using Text = EntryPanelSettings::Text;
    EntryPanelPrefsPage page(controller.get(), settings.get());
    for (Text which : {Text::qrzLastReport, Text::eQSLLastReport, Text::lotwLastReport}) {
        const QString key = EntryPanelSettings::key(which);
        SCOPED_TRACE(key.toStdString());
        auto *field = page.findChild<QLineEdit *>(key);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), QStringLiteral("never"));
        // Emitted by hand, as leaving the field would do. The word "never" must not end up in the
        // settings as if it were a date.
        emit field->editingFinished();
        EXPECT_EQ(settings->text(which), EntryPanelSettings::defaultValue(which));
    }
    settings->setText(Text::eQSLLastReport, QStringLiteral("202401020300"));
    // The setting was changed behind the page's back, so the page shows it only after a refresh.
    page.refresh();
    auto *eqsl = page.findChild<QLineEdit *>(QStringLiteral("lookupservice_eqsl_last_report"));
    EXPECT_EQ(eqsl->text(), QStringLiteral("202401020300"));
    // Typing the word resets a stored date: "never" is turned back into 000101010000.
    eqsl->setText(QStringLiteral("never"));
    emit eqsl->editingFinished();
    EXPECT_EQ(settings->text(Text::eQSLLastReport), QStringLiteral("000101010000"));

    auto *tqsl = page.findChild<QLineEdit *>(QStringLiteral("lotw_app_location"));
    ASSERT_TRUE(tqsl);
    tqsl->setText(QStringLiteral("/usr/bin/tqsl"));
    emit tqsl->editingFinished();
    EXPECT_EQ(settings->text(Text::lotwAppLocation), QStringLiteral("/usr/bin/tqsl"));
}

// The switches the spot intake asks about for every spot take a click on
// their boxes at once, in the preferences page and in the panel, and keep it
// for the next start.
TEST_F(EntryFieldEditingTest, PerSpotSwitchesFollowEachClickAtOnceAndAreStored)
{
    using Switch = EntryPanelSettings::Switch;
    EntryPanelPrefsPage page(controller.get(), settings.get());
    // Pairs a switch with the controller call that answers for it, so a click is checked at the
    // point where the value is used.
    struct Case
    {
        Switch which;
        std::function<bool()> asked;
    };
    const Case cases[] = {
        {Switch::suggestCQ, [this] { return controller->suggestCqZone(); }},
        {Switch::suggestItu, [this] { return controller->suggestItuZone(); }},
        {Switch::suggestIotaButton, [this] { return controller->suggestIota(); }},
        {Switch::includeCwopButton, [this] { return controller->includeCwop(); }},
    };
    for (const Case &c : cases) {
        const QString key = EntryPanelSettings::key(c.which);
        SCOPED_TRACE(key.toStdString());
        // The page's box goes in unchecked and is asserted inside the loop; a box in the panel is
        // optional and joins the list if there is one.
        QList<QCheckBox *> boxes{page.findChild<QCheckBox *>(key)};
        if (QCheckBox *panelBox = view->findChild<QCheckBox *>(key))
            boxes.append(panelBox);
        for (QCheckBox *box : boxes) {
            ASSERT_TRUE(box);
            // Two clicks cover both directions, whatever state the switch starts in.
            for (int click = 0; click < 2; ++click) {
                page.refresh();
                // The box is first set to the present state, so that the click flips it to the
                // opposite. If the switch is off, on is true, the box starts unchecked and the
                // click must switch it on.
                const bool on = !c.asked();
                box->setChecked(!on);
                box->click();
                EXPECT_EQ(c.asked(), on);
                // The default passed is the opposite of what is expected, so a key that was not
                // stored fails the check.
                EXPECT_EQ(Preferences().boolValue(key, !on), on);
                EXPECT_EQ(EntryPanelSettings().isOn(c.which), on) << "a new start reads the click";
            }
        }
    }
}

} // namespace
