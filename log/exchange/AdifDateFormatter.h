#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Writes the UTC date ("yyyyMMdd") or time of day ("HHmmss") of an instant as
// ADIF wants it, with ASCII digits whatever the user's locale. Writers of many
// records make one of each kind and hand them to every record.
class AdifDateFormatter
{
public:
    static AdifDateFormatter createADIFDateFormatter();
    static AdifDateFormatter createADIFTimeFormatter();

    // The empty text for an invalid instant.
    QString stringFromDate(const QDateTime &instant) const;
    QByteArray bytesFromDate(const QDateTime &instant) const;

private:
    enum class Pattern { Date, Time };
    explicit AdifDateFormatter(Pattern pattern);

    Pattern m_pattern;
};
