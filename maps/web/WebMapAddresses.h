#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>

// The web map's addresses and page, worked out without a web view: the map
// service's embedded map and static image for a position, the small page
// that holds the embedded map, the picture scale, and the propagation pages
// read from "propagation.dat".
class WebMapAddresses
{
public:
    struct Request
    {
        double latitude = 0.0;
        double longitude = 0.0;
        bool showMarker = true;
        int style = 0;  // 0 road map, 1 satellite, 2 hybrid, 3 terrain
        int zoom = 4;
        QSizeF viewSize; // the web view's size in points; empty without one
        QString endpoint;
        QString key;
    };

    // "<base><mode>?key=…&maptype=…&center=…&q=… (or the centre again)&zoom=…"
    static QString embeddedMapAddress(const Request &request);
    // "<endpoint>?maptype=…&size=WxH&scale=S&zoom=…&center=…&markers=…&key=…"
    static QString staticMapAddress(const Request &request);
    // The embedded map in an iframe of the view's size less 16 points; the
    // address is escaped for the attribute and the tag is closed.
    static QString iframePage(const QString &address, const QSizeF &viewSize);

    // 2 when the view is wider or taller than 640 points, else 1.
    static double mapScale(const QSizeF &viewSize);
    // The view's longer side over its shorter (1 when square or absent).
    static double mapZoomLevel(const QSizeF &viewSize);

    // Only web pages are shown; any other scheme a line may name is refused.
    static bool isAllowedNavigation(const QUrl &url);

    struct PropagationPages
    {
        QStringList addresses;
        int linesRead = 0;
        QString file; // the file read; empty when none could be
        QStringList refused; // why the copies passed over were not used
    };
    // From the first readable "propagation.dat" of the folders given whose
    // every line is empty, a "//" comment or an http(s) address: its addresses.
    static PropagationPages readPropagationPages(const QStringList &folders);
    static bool isPageAddress(const QString &line);
};
