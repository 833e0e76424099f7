#pragma once

#include <QByteArray>
#include <QString>

// A looked-up station as a KML 2.2 document of one placemark, the form the
// desktop hands to Google Earth Pro (or any other KML viewer): the call as
// its name, where it is as its point, and a view that looks at it from 1500 m
// with a 45° tilt, north up. Texts are escaped by the XML writer, so a call
// or a place name never changes the document's structure.
struct GoogleEarthPlacemark
{
    QString call;
    QString description; // entity and place, as the display knows them
    double latitude = 0.0;  // degrees north
    double longitude = 0.0; // degrees east

    QByteArray toKml() const;
};
