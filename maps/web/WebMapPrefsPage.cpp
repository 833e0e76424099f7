/*
 * Shows the operator's two map keys for editing and hands changes to the shared key store. Showing
 * the page loads the keys and fills the fields; leaving a field sends its text through one common
 * check, which either writes a refusal under the form or calls that key's setter. The key store
 * belongs to the caller and must outlive the page.
 */
#include "maps/web/WebMapPrefsPage.h"

#include "maps/web/WebMapKeys.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The keys start out hidden like passwords. The field has no parent yet; the form's layout gives
// it one.
QLineEdit *keyField(const QString &objectName)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(QStringLiteral("Your own key"));
    return field;
}

} // namespace

WebMapPrefsPage::WebMapPrefsPage(WebMapKeys &keys, QWidget *parent)
    : QWidget(parent)
    , m_keys(keys)
    , m_embedKey(keyField(QString::fromLatin1(WebMapKeys::embedKeyName)))
    , m_staticKey(keyField(QString::fromLatin1(WebMapKeys::staticKeyName)))
{
    setObjectName(QStringLiteral("webMapPrefsPage"));
    auto *layout = new QVBoxLayout(this);
    auto *about = new QLabel(QStringLiteral(
        "The web map shows spots on Google Maps, which answers only keys of your own: create a Google Maps "
        "Platform key with the Maps Embed API for the embedded map and the Maps Static API for static maps. "
        "The keys are kept in the system keychain."));
    about->setWordWrap(true);
    layout->addWidget(about);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Embedded map key"), m_embedKey);
    form->addRow(QStringLiteral("Static map key"), m_staticKey);
    layout->addLayout(form);
    auto *show = new QCheckBox(QStringLiteral("Show the keys"));
    show->setObjectName(QStringLiteral("webMapShowKeys"));
    // One box switches both fields; it changes how the text is drawn and leaves the text itself
    // alone.
    connect(show, &QCheckBox::toggled, this, [this](bool on) {
        for (QLineEdit *field : {m_embedKey, m_staticKey})
            field->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    layout->addWidget(show);
    m_refusal = new QLabel;
    m_refusal->setObjectName(QStringLiteral("webMapKeyRefusal"));
    m_refusal->setWordWrap(true);
    layout->addWidget(m_refusal);
    layout->addStretch();

    // This signal comes when Return is pressed and when the field loses the focus, so one edit can
    // report more than once.
    connect(m_embedKey, &QLineEdit::editingFinished, this,
            [this] { takeKey(m_embedKey, m_keys.ownEmbedKey(), &WebMapKeys::setOwnEmbedKey); });
    connect(m_staticKey, &QLineEdit::editingFinished, this,
            [this] { takeKey(m_staticKey, m_keys.ownStaticKey(), &WebMapKeys::setOwnStaticKey); });
}

QString WebMapPrefsPage::refusal() const { return m_refusal->text(); }

// Serves both fields: the caller passes the field, the key now in use and the setter that belongs
// to it.
void WebMapPrefsPage::takeKey(QLineEdit *field, const QString &own, bool (WebMapKeys::*set)(const QString &))
{
    const QString typed = field->text().trimmed();
    // Leaving a field unchanged must not write to the keychain again.
    if (typed == own)
        return;
    // Checked before the setter is called, since its plain false does not tell a malformed key
    // from a failed save.
    if (!WebMapKeys::isWellFormed(typed)) {
        m_refusal->setText(QStringLiteral("Not stored: a key holds only letters, digits, \"-\" and \"_\"."));
        return;
    }
    m_refusal->clear();
    (m_keys.*set)(typed);
}

// The keychain is first asked when the page is shown, not when the
// preferences window is built at the start.
void WebMapPrefsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_keys.loadOnce();
    showStoredKeys();
}

void WebMapPrefsPage::showStoredKeys()
{
    // Setting the text from code does not emit editingFinished, so filling the fields stores
    // nothing.
    m_embedKey->setText(m_keys.ownEmbedKey());
    m_staticKey->setText(m_keys.ownStaticKey());
}
