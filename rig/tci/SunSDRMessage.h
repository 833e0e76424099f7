#pragma once

#include <QString>
#include <QStringList>

// One message a TCI server pushed, as the status poll applies it: "name:a,b;"
// gives the name and its arguments; a text with no ":" ("ready;") or with
// more than one is a name alone, which for two ":" matches no known name.
class SunSDRMessage
{
public:
    explicit SunSDRMessage(const QString &message);

    const QString &raw_message() const { return m_raw; }
    const QString &token() const { return m_token; }
    const QStringList &args() const { return m_args; }
    bool identicalMessage(const SunSDRMessage &other) const { return m_raw == other.m_raw; }

private:
    QString m_raw;
    QString m_token;
    QStringList m_args;
};
