/*
 * Reads the TCI server URLs from disk and falls back to the local default server. The search runs
 * afresh on each call with nothing cached, so an edited file counts from the next scan.
 */
#include "rig/tci/TciPortList.h"

#include "core/StringToolkit.h"
#include "platform/DebugLog.h"

#include <QDir>
#include <QFile>

TciPortList::TciPortList(QString logPath, QString shippedDataFilesPath)
    : m_logPath(std::move(logPath)), m_shippedPath(std::move(shippedDataFilesPath))
{
}

std::optional<QStringList> TciPortList::loadTCIPorts() const
{
    const QString name = QString::fromLatin1(fileName);
    // An unknown folder is no folder: never the working directory.
    QStringList candidates;
    if (!m_logPath.isEmpty())
        candidates << QDir(m_logPath).filePath(name) << QDir(m_logPath).filePath(QStringLiteral("data_files/") + name);
    if (!m_shippedPath.isEmpty())
        candidates << QDir(m_shippedPath).filePath(name);
    for (const QString &path : candidates) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        debugLog(QStringLiteral("loadTCIPorts:File loaded from:[%1]").arg(path));
        QStringList urls;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            // Trimming drops the carriage return of a CRLF file; a line left empty is skipped.
            const QString url = StringToolkit::removeLineControls(line).trimmed();
            if (url.isEmpty())
                continue;
            debugLog(QStringLiteral("loadTCIPorts:add line:[%1]").arg(url));
            urls.append(url);
        }
        // A file that opens but holds no URL also ends the search: later candidates are not tried,
        // and scanSunSDRPorts offers the default URL.
        if (urls.isEmpty())
            return std::nullopt;
        return urls;
    }
    // The log names the first candidate, or the bare file name when both folders are unknown.
    debugLog(QStringLiteral("loadTCIPorts:Error no file at:[%1]").arg(candidates.value(0, name)));
    return std::nullopt;
}

QStringList TciPortList::scanSunSDRPorts() const
{
    debugLog(QStringLiteral("scanSunSDRPorts"));
    return loadTCIPorts().value_or(QStringList{defaultUrl()});
}
