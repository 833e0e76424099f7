/*
 * Builds the real entry panel widget on the fixture's controller and settings and checks both
 * directions between them. Clicks and edits on widgets must reach the controller, settings,
 * preferences or fake host, and changes made on the controller must show in the widgets. Tests
 * that use the duplicate light call awakeFromNib on the controller before they create the view.
 * Where visibility or layout matters, the view is shown first, because Qt reports a child of a
 * hidden window as not visible.
 */
#include "tests/log/entry/EntryTestSupport.h"

#include "log/entry/EntryPanelView.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

using Field = EntryField;
using Switch = EntryPanelSettings::Switch;

namespace {

class EntryPanelViewTest : public EntryPanelFixture
{
};

TEST_F(EntryPanelViewTest, TypedCallIsLoggedByTheLogButtonAndTheViewFollowsTheController)
{
    EntryPanelView view(controller.get(), settings.get());
    view.show();
    QLineEdit *call = view.lineEdit(Field::callSignTextField);
    ASSERT_EQ(call->objectName(), QStringLiteral("callSignTextField"));
    call->insert(QStringLiteral("k1abc"));
    EXPECT_EQ(controller->text(Field::callSignTextField), QStringLiteral("K1ABC")) << "upper-cased as typed";

    // Clicking a disabled QPushButton does nothing, so this also needs the button to be enabled at
    // this point.
    view.logButton()->click();
    // Logging finishes later than the click, so the log's call column is read after the fixture
    // has noted a finished contact.
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(column(QStringLiteral("call")), QStringList{QStringLiteral("K1ABC")});
    EXPECT_FALSE(view.lineEdit(Field::utcTextField)->text().isEmpty()) << "the logging time is shown";

    // No band is typed: 7.1 lies in the 40 m band, and the contest band field has to follow from
    // the frequency alone.
    controller->setLogFrequency(QStringLiteral("7.1"));
    EXPECT_EQ(view.lineEdit(Field::contestBandTextField)->text(), QStringLiteral("40M"));

    view.dxContestTabView()->setCurrentIndex(1);
    EXPECT_EQ(controller->selectedTab(), 1);

    // The check boxes are found by object name, so renaming one in the view makes findChild return
    // null and stops the test here.
    auto *leadingZeros = view.findChild<QCheckBox *>(QStringLiteral("contest_leading_zeros"));
    ASSERT_TRUE(leadingZeros);
    leadingZeros->setChecked(true);
    EXPECT_TRUE(settings->isOn(Switch::leadingZerosButton));
    auto *unattended = view.findChild<QCheckBox *>(QStringLiteral("supress_upload_alerts"));
    ASSERT_TRUE(unattended);
    unattended->setChecked(true);
    // This box is read back from a new Preferences object under the same key as its object name,
    // and it is stored as the number 1. The spelling of the key has to match in the view and here.
    EXPECT_EQ(Preferences().value(QStringLiteral("supress_upload_alerts")).toInt(), 1);
}

TEST_F(EntryPanelViewTest, EmailAndWebFieldsTakeTheLinkColourAndTheLogButtonIsBold)
{
    EntryPanelView view(controller.get(), settings.get());
    // The view must exist before the signal is emitted, since a connection made later would miss
    // it.
    emit controller->linkColorChanged(QColor(Qt::red));
    EXPECT_EQ(view.lineEdit(Field::emailTextField)->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(view.lineEdit(Field::urlTextField)->palette().color(QPalette::Text), QColor(Qt::red));
    // The call field stands for ordinary fields, which must keep their own text colour.
    EXPECT_NE(view.lineEdit(Field::callSignTextField)->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_TRUE(view.logButton()->font().bold());
    EXPECT_EQ(view.logButton()->font().pointSize(), 13);
}

TEST_F(EntryPanelViewTest, CommandButtonsShareOneLookAndReachTheirActions)
{
    EntryPanelView view(controller.get(), settings.get());
    // Each button is paired with whether its font is bold: look-up and log are, the other five are
    // not.
    const std::pair<QPushButton *, bool> buttons[] = {
        {view.lookupButton(), true},   {view.showPreviousButton(), false}, {view.timeOnButton(), false},
        {view.timeOffButton(), false}, {view.logButton(), true},           {view.beamButton(), false},
        {view.reverseBeamButton(), false}};
    for (const auto &[button, bold] : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->font().pointSize(), 13);
        EXPECT_EQ(button->font().bold(), bold);
        EXPECT_EQ(button->styleSheet(), view.logButton()->styleSheet());
    }
    // Without this check the comparison in the loop would also pass if all the buttons had no
    // style sheet.
    EXPECT_FALSE(view.logButton()->styleSheet().isEmpty());

    view.lookupButton()->click();
    EXPECT_TRUE(host.lookedUp.isEmpty()) << "no call, no look-up";
    controller->operatorEdited(Field::callSignTextField, QStringLiteral(" k1abc "));
    // Both call fields are filled before the clicks, so the selected tab alone decides which call
    // is looked up. Tab 0 gives K1ABC, trimmed and upper-cased, and tab 1 gives W9XYZ.
    controller->operatorEdited(Field::contestCallSignTextField, QStringLiteral("w9xyz"));
    view.lookupButton()->click();
    view.dxContestTabView()->setCurrentIndex(1);
    view.lookupButton()->click();
    EXPECT_EQ(host.lookedUp, (QStringList{QStringLiteral("K1ABC"), QStringLiteral("W9XYZ")}));

    view.beamButton()->click();
    view.reverseBeamButton()->click();
    EXPECT_EQ(host.beamTurns, (QStringList{QStringLiteral("short"), QStringLiteral("long")}));

    view.timeOnButton()->click();
    view.timeOffButton()->click();
    // The buttons stamp the running time, so the form is checked rather than a value, for example
    // "2026-12-14 18:35:30".
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    EXPECT_TRUE(stamp.match(view.lineEdit(Field::utcTextField)->text()).hasMatch());
    EXPECT_TRUE(stamp.match(view.lineEdit(Field::utcEndTextField)->text()).hasMatch());
}

TEST_F(EntryPanelViewTest, DuplicateLightWarningAndContestFieldsAreShown)
{
    controller->awakeFromNib(QStringLiteral("1"));
    EntryPanelView view(controller.get(), settings.get());
    view.setLampFolder(TestEnvironment::sourceDir() + QStringLiteral("/data_files/lamps"));
    view.show();
    EXPECT_EQ(view.dupButton()->toolTip(), QStringLiteral("If flashing, click to display previous QSO's in the Log Panel"));
    EXPECT_FALSE(view.dupButton()->isEnabled()) << "the light starts off";
    EXPECT_FALSE(view.dupButton()->icon().isNull()) << "the grey lamp";
    // Lighting the lamp enables both the lamp button and Show Previous, and putting it out must
    // take both effects back.
    controller->setDuplicateLight(true);
    EXPECT_TRUE(view.dupButton()->isEnabled());
    EXPECT_TRUE(view.dupButton()->isDown()) << "a lit light shows pushed in";
    EXPECT_TRUE(view.showPreviousButton()->isEnabled());
    controller->setDuplicateLight(false);
    EXPECT_FALSE(view.showPreviousButton()->isEnabled());
    EXPECT_FALSE(view.dupButton()->isDown());

    // This test sets no manual clock, so the time lies far enough in the past to be too old
    // whenever the test runs.
    controller->setText(Field::utcTextField, QStringLiteral("2000-01-01 00:00:00"));
    controller->checkTimeOn();
    EXPECT_EQ(view.utcWarningTextField()->text(), QStringLiteral("!"));
    EXPECT_EQ(view.utcWarningTextField()->toolTip(), QStringLiteral("Time On is older than 5.0 minutes"));

    EXPECT_EQ(view.localTimeTextView()->font().pointSize(), 14);
    EXPECT_TRUE(EntryPanelView::nativeModeStyle().font.bold());
    EXPECT_EQ(EntryPanelView::nativeModeStyle().font.pointSize(), 12);
    EXPECT_FALSE(EntryPanelView::missingModeStyle().font.bold());
    EXPECT_EQ(EntryPanelView::missingModeStyle().font.pointSize(), 12);
    EXPECT_EQ(EntryPanelView::missingModeStyle().colour, QColor(Qt::gray));

    // Widgets on a tab page that is not current count as not visible, so the contest tab has to be
    // selected before visibility is checked.
    view.dxContestTabView()->setCurrentIndex(1);
    // The grid box governs the power field and its title as well as the grid field, while the
    // contest call stays visible.
    controller->showHideContestFields(int(EntryPanelSettings::ContestShow::grid), true);
    EXPECT_TRUE(view.lineEdit(Field::contestPowTextField)->isVisible());
    controller->showHideContestFields(int(EntryPanelSettings::ContestShow::grid), false);
    EXPECT_FALSE(view.lineEdit(Field::contestPowTextField)->isVisible());
    EXPECT_FALSE(view.title(Field::contestPowTextField)->isVisible());
    EXPECT_FALSE(view.lineEdit(Field::contestGridTextField)->isVisible());
    EXPECT_TRUE(view.lineEdit(Field::contestCallSignTextField)->isVisible());

    // Shown by hand first, so that the later check proves that the controller's stop signal hid
    // it.
    view.progressIndicator(0)->show();
    controller->stopProgressAnimation();
    EXPECT_FALSE(view.progressIndicator(0)->isVisible());
}

// A line edit narrower than its text scrolls it and hides its start: the
// time stamps, entity names and the bearing line are shown whole.
TEST_F(EntryPanelViewTest, FieldsAreWideEnoughForTheirLongestValue)
{
    EntryPanelView view(controller.get(), settings.get());
    view.show();
    // Each field is paired with the longest text it has to show. The literals are read with
    // fromUtf8, so the degree signs must be encoded as UTF-8.
    const struct
    {
        Field field;
        const char *longest;
    } cases[] = {{Field::utcTextField, "2026-12-14 18:35:30"},
                 {Field::utcEndTextField, "2026-12-14 18:35:30"},
                 {Field::countryTextField, "Tristan da Cunha & Gough Islands"},
                 {Field::dxccTextField, "Tristan da Cunha & Gough Islands"},
                 {Field::bearingDisplayTextField, "359.9\u00B0/359.9\u00B0/359.9\u00B0 20,015 km"}};
    for (const auto &c : cases) {
        QLineEdit *edit = view.lineEdit(c.field);
        SCOPED_TRACE(edit->objectName().toStdString());
        const QString longest = QString::fromUtf8(c.longest);
        edit->setText(longest); // the cursor at its end, as after a look-up
        view.grab();            // lays out and scrolls the text as on screen
        // The width must exceed the bare text width, because the frame and margins of the edit
        // take some of it.
        EXPECT_GT(edit->width(), edit->fontMetrics().horizontalAdvance(longest));
        // A point 4 pixels inside the left edge at half height. With the text unscrolled it falls
        // on the first character and gives cursor position 0; a scrolled text gives a higher
        // position.
        const QPoint firstCharacter(edit->contentsRect().left() + 4, edit->height() / 2);
        EXPECT_EQ(edit->cursorPositionAt(firstCharacter), 0) << "the start is scrolled out of sight";
    }
    view.dxContestTabView()->setCurrentIndex(1);
    for (Field field : {Field::contestCountryTextField, Field::contestDXCCNameTextField}) {
        QLineEdit *edit = view.lineEdit(field);
        // The contest fields are checked by minimum width, which holds for whatever size the
        // layout gives the panel.
        EXPECT_GT(edit->minimumWidth(),
                  edit->fontMetrics().horizontalAdvance(QStringLiteral("Tristan da Cunha & Gough Islands")))
            << edit->objectName().toStdString();
    }
}

TEST_F(EntryPanelViewTest, ShowPreviousAndAClickOnTheSpotterFieldGoToTheLookups)
{
    controller->awakeFromNib(QStringLiteral("1"));
    EntryPanelView view(controller.get(), settings.get());
    view.show();
    controller->setDuplicateLight(true);
    ASSERT_TRUE(view.showPreviousButton()->isEnabled());
    view.showPreviousButton()->click();
    // The spotter field is a line edit despite its name and has no click method, so a real mouse
    // click is sent to it. The host notes both requests in one list, which also proves their
    // order.
    QTest::mouseClick(view.lineEdit(Field::dxdeButton), Qt::LeftButton);
    EXPECT_EQ(host.lookedUp, (QStringList{QStringLiteral("previous"), QStringLiteral("dxde")}));
}

} // namespace
