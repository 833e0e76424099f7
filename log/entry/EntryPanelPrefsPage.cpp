/*
 * Builds the four tabs of lookup settings from small row helpers and keeps their controls in step
 * with the preferences. A typical helper creates a widget, connects the operator's edits to the
 * settings, the preferences or the controller, and adds a refresher, a closure that reads the
 * stored value back into the widget. Edits travel out through those connections; values come back
 * through refresh(), which runs the refreshers when the preferences, the account status or the
 * contest list report a change. The tabs must be built before the first refresh(), since building
 * them fills the refresher list.
 */
#include "log/entry/EntryPanelPrefsPage.h"

#include "log/entry/QsoSharing.h"

#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <iterator>

using Switch = EntryPanelSettings::Switch;
using Text = EntryPanelSettings::Text;
using Popup = EntryPanelSettings::Popup;
using SessionKey = EntryPanelPreferences::SessionKey;

// The controller must not be null, as its preferences are taken here by reference. Controller and
// settings have to outlive the page, because its closures use them at later edits and refreshes.
EntryPanelPrefsPage::EntryPanelPrefsPage(LookupController *controller, EntryPanelSettings *settings, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_settings(settings)
    , m_prefs(controller->prefs())
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("entry_panel_prefs"));
    // The pages of the lookup settings; the selected one is kept between runs.
    m_tabs->setObjectName(QStringLiteral("service_authentication_tab_view"));
    // Each page is created without a parent; addTab() hands it to the tab widget, which then owns
    // it together with its rows.
    m_tabs->addTab(buildCallbookPage(), QStringLiteral("Callbooks"));
    m_tabs->addTab(buildUploadPage(), QStringLiteral("Online Logbooks"));
    m_tabs->addTab(buildAlarmPage(), QStringLiteral("Alarms"));
    m_tabs->addTab(buildContestPage(), QStringLiteral("Contest and Sharing"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    // The three signals of the preferences lead to the same full refresh. A secret that comes late
    // from the keychain, for which loaded is sent again, so reaches its field without a path of
    // its own.
    connect(&m_prefs, &EntryPanelPreferences::loaded, this, &EntryPanelPrefsPage::refresh);
    connect(&m_prefs, &EntryPanelPreferences::choicesChanged, this, &EntryPanelPrefsPage::refresh);
    connect(&m_prefs, &EntryPanelPreferences::contestVisibilityChanged, this, &EntryPanelPrefsPage::refresh);
    connect(controller, &LookupController::contestListChanged, this, &EntryPanelPrefsPage::refresh);
    // Signals sent before the connections above were made are not repeated, so values that are
    // already loaded have to be read once here.
    refresh();
}

// Tells the controller which preference key was edited; callers hand on the new value first, so it
// is in place by then. The callbook pop-ups, the contest choice and the contest show boxes do not
// come through here but call controller methods of their own.
void EntryPanelPrefsPage::changed(const QString &key)
{
    m_controller->lookupPrefsChanged(key);
}

// Reads the stored values back into the controls, in the order the rows were added. The refreshers
// hold plain pointers to widgets of this page, so a widget must not be deleted while its refresher
// is still in the list.
void EntryPanelPrefsPage::refresh()
{
    // Refreshers are added only while the constructor builds the tabs; adding one from inside a
    // refresher would change the list under this loop.
    for (const auto &refresher : m_refreshers)
        refresher();
}

// The nine boxes that show the contest tab's optional fields.
void EntryPanelPrefsPage::addContestShowBoxes(QFormLayout *form)
{
    // The order must be that of ContestShow, because a title's position is used as the box's
    // number: "Show grid" is box 0 and "Show notes" is box 8.
    static const char *const titles[] = {"Show grid",          "Show first name",      "Show last name",
                                         "Show address",       "Show ID",              "Show numeric exchange",
                                         "Show string exchange", "Show RST",           "Show notes"};
    // Stops the build when a title is added or dropped without the enum; it cannot notice two
    // titles that changed places.
    static_assert(std::size(titles) == EntryPanelSettings::contestShowCount);
    for (int which = 0; which < EntryPanelSettings::contestShowCount; ++which) {
        auto *box = new QCheckBox(QString::fromLatin1(titles[which]));
        box->setObjectName(EntryPanelSettings::key(EntryPanelSettings::ContestShow(which)));
        form->addRow(box);
        // Connected to clicked rather than toggled: setChecked() in the refresher does not send
        // clicked, so showing a value never stores it again.
        connect(box, &QCheckBox::clicked, this,
                [this, which](bool on) { m_controller->showHideContestFields(which, on); });
        m_refreshers.push_back([this, box, which] {
            const QSignalBlocker quiet(box);
            box->setChecked(m_prefs.contestFieldShown(which));
        });
    }
}

// The contest names of the contest list; a name not in the list may be typed.
void EntryPanelPrefsPage::addContestChoice(QFormLayout *form)
{
    m_contest = new QComboBox;
    m_contest->setObjectName(QStringLiteral("contestIDInPrefsComboBox"));
    m_contest->setEditable(true);
    // Return in the edit line adds no item, so the list holds nothing but the names from
    // contestNames().
    m_contest->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(QStringLiteral("Contest"), m_contest);
    connect(m_contest, &QComboBox::activated, this, [this](int index) {
        m_controller->contestIDInPrefsComboBoxChanged(index, m_contest->currentText());
    });
    // A typed name that is not in the list counts when the operator leaves the field.
    connect(m_contest->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString typed = m_contest->currentText();
        // Leaving the field without a change ends here, so the controller is not told of a contest
        // it already has.
        if (typed == m_controller->text(EntryField::contestIDTextField))
            return;
        // findText() gives -1 for a name outside the list. The index goes on together with the
        // text, so a typed fourth contest arrives as 3 with its name and an unknown one as -1 with
        // what was typed.
        const int found = int(m_contest->findText(typed));
        // With no contest set, a text equal to the first item does not count as typed, so merely
        // passing through the field chooses nothing. Picking that item from the list still works,
        // as it comes through activated.
        if (found == 0 && m_controller->text(EntryField::contestIDTextField).isEmpty())
            return;
        m_controller->contestIDInPrefsComboBoxChanged(found, typed);
    });
    m_refreshers.push_back([this] {
        const QSignalBlocker quiet(m_contest);
        // The list is filled anew at each refresh, since the contest names can change. Filling an
        // empty box makes its first item current, so the real choice has to be set after
        // addItems().
        m_contest->clear();
        m_contest->addItems(m_controller->contestNames());
        // A negative index means the contest is not in the list; its name then goes into the edit
        // line alone, over the text of the first item.
        const int selected = m_controller->selectedContestIndex();
        if (selected >= 0)
            m_contest->setCurrentIndex(selected);
        else
            m_contest->setEditText(m_controller->text(EntryField::contestIDTextField));
    });
}

// Adds a check box for one stored switch. The preference key serves both as the object name and as
// the key reported after a click. The box is returned so that a caller can hide its row or disable
// it.
QCheckBox *EntryPanelPrefsPage::addSwitch(QFormLayout *form, const QString &title, Switch which)
{
    auto *box = new QCheckBox(title);
    const QString key = EntryPanelSettings::key(which);
    box->setObjectName(key);
    form->addRow(box);
    connect(box, &QCheckBox::clicked, this, [this, which, key](bool on) {
        // The sent number follows the leading-zeros box at once.
        if (which == Switch::leadingZerosButton)
            m_controller->leadingZerosChanged(on);
        else
            m_settings->setOn(which, on);
        changed(key);
    });
    m_refreshers.push_back([this, box, which] {
        const QSignalBlocker quiet(box);
        box->setChecked(m_settings->isOn(which));
        // Enabling is worked out only here, so the box follows the band and mode switches when the
        // page is refreshed. Its stored state is shown even while it is disabled.
        if (which == Switch::byBothButton)
            box->setEnabled(m_prefs.bandAndModeAlarmEnabled());
    });
    return box;
}

// Adds a line edit that stores its text when editing ends, by Return or loss of focus, and not at
// each key, so half-typed values are neither stored nor announced.
void EntryPanelPrefsPage::addText(QFormLayout *form, const QString &title, Text which)
{
    auto *field = new QLineEdit;
    const QString key = EntryPanelSettings::key(which);
    field->setObjectName(key);
    form->addRow(title, field);
    connect(field, &QLineEdit::editingFinished, this, [this, field, which, key] {
        // An equal text is still written while nothing is stored: the field may be showing the
        // default, and leaving it then turns that default into a stored value. Once a value is
        // stored, leaving the field unchanged does nothing.
        if (m_settings->text(which) == field->text() && m_settings->storedText(which))
            return;
        m_settings->setText(which, field->text());
        changed(key);
    });
    m_refreshers.push_back([this, field, which] {
        // A stored text is shown even when it is empty, so a default the operator erased does not
        // come back. Without a stored text a non-empty default is shown, and with neither the
        // field keeps what it holds. setText() sends no editingFinished, so no signal blocker is
        // needed.
        if (const auto stored = m_settings->storedText(which))
            field->setText(*stored);
        else if (!EntryPanelSettings::defaultValue(which).isEmpty())
            field->setText(EntryPanelSettings::defaultValue(which));
    });
}

// A report never fetched is stored as year one, the date each service is
// asked with for all of it (the text's default); the field reads "never"
// for it, and "never" typed there stores that date again.
void EntryPanelPrefsPage::addReportDate(QFormLayout *form, const QString &title, Text which)
{
    auto *field = new QLineEdit;
    const QString key = EntryPanelSettings::key(which);
    const QString never = QStringLiteral("never");
    field->setObjectName(key);
    form->addRow(title, field);
    connect(field, &QLineEdit::editingFinished, this, [this, field, which, key, never] {
        // Blanks around the word and its case do not matter: " NEVER " stores the default date
        // just as "never" does. Other text is stored as typed.
        const bool isNever = field->text().trimmed().compare(never, Qt::CaseInsensitive) == 0;
        const QString date = isNever ? EntryPanelSettings::defaultValue(which) : field->text();
        // The comparison uses the translated date, not the field's text; comparing the word
        // "never" with the stored date would report a change each time the field is left.
        if (m_settings->text(which) == date && m_settings->storedText(which))
            return;
        m_settings->setText(which, date);
        changed(key);
    });
    m_refreshers.push_back([this, field, which, never] {
        // The first four characters decide: a date beginning with 0001 reads "never", while one
        // such as 2024-05-01 is shown as it is stored.
        const QString date = m_settings->text(which);
        field->setText(date.startsWith(QLatin1String("0001")) ? never : date);
    });
}

// Values the services write (versions): shown, not edited.
void EntryPanelPrefsPage::addShownText(QFormLayout *form, const QString &title, Text which)
{
    auto *label = new QLabel;
    label->setObjectName(EntryPanelSettings::key(which));
    form->addRow(title, label);
    // A label sends no edits, so this row needs neither a connection back to the settings nor a
    // signal blocker.
    m_refreshers.push_back([this, label, which] { label->setText(m_settings->text(which)); });
}

// Adds a masked field for one secret. Its value goes through the preferences object and not
// through m_settings, which keeps it out of the preference file. setSecret() holds the edit in
// memory; savePrefs() puts it in the keychain.
void EntryPanelPrefsPage::addSecret(QFormLayout *form, const QString &key)
{
    auto *field = new QLineEdit;
    field->setObjectName(key);
    field->setEchoMode(QLineEdit::Password);
    form->addRow(EntryPanelPreferences::secretTitle(key), field);
    connect(field, &QLineEdit::editingFinished, this, [this, field, key] {
        // An untouched field must not count as an edit. An empty one left before the keychain has
        // answered would otherwise mark its secret as changed while the stored value is still on
        // its way.
        if (m_prefs.secret(key) == field->text())
            return;
        m_prefs.setSecret(key, field->text());
        changed(key);
    });
    m_refreshers.push_back([this, field, key] {
        // A refresh can come at any moment, for instance when another secret arrives late. The
        // field being typed in is left alone, or the operator's unfinished text would be replaced
        // by the old value.
        if (!field->hasFocus())
            field->setText(m_prefs.secret(key));
    });
    // The upload keys are checked as they are typed; their tooltip tells
    // the length for a while, never the key itself.
    if (key == QLatin1String("lookupservice_qrzapikey") || key == QLatin1String("lookupservice_hrdlog_uploadkey")) {
        // textEdited is sent for the operator's typing but not for setText(), so a refresh brings
        // up no tooltip.
        connect(field, &QLineEdit::textEdited, this, [this, field](const QString &text) {
            field->setToolTip(m_controller->uploadKeyTyped(text));
            // The field is the timer's context object: if it is deleted within the 30 seconds, the
            // closure is dropped and does not touch it.
            QTimer::singleShot(std::chrono::seconds(30), field, [field] { field->setToolTip(QString()); });
        });
    }
}

// Adds a pop-up that stores the index of the chosen item. The order of the items is therefore part
// of the stored data: an item put in the middle would change the meaning of numbers stored
// earlier.
QComboBox *EntryPanelPrefsPage::addPopup(QFormLayout *form, const QString &title, Popup which,
                                          const QStringList &items)
{
    auto *popup = new QComboBox;
    const QString key = EntryPanelSettings::key(which);
    popup->setObjectName(key);
    popup->addItems(items);
    form->addRow(title, popup);
    connect(popup, &QComboBox::activated, this, [this, which, key](int index) {
        m_settings->setIndex(which, index);
        changed(key);
    });
    m_refreshers.push_back([this, popup, which] {
        const QSignalBlocker quiet(popup);
        // A stored number outside the list is moved to the nearest item: with three items, 7 shows
        // item 2 and -1 shows item 0. The list must not be empty, because the upper limit would
        // then be -1, below the lower one.
        popup->setCurrentIndex(std::clamp(m_settings->index(which), 0, int(popup->count()) - 1));
    });
    return popup;
}

// The QRZ XML account as the service last reported it, and its test.
void EntryPanelPrefsPage::addAccountStatus(QFormLayout *form)
{
    // The second name of each pair is both the label's object name and the key the account status
    // is asked with, so renaming one here alone would lose its text.
    const std::pair<const char *, const char *> fields[] = {{"QRZ error", "qrzErrorTextField"},
                                                            {"QRZ lookups", "qrzLookupsTextField"},
                                                            {"QRZ subscription expires", "qrzExpiresTextField"},
                                                            {"QRZ time", "qrzGMTTextField"}};
    CallbookAccountStatus &status = m_prefs.accountStatus();
    for (const auto &[title, name] : fields) {
        auto *label = new QLabel;
        label->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromLatin1(title), label);
        const bool isError = label->objectName() == QLatin1String("qrzErrorTextField");
        m_refreshers.push_back([this, label, isError] {
            const QString text = m_prefs.accountStatus().text(label->objectName());
            // Only the error row turns an empty text into "None"; the other rows stay blank until
            // there is something to show.
            label->setText(text.isEmpty() && isError ? QStringLiteral("None") : text);
        });
    }
    // A change of the status refreshes the whole page and not just these labels, because the QRZ
    // session key field reads the same status to show "Expired".
    connect(&status, &CallbookAccountStatus::changed, this, &EntryPanelPrefsPage::refresh);
    auto *test = new QPushButton(QStringLiteral("Test QRZ Account"));
    test->setObjectName(QStringLiteral("testQRZAccount"));
    connect(test, &QPushButton::clicked, this, [this] {
        m_prefs.accountStatus().requestAccountTest(QStringLiteral("QRZ XML"));
    });
    form->addRow(QString(), test);
}

// Adds a button that opens one page. The method pointer is called on the object pages() gives at
// the time of the click. The empty label puts the button in the field column, and it is returned
// for callers that show and hide it.
QPushButton *EntryPanelPrefsPage::addPageButton(QFormLayout *form, const QString &title, const char *name,
                                               void (LookupPages::*open)())
{
    auto *button = new QPushButton(title);
    button->setObjectName(QLatin1String(name));
    connect(button, &QPushButton::clicked, this, [this, open] { (m_controller->pages().*open)(); });
    form->addRow(QString(), button);
    return button;
}

// Adds a label that starts empty. It gets no refresher, so refresh() leaves its text alone, and
// the object name is the way to find it.
void EntryPanelPrefsPage::addStatusField(QFormLayout *form, const QString &title, const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    form->addRow(title, label);
}

// Like addStatusField(), but the label reads "None" from the start, so a row without an error does
// not look unfilled.
void EntryPanelPrefsPage::addErrorField(QFormLayout *form, const QString &title, const QString &name)
{
    auto *label = new QLabel(QStringLiteral("None"));
    label->setObjectName(name);
    form->addRow(title, label);
}

QWidget *EntryPanelPrefsPage::buildCallbookPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    m_primary = new QComboBox;
    m_primary->setObjectName(QStringLiteral("lookupservice_popup"));
    m_primary->addItems(EntryPanelPreferences::lookupServiceTitles());
    QFont none = m_primary->font();
    none.setBold(true);
    // Item 0 is the choice for which secondaryLookupEnabled() is false, that is, no primary
    // callbook. Bold red makes it stand out in the primary list; the secondary list shows it
    // plainly.
    m_primary->setItemData(0, none, Qt::FontRole);
    m_primary->setItemData(0, QColor(Qt::red), Qt::ForegroundRole);
    form->addRow(QStringLiteral("Primary callbook"), m_primary);
    m_secondary = new QComboBox;
    m_secondary->setObjectName(QStringLiteral("secondarylookupservice_popup"));
    m_secondary->addItems(EntryPanelPreferences::lookupServiceTitles());
    form->addRow(QStringLiteral("Secondary callbook"), m_secondary);
    connect(m_primary, &QComboBox::activated, this, [this](int index) {
        // The choice is kept before the controller is told, so callBookPrefsChanged() finds the
        // new number in the preferences.
        m_prefs.selectPrimaryLookupService(index);
        m_controller->callBookPrefsChanged();
    });
    connect(m_secondary, &QComboBox::activated, this, [this](int index) {
        m_prefs.selectSecondaryLookupService(index);
        m_controller->callBookPrefsChanged();
    });
    m_refreshers.push_back([this] {
        const QSignalBlocker quietPrimary(m_primary);
        const QSignalBlocker quietSecondary(m_secondary);
        // An item's index is its callbook number, so the numbers go in as they are. While the
        // primary is 0 the secondary still shows its choice but cannot be changed.
        m_primary->setCurrentIndex(m_prefs.primaryLookUpServiceIndex());
        m_secondary->setCurrentIndex(m_prefs.secondaryLookUpServiceIndex());
        m_secondary->setEnabled(m_prefs.secondaryLookupEnabled());
    });

    m_weather = new QComboBox;
    m_weather->setObjectName(QStringLiteral("time_zone_popup_index"));
    form->addRow(QStringLiteral("Weather and local time"), m_weather);
    // The pop-up has no Popup entry of its own in the settings calls here: the choice goes through
    // selectWeatherService(), and its key is written out for changed().
    connect(m_weather, &QComboBox::activated, this, [this](int index) {
        m_prefs.selectWeatherService(index);
        changed(QStringLiteral("time_zone_popup_index"));
    });
    m_refreshers.push_back([this] {
        const QSignalBlocker quiet(m_weather);
        // The list is rebuilt only when its titles differ from the items shown, as when the local
        // weather item is taken out. The inner closure gathers the present items for that
        // comparison.
        if (QStringList(m_prefs.weatherTitles()) != [this] {
                QStringList items;
                for (int index = 0; index < m_weather->count(); ++index)
                    items.append(m_weather->itemText(index));
                return items;
            }()) {
            m_weather->clear();
            m_weather->addItems(m_prefs.weatherTitles());
        }
        // This has to follow the rebuild, because clear() drops the current item and the number
        // refers to the new list.
        m_weather->setCurrentIndex(m_prefs.weatherServiceIndex());
    });
    QPushButton *credits = addPageButton(form, QStringLiteral("Weather Service Credits"),
                                         "gotoWeatherServiceCredits", &LookupPages::gotoWeatherServiceCredits);
    // The button is kept and hidden rather than removed, so it comes back at the refresh after a
    // service with a forecast is chosen.
    m_refreshers.push_back([this, credits] { credits->setVisible(m_prefs.forecastButtonVisible()); });
    // The weather services answer only with the operator's own keys.
    for (const char *key : {"weather_openweather_key", "weather_weatherapi_key", "weather_darksky_key",
                            "weather_worldweather_key"})
        addSecret(form, QLatin1String(key));

    // From here the rows are grouped by callbook. User names are plain settings added with
    // addText(), while passwords go through addSecret() and so to the keychain.
    addText(form, QStringLiteral("QRZ user name"), Text::qrzUsername);
    addSecret(form, QStringLiteral("lookupservice_qrzpassword"));
    addShownText(form, QStringLiteral("QRZ version"), Text::qrzVersion);
    addAccountStatus(form);
    addText(form, QStringLiteral("QRZCQ user name"), Text::qrzCQUsername);
    addSecret(form, QStringLiteral("lookupservice_qrzcqpassword"));
    addShownText(form, QStringLiteral("QRZCQ version"), Text::qrzCQVersion);
    addPageButton(form, QStringLiteral("QRZCQ Home Page"), "gotoQRZCQ", &LookupPages::gotoQRZCQ);
    addErrorField(form, QStringLiteral("QRZCQ error"), QStringLiteral("qrzCQErrorTextField"));
    addStatusField(form, QStringLiteral("QRZCQ lookups"), QStringLiteral("qrzCQLookupsTextField"));
    addStatusField(form, QStringLiteral("QRZCQ expires"), QStringLiteral("qrzCQExpiresTextField"));
    addStatusField(form, QStringLiteral("QRZCQ server time"), QStringLiteral("qrzCQGMTTextField"));
    addText(form, QStringLiteral("HamQTH user name"), Text::hamQTHUsername);
    addSecret(form, QStringLiteral("lookupservice_hamqthpassword"));
    addPageButton(form, QStringLiteral("Register with HamQTH"), "registerWithHamQTH", &LookupPages::registerWithHamQTH);
    addStatusField(form, QStringLiteral("HamQTH version"), QStringLiteral("hamQTHVersionTextField"));
    addErrorField(form, QStringLiteral("HamQTH error"), QStringLiteral("hamQTHErrorTextField"));
    addText(form, QStringLiteral("HamCall user name"), Text::hamCallUsername);
    addSecret(form, QStringLiteral("lookupservice_hamcallpassword"));
    addPageButton(form, QStringLiteral("Register with HamCall"), "registerWithHamCall",
                  &LookupPages::registerWithHamCall);
    addErrorField(form, QStringLiteral("HamCall error"), QStringLiteral("hamCallErrorTextField"));
    // The session keys of this run, masked: they are never stored.
    const std::pair<const char *, SessionKey> sessions[] = {
        {"QRZ session key", SessionKey::qrz}, {"QRZCQ session key", SessionKey::qrzCQ},
        {"HamQTH session key", SessionKey::hamQTH}};
    for (const auto &[title, which] : sessions) {
        auto *field = new QLineEdit;
        // The old preference key is used just as an object name; the value shown comes from memory
        // through sessionKey().
        field->setObjectName(EntryPanelPreferences::legacyKey(which));
        field->setEchoMode(QLineEdit::Password);
        field->setReadOnly(true);
        form->addRow(QString::fromLatin1(title), field);
        m_refreshers.push_back([this, field, which = which] {
            // A key the service dropped reads "Expired", in clear, until the
            // next login brings one.
            const QString key = m_prefs.sessionKey(which);
            // Only QRZ has this case, and only with an empty key: as soon as a login has set a new
            // key, the key wins over a status that still reads "Expired".
            const bool qrzExpired = which == SessionKey::qrz && key.isEmpty()
                && m_prefs.accountStatus().text(QStringLiteral("qrzKeyTextField")) == QLatin1String("Expired");
            // Normal echo marks the field as showing "Expired". A new key masks it again. If the
            // key is still empty and the status no longer says "Expired", neither branch runs and
            // the word stays. A field that is still masked takes the empty key and is cleared.
            if (qrzExpired) {
                field->setEchoMode(QLineEdit::Normal);
                field->setText(QStringLiteral("Expired"));
            } else if (!key.isEmpty() || field->echoMode() == QLineEdit::Password) {
                // The mask is set before the text, so the new key is not shown in clear even for a
                // moment.
                field->setEchoMode(QLineEdit::Password);
                field->setText(key);
            }
        });
    }
    addText(form, QStringLiteral("QRZ CD path"), Text::qrzCDCallbookPath);
    addSwitch(form, QStringLiteral("Send lookups to Google Earth"), Switch::sendToGoogleEarth);
    addSwitch(form, QStringLiteral("Include comments"), Switch::includeCommentsButton);
    addSwitch(form, QStringLiteral("Include CWops numbers"), Switch::includeCwopButton);
    addSwitch(form, QStringLiteral("Include SIG names"), Switch::includeSigNamesButton);
    addSwitch(form, QStringLiteral("Suggest CQ zone"), Switch::suggestCQ);
    addSwitch(form, QStringLiteral("Suggest IOTA"), Switch::suggestIotaButton);
    addSwitch(form, QStringLiteral("Suggest ITU zone"), Switch::suggestItu);
    return page;
}

// Builds one group of rows for each upload service. The QRZ Logbook and HRDLOG keys are added like
// the passwords; addSecret() knows them by their key and gives them the length tooltip as well.
QWidget *EntryPanelPrefsPage::buildUploadPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    addSwitch(form, QStringLiteral("Allow real-time uploads"), Switch::allowRealTimeUploads);
    addSwitch(form, QStringLiteral("Unattended logging (no upload alerts)"), Switch::unattendedLoggingCheckbox);
    addSwitch(form, QStringLiteral("Upload logged QSOs to Club Log"), Switch::clubLogUploadLoggedQSOs);
    addText(form, QStringLiteral("Club Log e-mail"), Text::clubLogEmail);
    addSecret(form, QStringLiteral("lookupservice_clublogpassword"));
    addPageButton(form, QStringLiteral("Register with Club Log"), "registerWithClubLog",
                  &LookupPages::registerWithClubLog);
    addSwitch(form, QStringLiteral("Club Log comments"), Switch::clubLogCommentsButton);
    addSwitch(form, QStringLiteral("Club Log: mark QSL sent"), Switch::clubLogMarkQSLButton);
    addErrorField(form, QStringLiteral("Club Log error"), QStringLiteral("clubLogErrorTextField"));
    addSwitch(form, QStringLiteral("Upload logged QSOs to eQSL"), Switch::eQSLUploadLoggedQSOs);
    addText(form, QStringLiteral("eQSL user name"), Text::eQSLUsername);
    addText(form, QStringLiteral("eQSL nickname"), Text::eQSLNickname);
    addSecret(form, QStringLiteral("lookupservice_eqslpassword"));
    addPageButton(form, QStringLiteral("Register with eQSL"), "registerWitheQSL", &LookupPages::registerWitheQSL);
    addSwitch(form, QStringLiteral("eQSL comments"), Switch::eQSLCommentsButton);
    // The report dates use addReportDate() instead of addText(), so the date that stands for a
    // report never fetched reads "never" in the field.
    addReportDate(form, QStringLiteral("Last eQSL report"), Text::eQSLLastReport);
    addErrorField(form, QStringLiteral("eQSL error"), QStringLiteral("eQSLErrorTextField"));
    addSwitch(form, QStringLiteral("Upload logged QSOs to QRZ Logbook"), Switch::qrzUploadLoggedQSOs);
    addSecret(form, QStringLiteral("lookupservice_qrzapikey"));
    addSwitch(form, QStringLiteral("QRZ Logbook comments"), Switch::qrzUploadCommentsButton);
    addReportDate(form, QStringLiteral("Last QRZ Logbook report"), Text::qrzLastReport);
    addErrorField(form, QStringLiteral("QRZ Logbook error"), QStringLiteral("qrzUploadErrorTextField"));
    addErrorField(form, QStringLiteral("QRZ Logbook confirmations"), QStringLiteral("qrzErrorTextField"));
    addSwitch(form, QStringLiteral("Upload logged QSOs to LoTW"), Switch::lotwUploadLoggedQSOs);
    addText(form, QStringLiteral("LoTW station location"), Text::lotwLocation);
    addSecret(form, QStringLiteral("lookupservice_lotw_password"));
    addText(form, QStringLiteral("LoTW web user name"), Text::lotwWebUsername);
    addSecret(form, QStringLiteral("lookupservice_lotw_web_password"));
    addPageButton(form, QStringLiteral("Register with LoTW"), "registerWitheLoTW", &LookupPages::registerWitheLoTW);
    addText(form, QStringLiteral("tqsl program"), Text::lotwAppLocation);
    addSwitch(form, QStringLiteral("LoTW comments"), Switch::lotwUploadCommentsButton);
    addReportDate(form, QStringLiteral("Last LoTW report"), Text::lotwLastReport);
    addErrorField(form, QStringLiteral("LoTW error"), QStringLiteral("lotwErrorTextField"));
    addSwitch(form, QStringLiteral("Upload logged QSOs to HRDLOG"), Switch::HRDLOG_UploadLoggedQSOs);
    addSecret(form, QStringLiteral("lookupservice_hrdlog_uploadkey"));
    addPageButton(form, QStringLiteral("Register with HRDLOG"), "registerWithHRDLOG",
                  &LookupPages::registerWithHRDLOG);
    addSwitch(form, QStringLiteral("HRDLOG: mark QSL sent"), Switch::HRDLOG_MarkQSLButton);
    addErrorField(form, QStringLiteral("HRDLOG error"), QStringLiteral("HRDLOG_ErrorTextField"));
    return page;
}

QWidget *EntryPanelPrefsPage::buildAlarmPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    addSwitch(form, QStringLiteral("Lookup alarms"), Switch::lookupAlarmsButton);
    addSwitch(form, QStringLiteral("Check by band"), Switch::byBandsButton);
    addSwitch(form, QStringLiteral("Check by mode"), Switch::byModeButton);
    addSwitch(form, QStringLiteral("Both band and mode"), Switch::byBothButton);
    addSwitch(form, QStringLiteral("Announce all spots"), Switch::announceAllSpotsButton);
    // Each title is joined to its own switch here, so pairs may be moved freely: the order affects
    // the screen but not what is stored.
    const std::pair<const char *, Switch> alarms[] = {
        {"DXCC", Switch::alarmDXCCButton},           {"DXCC confirmed", Switch::alarmDXCCConfirmedButton},
        {"State", Switch::alarmStateButton},         {"State confirmed", Switch::alarmStateConfirmedButton},
        {"CQ zone", Switch::alarmCqZoneButton},      {"CQ zone confirmed", Switch::alarmCqZoneConfirmedButton},
        {"IOTA", Switch::alarmIotaButton},           {"IOTA confirmed", Switch::alarmIotaConfirmedButton},
        {"Grid", Switch::alarmGridButton},           {"Grid confirmed", Switch::alarmGridConfirmedButton}};
    for (const auto &[title, which] : alarms)
        addSwitch(form, QStringLiteral("Alarm: %1").arg(QLatin1String(title)), which);
    // Both pop-ups offer the same titles, but each stores its index under its own key, so the two
    // choices are independent.
    addPopup(form, QStringLiteral("Alarm kind"), Popup::alarmType, EntryPanelPreferences::alarmTypeTitles());
    addPopup(form, QStringLiteral("Second alarm kind"), Popup::alarmTypeTwo, EntryPanelPreferences::alarmTypeTitles());
    addSwitch(form, QStringLiteral("Alarm for specific calls"), Switch::alarmSpecificCallButton);
    addText(form, QStringLiteral("Specific calls (comma-separated)"), Text::alarmSpecificCallText);
    // Entries the alarm cannot use are named under the field, so a typing
    // slip does not go unnoticed while the other entries keep working.
    auto *problems = new QLabel;
    problems->setObjectName(QStringLiteral("alarm_specific_call_problems"));
    problems->setWordWrap(true);
    QPalette red = problems->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    problems->setPalette(red);
    form->addRow(problems);
    // The label is hidden while there are no problems, so an empty line does not take up room.
    // Otherwise it shows one line for each skipped entry.
    m_refreshers.push_back([this, problems] {
        const QStringList lines = m_prefs.specificCallProblems();
        problems->setText(lines.join(QLatin1Char('\n')));
        problems->setVisible(!lines.isEmpty());
    });
    addPopup(form, QStringLiteral("Specific-call band"), Popup::alarmSpecCallBand,
             EntryPanelPreferences::specificCallBandTitles());
    m_specificDxcc = new QComboBox;
    m_specificDxcc->setObjectName(QStringLiteral("specific_dxcc_alarm"));
    form->addRow(QStringLiteral("Specific DXCC entity"), m_specificDxcc);
    connect(m_specificDxcc, &QComboBox::activated, this, [this](int index) {
        // The entity is kept by its title and not by its index, so the choice still fits when the
        // list is loaded with other entries or in another order.
        m_prefs.selectSpecificDxcc(m_specificDxcc->itemText(index));
        changed(QStringLiteral("specific_dxcc_alarm"));
    });
    m_refreshers.push_back([this] {
        const QSignalBlocker quiet(m_specificDxcc);
        // Clearing loses the selection, so the kept title is chosen again after the list is
        // filled. If the list does not contain it, setCurrentText() changes nothing.
        m_specificDxcc->clear();
        m_specificDxcc->addItems(m_prefs.specificDxccTitles());
        m_specificDxcc->setCurrentText(m_prefs.selectedSpecificDxcc());
    });
    addSwitch(form, QStringLiteral("Skip duplicate alarms"), Switch::alarmSkipDuplicatesButton);
    addText(form, QStringLiteral("Alarm e-mail name"), Text::alarmEmailName);
    addText(form, QStringLiteral("Alarm e-mail address"), Text::alarmEmailAddress);
    addText(form, QStringLiteral("Alarm text-message number"), Text::alarmSmsNumber);
    return page;
}

// The share controls keep their stored choices but stay disabled under the
// notice that no sharing service is available (displaySharingStatus).
void EntryPanelPrefsPage::addSharePane(QWidget *page, QFormLayout *form)
{
    // Gathers the controls that the notice disables. The closure below takes a copy of this list,
    // because it is called again after this method has returned.
    QList<QWidget *> controls;
    controls << addSwitch(form, QStringLiteral("Share logged QSOs"), Switch::tweetLoggedQSOs);
    controls << addSwitch(form, QStringLiteral("Share with details"), Switch::twitterIncludeDetails);
    controls << addPopup(form, QStringLiteral("Share picture"), Popup::twitterIncludeQslImage,
                         EntryPanelPreferences::shareImageTitles());
    addText(form, QStringLiteral("Last line of shares"), Text::twitterLastLine);
    // addText() returns nothing, so the field is looked up by its object name. This works because
    // the form is already the page's layout and has made the field a child of the page.
    controls << page->findChild<QLineEdit *>(EntryPanelSettings::key(Text::twitterLastLine));
    auto *status = new QLabel;
    status->setObjectName(QStringLiteral("twitterStatusTextField"));
    status->setWordWrap(true);
    form->addRow(status);
    // Shows the notice in grey and disables the share controls. The refreshers of these rows set
    // values but not the enabled state, so a later refresh does not enable them again.
    const auto showSharingStatus = [status, controls](const QString &text) {
        status->setText(text);
        QPalette grey = status->palette();
        grey.setColor(QPalette::WindowText, Qt::gray);
        status->setPalette(grey);
        for (QWidget *control : controls)
            if (control)
                control->setEnabled(false);
    };
    // Called once directly, so the notice and the disabled state are there from the start and do
    // not wait for a signal.
    showSharingStatus(QsoSharing::sharingStatusText());
    // The status label is the context object of the connection, so the connection ends with the
    // label and the closure is not called on a deleted widget.
    if (m_controller)
        connect(m_controller, &LookupController::sharingStatusShown, status, showSharingStatus);
}

QWidget *EntryPanelPrefsPage::buildContestPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    addContestChoice(form);
    addSwitch(form, QStringLiteral("Leading zeros in serial numbers"), Switch::leadingZerosButton);
    // The band and mode duplicate boxes stay hidden; their stored choices still count.
    form->setRowVisible(addSwitch(form, QStringLiteral("Duplicates by band"), Switch::bandDupesButton), false);
    // The row is found by its box and hidden as a whole. Box and refresher remain, so the switch
    // is still read at each refresh and the row can be shown again without other changes.
    form->setRowVisible(addSwitch(form, QStringLiteral("Duplicates by mode"), Switch::modeDupesButton), false);
    addSwitch(form, QStringLiteral("Beep on a duplicate"), Switch::beepOnDup);
    m_exchangeMap = new QComboBox;
    m_exchangeMap->setObjectName(QStringLiteral("map_exhange_title"));
    m_exchangeMap->addItems(EntryPanelPreferences::exchangeMapTitles());
    form->addRow(QStringLiteral("Map the exchange to"), m_exchangeMap);
    connect(m_exchangeMap, &QComboBox::activated, this, [this](int index) {
        // The title is stored and not the index. Item 0 means no mapping and is stored as an empty
        // text, so its wording can change without touching stored preferences.
        m_settings->setText(Text::mapExchangeTitle, index == 0 ? QString() : m_exchangeMap->itemText(index));
        changed(QStringLiteral("map_exhange_title"));
    });
    m_refreshers.push_back([this] {
        const QSignalBlocker quiet(m_exchangeMap);
        // A stored title that is not among the items gives -1 and is shown as item 0; the stored
        // text itself is left as it is.
        const int found = int(m_exchangeMap->findText(m_settings->text(Text::mapExchangeTitle)));
        m_exchangeMap->setCurrentIndex(found < 0 ? 0 : found);
    });
    // The page is passed along with the form because addSharePane() searches it for the field that
    // addText() made.
    addSharePane(page, form);
    addContestShowBoxes(form);
    return page;
}
