#include "core/SecretRedaction.h"

#include <QRegularExpression>

QString SecretRedaction::withoutSecrets(const QString &text)
{
    // A session address carries the session key after "s=".
    static const QRegularExpression session(QStringLiteral("([?&;]s=)[^&;\\s\"'<>]+"));
    // name=value, name: value and "name":"value" forms of secret settings.
    static const QRegularExpression named(
        QStringLiteral("((?:pass(?:word|wd)?|pwd|api[_-]?key|key|token|secret|session[_-]?key|code)[\"']?\\s*[:=]\\s*[\"']?)"
                       "[^\\s&\"',;<>]+"),
        QRegularExpression::CaseInsensitiveOption);
    // HamQTH's login carries the password in "p=", its lookups the session in "id=".
    static const QRegularExpression shortNamed(QStringLiteral("([?&;](?:p|id)=)[^&;\\s\"'<>]+"));
    // Callbook login and lookup replies hand the key over in an element of its own.
    static const QRegularExpression element(QStringLiteral("(<(?:key|session_id|session_key)>)[^<]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString cleaned = text;
    cleaned.replace(session, QStringLiteral("\\1<removed>"));
    cleaned.replace(shortNamed, QStringLiteral("\\1<removed>"));
    cleaned.replace(element, QStringLiteral("\\1<removed>"));
    cleaned.replace(named, QStringLiteral("\\1<removed>"));
    return cleaned;
}
