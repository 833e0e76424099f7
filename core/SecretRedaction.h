#pragma once

#include <QString>

// Passwords, keys, tokens and session addresses taken out of a text before it
// is written to the debug log, shown to the operator or mailed in a problem
// report: callbook and logbook addresses carry them in their queries. Plain
// logic, any thread.
class SecretRedaction
{
public:
    // Values of passwords, keys, tokens and session addresses ("?s=")
    // replaced by "<removed>"; everything else unchanged.
    static QString withoutSecrets(const QString &text);
};
