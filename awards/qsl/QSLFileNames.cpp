/*
 * Turns a call sign into picture paths inside a given folder: the call is first reduced to a base
 * name fit for a file, then put into a numbered or a fixed name.
 */
#include "awards/qsl/QSLFileNames.h"

#include "core/CallSign.h"

#include <QFileInfo>

QString QSLFileNames::safeBaseCall(const QString &call)
{
    QString name;
    for (const QChar c : CallSign::getBaseCall(call.trimmed())) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            name += QLatin1Char('_');
        else
            name += c;
    }
    // Each pair of dots becomes one underscore, so "..." ends as "_."; an empty name or a lone dot
    // becomes "_" below.
    name.replace(QStringLiteral(".."), QStringLiteral("_"));
    if (name.isEmpty() || name == QLatin1String("."))
        name = QStringLiteral("_");
    return name;
}

QString QSLFileNames::uniquePicturePathForPrefix(const QString &folder, const QString &prefix, const QString &call)
{
    const QString base = safeBaseCall(call);
    QString path = QStringLiteral("%1/%2_%3.png").arg(folder, prefix, base);
    // Counting goes on past 999 so that no earlier card is ever written over.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1/%2_%3_%4.png").arg(folder, prefix, base).arg(n, 3, 10, QLatin1Char('0'));
    return path;
}

QString QSLFileNames::previewPicturePath(const QString &folder, const QString &call)
{
    return QStringLiteral("%1/Vellumar_qsl_to%2.png").arg(folder, safeBaseCall(call));
}
