/*
 * Moves the panel's choices, texts and secrets between the stored settings, the keychain and the
 * lookup controller. loadPrefs() pushes stored texts into the controller and queues loadSecrets()
 * for later; savePrefs() takes the texts back and does nothing until loadPrefs() has run. Edited
 * secrets pass through setSecret(), which marks them so that saveSecrets() writes just those.
 * m_sharedMutex guards the session keys and the results of the specific-call list; the other
 * members are used here without it. The signals tell listeners to read the state again.
 */
#include "log/entry/EntryPanelPreferences.h"

#include "core/LenientNumber.h"
#include "core/StringToolkit.h"
#include "core/ThreadChecks.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupControllerHost.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/Keychain.h"
#include "platform/Preferences.h"

#include <QPointer>
#include <algorithm>
#include <utility>

using Switch = EntryPanelSettings::Switch;
using Popup = EntryPanelSettings::Popup;
using Text = EntryPanelSettings::Text;
using Field = EntryField;

namespace {

const QString qrzApiKey = QStringLiteral("lookupservice_qrzapikey");
const QString hrdlogUploadKey = QStringLiteral("lookupservice_hrdlog_uploadkey");

// The switches savePrefs writes back, in its order.
constexpr Switch savedSwitches[] = {
    Switch::leadingZerosButton,       Switch::bandDupesButton,         Switch::modeDupesButton,
    Switch::autoIncrementSTXButton,   Switch::autoIncrementSTX_STRINGButton,
    Switch::includeCommentsButton,    Switch::includeCwopButton,       Switch::includeSigNamesButton,
    Switch::suggestCQ,                Switch::suggestIotaButton,       Switch::suggestItu,
    Switch::allowRealTimeUploads,     Switch::unattendedLoggingCheckbox, Switch::clubLogUploadLoggedQSOs,
    Switch::eQSLUploadLoggedQSOs,     Switch::qrzUploadLoggedQSOs,     Switch::lotwUploadLoggedQSOs,
    Switch::HRDLOG_UploadLoggedQSOs,  Switch::HRDLOG_MarkQSLButton,    Switch::tweetLoggedQSOs,
    Switch::twitterIncludeDetails,    Switch::lookupAlarmsButton,      Switch::byBandsButton,
    Switch::byModeButton,             Switch::byBothButton,            Switch::announceAllSpotsButton,
    Switch::alarmDXCCButton,          Switch::alarmDXCCConfirmedButton, Switch::alarmStateButton,
    Switch::alarmStateConfirmedButton, Switch::alarmCqZoneButton,      Switch::alarmCqZoneConfirmedButton,
    Switch::alarmIotaButton,          Switch::alarmIotaConfirmedButton, Switch::alarmGridButton,
    Switch::alarmGridConfirmedButton, Switch::alarmSpecificCallButton, Switch::alarmSkipDuplicatesButton,
    Switch::beepOnDup,
};

// The two call-book pop-ups are not in this table: savePrefs() stores their titles separately, and
// their select methods store the indexes.
constexpr Popup savedPopups[] = {Popup::twitterIncludeQslImage, Popup::alarmType, Popup::alarmTypeTwo,
                                 Popup::alarmSpecCallBand, Popup::timeZone};

} // namespace

// The controller and the settings are kept as references, so both must outlive this object. The
// host may be null and is tested before use.
EntryPanelPreferences::EntryPanelPreferences(LookupController &controller, EntryPanelSettings &settings,
                                             LookupControllerHost *host, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_settings(settings)
    , m_host(host)
    , m_weatherTitles(weatherServiceTitles())
    , m_specificDxccTitles{QStringLiteral("None")}
{
}

EntryPanelPreferences::~EntryPanelPreferences() = default;

const QStringList &EntryPanelPreferences::secretKeys()
{
    // This list decides which secrets exist: loadSecrets() and saveSecrets() walk it, and
    // setSecret() ignores a key that is not in it. A new secret needs an entry here and one in
    // secretTitle(), which otherwise returns an empty title.
    static const QStringList keys = {
        QStringLiteral("lookupservice_qrzpassword"),     QStringLiteral("lookupservice_qrzcqpassword"),
        QStringLiteral("lookupservice_hamqthpassword"),  QStringLiteral("lookupservice_hamcallpassword"),
        QStringLiteral("lookupservice_clublogpassword"), QStringLiteral("lookupservice_eqslpassword"),
        QStringLiteral("lookupservice_lotw_password"),   QStringLiteral("lookupservice_lotw_web_password"),
        qrzApiKey,                                       hrdlogUploadKey,
        QStringLiteral("weather_darksky_key"),           QStringLiteral("weather_openweather_key"),
        QStringLiteral("weather_weatherapi_key"),        QStringLiteral("weather_worldweather_key")};
    return keys;
}

QString EntryPanelPreferences::secretTitle(const QString &key)
{
    static const QHash<QString, QString> titles = {
        {QStringLiteral("lookupservice_qrzpassword"), QStringLiteral("QRZ password")},
        {QStringLiteral("lookupservice_qrzcqpassword"), QStringLiteral("QRZCQ password")},
        {QStringLiteral("lookupservice_hamqthpassword"), QStringLiteral("HamQTH password")},
        {QStringLiteral("lookupservice_hamcallpassword"), QStringLiteral("HamCall password")},
        {QStringLiteral("lookupservice_clublogpassword"), QStringLiteral("Club Log password")},
        {QStringLiteral("lookupservice_eqslpassword"), QStringLiteral("eQSL password")},
        {QStringLiteral("lookupservice_lotw_password"), QStringLiteral("LoTW certificate password")},
        {QStringLiteral("lookupservice_lotw_web_password"), QStringLiteral("LoTW web password")},
        {qrzApiKey, QStringLiteral("QRZ Logbook key")},
        {hrdlogUploadKey, QStringLiteral("HRDLOG upload code")},
        {QStringLiteral("weather_darksky_key"), QStringLiteral("Dark Sky key")},
        {QStringLiteral("weather_openweather_key"), QStringLiteral("OpenWeather key")},
        {QStringLiteral("weather_weatherapi_key"), QStringLiteral("WeatherAPI key")},
        {QStringLiteral("weather_worldweather_key"), QStringLiteral("WorldWeatherOnline key")}};
    return titles.value(key);
}

QString EntryPanelPreferences::legacyKey(SessionKey which)
{
    // The hamQTH case leaves the switch and shares the final return, so the function has a result
    // on every path. currentCredentials() is built the same way.
    switch (which) {
    case SessionKey::qrz:
        return QStringLiteral("qrz_session_key_s");
    case SessionKey::qrzCQ:
        return QStringLiteral("qrzcq_session_key");
    case SessionKey::hamQTH:
        break;
    }
    return QStringLiteral("hamqth_session_id");
}

const QStringList &EntryPanelPreferences::lookupServiceTitles()
{
    // The position in this list is the stored index, and callBookIndexToName() translates the same
    // index. Its first six names must therefore match these six in text and order.
    static const QStringList titles = {QStringLiteral("None"),   QStringLiteral("Tarnlic"),
                                       QStringLiteral("QRZ XML"), QStringLiteral("HamCall"),
                                       QStringLiteral("HamQTH"), QStringLiteral("QRZCQ")};
    return titles;
}

const QStringList &EntryPanelPreferences::weatherServiceTitles()
{
    // The titles are compared as text in checkAutoLookupTime(), selectWeatherService() and
    // applyWeatherService(), so a renamed entry must be renamed there too. "Local Weather" stands
    // last, so removing it leaves the indexes of the others unchanged.
    static const QStringList titles = {QStringLiteral("No Local Time"), QStringLiteral("Local Time Zone"),
                                       QStringLiteral("GeoNames"), QStringLiteral("Sunrise/Sunset"),
                                       QStringLiteral("Local Weather")};
    return titles;
}

const QStringList &EntryPanelPreferences::alarmTypeTitles()
{
    static const QStringList titles = {QStringLiteral("None"), QStringLiteral("Sound"), QStringLiteral("Speech"),
                                       QStringLiteral("E-mail"), QStringLiteral("Text Message"),
                                       QStringLiteral("Notification")};
    return titles;
}

const QStringList &EntryPanelPreferences::specificCallBandTitles()
{
    static const QStringList titles = {
        QStringLiteral("All Bands"), QStringLiteral("160M"), QStringLiteral("80M"), QStringLiteral("60M"),
        QStringLiteral("40M"),       QStringLiteral("30M"),  QStringLiteral("20M"), QStringLiteral("17M"),
        QStringLiteral("15M"),       QStringLiteral("12M"),  QStringLiteral("10M"), QStringLiteral("6M"),
        QStringLiteral("2M")};
    return titles;
}

const QStringList &EntryPanelPreferences::shareImageTitles()
{
    static const QStringList titles = {QStringLiteral("No Image"), QStringLiteral("QSL Image"),
                                       QStringLiteral("Flag")};
    return titles;
}

const QStringList &EntryPanelPreferences::exchangeMapTitles()
{
    // savePrefs() stores the first title as an empty text, so the "no mapping" entry has to stay
    // in front.
    static const QStringList titles = {QStringLiteral("None"), QStringLiteral("State"), QStringLiteral("County"),
                                       QStringLiteral("Name"), QStringLiteral("Grid"), QStringLiteral("CQ Zone"),
                                       QStringLiteral("ITU Zone")};
    return titles;
}

QString EntryPanelPreferences::callBookIndexToName(int index)
{
    // Just the first six names correspond to the call-book menu; the later ones are reached by
    // index alone. A new name belongs at the end, since an insertion would shift the meaning of
    // the numbers behind it.
    static const char *const names[] = {
        "None",      "Tarnlic",      "QRZ XML",    "HamCall",     "HamQTH",    "QRZCQ",
        "QRZCD",     "QRZ Key",      "QRZCQ Key",  "HamQTH Key",  "Web Image", "GeoNamesTZ",
        "EarthToolsTZ", "HamQTH DXCC", "DarkSky",  "WorldWeatherOnline", "OpenWeather", "WeatherAPI"};
    if (index < 0 || index >= int(std::size(names)))
        return QStringLiteral("Unknown");
    return QString::fromLatin1(names[index]);
}

// ---- Load ----

void EntryPanelPreferences::loadPrefs()
{
    threadCheckWarning();
    debugLog(QStringLiteral("LookupController:loadPrefs"));
    // Steps 1 to 3 are the switches, which the panel reads from the settings
    // (the band-and-mode box follows both band and mode).
    // Step 4: the alarm pop-ups show their stored indexes; the automatic
    // local-time switch follows the weather service.
    checkAutoLookupTime();
    // Step 5.
    loadCallbookPopups();
    // Step 6: texts come from the settings. The secrets follow from the
    // keychain once the start is over: a keyring that asks to be unlocked
    // must not hold up the start of the other controllers.
    forgetLegacySessionKeys();
    // The block may run after this object has been destroyed; the QPointer is null by then and the
    // load is skipped.
    QPointer<EntryPanelPreferences> self(this);
    DispatchQueue::main()->async([self] {
        if (self)
            self->loadSecrets();
    });
    // Step 7: the sent serial number as the leading-zeros box wants it.
    m_controller.setText(Field::contestStxTextField, sentSerialText());
    // This text and those below are set only when one is stored; otherwise the controller's field
    // keeps what it holds.
    if (const auto sent = m_settings.storedText(Text::contestStringSent))
        m_controller.setText(Field::contestStxStringTextField, *sent);
    if (const auto rst = m_settings.storedText(Text::contestRstSent))
        m_controller.setText(Field::contestRstsTextField, *rst);
    if (const auto rst = m_settings.storedText(Text::contestRstReceived))
        m_controller.setText(Field::contestRstrTextField, *rst);
    if (const auto power = m_settings.storedText(Text::power))
        m_controller.setPOWER(*power);
    if (const auto contest = m_settings.storedText(Text::contestIdEnum))
        m_controller.setText(Field::contestIDTextField, *contest);
    // Step 8.
    reloadSpecificCalls();
    m_alarmSkipDuplicates = m_settings.isOn(Switch::alarmSkipDuplicatesButton);
    // Set only after the texts have reached the controller. savePrefs() copies the controller's
    // fields into the settings, so an earlier save would replace stored texts with fields not yet
    // filled. It precedes the signal so that a listener may already save.
    m_prefsLoaded = true;
    emit loaded();
}

QString EntryPanelPreferences::sentSerialText() const
{
    const int serial = m_settings.sentSerialNumber();
    // Three digits are a minimum width: 7 becomes "007" and 1234 stays "1234". Without the box, 7
    // stays "7".
    if (m_settings.isOn(Switch::leadingZerosButton))
        return QString::asprintf("%03d", serial);
    return QString::number(serial);
}

// A stored title wins over a stored index; a title not in the menu selects
// the first item, an index out of range the nearest end.
int EntryPanelPreferences::storedCallbookIndex(int textWhich, int popupWhich) const
{
    const QStringList &titles = lookupServiceTitles();
    if (const auto title = m_settings.storedText(Text(textWhich))) {
        // The match is exact, including case.
        const qsizetype found = titles.indexOf(*title);
        if (found < 0)
            debugLog(QStringLiteral("loadPrefs:callbook [%1] is not offered; None is selected").arg(*title));
        return found < 0 ? 0 : int(found);
    }
    const int stored = m_settings.index(Popup(popupWhich));
    if (stored < 0 || stored >= titles.size()) {
        debugLog(QStringLiteral("loadPrefs:callbook index %1 is out of range").arg(stored));
        // With six titles, a stored -1 gives 0 and a stored 9 gives 5.
        return stored < 0 ? 0 : int(titles.size() - 1);
    }
    return stored;
}

void EntryPanelPreferences::loadCallbookPopups()
{
    m_primaryIndex = storedCallbookIndex(int(Text::lookupServiceTitle), int(Popup::lookupService));
    m_secondaryIndex =
        storedCallbookIndex(int(Text::secondaryLookupServiceTitle), int(Popup::secondaryLookupService));
}

void EntryPanelPreferences::loadSecrets()
{
    QPointer<EntryPanelPreferences> self(this);
    for (const QString &key : secretKeys()) {
        // A secret typed before the load is the newer one.
        if (m_changedSecrets.contains(key))
            continue;
        // The key is marked before the keychain is asked, so that a value handed to the callback
        // at any later moment is accepted by takeLateSecret().
        m_awaitedSecrets.insert(key);
        const auto lateSecret = [self, key](const QString &value) {
            if (self)
                self->takeLateSecret(key, value);
        };
        // A secret available at once is returned and stored here; one that comes later arrives
        // through the callback instead.
        if (const auto secret = Keychain::loadPrefFromKeyChainWithKey(key, lateSecret))
            m_secrets.insert(key, *secret);
    }
    m_secretsLoaded = true;
    // Takes the loaded passwords as the new basis for comparison. Without this,
    // credentialsChanged() would report a password that merely came from the keychain as an edit.
    rememberCredentials();
    emit loaded();
}

void EntryPanelPreferences::takeLateSecret(const QString &key, const QString &value)
{
    // What the operator typed meanwhile is newer than the stored secret.
    if (!m_awaitedSecrets.contains(key))
        return;
    // Inserted directly and not through setSecret(), which would mark the key as changed and have
    // the next save write the value back to the keychain it came from.
    m_secrets.insert(key, value);
    rememberCredentials();
    emit loaded();
}

// Session keys belong to one run: an entry an older version wrote is removed.
void EntryPanelPreferences::forgetLegacySessionKeys()
{
    {
        // The inner block releases the mutex before the preferences are read and written, so other
        // threads asking for a session key do not wait for that.
        std::lock_guard lock(m_sharedMutex);
        m_sessionKeys.clear();
    }
    Preferences preferences;
    bool removed = false;
    for (SessionKey which : {SessionKey::qrz, SessionKey::qrzCQ, SessionKey::hamQTH}) {
        if (preferences.contains(legacyKey(which))) {
            preferences.remove(legacyKey(which));
            removed = true;
        }
    }
    if (removed)
        preferences.sync();
}

namespace {

// Why an entry of the specific-call list is not used, or "" when it is.
// Wildcards alone would raise an alarm for every spot (the announcement of
// every spot is a box of its own), and an entry longer than any call or
// keyword never matches a spot and is a slip of the keyboard.
QString specificCallEntryProblem(const QString &entry)
{
    if (entry.size() > EntryPanelPreferences::longestSpecificCallEntry)
        return QStringLiteral("Skipped an entry of %1 characters: an entry has at most %2.")
            .arg(entry.size())
            .arg(EntryPanelPreferences::longestSpecificCallEntry);
    // all_of() is also true for an empty entry, but the caller has already skipped those. "*?*" is
    // refused, while "AB1*" passes because it holds other characters.
    if (std::all_of(entry.cbegin(), entry.cend(), [](QChar c) { return c == u'*' || c == u'?'; }))
        return QStringLiteral("Skipped \"%1\": it would match every spot (use \"Announce all spots\").").arg(entry);
    return QString();
}

} // namespace

void EntryPanelPreferences::reloadSpecificCalls()
{
    QSet<QString> calls;
    QStringList problems;
    const QString text = m_settings.text(Text::alarmSpecificCallText);
    // With the box off or the text empty, both collections stay empty and still replace the old
    // ones below, so earlier entries stop counting.
    if (m_settings.isOn(Switch::alarmSpecificCallButton) && !text.isEmpty()) {
        for (const QString &part : text.split(QLatin1Char(','))) {
            // Upper case and trimming come before the checks, so the set holds one form of each
            // entry: " ab1* , ,AB1*" yields the single entry "AB1*".
            const QString call = part.toUpper().trimmed();
            if (call.isEmpty())
                continue;
            const QString problem = specificCallEntryProblem(call);
            if (problem.isEmpty()) {
                calls.insert(call);
                continue;
            }
            debugLog(QStringLiteral("reloadSpecificCalls: %1").arg(problem));
            // Equal problems are logged each time but listed once for display.
            if (!problems.contains(problem))
                problems.append(problem);
        }
    }
    // The set and the problems are built in local variables and swapped in together under the
    // lock. Readers on other threads see either the old pair or the new one, and the lock is not
    // held during parsing and logging.
    std::lock_guard lock(m_sharedMutex);
    m_specificAlarmSet = calls;
    m_specificCallProblems = problems;
}

QStringList EntryPanelPreferences::specificCallProblems() const
{
    std::lock_guard lock(m_sharedMutex);
    return m_specificCallProblems;
}

QSet<QString> EntryPanelPreferences::specificAlarmSet() const
{
    // Returns a copy made under the lock, so the caller can go on using it while a reload replaces
    // the member.
    std::lock_guard lock(m_sharedMutex);
    return m_specificAlarmSet;
}

// ---- Contest-field visibility ----

static_assert(EntryPanelSettings::contestShowCount == 9, "one box per show key");

void EntryPanelPreferences::loadVisibilityPrefs()
{
    for (int which = 0; which < EntryPanelSettings::contestShowCount; ++which)
        m_contestShown[size_t(which)] = m_settings.isShown(EntryPanelSettings::ContestShow(which));
    emit contestVisibilityChanged();
}

void EntryPanelPreferences::saveVisibilityPrefs()
{
    for (int which = 0; which < EntryPanelSettings::contestShowCount; ++which)
        m_settings.setShown(EntryPanelSettings::ContestShow(which), m_contestShown[size_t(which)]);
}

void EntryPanelPreferences::showHideContestField(int which, bool shown)
{
    if (which < 0 || which >= EntryPanelSettings::contestShowCount)
        return;
    // One box changes, but saveVisibilityPrefs() writes all nine from the array.
    // loadVisibilityPrefs() must have filled it before, or the other eight stored choices are
    // overwritten with whatever the array holds.
    m_contestShown[size_t(which)] = shown;
    saveVisibilityPrefs();
    emit contestVisibilityChanged();
}

// ---- Save ----

void EntryPanelPreferences::savePrefs()
{
    if (!m_prefsLoaded) {
        debugLog(QStringLiteral("LookupController:savePrefs:Not saving prefs - never loaded"));
        return;
    }
    threadCheckWarning();
    // The serial is stored as a number; the leading zeros on display are added again by
    // sentSerialText().
    m_settings.setSentSerialNumber(LenientNumber::leadingFieldInteger(m_controller.text(Field::contestStxTextField)));
    m_settings.setText(Text::contestStringSent, m_controller.text(Field::contestStxStringTextField));
    m_settings.setText(Text::contestRstSent, m_controller.text(Field::contestRstsTextField));
    m_settings.setText(Text::contestRstReceived, m_controller.text(Field::contestRstrTextField));
    // The title is what storedCallbookIndex() looks at first on the next load, so it has to be
    // stored along with any change of the index.
    m_settings.setText(Text::lookupServiceTitle, lookupServiceTitles().value(m_primaryIndex));
    m_settings.setText(Text::secondaryLookupServiceTitle, lookupServiceTitles().value(m_secondaryIndex));
    // No choice changes in these two loops: each switch and pop-up is written back with the value
    // the settings report for it.
    for (Switch which : savedSwitches)
        m_settings.setOn(which, m_settings.isOn(which));
    for (Popup which : savedPopups)
        m_settings.setIndex(which, m_settings.index(which));
    m_settings.setText(Text::twitterLastLine, m_settings.text(Text::twitterLastLine));
    checkUploadKey(qrzApiKey);
    checkUploadKey(hrdlogUploadKey);
    saveSecrets();
    checkAutoLookupTime();
    // Before the award list has filled the pop-up, the stored entity stays.
    if (m_specificDxccTitles.size() > 1)
        m_settings.setText(Text::specificDxccAlarm, m_selectedSpecificDxcc);
    // The "None" title is replaced by an empty text, so a reader of this setting need only test
    // for empty.
    const QString exchange = m_settings.text(Text::mapExchangeTitle);
    if (exchange == exchangeMapTitles().constFirst())
        m_settings.setText(Text::mapExchangeTitle, QString());
    m_settings.setText(Text::power, m_controller.text(Field::powTextField));
    m_alarmSkipDuplicates = m_settings.isOn(Switch::alarmSkipDuplicatesButton);
    // Makes the saved names and passwords the basis for comparison, so credentialsChanged()
    // answers false until the next edit.
    rememberCredentials();
    Preferences().sync();
}

// An upload key with characters no key has is kept all the same; the beep
// is the only warning.
void EntryPanelPreferences::checkUploadKey(const QString &key)
{
    if (StringToolkit::containsNonAPIKeyChars(m_secrets.value(key)) && m_host)
        m_host->beep();
}

void EntryPanelPreferences::saveSecrets()
{
    // The set of changes is emptied as it is taken, so a later save does not write the same
    // secrets again. Secrets that were only loaded are never in it.
    const QSet<QString> changed = std::exchange(m_changedSecrets, {});
    for (const QString &key : secretKeys()) {
        if (changed.contains(key))
            Keychain::savePrefToKeyChainWithKey(key, m_secrets.value(key), secretTitle(key));
    }
}

void EntryPanelPreferences::setSecret(const QString &key, const QString &value)
{
    // An unchanged value is ignored and causes no keychain write. The contains() test matters for
    // an empty value: value() also returns an empty string for a missing key, so without the test
    // a secret cleared before its load would not count as changed, and the stored one would come
    // back.
    if (!secretKeys().contains(key) || (m_secrets.contains(key) && m_secrets.value(key) == value))
        return;
    m_secrets.insert(key, value);
    m_changedSecrets.insert(key);
    // With the mark gone, takeLateSecret() drops a stored value that is still on its way, and the
    // newer one stays.
    m_awaitedSecrets.remove(key);
}

UploadIdentities EntryPanelPreferences::uploadIdentities() const
{
    UploadIdentities identities;
    identities.location_name = m_settings.text(Text::lotwLocation);
    identities.eqsl_username = m_settings.text(Text::eQSLUsername);
    identities.eqsl_nickname = m_settings.text(Text::eQSLNickname);
    identities.qrz_upload_key = m_secrets.value(qrzApiKey);
    identities.hrdlog_upload_code = m_secrets.value(hrdlogUploadKey);
    return identities;
}

void EntryPanelPreferences::setUploadIdentities(const UploadIdentities &identities)
{
    m_settings.setText(Text::lotwLocation, identities.location_name);
    m_settings.setText(Text::eQSLUsername, identities.eqsl_username);
    m_settings.setText(Text::eQSLNickname, identities.eqsl_nickname);
    // Unlike the three texts above, which go to the settings at once, the two keys wait in
    // m_secrets until the next savePrefs() writes them to the keychain.
    setSecret(qrzApiKey, identities.qrz_upload_key);
    setSecret(hrdlogUploadKey, identities.hrdlog_upload_code);
    emit choicesChanged();
}

QString EntryPanelPreferences::sessionKey(SessionKey which) const
{
    std::lock_guard lock(m_sharedMutex);
    return m_sessionKeys.value(int(which));
}

void EntryPanelPreferences::setSessionKey(SessionKey which, const QString &value)
{
    std::lock_guard lock(m_sharedMutex);
    m_sessionKeys.insert(int(which), value);
}

EntryPanelPreferences::Credentials EntryPanelPreferences::currentCredentials(SessionKey which) const
{
    switch (which) {
    case SessionKey::qrz:
        return {m_settings.text(Text::qrzUsername), m_secrets.value(QStringLiteral("lookupservice_qrzpassword"))};
    case SessionKey::qrzCQ:
        return {m_settings.text(Text::qrzCQUsername), m_secrets.value(QStringLiteral("lookupservice_qrzcqpassword"))};
    case SessionKey::hamQTH:
        break;
    }
    return {m_settings.text(Text::hamQTHUsername), m_secrets.value(QStringLiteral("lookupservice_hamqthpassword"))};
}

void EntryPanelPreferences::rememberCredentials()
{
    for (SessionKey which : {SessionKey::qrz, SessionKey::qrzCQ, SessionKey::hamQTH})
        m_keptCredentials.insert(int(which), currentCredentials(which));
}

bool EntryPanelPreferences::credentialsChanged(SessionKey which) const
{
    // Compares with the pair kept at the last load or save. Before the first rememberCredentials()
    // there is none, and a default-constructed pair takes its place.
    return !(currentCredentials(which) == m_keptCredentials.value(int(which)));
}

// ---- Pop-ups ----

void EntryPanelPreferences::selectPrimaryLookupService(int index)
{
    if (index < 0 || index >= lookupServiceTitles().size())
        return;
    m_primaryIndex = index;
    // Index and title are stored together. storedCallbookIndex() prefers the title, so with the
    // index alone an older title would win at the next load and undo this choice.
    m_settings.setIndex(Popup::lookupService, index);
    m_settings.setText(Text::lookupServiceTitle, lookupServiceTitles().at(index));
    emit choicesChanged();
}

void EntryPanelPreferences::selectSecondaryLookupService(int index)
{
    if (index < 0 || index >= lookupServiceTitles().size())
        return;
    m_secondaryIndex = index;
    m_settings.setIndex(Popup::secondaryLookupService, index);
    m_settings.setText(Text::secondaryLookupServiceTitle, lookupServiceTitles().at(index));
    emit choicesChanged();
}

QString EntryPanelPreferences::primaryLookupServiceName() const
{
    return callBookIndexToName(m_primaryIndex);
}

QString EntryPanelPreferences::secondaryLookupServiceName() const
{
    return callBookIndexToName(m_secondaryIndex);
}

void EntryPanelPreferences::selectWeatherService(int index)
{
    if (index < 0 || index >= m_weatherTitles.size())
        return;
    m_weatherIndex = index;
    m_settings.setIndex(Popup::timeZone, index);
    // Decided by title and not by position, because applyWeatherService() may have removed this
    // entry from the list.
    m_forecastVisible = m_weatherTitles.at(index) == QLatin1String("Local Weather");
    checkAutoLookupTime();
    emit choicesChanged();
}

void EntryPanelPreferences::applyWeatherService(bool allowLocalWeather)
{
    // Starts again from the full list, so that a second call with a different permission does not
    // work on a list already shortened, and so that the stored index is measured against all five
    // titles.
    m_weatherTitles = weatherServiceTitles();
    const int stored = m_settings.index(Popup::timeZone);
    if (stored < 0 || stored >= m_weatherTitles.size())
        debugLog(QStringLiteral("startLookupController:weather service index %1 is out of range").arg(stored));
    // A stored -1 becomes 0 and a stored 9 becomes 4, the last of the five titles.
    m_weatherIndex = std::clamp(stored, 0, int(m_weatherTitles.size()) - 1);
    const QString localWeather = QStringLiteral("Local Weather");
    if (allowLocalWeather) {
        m_forecastVisible = m_weatherTitles.at(m_weatherIndex) == localWeather;
        if (m_forecastVisible)
            m_lastWeatherService = 17;
    } else {
        // The selection moves to the first title before the entry goes; index 4 would lie outside
        // the four titles that remain. Only the member changes here, not the stored index, so the
        // choice is found again when local weather is allowed.
        const qsizetype item = m_weatherTitles.indexOf(localWeather);
        if (item == m_weatherIndex)
            m_weatherIndex = 0;
        m_weatherTitles.removeAt(item);
        m_forecastVisible = false;
    }
    checkAutoLookupTime();
    emit choicesChanged();
}

void EntryPanelPreferences::checkAutoLookupTime()
{
    // value() returns an empty string for an index outside the list, which matches neither title
    // and leaves the lookup off. The flag is derived, so this must run after each change of the
    // index or the titles.
    const QString title = m_weatherTitles.value(m_weatherIndex);
    m_autoLookupTime = title == QLatin1String("Local Time Zone") || title == QLatin1String("GeoNames");
}

bool EntryPanelPreferences::bandAndModeAlarmEnabled() const
{
    return m_settings.isOn(Switch::byBandsButton) && m_settings.isOn(Switch::byModeButton);
}

void EntryPanelPreferences::loadDXCCPopupFromArray(const QStringList &names)
{
    threadCheckWarning();
    // Reset even when no names come, which leaves "None" as the single title. savePrefs() takes a
    // list of one as not yet filled and then keeps the stored entity.
    m_specificDxccTitles = {QStringLiteral("None")};
    m_selectedSpecificDxcc = QStringLiteral("None");
    if (!names.isEmpty()) {
        QStringList sorted = names;
        // Sorting a copy before appending keeps "None" in front: "japan", "" and "Brazil" become
        // "None", "Brazil", "japan", with the empty name dropped.
        sorted.sort(Qt::CaseInsensitive);
        for (const QString &name : std::as_const(sorted)) {
            if (!name.isEmpty())
                m_specificDxccTitles.append(name);
        }
        const QString stored = m_settings.text(Text::specificDxccAlarm);
        // A stored title that is not among the names leaves "None" selected.
        if (m_specificDxccTitles.contains(stored))
            m_selectedSpecificDxcc = stored;
    }
    emit choicesChanged();
}

void EntryPanelPreferences::selectSpecificDxcc(const QString &title)
{
    // A title that is not offered is ignored. An accepted one is stored at once, without a signal.
    if (!m_specificDxccTitles.contains(title))
        return;
    m_selectedSpecificDxcc = title;
    m_settings.setText(Text::specificDxccAlarm, title);
}
