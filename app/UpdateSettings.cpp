/*
 * Turns stored settings into download addresses: a blank site falls back to the built-in one, a
 * missing final slash is added, and a non-blank icon address bypasses the site.
 */
#include "app/UpdateSettings.h"

QString UpdateSettings::makerSiteBase() const
{
    QString base = makerSite.value().trimmed();
    if (base.isEmpty())
        base = QString::fromLatin1(defaultMakerSite);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

QString UpdateSettings::makerSiteUrl(const QString &relativePath) const
{
    return makerSiteBase() + relativePath;
}

QString UpdateSettings::kmlIconUrl() const
{
    const QString address = kmlIconAddress.value().trimmed();
    return address.isEmpty() ? makerSiteUrl(QStringLiteral("pics/vlmr_kml.png")) : address;
}
