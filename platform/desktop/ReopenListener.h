#pragma once

#include <QObject>
#include <functional>

// Where a second start of the program reaches the running copy: the object
// "/Application" on the program's session-bus name, whose Reopen brings the
// running copy's main window forward. The second start asks it, then quits.
class ReopenListener : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quenbrysoftware.Vellumar.Application")

public:
    static const QString objectPath;      // "/Application"
    static const QString interfaceName;   // "com.quenbrysoftware.Vellumar.Application"

    // The running copy's answer to a reopen; it is told whether it shows a window.
    explicit ReopenListener(std::function<void()> reopen, QObject *parent = nullptr);
    ~ReopenListener() override;

    bool registerOnSessionBus();
    // The second start: asks the running copy (by its bus name) to come
    // forward; false when it did not answer.
    static bool askRunningCopyToReopen(const QString &serviceName);

public slots:
    Q_SCRIPTABLE void Reopen();

private:
    std::function<void()> m_reopen;
    bool m_registered = false;
};
