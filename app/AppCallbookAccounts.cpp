/*
 * Keeps the callbook accounts' session keys in the entry panel's preferences and shows their
 * status on the lookup page. Service numbers are first mapped to a key slot, and status fields to
 * the object name of a widget, which is then searched for under the preferences tabs. Ordinary
 * status goes to a label, while session keys take a separate path to a masked line edit. With no
 * preferences window the text is not displayed, but stored values are still kept.
 */
#include "app/AppCallbookAccounts.h"

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/PrefsWindowController.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupController.h"
#include "lookup/LookupService.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

using SessionKey = EntryPanelPreferences::SessionKey;
using Field = CallbookAccountHost::StatusField;

// Only these three services have a key slot. Any other number gives nullopt, which sessionKey()
// turns into an empty key and setSessionKey() ignores.
std::optional<SessionKey> sessionKeyOf(qint64 service)
{
    switch (service) {
    case LookupService::HamQTH: return SessionKey::hamQTH;
    case LookupService::QRZCQ: return SessionKey::qrzCQ;
    case LookupService::QrzXml: return SessionKey::qrz;
    default: return std::nullopt;
    }
}

// The lookup page names each status label after the field it shows.
QString labelName(Field field)
{
    switch (field) {
    case Field::hamQTHErrorTextField: return QStringLiteral("hamQTHErrorTextField");
    case Field::hamQTHVersionTextField: return QStringLiteral("hamQTHVersionTextField");
    case Field::qrzCQLookupsTextField: return QStringLiteral("qrzCQLookupsTextField");
    case Field::qrzCQExpiresTextField: return QStringLiteral("qrzCQExpiresTextField");
    case Field::qrzCQGMTTextField: return QStringLiteral("qrzCQGMTTextField");
    case Field::qrzCQErrorTextField: return QStringLiteral("qrzCQErrorTextField");
    case Field::qrzCQVersionTextField:
        return EntryPanelSettings::key(EntryPanelSettings::Text::qrzCQVersion);
    // The two key fields are named after their stored preference keys, so a change to legacyKey()
    // also changes which widget is found.
    case Field::hamQTHKeyTextField: return EntryPanelPreferences::legacyKey(SessionKey::hamQTH);
    case Field::qrzCQKeyTextField: return EntryPanelPreferences::legacyKey(SessionKey::qrzCQ);
    }
    return QString();
}

} // namespace

AppCallbookAccounts::AppCallbookAccounts(AppController &app, LookupController &controller)
    : m_app(app)
    , m_controller(controller)
{
}

QString AppCallbookAccounts::sessionKey(qint64 service) const
{
    const auto which = sessionKeyOf(service);
    return which ? m_controller.prefs().sessionKey(*which) : QString();
}

void AppCallbookAccounts::setSessionKey(qint64 service, const QString &key)
{
    if (const auto which = sessionKeyOf(service))
        m_controller.prefs().setSessionKey(*which, key);
}

bool AppCallbookAccounts::includeComments() const { return m_controller.includeComments(); }
QString AppCallbookAccounts::agentString() const { return m_controller.agentString(); }

void AppCallbookAccounts::showStatus(StatusField field, const QString &text)
{
    // Key fields are line edits, so the label search further down would not find them.
    if (field == Field::hamQTHKeyTextField || field == Field::qrzCQKeyTextField) {
        showSessionKey(field, text);
        return;
    }
    // The interface version outlives the run; the page shows the kept one.
    if (field == Field::qrzCQVersionTextField) {
        // Stored before the window is looked for, so the version is kept even when no preferences
        // window exists to show it.
        if (AppEntryPanel *panel = m_app.entryPanel())
            panel->settings().setText(EntryPanelSettings::Text::qrzCQVersion, text);
    }
    PrefsWindowController *prefs = m_app.prefsWindow();
    if (QLabel *label = prefs ? prefs->prefsTabView()->findChild<QLabel *>(labelName(field)) : nullptr)
        label->setText(text);
}

void AppCallbookAccounts::showSessionKey(StatusField field, const QString &text)
{
    PrefsWindowController *prefs = m_app.prefsWindow();
    QLineEdit *line = prefs ? prefs->prefsTabView()->findChild<QLineEdit *>(labelName(field)) : nullptr;
    if (!line)
        return;
    // A key stays masked; "Expired" is a state, not a key, and reads plainly.
    const bool expired = text == QLatin1String("Expired") && sessionKey(field == Field::hamQTHKeyTextField
                                                                             ? LookupService::HamQTH
                                                                             : LookupService::QRZCQ)
                                                                 .isEmpty();
    // The word alone is not enough: "Expired" reads plainly only while the service's stored key is
    // empty, so the key has to be cleared before the status is reported. With a key still stored,
    // the same text is masked. The mode is set before the text so that a new key replacing a plain
    // "Expired" is already masked when it enters the field.
    line->setEchoMode(expired ? QLineEdit::Normal : QLineEdit::Password);
    line->setText(text);
}
