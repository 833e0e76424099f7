#pragma once

#include "records/QSOList.h"

#include <QDateTime>
#include <QString>
#include <functional>

// A short public message about a logged contact, in one of four forms: with
// or without the station's details, and "I just logged" for a contact that
// ended at most an hour ago (or has no end time), else the form with its UTC
// time. The message ends with a line feed and the operator's last line, in
// which "@MYCALL" stands for the station call.
//
// No desktop sharing service exists here: the message is written to the
// debug log and nothing is sent.
class QsoSharing
{
public:
    struct Options
    {
        bool includeDetails = false; // "twitter_include_details"
        bool kmDistance = true;
        QString lastLine;            // "twitter_last_line"
        QString stationCallSign;
    };

    // "an" for FT2, FT4, FT8 and FST4, else "a".
    static QString article(const QString &mode);
    static bool isRecent(const QSOObject &qso, const QDateTime &now);
    static QString lastLine(const QString &lastLine, const QString &stationCallSign);
    static QString composeMessage(const QSOObject &qso, const Options &options, const QDateTime &now);
    // Composes the message and logs "sharingQSO:[<length>], [<message>]";
    // answers the message.
    static QString shareQSO(const QSOObject &qso, const Options &options, const QDateTime &now);

    // The notice of the share pane, whose controls stay disabled.
    static QString sharingStatusText();

    // The menu action on the log's selection: exactly one row, whose contact
    // (firstSelected, which may answer none) is shared; otherwise the
    // operator is told and nothing is composed. Answers whether it shared.
    static bool tweetSelectedQSO(quint64 rowsSelected, const std::function<QSORecord()> &firstSelected,
                                 const std::function<void(const QSORecord &qso)> &share);
};
