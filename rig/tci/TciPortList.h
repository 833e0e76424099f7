#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The TCI servers the port pop-up offers: "tci_ports.dat", one WebSocket URL
// a line, read from the first of the program's data folder, its
// "data_files" folder and the copy shipped with the program.
class TciPortList
{
public:
    static constexpr const char *fileName = "tci_ports.dat";

    TciPortList(QString logPath, QString shippedDataFilesPath);

    // The file's URLs; nothing (with a log line) when no file can be read.
    std::optional<QStringList> loadTCIPorts() const;
    // The file's URLs, or the default server on this machine when there are none.
    QStringList scanSunSDRPorts() const;

    static QString defaultUrl() { return QStringLiteral("ws://127.0.0.1:40001"); }

private:
    QString m_logPath;
    QString m_shippedPath;
};
