#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// What the cluster session needs of the program.
class ClusterSessionHost
{
public:
    virtual ~ClusterSessionHost() = default;

    // The station's own call, the login call when none is set for the cluster.
    virtual QString stationCallSign() const = 0;
    // Where "dxclusters.dat" is looked for, in order: the log folder (the
    // operator's own list), the data folder (the downloaded one), the
    // shipped data files.
    virtual QStringList nodeListFolders() const = 0;
    virtual bool shuttingDown() const = 0;
    // A desktop notification; callable from any thread.
    virtual void postNotification(const QString &title, const QString &text) = 0;
    // The main window's title names the node while logged in.
    virtual void updateMainWindowTitle() = 0;
    // Runs the job on the main thread after the delay (the login and
    // password replies wait a second after their prompt).
    virtual void onMainQueueAfter(int msecs, std::function<void()> job) = 0;
    // Rebuilds the line parser's sig prefix table ("sig_prefixes.dat"); the
    // session reloads it at its start, once the data folder is known, and
    // after a data-file update. Any thread.
    virtual void loadSigPrefixes() {}
};
