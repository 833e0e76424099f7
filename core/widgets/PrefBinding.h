#pragma once

#include <QColor>
#include <QString>
#include <optional>

class ColorSetting;
class ColorWell;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QWidget;

// Binding of standard controls to their preference keys, one rule for every
// window: an absent key leaves the caller's default, an out-of-range stored
// index is clamped. These only read the store; saving is each controller's
// job. Main thread only, where the controls live.

// Sets the box from the key, or from the default when the key is absent, and
// answers the box's state. A missing box or empty key answers false and
// leaves the box alone.
bool setCheckBoxWithPrefAndDefault(QAbstractButton *checkBox, const QString &key, bool defaultValue);

// Selects the stored index, or the default when the key is absent; negative
// selects the first item, too large the last. An empty menu is left alone.
void setPopupWithPrefIndex(QComboBox *popup, const QString &key, int defaultIndex);

// Selects the item titled as stored, else the first item.
void setPopupWithPrefTitle(QComboBox *popup, const QString &key);
// The same for a title a setting holds (nothing: never stored).
void setPopupWithTitle(QComboBox *popup, const std::optional<QString> &title);
// Whether the stored title is one of the menu's items (selects nothing).
bool popupHasPrefTitle(QComboBox *popup, const QString &key);

// Selects the stored tab, clamped; an absent key keeps the current tab.
void safeSelectTabViewWithPref(QTabWidget *tabView, const QString &key);
// The same for an index a setting holds (nothing: never stored).
void safeSelectTabView(QTabWidget *tabView, std::optional<int> index);

// The rig window's network-address field, from "radio_tcp_address".
void setTextFieldWithPref(QLineEdit *field);

// Shows the colour stored under the key, else the default; answers the colour
// shown, or nothing (well unchanged) when there is neither.
std::optional<QColor> setColorWithPrefKey(ColorWell *well, const QString &key,
                                          const std::optional<QColor> &defaultColor);
// Stores the well's colour under the key; answers the well's colour.
QColor saveColorWithKey(const ColorWell *well, const QString &key);
// The same two for a colour setting (same format under the same key).
std::optional<QColor> setColorWithSetting(ColorWell *well, const ColorSetting &setting,
                                          const std::optional<QColor> &defaultColor);
QColor saveColorToSetting(const ColorWell *well, ColorSetting &setting);

// Out-of-range indexes select nothing and are logged.
void safeSelectItemAtIndex(QComboBox *popup, int index);
// The title of the item at the index, or nothing (logged) when out of range.
std::optional<QString> safeItemAtIndex(QComboBox *popup, int index);

// Text fields and labels alike (anything with a "text" property).
void safeSetStringValue(QWidget *field, const QString &text);
// False only when the stored value is a non-empty text equal to the field's.
bool changedFromPref(const QWidget *field, const QString &key);

// Fills the field with the secret kept under the key (keychain, this
// session's memory, or a legacy plain preference); leaves it when there is none.
void loadPrefFromKeyChainWithKey(const QString &key, QLineEdit *field);
