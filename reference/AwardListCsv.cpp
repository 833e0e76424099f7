#include "reference/AwardListCsv.h"

QString AwardListCsv::unquoted(const QString &line)
{
    QString text = line;
    for (int pass = 0; pass < maxQuotePasses; ++pass) {
        const qsizetype open = text.indexOf(u'"');
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'"', open + 1);
        // An unmatched quote or an empty quoted field: every further pass
        // would look at the same pair again.
        if (close < 0 || close - open + 1 < 3)
            break;
        QString inside = text.mid(open + 1, close - open - 1);
        inside.replace(u',', u'|');
        text.replace(open, close - open + 1, inside);
    }
    return text;
}

QStringList AwardListCsv::columns(const QString &line)
{
    return unquoted(line).split(u',');
}

bool AwardListCsv::isParksHeader(const QString &line)
{
    return line.contains(QLatin1String("\"reference\""), Qt::CaseInsensitive);
}
