#include "rig/core/RadioPortList.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

QStringList RadioPortList::findPorts(const QString &devRoot, const QString &virtualPorts)
{
    QStringList ports;
    QSet<QString> devicesWithStableName;
    const QDir byId(devRoot + QStringLiteral("/serial/by-id"));
    for (const QFileInfo &link : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!link.isSymLink())
            continue;
        const QString target = link.canonicalFilePath();
        // A dangling link belongs to a device that has just gone.
        if (target.isEmpty())
            continue;
        devicesWithStableName.insert(target);
        ports.append(link.absoluteFilePath());
    }
    const QStringList patterns{QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")};
    const QDir dev(devRoot);
    for (const QFileInfo &node : dev.entryInfoList(patterns, QDir::System | QDir::Files, QDir::Name)) {
        if (!devicesWithStableName.contains(node.canonicalFilePath()))
            ports.append(node.absoluteFilePath());
    }
    ports.append(virtualPortEntries(virtualPorts));
    return ports;
}

QStringList RadioPortList::virtualPortEntries(const QString &virtualPorts)
{
    QStringList entries;
    for (const QString &entry : virtualPorts.split(QLatin1Char(','))) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty())
            entries.append(trimmed);
    }
    return entries;
}
