#include "log/entry/GoogleEarthPlacemark.h"

#include <QXmlStreamWriter>

namespace {

// Coordinates in the C locale with six decimals (about 0.1 m), whatever the
// operator's number format: a KML reader wants "12.5", never "12,5".
QString degrees(double value) { return QString::number(value, 'f', 6); }

// XML 1.0 has no way to write most control characters, not even escaped;
// a callbook's text that holds one loses it rather than spoil the document.
QString xmlText(const QString &text)
{
    QString clean = text;
    clean.removeIf([](QChar c) {
        return (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r')
               || c == QChar(0xFFFE) || c == QChar(0xFFFF);
    });
    return clean;
}

} // namespace

QByteArray GoogleEarthPlacemark::toKml() const
{
    QByteArray kml;
    QXmlStreamWriter xml(&kml);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(QStringLiteral("http://www.opengis.net/kml/2.2"));
    xml.writeStartElement(QStringLiteral("kml"));
    xml.writeStartElement(QStringLiteral("Document"));
    xml.writeTextElement(QStringLiteral("name"), xmlText(call));
    xml.writeStartElement(QStringLiteral("Placemark"));
    xml.writeTextElement(QStringLiteral("name"), xmlText(call));
    if (!description.isEmpty())
        xml.writeTextElement(QStringLiteral("description"), xmlText(description));
    xml.writeStartElement(QStringLiteral("LookAt"));
    xml.writeTextElement(QStringLiteral("longitude"), degrees(longitude));
    xml.writeTextElement(QStringLiteral("latitude"), degrees(latitude));
    xml.writeTextElement(QStringLiteral("altitude"), QStringLiteral("0"));
    xml.writeTextElement(QStringLiteral("heading"), QStringLiteral("0"));
    xml.writeTextElement(QStringLiteral("tilt"), QStringLiteral("45"));
    xml.writeTextElement(QStringLiteral("range"), QStringLiteral("1500"));
    xml.writeEndElement(); // LookAt
    xml.writeStartElement(QStringLiteral("Point"));
    // KML puts the longitude first.
    xml.writeTextElement(QStringLiteral("coordinates"), degrees(longitude) + QLatin1Char(',') + degrees(latitude) + QStringLiteral(",0"));
    xml.writeEndElement(); // Point
    xml.writeEndElement(); // Placemark
    xml.writeEndElement(); // Document
    xml.writeEndElement(); // kml
    xml.writeEndDocument();
    return kml;
}
