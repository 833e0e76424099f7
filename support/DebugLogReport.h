#pragma once

#include <QByteArray>
#include <QString>

// The text of the problem report made from the debug log: the request for a
// description, the debug log (its head and tail when it is too large to
// mail) and the station's call. Passwords, keys and session addresses are
// taken out (SecretRedaction) before anything leaves the program. Plain logic, any thread.
class DebugLogReport
{
public:
    // Above this many characters only the head and the tail go out.
    static constexpr qsizetype largestWholeLog = 20971520;
    static constexpr qsizetype headAndTailLength = 10485760;

    // The debug log's bytes as text; bytes that are not UTF-8 become U+FFFD
    // and *wasValid says so.
    static QString decode(const QByteArray &bytes, bool *wasValid = nullptr);
    // The log itself, or its head and tail under the "too large to email" heading.
    static QString shortened(const QString &debugLog);
    // The whole report text.
    static QString reportText(const QString &debugLog, const QString &stationCall);
};
