#include "awards/AwardListFile.h"

#include <QFileInfo>
#include <QRegularExpression>

QString AwardListFile::listPath(const QString &dataFolder, const QString &shippedFolder, const QString &fileName)
{
    const QString own = dataFolder + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(own))
        return own;
    const QString shipped = shippedFolder + QLatin1Char('/') + fileName;
    return QFileInfo::exists(shipped) ? shipped : QString();
}

QStringList AwardListFile::lines(const QString &text)
{
    QStringList result;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (!line.isEmpty())
            result.append(line);
    }
    return result;
}

QStringList AwardListFile::fields(const QString &line)
{
    static const QRegularExpression separators(QStringLiteral("[\\x00-\\x1f\\x7f]+"));
    QStringList parts = line.split(separators);
    // A separator at the end leaves no field behind it.
    while (parts.size() > 1 && parts.constLast().isEmpty())
        parts.removeLast();
    return parts;
}
