#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

// What a start of the program was handed (vlmr:// links, file paths or
// file URLs), on the session bus so that a second start passes its
// arguments to the copy already running and ends. Object launchPath on the
// program's bus name.
class LaunchRequests : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quenbrysoftware.Vellumar.Launch")

public:
    using Opener = std::function<void(const QString &argument)>;
    static const QString launchPath; // "/Launch"

    explicit LaunchRequests(Opener opener, QObject *parent = nullptr);
    ~LaunchRequests() override;

    bool registerOnSessionBus();
    // The second start's side: hands the arguments to the running copy;
    // false when it could not be reached.
    static bool forwardToRunningInstance(const QStringList &arguments);

public slots:
    Q_SCRIPTABLE void open(const QStringList &arguments);

private:
    Opener m_opener;
    bool m_registered = false;
};
