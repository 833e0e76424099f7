/*
 * Builds the addresses and the small HTML page that the web map loads, and reads the list of
 * propagation pages from disk. The address builders work on a filled request alone, so the caller
 * chooses the matching endpoint and key for the embedded or the static form. The embedded address
 * then goes through the page builder, while the static one is loaded directly. Reading the
 * propagation list goes folder by folder and stops at the first file that passes the line check.
 */
#include "maps/web/WebMapAddresses.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {
QString webMapCentre(const WebMapAddresses::Request &request)
{
    return QString::asprintf("center=%f,%f", request.latitude, request.longitude);
}

QString webMapZoom(const WebMapAddresses::Request &request)
{
    return QStringLiteral("zoom=%1").arg(request.zoom);
}
} // namespace

QString WebMapAddresses::embeddedMapAddress(const Request &request)
{
    const QString mode = request.showMarker ? QStringLiteral("place") : QStringLiteral("view");
    const QString key = QStringLiteral("key=") + request.key;
    // The embedded form is asked for two map types here, so hybrid (2) and terrain (3) fall back
    // to satellite; a style outside 1 to 3 gives the road map.
    const QString mapType = request.style >= 1 && request.style <= 3 ? QStringLiteral("maptype=satellite")
                                                                      : QStringLiteral("maptype=roadmap");
    const QString centre = webMapCentre(request);
    // Without a marker the centre is sent a second time, which keeps all seven places of the
    // pattern filled.
    const QString place = request.showMarker ? QString::asprintf("q=%f,%f", request.latitude, request.longitude)
                                             : centre;
    // One call with all the texts fills the places in a single pass, so a percent sign inside a
    // key or endpoint is not taken for a further place.
    return QStringLiteral("%1%2?%3&%4&%5&%6&%7")
        .arg(request.endpoint, mode, key, mapType, centre, place, webMapZoom(request));
}

QString WebMapAddresses::staticMapAddress(const Request &request)
{
    static const char *const types[] = {"maptype=roadmap", "maptype=satellite", "maptype=hybrid", "maptype=terrain"};
    // The range check keeps an unexpected style, such as -1 or 4, from reading outside the table.
    const QString mapType = QString::fromLatin1(request.style >= 0 && request.style <= 3 ? types[request.style]
                                                                                          : types[0]);
    // A view of 800 by 600 gives scale 2 and so "size=1600x1200&scale=2"; one of 600 by 400 keeps
    // its size with scale 1.
    const double scale = mapScale(request.viewSize);
    const QString size = QStringLiteral("size=%1x%2&scale=%3")
                             .arg(int(request.viewSize.width() * scale))
                             .arg(int(request.viewSize.height() * scale))
                             .arg(int(scale));
    // In the format "%%7C" comes out as "%7C", the encoded bar between the marker's parts. Without
    // a marker the text is empty and two "&" stand together.
    const QString marker = request.showMarker ? QString::asprintf("markers=size:tiny%%7Ccolor:red%%7C%f,%f",
                                                                  request.latitude, request.longitude)
                                              : QString();
    return QStringLiteral("%1?%2&%3&%4&%5&%6&%7")
        .arg(request.endpoint, mapType, size, webMapZoom(request), webMapCentre(request), marker,
             QStringLiteral("key=") + request.key);
}

QString WebMapAddresses::iframePage(const QString &address, const QSizeF &viewSize)
{
    // The address is filled in last, so percent escapes in it are not mistaken for the places of
    // width and height.
    return QStringLiteral("<html><body><iframe width=\"%1\" height=\"%2\" frameborder=\"0\" style=\"border:0\" "
                          "marginheight=\"0\" marginwidth=\"0\"  referrerpolicy=\"no-referrer-when-downgrade\" "
                          "src=\"%3\" allowfullscreen></iframe></body></html>")
        .arg(int(viewSize.width()) - 16)
        .arg(int(viewSize.height()) - 16)
        .arg(address.toHtmlEscaped());
}

double WebMapAddresses::mapScale(const QSizeF &viewSize)
{
    return viewSize.width() > 640.0 || viewSize.height() > 640.0 ? 2.0 : 1.0;
}

double WebMapAddresses::mapZoomLevel(const QSizeF &viewSize)
{
    // A view of 1200 by 800 gives 1.5, and so does one of 800 by 1200. The test on the shorter
    // side keeps an empty view from dividing by zero.
    const double longer = std::max(viewSize.width(), viewSize.height());
    const double shorter = std::min(viewSize.width(), viewSize.height());
    if (shorter <= 0.0 || longer == shorter)
        return 1.0;
    return longer / shorter;
}

bool WebMapAddresses::isAllowedNavigation(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

WebMapAddresses::PropagationPages WebMapAddresses::readPropagationPages(const QStringList &folders)
{
    PropagationPages pages;
    for (const QString &folder : folders) {
        QFile file(folder + QStringLiteral("/propagation.dat"));
        // A missing or unreadable file is passed over without an entry in the refused list.
        if (!QFileInfo(file).isReadable() || !file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QStringList addresses;
        QString refusal;
        // The first bad line ends the reading of this file; trimming also takes off the carriage
        // return of Windows line ends.
        for (qsizetype number = 0; number < lines.size() && refusal.isEmpty(); ++number) {
            const QString line = lines.at(number).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1String("//")))
                continue;
            if (isPageAddress(line))
                addresses.append(line);
            else
                refusal = QStringLiteral("%1 refused: line %2 is no web address").arg(file.fileName()).arg(number + 1);
        }
        // A damaged download (an error page, binary junk) would fill the
        // pop-up with garbage: the next folder's copy is read instead.
        if (!refusal.isEmpty()) {
            pages.refused.append(refusal);
            continue;
        }
        // Reached by a file without a bad line, even one holding nothing but comments; that too
        // ends the search, with an empty address list.
        pages.file = file.fileName();
        pages.linesRead = int(lines.size());
        pages.addresses = addresses;
        break;
    }
    return pages;
}

bool WebMapAddresses::isPageAddress(const QString &line)
{
    const QUrl url(line, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}
