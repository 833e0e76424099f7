#pragma once

#include <QByteArray>
#include <QString>

// One HamCall reply in its raw-lookup form: a few text lines, one of which
// answers the call, its fields marked by single tag bytes from 0xB5 to 0xFD.
// parseHamCallBuffer reads the reply by its length (NUL bytes are skipped,
// never taken for its end); a line is cleaned of HTML tags, entities and
// brace groups before it is examined. Plain logic, any thread; a record
// lives for one parse.
class HamCallRecord
{
public:
    // A line this long is no station line of any callbook: it is skipped
    // unread, which keeps the cleaning passes bounded.
    static constexpr qsizetype longestLine = 65535;
    // The first and last tag byte.
    static constexpr unsigned char firstTag = 0xB5;
    static constexpr unsigned char lastTag = 0xFD;

    // False for an empty reply or a line that reports an error; true
    // otherwise, with callAnswered telling whether a line answered the call.
    bool parseHamCallBuffer(const QByteArray &reply, const QString &callSign);
    // The number of bytes before the first byte of 181 or more, or before the end.
    static qsizetype scanForToken(const char *bytes, qsizetype length);
    // The line without its HTML tags, entities and brace groups.
    static QByteArray cleanLine(QByteArray line);

    QString call;
    QString previous_call;
    QString license_class;
    QString first_name;
    QString middle_name;
    QString last_name;
    QString suffix;
    QString dob;
    QString dfi;
    QString dex;
    QString dlc;
    QString street;
    QString city;
    QString state;
    QString zip;
    QString county;
    QString postal_country;
    QString grid;
    QString latitude;
    QString longitude;
    QString email;
    QString web;
    QString qsl_manager;
    QString comments;
    QString iota;
    QString ten_ten;
    QString cq;
    QString itu;
    QString continent;
    bool call_NotFound = false;
    // A line named the call (a station line or "NOT FOUND").
    bool callAnswered = false;
    // Lines skipped for their length.
    int longLinesSkipped = 0;

private:
    void readStationLine(const QByteArray &line);
    void applyTag(unsigned char tag, const QString &value);
    void applyClassMark(const QString &value);
    void addComment(const QString &label, const QString &value = QString());
    // "19800115" becomes "1980-01-15".
    static QString formattedDate(const QString &value);
};
