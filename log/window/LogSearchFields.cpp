/*
 * Lays out the log search's input row and turns what the operator does in it into signals; it
 * neither searches nor reads the log. The two item tables give each category menu its titles and
 * tags, and the same tables answer when a category's title is asked for. A menu choice is only
 * announced: the stored category stays as it is until a setter, a reset or a newly attached menu
 * changes it. Emptying the fields or setting the fuzzy box from the program stays silent, since
 * the signals hang on user edits and clicks.
 */
#include "log/window/LogSearchFields.h"

#include "core/widgets/StyleIconCache.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>

namespace {

// The tag is the category number sent out with the choice; the title is the English text, which is
// also the key of its translation.
struct CategoryItem
{
    int tag;
    const char *title;
};

// The tags must equal the values of LogSearchFilter::CallCategory, because the filter picks the
// contact's field by them: 13 here is GridSquare there. Renumbering one side alone would search
// the wrong field.
constexpr CategoryItem callItems[] = {
    {1, "Call Sign"}, {2, "First Name"}, {3, "Last Name"}, {4, "State"}, {5, "DXCC#"}, {6, "Not DXCC#"},
    {7, "CQ Zone"}, {8, "ITU"}, {9, "IOTA"}, {10, "SOTA"}, {11, "POTA"}, {12, "WWFF"}, {13, "Grid Square"},
    {14, "QSL Sent"}, {15, "QSL Received"}, {16, "QSL Via"}, {17, "Comments"}, {18, "Rag Chew"},
    {19, "Date Range"},
};

// Tag 1 is the country here, not the call. The numbering is shared with the call menu, so 9, 18
// and 19 are skipped as items this menu lacks, and 20 to 24 exist in this menu alone.
constexpr CategoryItem countryItems[] = {
    {1, "Country"}, {2, "First Name"}, {3, "Last Name"}, {4, "State"}, {5, "DXCC#"}, {6, "Not DXCC#"},
    {7, "CQ Zone"}, {8, "ITU"}, {10, "SOTA"}, {11, "POTA"}, {12, "WWFF"}, {13, "Grid Square"},
    {14, "QSL Sent"}, {15, "QSL Received"}, {16, "QSL Via"}, {17, "Comments"}, {20, "My Call"},
    {21, "My Grid"}, {22, "My Rig"}, {23, "My SOTA"}, {24, "My POTA"},
};

// Titles pass through the program's translations, keyed by the English ones.
QString localised(const char *title)
{
    // Without a translation for the title Qt returns the English text itself.
    return QCoreApplication::translate("LogSearchFields", title);
}

// The array size is deduced, so both tables, 19 and 21 items long, share one lookup.
template <std::size_t N>
QString titleOf(const CategoryItem (&items)[N], int tag)
{
    for (const CategoryItem &item : items)
        if (item.tag == tag)
            return localised(item.title);
    return QString();
}

} // namespace

LogSearchFields::LogSearchFields(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    m_call = addField("callSearchField", QStringLiteral("Call Sign"),
                      QStringLiteral("Search the log; the menu chooses the field searched"));
    m_band = addField("bandSearchField", QStringLiteral("Band"),
                      QStringLiteral("Band (20 or 2M), SAT, !SAT, EME or !EME"));
    m_mode = addField("modeSearchField", QStringLiteral("Mode"), QStringLiteral("Mode"));
    m_country = addField("countrySearchField", QStringLiteral("Country"),
                         QStringLiteral("Search the log; the menu chooses the field searched"));
    m_fuzzy = new QCheckBox(QStringLiteral("Fuzzy Modes"), this);
    m_fuzzy->setObjectName(QStringLiteral("fuzzy_mode_switch"));
    m_fuzzy->setToolTip(QStringLiteral("Match modes by their kind (CW, phone, digital) instead of their name"));
    // clicked, unlike toggled, is not emitted by setChecked(), which is what keeps
    // setFuzzyModeSwitch() from asking for a search.
    connect(m_fuzzy, &QCheckBox::clicked, this, &LogSearchFields::fuzzyModeClicked);
    // Call and country take twice the stretch of band and mode; the box added after them has none
    // and keeps its own width.
    for (QLineEdit *field : {m_call, m_band, m_mode, m_country})
        row->addWidget(field, field == m_call || field == m_country ? 2 : 1);
    row->addWidget(m_fuzzy);
    // This has to follow the creation of the fields: addSearchCategory() tells call from country
    // by comparing with m_call.
    addSearchCategory(m_call);
    addSearchCategory(m_country);
}

QLineEdit *LogSearchFields::addField(const char *name, const QString &placeholder, const QString &toolTip)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(name));
    field->setPlaceholderText(placeholder);
    field->setToolTip(toolTip);
    field->setClearButtonEnabled(true);
    connect(field, &QLineEdit::returnPressed, this, [this, field] { emit searchRequested(field); });
    // The clear button (or deleting every character) ends that field's filter.
    connect(field, &QLineEdit::textEdited, this, [this, field](const QString &text) {
        // textEdited is not emitted by setText() or clear(), so resetFields() can empty the fields
        // without a cancel for each.
        if (text.isEmpty())
            emit searchFieldCancelled(field);
    });
    return field;
}

void LogSearchFields::addSearchCategory(QLineEdit *field)
{
    const bool callField = field == m_call;
    QMenu *menu = categoryMenu(callField);
    auto *button = new QAction(QStringLiteral("Search Menu"), field);
    button->setObjectName(callField ? QStringLiteral("callSearchMenuButton") : QStringLiteral("countrySearchMenuButton"));
    button->setIcon(StyleIconCache::standardIcon(field->style(), QStyle::SP_FileDialogContentsView));
    button->setMenu(menu);
    connect(button, &QAction::triggered, field, [field, menu] {
        // The point (0, height) is the field's lower left corner, so the menu opens right beneath
        // it.
        menu->popup(field->mapToGlobal(QPoint(0, field->height())));
    });
    field->addAction(button, QLineEdit::LeadingPosition);
    if (callField) {
        delete m_callMenu;
        m_callMenu = menu;
        m_callCategory = 1;
    } else {
        delete m_countryMenu;
        m_countryMenu = menu;
        m_countryCategory = 1;
    }
}

QMenu *LogSearchFields::categoryMenu(bool callField)
{
    auto *menu = new QMenu(QStringLiteral("Search Menu"), this);
    menu->setObjectName(callField ? QStringLiteral("callSearchMenu") : QStringLiteral("countrySearchMenu"));
    const auto add = [this, menu, callField](const CategoryItem &item) {
        QAction *action = menu->addAction(localised(item.title));
        action->setData(item.tag);
        connect(action, &QAction::triggered, this, [this, callField, tag = item.tag] {
            if (callField)
                emit callCategoryChosen(tag);
            else
                emit countryCategoryChosen(tag);
        });
    };
    if (callField)
        for (const CategoryItem &item : callItems)
            add(item);
    else
        for (const CategoryItem &item : countryItems)
            add(item);
    return menu;
}

QString LogSearchFields::callCategoryTitle(int tag)
{
    return titleOf(callItems, tag);
}

QString LogSearchFields::countryCategoryTitle(int tag)
{
    return titleOf(countryItems, tag);
}

void LogSearchFields::resetFields()
{
    m_callCategory = 1;
    // A reset also ends an exact call search; the fuzzy box is the one input left as it is.
    m_exactCallSearch = false;
    m_countryCategory = 1;
    m_call->clear();
    m_call->setPlaceholderText(QStringLiteral("Call Sign"));
    m_band->clear();
    m_mode->clear();
    m_country->clear();
    m_country->setPlaceholderText(QStringLiteral("Country"));
}

void LogSearchFields::setFuzzyModeSwitch(bool on)
{
    m_fuzzy->setChecked(on);
}
