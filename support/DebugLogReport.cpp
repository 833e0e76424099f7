#include "support/DebugLogReport.h"

#include <QRegularExpression>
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
    return QString::asprintf("The Debug Log is %0.2f MB - too large to email.\n\nSending head and tail...\n\n",
                             double(debugLog.size()) / 1000000.0)
           + debugLog.left(headAndTailLength) + QStringLiteral("\n\n* * * * * * *\n\n")
           + debugLog.right(headAndTailLength);
}

QString DebugLogReport::reportText(const QString &debugLog, const QString &stationCall)
{
    return QStringLiteral("Please enter problem description and the steps required to reproduce it here:\n\n\n\n")
           + QString(70, QLatin1Char('-')) + QStringLiteral("\n\nVellumar Debug Log.\n\n")
           + withoutSecrets(shortened(debugLog)) + QStringLiteral("[%1]").arg(stationCall);
}

QString DebugLogReport::withoutSecrets(const QString &text)
{
    // A session address carries the session key after "s=".
    static const QRegularExpression session(QStringLiteral("([?&]s=)[^&\\s\"'<>]+"));
    // name=value, name: value and "name":"value" forms of secret settings.
    static const QRegularExpression named(
        QStringLiteral("((?:pass(?:word|wd)?|pwd|api[_-]?key|key|token|secret|session[_-]?key|code)[\"']?\\s*[:=]\\s*[\"']?)"
                       "[^\\s&\"',;<>]+"),
        QRegularExpression::CaseInsensitiveOption);
    QString cleaned = text;
    cleaned.replace(session, QStringLiteral("\\1<removed>"));
    cleaned.replace(named, QStringLiteral("\\1<removed>"));
    return cleaned;
}
