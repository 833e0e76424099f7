#pragma once

#include "spotrelay/WebSpot.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

// Turns the three services' answers into web spots, in the order they are to
// be sent, and remembers what was handled so that a spot the service still
// lists is not sent again. Each set forgets everything past maximumHandled.
class WebSpotParsers
{
public:
    static constexpr qsizetype maximumHandled = 5000;
    static constexpr qint64 wsprnetMaximumAgeSeconds = 86400;

    // POTA activator spots: oldest first; skimmer spots ("-#") only with
    // showSkimmers, and those left out are not remembered.
    QList<WebSpot> parsePotaData(const QByteArray &data, bool showSkimmers);
    // DXSummit spots: last listed first; with dxsExclusive only spotters
    // ending in "-@". A rejected spot is remembered all the same.
    QList<WebSpot> parseDxSummitData(const QByteArray &data, bool dxsExclusive);
    // WSPRnet's spot page: its table rows, last first, none older than a day.
    QList<WebSpot> parseWsprnetData(const QByteArray &data, const QDateTime &now);
    // The cells of one table row.
    static QStringList parseWsprnetLine(const QString &row);

    // The text with every target replaced; unchanged for an empty target or
    // replacement.
    static QString replaceString(const QString &text, const QString &target, const QString &replacement);
    static bool legalCall(const QString &call);

private:
    QSet<QString> m_potaObjects;
    QSet<QString> m_dxsummitObjects;
    QSet<QString> m_wsprnetObjects;
};
