#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QSOObject;
class QXmlStreamWriter;

// The contest-logger documents (RadioInfo, spot, contactinfo) as their
// listeners read them: one root element of text-only children, each left out
// when its text is empty once control characters are removed.
class N1mmXmlDocuments
{
public:
    // Frequencies in MHz; a frequency of 0 or less leaves its element out.
    static QByteArray composeN1mmRadioXml(const QString &mode, const QString &stationName, const QString &opCall,
                                          double rxMHz, double txMHz);
    // A spot without a time has no timestamp element.
    static QByteArray spotXml(const QString &stationName, const QString &call, double rxMHz, const QString &spotter,
                              const QString &comment, const QDateTime &time);
    static QByteArray contactInfoXml(const QSOObject &qso);

    // Writes <name>text</name> unless the text is empty after cleaning.
    static void addXmlElement(QXmlStreamWriter &writer, const QString &name, const QString &text);
    // "yyyy-MM-dd HH:mm:ss" in UTC; empty for a date that is not set.
    static QString timestamp(const QDateTime &time);
};
