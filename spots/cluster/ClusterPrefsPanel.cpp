/*
 * Builds the preference fields and keeps them in step with ClusterSettings and the keychain.
 * Signals are connected in the constructor, loadPrefs fills the widgets from the stored values,
 * and from then on each finished edit or toggle writes its own value. savePrefs writes the whole
 * panel in one go, whatever has changed. The password takes a separate path: it is compared with
 * m_storedPassword, the last known keychain value, and may arrive late through a callback.
 */
#include "spots/cluster/ClusterPrefsPanel.h"

#include "platform/Keychain.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/cluster/ClusterWindowHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Spots a band opening needs before it alarms.
const QStringList thresholdTitles = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                     QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("20")};

// Writes each toggle straight to the setting. The lambda holds the setting by reference, so the
// settings object must outlive the box; the box itself is the context object, so the connection
// ends with it.
void bind(QCheckBox *box, Setting<bool> &setting)
{
    QObject::connect(box, &QCheckBox::toggled, box, [&setting](bool on) { setting.set(on); });
}

} // namespace

ClusterPrefsPanel::ClusterPrefsPanel(ClusterSettings &settings, ClusterWindowHost &host, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_host(host)
    , m_callSign(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_pingMinutes(new QLineEdit(this))
    , m_reconnect(addCheckBox(QStringLiteral("Auto-Connect"), QStringLiteral("Connect after start-up and reconnect")))
    , m_stripPrefix(addCheckBox(QStringLiteral("Strip Prefix"), QString()))
    , m_skimmerLookup(addCheckBox(QStringLiteral("Look Up Skimmer Spots"),
                                  QStringLiteral("Skimmer spots take part in auto lookup and auto tune")))
    , m_bandOpenings(addCheckBox(QStringLiteral("Band Openings"), QStringLiteral("Alarm on band openings")))
    , m_myCountry(addCheckBox(QStringLiteral("My Country"), QString()))
    , m_sameDXCC(addCheckBox(QStringLiteral("Same DXCC"), QString()))
    , m_wwvRepeat(addCheckBox(QStringLiteral("Hourly WWV"), QStringLiteral("Ask the node for WWV every hour")))
    , m_threshold(new QComboBox(this))
{
    m_callSign->setObjectName(QStringLiteral("dxclusterCallSignTextField"));
    m_password->setObjectName(QStringLiteral("dxclusterPasswordTextField"));
    m_password->setEchoMode(QLineEdit::Password);
    m_pingMinutes->setObjectName(QStringLiteral("dxclusterPingMinutesTextField"));
    m_threshold->setObjectName(QStringLiteral("bandOpeningThresholdPopUp"));
    // Filled before the signals are connected: the first item added to an empty combo box becomes
    // current and emits currentTextChanged, which would overwrite the stored threshold with "2".
    m_threshold->addItems(thresholdTitles);
    buildLayout();

    bind(m_reconnect, m_settings.reconnect);
    bind(m_stripPrefix, m_settings.stripPrefix);
    bind(m_skimmerLookup, m_settings.autoLookupSkimmerSpots);
    bind(m_myCountry, m_settings.bandOpeningsMyCountry);
    bind(m_sameDXCC, m_settings.bandOpeningsSameDXCC);
    bind(m_wwvRepeat, m_settings.wwvRepeat);
    // Not bound like the other boxes, because this one also enables or disables the two boxes that
    // depend on it.
    connect(m_bandOpenings, &QCheckBox::toggled, this, &ClusterPrefsPanel::changedBandOpenings);
    // editingFinished fires on Return or loss of focus, so half-typed text is not stored, and a
    // setText from code does not trigger it.
    connect(m_callSign, &QLineEdit::editingFinished, this, [this] { m_settings.callSign.set(m_callSign->text()); });
    connect(m_password, &QLineEdit::editingFinished, this, &ClusterPrefsPanel::changedPassword);
    connect(m_pingMinutes, &QLineEdit::editingFinished, this, &ClusterPrefsPanel::changedPingMinutes);
    connect(m_threshold, &QComboBox::currentTextChanged, this,
            [this](const QString &title) { m_settings.bandOpeningThreshold.set(title); });
}

QCheckBox *ClusterPrefsPanel::addCheckBox(const QString &title, const QString &toolTip)
{
    auto *box = new QCheckBox(title, this);
    box->setToolTip(toolTip);
    return box;
}

// The widgets already exist as children of the panel; here they only get their places. The nested
// layouts pass to the outer one, which belongs to the panel.
void ClusterPrefsPanel::buildLayout()
{
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Call:"), m_callSign);
    fields->addRow(QStringLiteral("Password:"), m_password);
    fields->addRow(QStringLiteral("Ping Minutes:"), m_pingMinutes);
    fields->addRow(QStringLiteral("Opening Threshold:"), m_threshold);
    auto *boxes = new QVBoxLayout;
    for (QCheckBox *box : {m_reconnect, m_stripPrefix, m_skimmerLookup, m_bandOpenings, m_myCountry, m_sameDXCC,
                           m_wwvRepeat})
        boxes->addWidget(box);
    boxes->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    layout->addLayout(boxes);
}

void ClusterPrefsPanel::loadPrefs()
{
    // Setting a box or the pop-up from code emits the same signals as a click, which would write
    // the values back while they are being loaded. The blockers last until the method returns. The
    // line edits need none, since they are connected through editingFinished.
    const QSignalBlocker blockers[] = {QSignalBlocker(m_reconnect), QSignalBlocker(m_stripPrefix),
                                       QSignalBlocker(m_skimmerLookup), QSignalBlocker(m_bandOpenings),
                                       QSignalBlocker(m_myCountry), QSignalBlocker(m_sameDXCC),
                                       QSignalBlocker(m_wwvRepeat), QSignalBlocker(m_threshold)};
    m_reconnect->setChecked(m_settings.reconnect.value());
    m_stripPrefix->setChecked(m_settings.stripPrefix.value());
    m_skimmerLookup->setChecked(m_settings.autoLookupSkimmerSpots.value());
    m_bandOpenings->setChecked(m_settings.bandOpenings.value());
    m_myCountry->setChecked(m_settings.bandOpeningsMyCountry.value());
    m_sameDXCC->setChecked(m_settings.bandOpeningsSameDXCC.value());
    m_wwvRepeat->setChecked(m_settings.wwvRepeat.value());

    // The cluster's own call wins, then the station call. The station call is only shown here; it
    // becomes the stored cluster call once the field is edited or savePrefs runs. With both empty
    // the field keeps its text.
    const QString call = m_settings.callSign.value();
    if (!call.isEmpty())
        m_callSign->setText(call);
    else if (!m_host.stationCallSign().isEmpty())
        m_callSign->setText(m_host.stationCallSign());

    loadPassword();

    if (m_settings.pingMinutes.isStored()) {
        // A stored value out of range is mended quietly: nobody typed it now.
        const ClusterSettings::PingMinutes checked = ClusterSettings::checkedPingMinutes(m_settings.pingMinutes.value());
        // A good value keeps the text as stored, so "7.5" stays "7.5", while "90" is shown as 60
        // and "abc" as 10. The setting itself is left alone here.
        m_pingMinutes->setText(checked.beep ? QString::number(checked.minutes) : m_settings.pingMinutes.value());
    } else {
        m_pingMinutes->setText(QStringLiteral("10"));
    }

    // Called directly because the blocked toggled signal cannot do it during loading.
    enableBandOpeningBoxes();
    const int threshold = m_threshold->findText(m_settings.bandOpeningThreshold.value());
    // findText gives -1 for an empty or unknown title; the pop-up then falls back to its first
    // item, "2".
    m_threshold->setCurrentIndex(threshold >= 0 ? threshold : 0);
}

// The keychain is asked once here; a keyring unlocked late still fills the field.
void ClusterPrefsPanel::loadPassword()
{
    // The callback may run after the panel is destroyed; the QPointer turns null then, and the
    // late answer is ignored.
    QPointer<ClusterPrefsPanel> guard(this);
    const auto stored = Keychain::loadPrefFromKeyChainWithKey(
        QString::fromLatin1(ClusterSettings::passwordKey), [guard](const QString &late) {
            // An answer that comes late must not overwrite what the operator has typed meanwhile,
            // so it is taken only while the field is empty.
            if (guard && guard->m_password->text().isEmpty()) {
                // Remembered together with the field's text, so that the next changedPassword sees
                // no difference and does not write the same password back to the keychain.
                guard->m_storedPassword = late;
                guard->m_password->setText(late);
            }
        });
    // An answer that is there at once is used directly; without one, the field waits for the
    // callback.
    if (stored) {
        m_storedPassword = *stored;
        m_password->setText(*stored);
    }
}

void ClusterPrefsPanel::savePrefs()
{
    m_settings.bandOpeningThreshold.set(m_threshold->currentText());
    m_settings.callSign.set(m_callSign->text());
    // Goes through the comparison with m_storedPassword, so saving the panel touches the keychain
    // only when the password differs.
    changedPassword();
    m_settings.pingMinutes.set(m_pingMinutes->text());
    m_settings.reconnect.set(m_reconnect->isChecked());
    m_settings.stripPrefix.set(m_stripPrefix->isChecked());
    m_settings.autoLookupSkimmerSpots.set(m_skimmerLookup->isChecked());
    m_settings.bandOpenings.set(m_bandOpenings->isChecked());
    m_settings.bandOpeningsMyCountry.set(m_myCountry->isChecked());
    m_settings.bandOpeningsSameDXCC.set(m_sameDXCC->isChecked());
    m_settings.wwvRepeat.set(m_wwvRepeat->isChecked());
}

// The session reads the keychain at its next login; the one logged in keeps
// the password it used.
void ClusterPrefsPanel::changedPassword()
{
    const QString password = m_password->text();
    // editingFinished also comes when the field merely loses focus, so an unchanged password ends
    // here.
    if (password == m_storedPassword)
        return;
    m_storedPassword = password;
    // An emptied field removes the keychain entry instead of storing an empty password.
    if (password.isEmpty())
        Keychain::deleteKeychainValue(QString::fromLatin1(ClusterSettings::passwordKey));
    else
        Keychain::savePrefToKeyChainWithKey(QString::fromLatin1(ClusterSettings::passwordKey), password,
                                            QStringLiteral("DX cluster password"));
}

void ClusterPrefsPanel::changedPingMinutes()
{
    const QString text = m_pingMinutes->text();
    const ClusterSettings::PingMinutes checked = ClusterSettings::checkedPingMinutes(text);
    // Typing "1" beeps and puts "2" in the field; typing "15" passes without a change.
    if (checked.beep) {
        m_host.beep();
        m_pingMinutes->setText(QString::number(checked.minutes));
    }
    // Read from the field again, so that a corrected number is stored and not the text first
    // typed.
    m_settings.pingMinutes.set(m_pingMinutes->text());
}

void ClusterPrefsPanel::changedBandOpenings()
{
    enableBandOpeningBoxes();
    m_settings.bandOpenings.set(m_bandOpenings->isChecked());
}

// The two boxes narrow the band-opening alarms and can be changed only while those are on.
// Disabling them leaves their check marks and stored values as they are.
void ClusterPrefsPanel::enableBandOpeningBoxes()
{
    m_myCountry->setEnabled(m_bandOpenings->isChecked());
    m_sameDXCC->setEnabled(m_bandOpenings->isChecked());
}
