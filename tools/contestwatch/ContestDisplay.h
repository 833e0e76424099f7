#pragma once

#include <QDateTime>
#include <QString>

// What contestwatch shows: the last datagram as it came, under the time it
// arrived. Each datagram replaces the one before; the XML is not parsed.
class ContestDisplay
{
public:
    // Takes one datagram received at the given time and logs what it shows.
    void messsageReceived(const QString &text, const QDateTime &arrived);
    QString statusField() const { return m_statusField; }

private:
    QString m_statusField;
};
