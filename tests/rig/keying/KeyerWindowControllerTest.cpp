#include "rig/keying/KeyerWindowController.h"

#include "platform/DispatchQueue.h"
#include "rig/keyer/CwKeyer.h"
#include "rig/keying/CwMacroMenu.h"
#include "rig/keying/KeyerWindow.h"
#include "tests/rig/keying/KeyingTestSupport.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QStringList popupTitles(const QComboBox *popup)
{
    QStringList titles;
    for (int i = 0; i < popup->count(); ++i)
        titles.append(popup->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator")
                          ? QStringLiteral("--")
                          : popup->itemText(i));
    return titles;
}

QStringList menuTitles(const QMenu *menu)
{
    QStringList titles;
    for (const QAction *item : menu->actions())
        titles.append(item->isSeparator() ? QStringLiteral("--") : item->text());
    return titles;
}

} // namespace

// The first readable file wins; an empty line is a separator in both lists,
// so a macro after it keeps pop-up index = line + 1 and submenu index = line.
TEST(KeyerMacros, FilesInLookupOrderWithSeparators)
{
    const struct
    {
        bool log, data, shipped;
        QStringList popup;
    } cases[] = {
        {true, true, true, {"Macros", "LOG", "--", "TU @MYCALL"}},
        {false, true, true, {"Macros", "DATA"}},
        {false, false, true, {"Macros", "SHIPPED"}},
        {false, false, false, {"Macros"}},
    };
    for (const auto &c : cases) {
        KeyerFixture f;
        if (c.log)
            f.writeMacros(f.logDir, "LOG\n\nTU @MYCALL\n");
        if (c.data)
            f.writeMacros(f.dataDir, "DATA\n");
        if (c.shipped)
            f.writeMacros(f.shippedDir, "SHIPPED\n");
        f.make();
        QComboBox *popup = f.keyer->window()->macroPopUp();
        EXPECT_EQ(popupTitles(popup), c.popup);
        QStringList submenu = c.popup.mid(1);
        EXPECT_EQ(menuTitles(f.keyer->macroMenu().submenu()), submenu);
        EXPECT_EQ(popup->currentIndex(), 0);
    }
}

TEST(KeyerMacros, SubmenuItemSelectsItsPopUpItemAndIsChecked)
{
    KeyerFixture f;
    f.writeMacros(f.logDir, "CQ\n\nTU @MYCALL\n");
    f.make();
    QMenu *submenu = f.keyer->macroMenu().submenu();
    f.keyer->topMacroSelected(2);
    EXPECT_EQ(f.keyer->window()->macroPopUp()->currentIndex(), 3);
    f.keyer->macroMenu().setCWMacroSubmenuSelection();
    EXPECT_TRUE(submenu->actions().at(2)->isChecked());
    EXPECT_FALSE(submenu->actions().at(0)->isChecked());
    f.keyer->topMacroSelected(3); // past the last line: nothing changes
    EXPECT_EQ(f.keyer->window()->macroPopUp()->currentIndex(), 3);
}

// A binary or huge file is passed over with a message, and left as it was.
TEST(KeyerMacros, UnusableFileIsPassedOverAndKept)
{
    const QByteArray binary("CQ\0\x01\xff\xfe", 6);
    const QByteArray huge(10 * 1024 * 1024, 'E');
    for (const QByteArray &bad : {binary, huge}) {
        KeyerFixture f;
        RecordingAlertPresenter alerts;
        f.writeMacros(f.logDir, bad);
        f.writeMacros(f.dataDir, "DATA\n");
        f.make();
        ASSERT_TRUE(DispatchQueue::main()->drain());
        EXPECT_EQ(popupTitles(f.keyer->window()->macroPopUp()), (QStringList{"Macros", "DATA"}));
        ASSERT_EQ(alerts.alerts().size(), 1);
        EXPECT_EQ(alerts.alerts().at(0).message, QStringLiteral("Unable to load CW macros."));
        EXPECT_TRUE(alerts.alerts().at(0).informativeText.contains(f.logDir)) << alerts.alerts().at(0).informativeText.toStdString();
        QFile kept(f.logDir + QStringLiteral("/cwmacros.dat"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bad);
    }
}

// A macro while the keyer is closed, from the pop-up or from scripting:
// the alert, a beep, and nothing queued.
TEST(KeyerMacros, ClosedKeyerAlertsAndQueuesNothing)
{
    KeyerFixture f;
    RecordingAlertPresenter alerts;
    f.writeMacros(f.logDir, "CQ @MYCALL\n");
    f.make();
    ASSERT_FALSE(f.keyer->keyerOpen());
    QComboBox *popup = f.keyer->window()->macroPopUp();
    popup->setCurrentIndex(1);
    emit popup->activated(1);
    f.rig->sendCWMacro(QStringLiteral("CQ TEST"));
    ASSERT_TRUE(DispatchQueue::main()->drain());
    ASSERT_EQ(alerts.alerts().size(), 2);
    for (const UserAlert &alert : alerts.alerts()) {
        EXPECT_EQ(alert.message, QStringLiteral("Keyer Port is closed."));
        EXPECT_TRUE(alert.informativeText.endsWith(QStringLiteral("Please Open Keyer before sending Macro. ")));
    }
    EXPECT_EQ(f.beeps.load(), 2);
    EXPECT_TRUE(f.rig->cwKeyer().queuedText().isEmpty());
    EXPECT_TRUE(f.keyer->window()->cwTextField()->text().isEmpty());
}

// Each field brings a value outside its range to the nearest end with a
// beep, shows it and stores it; a value inside passes quietly.
TEST(KeyerWindowSettings, FieldsKeepTheirRanges)
{
    KeyerFixture f;
    f.make();
    KeyerWindow *w = f.keyer->window();
    const struct
    {
        QLineEdit *field;
        const char *key;
        const char *typed;
        const char *kept;
        bool beeps;
    } cases[] = {
        {w->wordGapField(), "cw_dit_interval", "3", "4", true},
        {w->wordGapField(), "cw_dit_interval", "12", "10", true},
        {w->wordGapField(), "cw_dit_interval", "7", "7", false},
        {w->typeAheadDelayField(), "cw_typeahead_filter_string", "-1", "0", true},
        {w->typeAheadDelayField(), "cw_typeahead_filter_string", "2000", "1000", true},
        {w->typeAheadDelayField(), "cw_typeahead_filter_string", "250", "250", false},
        {w->repeatIntervalField(), "keyer_repeat_interval", "4", "5", true},
        {w->repeatIntervalField(), "keyer_repeat_interval", "121", "120", true},
        {w->repeatIntervalField(), "keyer_repeat_interval", "abc", "5", true},
        {w->repeatIntervalField(), "keyer_repeat_interval", "30", "30", false},
    };
    for (const auto &c : cases) {
        const int before = f.beeps.load();
        c.field->setText(QString::fromLatin1(c.typed));
        emit c.field->editingFinished();
        EXPECT_EQ(c.field->text(), QString::fromLatin1(c.kept)) << c.key << " " << c.typed;
        EXPECT_EQ(f.beeps.load() - before, c.beeps ? 1 : 0) << c.key << " " << c.typed;
        EXPECT_EQ(Preferences().stringValue(QString::fromLatin1(c.key)), QString::fromLatin1(c.kept)) << c.key;
    }
    const KeyerSettings settings = f.rig->cwKeyer().settings();
    EXPECT_EQ(settings.extraDitsPerSpace, 7);
    EXPECT_EQ(settings.typeAheadDelayMs, 250.0);
    EXPECT_EQ(settings.repeatIntervalSeconds, 30);
}

// The bulb opens the keyer; with radio CW the keying goes through the rig,
// which is off, so the port does not open: the alert, and the bulb stays on.
TEST(KeyerOpening, PortThatDoesNotOpenAlertsAndKeepsTheBulbOn)
{
    KeyerFixture f;
    RecordingAlertPresenter alerts;
    Preferences().setInt(QStringLiteral("cw_method"), KeyingMethods::Radio);
    f.make();
    QToolButton *bulb = f.keyer->window()->keyerStatusButton();
    bulb->click();
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_TRUE(bulb->isChecked());
    ASSERT_EQ(alerts.alerts().size(), 1);
    EXPECT_EQ(alerts.alerts().at(0).message, QStringLiteral("Unable to Open Keyer Port."));
    EXPECT_TRUE(alerts.alerts().at(0).informativeText.startsWith(QStringLiteral("PTT Method: ")));
}

// With neither a PTT nor a CW method no keyer was ever set up: opening the
// window (from the rig window's button) or pressing the bulb alerts nothing,
// leaves the bulb off and says what to set.
TEST(KeyerOpening, WithNoKeyerSetNothingAlertsAndTheBulbStaysOff)
{
    KeyerFixture f;
    RecordingAlertPresenter alerts;
    f.make();
    f.keyer->keyerButtonPressed();
    QToolButton *bulb = f.keyer->window()->keyerStatusButton();
    bulb->click();
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_TRUE(alerts.alerts().isEmpty()) << alerts.alerts().at(0).message.toStdString();
    EXPECT_FALSE(bulb->isChecked());
    EXPECT_EQ(f.keyer->window()->keyerStatusField()->text(), KeyerWindowController::noKeyerSetText());
}

// The speed and the font size are stored and the keyer and its window
// follow them.
TEST(KeyerWindowSettings, SpeedAndFontAreStoredAndFollowed)
{
    KeyerFixture f;
    f.make();
    KeyerWindow *w = f.keyer->window();
    w->speedTextField()->setText(QStringLiteral("30"));
    emit w->speedTextField()->editingFinished();
    EXPECT_EQ(w->speedStepper()->value(), 30);
    EXPECT_EQ(f.rig->cwSpeedWPM(), 30);
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("cw_speed")), QStringLiteral("30"));

    QComboBox *font = w->fontPopUp();
    ASSERT_EQ(font->currentText(), QStringLiteral("12")) << "the second size when none is stored";
    const int large = font->findText(QStringLiteral("16"));
    ASSERT_GE(large, 0);
    font->setCurrentIndex(large);
    emit font->activated(large);
    EXPECT_EQ(f.rig->cwFontSize(), 16);
    EXPECT_EQ(w->cwTextField()->font().pointSize(), 16);
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("keyer_font_size_string")), QStringLiteral("16"));
}
