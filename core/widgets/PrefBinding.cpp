/*
 * Moves values between the preference store and widgets, checking the widget, the key and the
 * index before touching either side. Popups and tabs share one clamping helper, and the title and
 * tab functions that take a key read the store and hand over to the variants that take a value.
 * Signals are not blocked, so a slot already connected to a check box, popup, tab view or line
 * edit runs when filling it changes its state.
 */
#include "core/widgets/PrefBinding.h"

#include "core/widgets/ColorArchive.h"
#include "core/widgets/ColorSetting.h"
#include "core/widgets/ColorWell.h"
#include "platform/DebugLog.h"
#include "platform/Keychain.h"
#include "platform/Preferences.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <algorithm>

namespace {

// Needs a count of at least 1, since std::clamp is undefined when the upper bound is below the
// lower; callers turn away empty controls first. With 3 items, -1 gives 0 and 9 gives 2.
int clampedIndex(int index, int count)
{
    return std::clamp(index, 0, count - 1);
}

// Reads through the property system so that line edits and labels need no separate casts. A null
// widget, or one without the property, reads as empty text.
QString textOf(const QWidget *field)
{
    return field ? field->property("text").toString() : QString();
}

} // namespace

bool setCheckBoxWithPrefAndDefault(QAbstractButton *checkBox, const QString &key, bool defaultValue)
{
    if (!checkBox || key.isEmpty())
        return false;
    const bool value = Preferences().boolValue(key, defaultValue);
    // Must come before setChecked, which has no effect on a button that is not checkable.
    checkBox->setCheckable(true);
    checkBox->setChecked(value);
    // Read back from the button because the result can differ from value: the checked button of an
    // exclusive group refuses to be unchecked.
    return checkBox->isChecked();
}

void setPopupWithPrefIndex(QComboBox *popup, const QString &key, int defaultIndex)
{
    if (!popup || key.isEmpty() || popup->count() == 0)
        return;
    popup->setCurrentIndex(clampedIndex(Preferences().intValue(key, defaultIndex), popup->count()));
}

bool popupHasPrefTitle(QComboBox *popup, const QString &key)
{
    if (!popup || key.isEmpty() || popup->count() == 0)
        return false;
    Preferences preferences;
    if (!preferences.contains(key))
        return false;
    // The match is on the whole title and its case, as in setPopupWithTitle, so true here means
    // that function will find the item rather than fall back to the first.
    return popup->findText(preferences.stringValue(key), Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
}

void setPopupWithPrefTitle(QComboBox *popup, const QString &key)
{
    if (key.isEmpty())
        return;
    // An absent key is passed on as no title, which selects the first item; the current selection
    // is not kept.
    Preferences preferences;
    setPopupWithTitle(popup, preferences.contains(key) ? std::optional<QString>(preferences.stringValue(key))
                                                       : std::nullopt);
}

void setPopupWithTitle(QComboBox *popup, const std::optional<QString> &title)
{
    if (!popup || popup->count() == 0)
        return;
    int index = 0;
    // findText answers -1 for an unknown title, and max turns that into the first item.
    if (title)
        index = std::max(0, popup->findText(*title, Qt::MatchExactly | Qt::MatchCaseSensitive));
    popup->setCurrentIndex(index);
}

void safeSelectTabViewWithPref(QTabWidget *tabView, const QString &key)
{
    if (!tabView || key.isEmpty())
        return;
    Preferences preferences;
    // Leaves before any selection is made, so an absent key cannot move the user off the current
    // tab.
    if (!preferences.contains(key))
        return;
    safeSelectTabView(tabView, preferences.intValue(key, tabView->currentIndex()));
}

void safeSelectTabView(QTabWidget *tabView, std::optional<int> index)
{
    if (!tabView || !index || tabView->count() == 0)
        return;
    tabView->setCurrentIndex(clampedIndex(*index, tabView->count()));
}

void setTextFieldWithPref(QLineEdit *field)
{
    if (!field)
        return;
    field->setText(Preferences().stringValue(QStringLiteral("radio_tcp_address")));
}

std::optional<QColor> setColorWithPrefKey(ColorWell *well, const QString &key, const std::optional<QColor> &defaultColor)
{
    if (!well)
        return std::nullopt;
    if (!key.isEmpty()) {
        Preferences preferences;
        if (preferences.contains(key)) {
            // Bytes that do not decode are treated like an absent key and fall through to the
            // default.
            if (const auto stored = ColorArchive::decode(preferences.dataValue(key))) {
                well->setColor(*stored);
                return stored;
            }
        }
    }
    // An invalid default counts as none; setColor would ignore it, and the answer would then name
    // a colour the well does not show.
    if (!defaultColor || !defaultColor->isValid())
        return std::nullopt;
    well->setColor(*defaultColor);
    return defaultColor;
}

QColor saveColorWithKey(const ColorWell *well, const QString &key)
{
    if (!well)
        return QColor();
    // An empty key skips the store, but the well's colour is still returned.
    if (!key.isEmpty()) {
        Preferences preferences;
        preferences.setData(key, ColorArchive::encode(well->color()));
    }
    return well->color();
}

std::optional<QColor> setColorWithSetting(ColorWell *well, const ColorSetting &setting,
                                          const std::optional<QColor> &defaultColor)
{
    if (!well)
        return std::nullopt;
    // One test covers both an absent key and undecodable bytes, since value() answers nothing for
    // either.
    if (const auto stored = setting.value()) {
        well->setColor(*stored);
        return stored;
    }
    if (!defaultColor || !defaultColor->isValid())
        return std::nullopt;
    well->setColor(*defaultColor);
    return defaultColor;
}

QColor saveColorToSetting(const ColorWell *well, ColorSetting &setting)
{
    if (!well)
        return QColor();
    setting.set(well->color());
    return well->color();
}

void safeSelectItemAtIndex(QComboBox *popup, int index)
{
    if (!popup)
        return;
    // Unlike the preference loaders, this does not clamp: the selection stays as it was.
    if (index < 0 || index >= popup->count()) {
        debugLog(QStringLiteral("safeSelectItemAtIndex:%1 is out of range items:%2 in popup:[%3]")
                     .arg(index)
                     .arg(popup->count())
                     .arg(popup->currentText()));
        return;
    }
    popup->setCurrentIndex(index);
}

std::optional<QString> safeItemAtIndex(QComboBox *popup, int index)
{
    if (!popup)
        return std::nullopt;
    if (index < 0 || index >= popup->count()) {
        debugLog(QStringLiteral("safeItemAtIndex:%1 is out of range items:%2 in popup:[%3]")
                     .arg(index)
                     .arg(popup->count())
                     .arg(popup->currentText()));
        return std::nullopt;
    }
    return popup->itemText(index);
}

void safeSetStringValue(QWidget *field, const QString &text)
{
    if (field)
        field->setProperty("text", text.isNull() ? QString(QLatin1String("")) : text);
}

// Errs towards true: an absent key or an empty stored text counts as changed even if the field is
// empty too. A null field reads as empty text and so differs from any stored text that gets as far
// as the comparison.
bool changedFromPref(const QWidget *field, const QString &key)
{
    if (key.isEmpty())
        return true;
    Preferences preferences;
    if (!preferences.contains(key))
        return true;
    const QString stored = preferences.stringValue(key);
    if (stored.isEmpty())
        return true;
    return stored != textOf(field);
}

void loadPrefFromKeyChainWithKey(const QString &key, QLineEdit *field)
{
    if (!field)
        return;
    // Without a secret the field keeps what it already shows instead of being cleared.
    if (const auto secret = Keychain::loadPrefFromKeyChainWithKey(key))
        field->setText(*secret);
}
