/*
 * Serves as the host of the QRZ XML client: it supplies the session key, agent text and service
 * addresses, and takes the status texts back for display. addClientTo() makes the client and gives
 * it to the dispatcher, keeping only a pointer for account tests. The session key lives in the
 * panel's preferences, while the comments option is copied into a member so that lookups need not
 * touch the settings.
 */
#include "app/AppQRZLookup.h"

#include "app/AppController.h"
#include "app/AppSettings.h"
#include "core/widgets/DesktopQueries.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupController.h"
#include "lookup/LookupDispatcher.h"
#include "lookup/QRZXMLClient.h"
#include "platform/Preferences.h"

namespace {

using SessionKey = EntryPanelPreferences::SessionKey;

// A host setting may name a whole address ("http://127.0.0.1:8080" for a
// local stand-in) or a host alone, which is asked over https.
QString siteRoot(const QString &preferenceKey, const QString &builtInHost)
{
    // Trimming makes a setting of blanks alone count as unset, so the built-in host is used.
    QString host = Preferences().stringValue(preferenceKey, QString()).trimmed();
    if (host.isEmpty())
        host = builtInHost;
    // A scheme already given is kept, so a plain http address is not turned into https.
    if (!host.contains(QLatin1String("://")))
        host.prepend(QStringLiteral("https://"));
    // Callers append relative paths such as "xml/" directly, so the root has to end in a slash;
    // one already there is not doubled.
    if (!host.endsWith(QLatin1Char('/')))
        host.append(QLatin1Char('/'));
    return host;
}

// Gives the name under which the account status files each text, so these strings must match the
// names used there. The empty result is reached only by a value outside the cases above.
const char *fieldName(QRZHost::Field field)
{
    switch (field) {
    case QRZHost::Field::key: return "qrzKeyTextField";
    case QRZHost::Field::lookups: return "qrzLookupsTextField";
    case QRZHost::Field::expires: return "qrzExpiresTextField";
    case QRZHost::Field::gmt: return "qrzGMTTextField";
    case QRZHost::Field::error: return "qrzErrorTextField";
    case QRZHost::Field::version: return "qrzVersionTextField";
    }
    return "";
}

} // namespace

AppQRZLookup::AppQRZLookup(AppController &app, LookupController &controller, EntryPanelSettings &settings)
    : m_app(app)
    , m_controller(controller)
    , m_settings(settings)
{
    // The lookups read the option on their queues; the settings are the main thread's.
    auto takeOption = [this] {
        m_includeComments = m_settings.isOn(EntryPanelSettings::Switch::includeCommentsButton);
    };
    // The signal reports later changes only, so the present value is taken once here.
    takeOption();
    QObject::connect(&settings, &SettingsGroup::changed, this, takeOption);
    QObject::connect(&controller.prefs().accountStatus(), &CallbookAccountStatus::accountTestRequested, this,
                     [this](const QString &service) {
        // Requests for other services are ignored, as is one that comes before addClientTo() has
        // made the client.
        if (m_client && service == QLatin1String("QRZ XML"))
            m_client->testQRZAccount();
    });
}

AppQRZLookup::~AppQRZLookup() = default;

void AppQRZLookup::addClientTo(LookupDispatcher &dispatcher, LookupResults &results)
{
    // The client keeps this object as its host, so this object must outlive it.
    auto client = std::make_unique<QRZXMLClient>(dispatcher, results, *this);
    // Taken before the move, which empties the local pointer. The dispatcher owns the client;
    // after a second call m_client would name the newer one.
    m_client = client.get();
    dispatcher.addClient(std::move(client));
}

QString AppQRZLookup::sessionKey() const { return m_controller.prefs().sessionKey(SessionKey::qrz); }

void AppQRZLookup::setSessionKey(const QString &key) { m_controller.prefs().setSessionKey(SessionKey::qrz, key); }

QString AppQRZLookup::agentString() const { return m_controller.agentString(); }

QString AppQRZLookup::xmlServiceBase() const
{
    // siteRoot() ends in a slash, so the path joins without one of its own.
    return siteRoot(QStringLiteral("lookupservice_qrz_host"), QStringLiteral("xmldata.qrz.com"))
        + QStringLiteral("xml/");
}

QString AppQRZLookup::webSiteBase() const
{
    return siteRoot(QStringLiteral("lookupservice_qrz_web_host"), QStringLiteral("www.qrz.com"));
}

QString AppQRZLookup::makerSiteUrl(const QString &relativePath) const
{
    return m_app.settings().updates.makerSiteUrl(relativePath);
}

void AppQRZLookup::showField(Field field, const QString &text)
{
    // The version is also stored in the panel's settings; the other fields go to the account
    // status alone.
    if (field == Field::version)
        m_settings.setText(EntryPanelSettings::Text::qrzVersion, text);
    m_controller.prefs().accountStatus().setText(QString::fromLatin1(fieldName(field)), text);
}

void AppQRZLookup::openUrlWithString(const QString &address) { DesktopQueries::openUrlWithString(address); }
