/*
 * Composes web addresses from host settings, calls and positions and hands them to the host to
 * open. The button methods take the active call and lookupWWW takes a given one; both go through
 * openCallPage, which checks the call before callPageAddress builds the address. Sign-up, credits
 * and map pages build theirs directly. All of them end in open, the one place that passes an
 * address on, after openableAddress has accepted it. Without a host, both opening and beeping do
 * nothing.
 */
#include "log/entry/LookupPages.h"

#include "core/OpenableAddress.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupControllerHost.h"
#include "platform/DebugLog.h"

#include <QUrl>

namespace {

QString queryValue(const QString &value)
{
    // Encodes reserved characters as well, so "/" becomes "%2F" and a "&" in the value cannot
    // start another parameter.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

LookupPages::LookupPages(LookupController &controller)
    : m_controller(controller)
{
}

bool LookupPages::pathSafeCall(const QString &call)
{
    if (call.isEmpty())
        return false;
    for (const QChar character : call) {
        // The ASCII test is needed because isLetterOrNumber also accepts letters and digits of
        // other scripts. "DL1ABC/P" passes; "DL1ABC P" does not.
        const bool asciiLetterOrDigit = character.unicode() < 128 && character.isLetterOrNumber();
        if (!asciiLetterOrDigit && character != QLatin1Char('/'))
            return false;
    }
    return true;
}

QString LookupPages::siteRoot(const Setting<QString> &host) const
{
    QString root = host.value().trimmed();
    if (root.isEmpty()) {
        debugLog(QStringLiteral("LookupPages: the setting \"%1\" is empty; the built-in host %2 is used")
                     .arg(host.key(), host.defaultValue()));
        root = host.defaultValue();
    }
    // Runs after the fallback, so a built-in host gets its scheme here too. A value that already
    // names a scheme keeps it.
    if (!root.contains(QLatin1String("://")))
        root.prepend(QStringLiteral("https://"));
    // Callers add their own leading "/", so a slash left here would be doubled in the address.
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

QString LookupPages::callPageAddress(CallPage page, const QString &call) const
{
    // The call goes unencoded into the path forms, so it must have passed pathSafeCall; a "/" in
    // it then becomes a path separator. The query forms encode it.
    switch (page) {
    case CallPage::qrz:
        return siteRoot(m_settings.qrzWebHost) + QStringLiteral("/db/") + call;
    case CallPage::hamCall:
        return siteRoot(m_settings.hamCallWebHost) + QStringLiteral("/call?callsign=") + queryValue(call);
    case CallPage::hamCallPath:
        return siteRoot(m_settings.hamCallWebHost) + QStringLiteral("/call/") + call;
    case CallPage::hamQTH:
        return siteRoot(m_settings.hamQTHWebHost) + QLatin1Char('/') + call;
    case CallPage::qrzCQ:
        return siteRoot(m_settings.qrzCQWebHost) + QStringLiteral("/call/") + call;
    case CallPage::tarnlic:
        return siteRoot(m_settings.tarnlicWebHost) + QStringLiteral("/perl/ulsquery.pl?callsign=")
            + queryValue(call) + QStringLiteral("&detailed=yes");
    }
    // Reached only by a value outside the enumerators, as each case returns.
    return QString();
}

void LookupPages::lookupWWW_QRZ() { openActiveCallPage(CallPage::qrz); }
void LookupPages::lookupWWW_HamCall() { openActiveCallPage(CallPage::hamCall); }
void LookupPages::lookupWWW_HamQTH() { openActiveCallPage(CallPage::hamQTH); }
void LookupPages::lookupWWW_QRZCQ() { openActiveCallPage(CallPage::qrzCQ); }
void LookupPages::lookupWWW_Tarnlic() { openActiveCallPage(CallPage::tarnlic); }

void LookupPages::openActiveCallPage(CallPage page)
{
    // An empty call beeps here because the operator pressed a button, while lookupWWW ignores one
    // silently. The call is not trimmed, so one with blanks is refused in openCallPage.
    const QString call = m_controller.activeCallSign();
    if (call.isEmpty()) {
        beep();
        return;
    }
    openCallPage(page, call);
}

void LookupPages::lookupWWW(const QString &call)
{
    const QString trimmed = call.trimmed();
    if (trimmed.isEmpty())
        return;
    // The names must equal the service names in the preferences apart from case. HamCall uses its
    // path form here, while its button uses the query form.
    static const std::pair<const char *, CallPage> pages[] = {{"QRZ XML", CallPage::qrz},
                                                              {"QRZCQ", CallPage::qrzCQ},
                                                              {"HamQTH", CallPage::hamQTH},
                                                              {"HamCall", CallPage::hamCallPath},
                                                              {"Tarnlic", CallPage::tarnlic}};
    const QString service = m_controller.prefs().primaryLookupServiceName();
    for (const auto &[name, page] : pages) {
        if (service.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            openCallPage(page, trimmed);
            return;
        }
    }
    // Reached only when no name matched, since a match returns from inside the loop even if its
    // call was refused.
    debugLog(QStringLiteral("lookupWWW: the primary callbook %1 has no web pages").arg(service));
    beep();
}

// A call with blanks, "?" or "#" would change which page opens: it is
// refused with a word in the status line, and nothing is opened.
void LookupPages::openCallPage(CallPage page, const QString &call)
{
    if (!pathSafeCall(call)) {
        debugLog(QStringLiteral("lookupWWW: refused the call [%1]").arg(call));
        m_controller.setMainStatus(
            QStringLiteral("No web page for \"%1\": a call holds only letters, digits and \"/\"").arg(call));
        beep();
        return;
    }
    open(callPageAddress(page, call));
}

void LookupPages::registerWithHamQTH() { open(siteRoot(m_settings.hamQTHWebHost) + QStringLiteral("/register.php")); }
void LookupPages::registerWithHamCall() { open(siteRoot(m_settings.hamCallWebHost) + QLatin1Char('/')); }
void LookupPages::registerWithClubLog() { open(siteRoot(m_settings.clubLogWebHost) + QLatin1Char('/')); }
void LookupPages::registerWitheQSL() { open(siteRoot(m_settings.eQSLWebHost) + QLatin1Char('/')); }
void LookupPages::registerWitheLoTW() { open(siteRoot(m_settings.lotwWebHost) + QStringLiteral("/lotwuser/default")); }
void LookupPages::registerWithHRDLOG() { open(siteRoot(m_settings.hrdLogWebHost) + QLatin1Char('/')); }
void LookupPages::gotoQRZCQ() { open(siteRoot(m_settings.qrzCQWebHost) + QLatin1Char('/')); }

void LookupPages::gotoWeatherServiceCredits()
{
    const int service = m_controller.prefs().lastWeatherService();
    const Setting<QString> *host = nullptr;
    switch (service) {
    // These numbers must agree with the ones the preferences store for the last weather service.
    // An unknown number is logged and opens nothing, so host is set whenever the code gets past
    // the switch.
    case 14: host = &m_settings.darkSkyWebHost; break;
    case 15: host = &m_settings.worldWeatherWebHost; break;
    case 16: host = &m_settings.openWeatherWebHost; break;
    case 17: host = &m_settings.weatherAPIWebHost; break;
    default:
        debugLog(QString::asprintf("gotoWeatherServiceCredits: unknown service: %d", service));
        return;
    }
    open(siteRoot(*host) + QLatin1Char('/'));
}

void LookupPages::googleMaps()
{
    const double latitude = m_controller.latitude_to_log();
    const double longitude = m_controller.longitude_to_log();
    // Both must be zero to count as unknown; a station on the equator or the prime meridian alone
    // still opens the map.
    if (latitude == 0 && longitude == 0) {
        beep();
        return;
    }
    // The encoded call is joined on outside the format string, where its percent signs would be
    // read as conversions. asprintf writes a decimal point in any locale, so 48.2 and 16.3 give
    // "@48.200000,16.300000" and the comma stays a separator.
    open(siteRoot(m_settings.webMapHost) + QStringLiteral("/maps?t=h&z=15&q=")
         + queryValue(m_controller.activeCallSign()) + QString::asprintf("@%f,%f", latitude, longitude));
}

void LookupPages::open(const QString &address)
{
    // Hosts come from editable settings, so even an address built from fixed paths is checked
    // here.
    if (!openableAddress(address)) {
        debugLog(QStringLiteral("openUrlWithString:refused:[%1]").arg(address));
        beep();
        return;
    }
    if (LookupControllerHost *host = m_controller.host())
        host->openUrlWithString(address);
}

void LookupPages::beep()
{
    if (LookupControllerHost *host = m_controller.host())
        host->beep();
}
