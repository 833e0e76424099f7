/*
 * Reads the numeric result out of a reply block's closing status, renders the block as log lines,
 * and maps a result code to Hamlib's text.
 */
#include "rig/hamlib/HamlibReport.h"

#include <array>
#include <cstdlib>

int HamlibReport::resultCode(bool *valid) const
{
    if (valid)
        *valid = true;
    if (status.isEmpty())
        return 0;
    const int space = int(status.indexOf(QLatin1Char(' ')));
    bool ok = false;
    // "RPRT -11" has its space at 4, so "-11" is converted and returned. Without a space, or with
    // anything but a number after it, ok stays false: the result is 0 and *valid tells it from a
    // real success.
    const int code = space < 0 ? 0 : status.mid(space + 1).trimmed().toInt(&ok);
    if (valid)
        *valid = ok;
    return ok ? code : 0;
}

QStringList HamlibReport::logLines() const
{
    QStringList lines{QStringLiteral("command:%1").arg(command)};
    for (const QString &line : responses)
        lines.append(QStringLiteral("line:   %1").arg(line));
    // Written even when the status is empty, so each block logs a closing line.
    lines.append(QStringLiteral("status: %1").arg(status));
    return lines;
}

QString hamlibErrorText(int code)
{
    // The index is the code's magnitude, so the order of the texts must not change.
    static const std::array<const char *, 18> texts = {
        "No error, operation completed successfully",
        "Invalid parameter",
        "Invalid configuration (serial,..)",
        "Memory shortage",
        "Function not implemented, but will be",
        "Communication timed out",
        "IO error, including open failed",
        "Internal Hamlib error, huh!",
        "Protocol error",
        "Command rejected by the rig",
        "Command performed, but arg truncated",
        "Function not available",
        "VFO not targetable",
        "Error talking on the bus",
        "Collision on the bus",
        "NULL RIG handle or any invalid pointer parameter in get arg",
        "Invalid VFO",
        "Argument out of domain of func",
    };
    // Daemons report errors as negative numbers: -11 becomes 11, "Function not available"; -18 is
    // past the table and gives the unknown text.
    const int magnitude = std::abs(code);
    if (magnitude < int(texts.size()))
        return QString::fromLatin1(texts[std::size_t(magnitude)]);
    return QStringLiteral("Unknown Hamlib Error");
}
