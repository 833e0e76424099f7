/*
 * Loads widgets from stored preferences, writes colours back, and compares what a widget shows
 * with what the store holds. A test writes a raw value under a key, calls a helper and then reads
 * the widget, its return value or the captured log. The fixture's tests share one real user-scope
 * store, so they depend on it being emptied around them and must not run at the same time as each
 * other. The last test needs no store and checks the colour encoding by itself.
 */
#include "core/widgets/ColorArchive.h"
#include "core/widgets/ColorSetting.h"
#include "core/widgets/ColorWell.h"
#include "core/widgets/PrefBinding.h"
#include "platform/Preferences.h"

#include "tests/support/LogCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// The store outlives a test and even the process. It is emptied before a test, so that leftovers
// of an aborted run don't count as stored values, and again afterwards, so that nothing stays
// behind.
class PrefBindingTest : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

    static void clear()
    {
        // Format, scope and both names must match what the helpers open through Preferences. With
        // another name here the tests would write to one store and the helpers would read a
        // different one.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("quenbrysoftware"), QStringLiteral("Vellumar"));
        settings.clear();
        settings.sync();
    }

    static void store(const QString &key, const QVariant &value)
    {
        // Writes past Preferences, so a test can store a type or an out-of-range number as it
        // likes. QSettings objects on the same location in one process see each other's changes at
        // once, so the helper called next finds the value.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("quenbrysoftware"), QStringLiteral("Vellumar"));
        settings.setValue(key, value);
    }

    static void fill(QComboBox &popup, int items)
    {
        // The number in the text equals the index, which lets the log checks below tell from the
        // text which item was current.
        for (int index = 0; index < items; ++index)
            popup.addItem(QStringLiteral("Item %1").arg(index));
    }
};

TEST_F(PrefBindingTest, CheckBoxFollowsTheStoredValueOrTheDefault)
{
    struct Case
    {
        const char *name;
        // An empty optional means that nothing is written, which is a different case from a stored
        // false.
        std::optional<bool> stored;
        bool defaultValue;
        bool expected;
    };
    const Case cases[] = {{"absent, default on", std::nullopt, true, true},
                          {"absent, default off", std::nullopt, false, false},
                          {"stored off beats default on", false, true, false},
                          {"stored on beats default off", true, false, true}};
    for (const Case &c : cases) {
        // Without this a value stored by one case would still be there for the next and hide its
        // default.
        clear();
        if (c.stored)
            Preferences().setBool(QStringLiteral("sounds_enabled"), *c.stored);
        QCheckBox box;
        // Starting from the opposite state makes a helper that sets nothing fail the check below.
        box.setChecked(!c.expected);
        EXPECT_EQ(setCheckBoxWithPrefAndDefault(&box, QStringLiteral("sounds_enabled"), c.defaultValue), c.expected)
            << c.name;
        EXPECT_EQ(box.isChecked(), c.expected) << c.name;
    }
}

TEST_F(PrefBindingTest, CheckBoxWithoutKeyOrBoxIsLeftAlone)
{
    QCheckBox box;
    box.setChecked(true);
    // With an empty key the answer is false although the default is true, and the box keeps its
    // check mark. A null box gives false as well.
    EXPECT_FALSE(setCheckBoxWithPrefAndDefault(&box, QString(), true));
    EXPECT_TRUE(box.isChecked());
    EXPECT_FALSE(setCheckBoxWithPrefAndDefault(nullptr, QStringLiteral("sounds_enabled"), true));
}

TEST_F(PrefBindingTest, PopupIndexIsClampedToTheMenu)
{
    struct Case
    {
        std::optional<int> stored;
        int defaultIndex;
        int expected;
    };
    // With five items the valid indexes are 0 to 4. A stored 7 becomes 4, and a stored -3 becomes
    // 0 and not the default 2, so a bad number is clamped, not treated as absent. The default is
    // clamped too: 9 becomes 4.
    const Case cases[] = {{7, 0, 4}, {-3, 2, 0}, {3, 0, 3}, {std::nullopt, 2, 2}, {std::nullopt, 9, 4}};
    for (const Case &c : cases) {
        // The absent cases follow a stored 3, which would otherwise be read in place of their
        // defaults.
        clear();
        if (c.stored)
            store(QStringLiteral("age_index"), *c.stored);
        QComboBox popup;
        fill(popup, 5);
        setPopupWithPrefIndex(&popup, QStringLiteral("age_index"), c.defaultIndex);
        EXPECT_EQ(popup.currentIndex(), c.expected) << (c.stored ? *c.stored : -100);
    }
    // There is no index to clamp to in an empty popup, so it must stay at Qt's -1.
    QComboBox empty;
    setPopupWithPrefIndex(&empty, QStringLiteral("age_index"), 0);
    EXPECT_EQ(empty.currentIndex(), -1);
}

TEST_F(PrefBindingTest, PopupTitleSelectsTheStoredTitleElseTheFirstItem)
{
    QComboBox popup;
    popup.addItems({QStringLiteral("15 Minutes"), QStringLiteral("1 Hour"), QStringLiteral("24 Hours")});
    // Starts on the last item, so that the fall back to the first one can be seen.
    popup.setCurrentIndex(2);
    setPopupWithPrefTitle(&popup, QStringLiteral("age_spots_popup_string"));
    EXPECT_EQ(popup.currentIndex(), 0);
    EXPECT_FALSE(popupHasPrefTitle(&popup, QStringLiteral("age_spots_popup_string")));

    store(QStringLiteral("age_spots_popup_string"), QStringLiteral("1 Hour"));
    EXPECT_TRUE(popupHasPrefTitle(&popup, QStringLiteral("age_spots_popup_string")));
    // Asking whether the stored title is in the popup must not select it; only the setter below
    // moves the index.
    EXPECT_EQ(popup.currentIndex(), 0);
    setPopupWithPrefTitle(&popup, QStringLiteral("age_spots_popup_string"));
    EXPECT_EQ(popup.currentIndex(), 1);

    // Titles are compared with case: "1 hour" doesn't match "1 Hour", so the popup goes back to
    // its first item.
    store(QStringLiteral("age_spots_popup_string"), QStringLiteral("1 hour"));
    EXPECT_FALSE(popupHasPrefTitle(&popup, QStringLiteral("age_spots_popup_string")));
    setPopupWithPrefTitle(&popup, QStringLiteral("age_spots_popup_string"));
    EXPECT_EQ(popup.currentIndex(), 0);
}

TEST_F(PrefBindingTest, TabViewKeepsItsTabWithoutAKeyAndClampsAStoredOne)
{
    QTabWidget tabs;
    for (int index = 0; index < 4; ++index)
        tabs.addTab(new QWidget, QString::number(index));
    // No default is passed for tabs, so without a stored value the current tab stays. With four
    // tabs a stored 7 selects 3 and a stored -3 selects 0.
    tabs.setCurrentIndex(2);
    safeSelectTabViewWithPref(&tabs, QStringLiteral("main_tab_view"));
    EXPECT_EQ(tabs.currentIndex(), 2);
    store(QStringLiteral("main_tab_view"), 7);
    safeSelectTabViewWithPref(&tabs, QStringLiteral("main_tab_view"));
    EXPECT_EQ(tabs.currentIndex(), 3);
    store(QStringLiteral("main_tab_view"), -3);
    safeSelectTabViewWithPref(&tabs, QStringLiteral("main_tab_view"));
    EXPECT_EQ(tabs.currentIndex(), 0);
}

TEST_F(PrefBindingTest, AddressFieldShowsTheStoredRadioAddress)
{
    // The old text shows that a missing address empties the field and doesn't just leave it. The
    // helper takes no key; it reads radio_tcp_address by itself.
    QLineEdit field(QStringLiteral("old"));
    setTextFieldWithPref(&field);
    EXPECT_EQ(field.text(), QString());
    store(QStringLiteral("radio_tcp_address"), QStringLiteral("192.168.1.20:4532"));
    setTextFieldWithPref(&field);
    EXPECT_EQ(field.text(), QStringLiteral("192.168.1.20:4532"));
    setTextFieldWithPref(nullptr);
}

TEST_F(PrefBindingTest, SafePopupAccessLogsOutOfRangeIndexes)
{
    QComboBox popup;
    fill(popup, 3);
    popup.setCurrentIndex(1);
    // Must exist before the calls whose messages are checked.
    LogCapture log;
    safeSelectItemAtIndex(&popup, -1);
    EXPECT_EQ(popup.currentIndex(), 1);
    // The message carries the refused index, the item count and the text of the current item,
    // which the refused call has not changed.
    EXPECT_TRUE(log.lines().contains(QStringLiteral("safeSelectItemAtIndex:-1 is out of range items:3 in popup:[Item 1]")));
    safeSelectItemAtIndex(&popup, 2);
    EXPECT_EQ(popup.currentIndex(), 2);
    EXPECT_EQ(safeItemAtIndex(&popup, 0), QStringLiteral("Item 0"));
    // Index 3 equals the count and is the first one out of range. The message now names Item 2,
    // because the selection moved above.
    EXPECT_EQ(safeItemAtIndex(&popup, 3), std::nullopt);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("safeItemAtIndex:3 is out of range items:3 in popup:[Item 2]")));
}

TEST_F(PrefBindingTest, ChangedFromPrefIsFalseOnlyForAnEqualStoredText)
{
    QLineEdit field;
    EXPECT_TRUE(changedFromPref(&field, QStringLiteral("rotor_tcp_address")));
    // An empty stored text still counts as changed, even though the field is empty too. Only a
    // stored text that isn't empty and equals the widget's gives false.
    store(QStringLiteral("rotor_tcp_address"), QString());
    EXPECT_TRUE(changedFromPref(&field, QStringLiteral("rotor_tcp_address")));
    store(QStringLiteral("rotor_tcp_address"), QStringLiteral("10.0.0.5"));
    field.setText(QStringLiteral("10.0.0.5"));
    EXPECT_FALSE(changedFromPref(&field, QStringLiteral("rotor_tcp_address")));
    QLabel label(QStringLiteral("10.0.0.6"));
    EXPECT_TRUE(changedFromPref(&label, QStringLiteral("rotor_tcp_address")));
    EXPECT_TRUE(changedFromPref(&field, QString()));

    safeSetStringValue(&label, QString());
    EXPECT_EQ(label.text(), QString());
    safeSetStringValue(&field, QStringLiteral("x"));
    EXPECT_EQ(field.text(), QStringLiteral("x"));
}

TEST_F(PrefBindingTest, ColourWellRoundTripsThroughTheStore)
{
    ColorWell well;
    well.setColor(QColor::fromRgbF(0.263f, 0.416f, 1.0f, 1.0f));
    EXPECT_EQ(saveColorWithKey(&well, QStringLiteral("spot_log_color")), well.color());

    ColorWell other;
    const auto shown = setColorWithPrefKey(&other, QStringLiteral("spot_log_color"), QColor(Qt::red));
    ASSERT_TRUE(shown.has_value());
    // Compared as 8-bit channels, so tiny rounding in the encoding doesn't matter. The red default
    // would show up here if the stored bytes could not be read.
    EXPECT_EQ(shown->rgba(), well.color().rgba());
    EXPECT_EQ(other.color().rgba(), well.color().rgba());
}

// Colours stored by the key-taking helpers and by a colour setting are the
// same bytes under the same key, so stored files read both ways.
TEST_F(PrefBindingTest, ColourSettingReadsAndWritesTheKeyedFormat)
{
    SettingsGroup group;
    ColorSetting setting(group, "spot_log_color_dark");
    ColorWell well;
    well.setColor(QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.5f));
    saveColorWithKey(&well, setting.key());
    ASSERT_TRUE(setting.value().has_value());
    EXPECT_EQ(setting.value()->rgba(), well.color().rgba());

    int announced = 0;
    // The listener is added after the first save, so the count of one comes from
    // saveColorToSetting() alone.
    setting.onChanged(&group, [&announced](const std::optional<QColor> &) { ++announced; });
    ColorWell picked;
    picked.setColor(Qt::cyan);
    EXPECT_EQ(saveColorToSetting(&picked, setting), QColor(Qt::cyan));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(Preferences().dataValue(setting.key()), ColorArchive::encode(QColor(Qt::cyan)));
    ColorWell shown;
    EXPECT_EQ(setColorWithPrefKey(&shown, setting.key(), std::nullopt), QColor(Qt::cyan));
    EXPECT_EQ(setColorWithSetting(&shown, setting, QColor(Qt::red)), QColor(Qt::cyan));

    // Damaged bytes and an absent key give the fallback, as the key helper does.
    store(setting.key(), QByteArray("\xa0", 1));
    EXPECT_EQ(setting.value(), std::nullopt);
    EXPECT_EQ(setColorWithSetting(&shown, setting, QColor(Qt::red)), QColor(Qt::red));
    // With the key gone and no fallback the helper returns nothing and leaves the well alone, so
    // it still shows the red from the call before.
    setting.reset();
    EXPECT_FALSE(setting.isStored());
    EXPECT_EQ(setColorWithSetting(&shown, setting, std::nullopt), std::nullopt);
    EXPECT_EQ(shown.color(), QColor(Qt::red));
}

TEST_F(PrefBindingTest, ColourWellFallsBackToTheDefaultOrStaysAsItIs)
{
    ColorWell well;
    well.setColor(Qt::green);
    EXPECT_EQ(setColorWithPrefKey(&well, QStringLiteral("spot_age_color_5"), std::nullopt), std::nullopt);
    EXPECT_EQ(well.color(), QColor(Qt::green));

    // Bytes that can't be decoded are handled like an absent key: the default is shown and
    // returned.
    store(QStringLiteral("spot_age_color_5"), QByteArray("not an archive"));
    EXPECT_EQ(setColorWithPrefKey(&well, QStringLiteral("spot_age_color_5"), QColor(Qt::red)), QColor(Qt::red));
    EXPECT_EQ(well.color(), QColor(Qt::red));
}

TEST(ColorArchive, DecodesOnlyArchivedColours)
{
    const QColor color = QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.5f);
    const auto decoded = ColorArchive::decode(ColorArchive::encode(color));
    ASSERT_TRUE(decoded.has_value());
    // The tolerance is finer than 8-bit channels allow: 0.1 is 25.5 of 255, and rounding that
    // either way is off by about 0.002. The encoding therefore has to keep more precision than
    // rgba() does.
    EXPECT_NEAR(decoded->redF(), 0.1, 1e-4);
    EXPECT_NEAR(decoded->alphaF(), 0.5, 1e-4);
    EXPECT_EQ(ColorArchive::decode(QByteArray()), std::nullopt);
    EXPECT_EQ(ColorArchive::decode(QByteArray("\xa0", 1)), std::nullopt);
}

} // namespace
