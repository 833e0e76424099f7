#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QMenu;

// The log window's search fields: call, band, mode and country, the call and
// country fields each with a menu ("Search Menu") that chooses the contact
// field their text is matched against (the category, the tag of the chosen
// item), and the fuzzy-mode box. Return in a field asks for a search; so
// does emptying it (its clear button).
class LogSearchFields : public QWidget
{
    Q_OBJECT

public:
    explicit LogSearchFields(QWidget *parent = nullptr);

    QLineEdit *callSearchField() const { return m_call; }
    QLineEdit *bandSearchField() const { return m_band; }
    QLineEdit *modeSearchField() const { return m_mode; }
    QLineEdit *countrySearchField() const { return m_country; }
    QCheckBox *fuzzyModeSwitch() const { return m_fuzzy; }
    QMenu *callCategoryMenu() const { return m_callMenu; }
    QMenu *countryCategoryMenu() const { return m_countryMenu; }

    int searchCallCategory() const { return m_callCategory; }
    int searchCountryCategory() const { return m_countryCategory; }
    bool exactCallSearch() const { return m_exactCallSearch; }
    void setExactCallSearch(bool exact) { m_exactCallSearch = exact; }
    // Sets the category without searching; the field keeps its text.
    void setSearchCallCategory(int category) { m_callCategory = category; }
    void setSearchCountryCategory(int category) { m_countryCategory = category; }
    // Builds and attaches the category menu of the call field (its category
    // becomes 1) or, for any other field, of the country field.
    void addSearchCategory(QLineEdit *field);
    // The item's title of a category ("Call Sign", "Country" ...); empty when
    // the field's menu has no such item.
    static QString callCategoryTitle(int tag);
    static QString countryCategoryTitle(int tag);
    // Every field empty, categories 1, placeholders "Call Sign" and "Country".
    void resetFields();
    // The fuzzy box without its click.
    void setFuzzyModeSwitch(bool on);

signals:
    // Return (or emptying) in a field; the field that asked.
    void searchRequested(QLineEdit *sender);
    void searchFieldCancelled(QLineEdit *field);
    void callCategoryChosen(int tag);
    void countryCategoryChosen(int tag);
    void fuzzyModeClicked(bool on);

private:
    QLineEdit *addField(const char *name, const QString &placeholder, const QString &toolTip);
    QMenu *categoryMenu(bool callField);

    QLineEdit *m_call;
    QLineEdit *m_band;
    QLineEdit *m_mode;
    QLineEdit *m_country;
    QCheckBox *m_fuzzy;
    QMenu *m_callMenu = nullptr;
    QMenu *m_countryMenu = nullptr;
    int m_callCategory = 1;
    int m_countryCategory = 1;
    bool m_exactCallSearch = false;
};
