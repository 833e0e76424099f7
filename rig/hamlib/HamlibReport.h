#pragma once

#include <QString>
#include <QStringList>

// One exchange with a Hamlib daemon (rigctld or rotctld) in its extended
// protocol: the line naming the command, the key/value lines, and the
// closing "RPRT <code>" line.
struct HamlibReport
{
    QString command;
    QStringList responses;
    QString status;

    // The code after the status's first space; 0 when the status is empty.
    // Sets *valid to false when a status is present but carries no number.
    int resultCode(bool *valid = nullptr) const;
    // What the debug log shows of the block: "command:", one "line:" per
    // data line, "status:".
    QStringList logLines() const;
};

// Hamlib's published text for a result code (its magnitude 0 to 17), or
// "Unknown Hamlib Error".
QString hamlibErrorText(int code);
