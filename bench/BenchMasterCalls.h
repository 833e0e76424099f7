#pragma once

// The calls of the installed MASTER.SCP (package hamradio-files): real calls,
// portable ones among them, for the benches that feed spots or records; a few
// stand-ins where the file is missing, so a bench still runs.

#include <QFile>
#include <QStringList>

inline QStringList benchMasterCalls()
{
    QStringList calls;
    QFile file(QStringLiteral("/usr/share/hamradio-files/MASTER.SCP"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        while (!file.atEnd()) {
            const QString call = QString::fromLatin1(file.readLine()).trimmed();
            if (!call.isEmpty() && !call.startsWith(u'#'))
                calls.append(call);
        }
    if (calls.isEmpty())
        calls = {QStringLiteral("K1ABC"), QStringLiteral("DL1XYZ"), QStringLiteral("JA1ABC")};
    return calls;
}
