#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class DXSpotObject;

// "Send lookups to Google Earth": each shown station is written as a KML
// placemark into the cache folder and handed to the desktop's program for
// KML files (Google Earth Pro where it is installed). When the desktop has
// none, or it cannot be started, the operator is told once in the status
// line, with where the placemark was kept; a later success lets a later
// failure be told again. A station without a position (0/0) beeps.
// Main thread.
class GoogleEarthSender
{
public:
    static constexpr const char *kmlMimeType = "application/vnd.google-earth.kml+xml";

    // What the sender uses of the desktop and the main window. Empty
    // functions of the desktop are filled with the platform's own.
    struct Services
    {
        QString folder; // where the placemarks are written
        std::function<QStringList(const QString &mimeType)> handlersForType;
        std::function<bool(const QString &path)> openFile;
        std::function<void(const QString &text)> showStatus;
        std::function<void()> beep;
    };

    explicit GoogleEarthSender(Services services);

    // Answers the placemark's path, or empty when nothing was written.
    QString send(const DXSpotObject &spot);

    static QString noHandlerMessage(const QString &path);

private:
    QString writePlacemark(const DXSpotObject &spot);
    void tellNoHandler(const QString &path);

    Services m_services;
    bool m_noHandlerTold = false;
};
