/*
 * Parses the address strictly, so malformed text is refused rather than repaired, then compares
 * its scheme with a short list.
 */
#include "core/OpenableAddress.h"

#include <QUrl>

bool openableAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
               || scheme == QLatin1String("mailto"));
}
