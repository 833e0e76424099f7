/*
 * Splits a text at its single ":" into name and arguments, dropping each ";".
 */
#include "rig/tci/SunSDRMessage.h"

SunSDRMessage::SunSDRMessage(const QString &message) : m_raw(message)
{
    const QStringList parts = message.split(QLatin1Char(':'));
    if (parts.size() != 2) {
        m_token = QString(message).remove(QLatin1Char(';'));
        return;
    }
    m_token = parts.at(0);
    // "name:;" gives one empty argument, not an empty list.
    m_args = QString(parts.at(1)).remove(QLatin1Char(';')).split(QLatin1Char(','));
}
