/*
 * Turns the raw log bytes into text and builds the report around it, shortening the log before
 * secrets are removed, so that redaction runs over the reduced text.
 */
#include "support/DebugLogReport.h"

#include "core/SecretRedaction.h"

#include <QStringDecoder>

QString DebugLogReport::decode(const QByteArray &bytes, bool *wasValid)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (wasValid)
        *wasValid = !decoder.hasError();
    return text;
}

QString DebugLogReport::shortened(const QString &debugLog)
{
    if (debugLog.size() <= largestWholeLog)
        return debugLog;
    // The limit is exactly twice headAndTailLength, so head and tail cannot overlap. A log of
    // 25,000,000 characters is announced as 25.00 MB and loses 4,028,480 from its middle.
    return QString::asprintf("The Debug Log is %0.2f MB - too large to email.\n\nSending head and tail...\n\n",
                             double(debugLog.size()) / 1000000.0)
           + debugLog.left(headAndTailLength) + QStringLiteral("\n\n* * * * * * *\n\n")
           + debugLog.right(headAndTailLength);
}

QString DebugLogReport::reportText(const QString &debugLog, const QString &stationCall)
{
    return QStringLiteral("Please enter problem description and the steps required to reproduce it here:\n\n\n\n")
           + QString(70, QLatin1Char('-')) + QStringLiteral("\n\nVellumar Debug Log.\n\n")
           + SecretRedaction::withoutSecrets(shortened(debugLog)) + QStringLiteral("[%1]").arg(stationCall);
}
