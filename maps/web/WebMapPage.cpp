#include "maps/web/WebMapPage.h"

#include "maps/web/WebMapAddresses.h"
#include "platform/DebugLog.h"

bool WebMapPage::acceptsResponseStatus(int status)
{
    if (status < 400)
        return true;
    debugLog(QStringLiteral("decidePolicyForNavigationResponse:Blocking navigation due to HTTP error status code: %1")
                 .arg(status));
    return false;
}

// The map's own page arrives as a data address the program typed itself;
// anything a page or a propagation line names must be a web page.
bool WebMapPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (WebMapAddresses::isAllowedNavigation(url))
        return true;
    const QString scheme = url.scheme().toLower();
    if (type == NavigationTypeTyped && isMainFrame && (scheme == QLatin1String("data") || scheme == QLatin1String("about")))
        return true;
    debugLog(QStringLiteral("decidePolicyForNavigationAction:refused [%1]").arg(url.toDisplayString().left(200)));
    emit navigationRefused();
    return false;
}

QWebEnginePage *WebMapPage::createWindow(WebWindowType)
{
    return this;
}
