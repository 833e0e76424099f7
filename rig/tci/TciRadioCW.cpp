#include "rig/tci/TciCommandSet.h"

// The TCI encoding of the text (":" "," ";" replaced) keeps it one argument
// of one message.

QByteArray TciCommandSet::sendRadioCWText(const QByteArray &text, const CWSend &job)
{
    if (text.isEmpty() || (job.stop && job.stop()))
        return {};
    sendCWText(QString::fromLatin1(text));
    return text;
}

void TciCommandSet::setRadioCWSpeed(int wordsPerMinute)
{
    if (m_radioType.load() != expElecColibriType)
        setCWSpeed(wordsPerMinute);
}

std::optional<RadioCommandSet::CWSpeedRange> TciCommandSet::radioCWSpeedRange() const
{
    if (m_radioType.load() == expElecColibriType)
        return std::nullopt;
    return CWSpeedRange{6, 60};
}
