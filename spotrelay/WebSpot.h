#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One spot read from a web service, as the pollers hand it to the main
// program. Texts are empty and numbers missing when the service gave none.
struct WebSpot
{
    QString call;
    QString spotter;
    QString source;
    std::optional<QDateTime> timestamp;
    double megahertz = 0.0;
    QString mode;
    QString grid;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> deLatitude;
    std::optional<double> deLongitude;
    QString potaRef;
    QString comment;
    // "pota", "dxsu" or "wspr": which poller found it, for the echo only.
    QString service;
};
