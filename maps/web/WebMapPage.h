#pragma once

#include <QWebEnginePage>

// The web map's page: the navigation policy. Only web pages (http, https)
// and the map's own page are loaded; a new window opens in the same view;
// an answer with an HTTP error status is refused, so the map behind the
// spinner stays as it was.
class WebMapPage : public QWebEnginePage
{
    Q_OBJECT

public:
    using QWebEnginePage::QWebEnginePage;

    // Logs and answers false for an HTTP status of 400 or more.
    static bool acceptsResponseStatus(int status);

signals:
    // A load was refused (scheme or HTTP status): the spinner stays.
    void navigationRefused();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
};
