/*
 * Builds outgoing TCI messages and converts booleans both ways. formatMessage refuses a name or
 * argument text that breaksMessage rejects, so one call yields at most one message.
 */
#include "rig/tci/TciText.h"

namespace TciText {

namespace {

bool breaksMessage(const QString &text)
{
    for (const QChar c : text) {
        // Other_Control takes in line breaks, tabs and the null character.
        if (c == QLatin1Char(';') || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> formatMessage(const QString &name, const QString &args)
{
    if (name.isEmpty() || breaksMessage(name) || breaksMessage(args))
        return std::nullopt;
    if (args.isEmpty())
        return name + QLatin1Char(';');
    return name + QLatin1Char(':') + args + QLatin1Char(';');
}

bool boolValue(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Only the first character counts: "TRUE" and "1" are true, while "0", "on" and " true" are
    // false, so callers trim beforehand.
    const QChar first = text.at(0).toLower();
    return first == QLatin1Char('t') || first == QLatin1Char('y') || (first >= QLatin1Char('1') && first <= QLatin1Char('9'));
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace TciText
