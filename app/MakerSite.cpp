/*
 * Builds download addresses on a base read from the preferences at each call; a setting of blanks
 * alone counts as unset.
 */
#include "app/MakerSite.h"

#include "platform/Preferences.h"

QString MakerSite::baseUrl()
{
    QString base = Preferences().stringValue(QLatin1String(preferenceKey), QLatin1String(defaultBase)).trimmed();
    if (base.isEmpty())
        base = QLatin1String(defaultBase);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

QString MakerSite::urlFor(const QString &relativePath)
{
    return baseUrl() + relativePath;
}
