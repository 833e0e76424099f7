/*
 * Gives the rig tests an empty preference store and a recording substitute for the services the
 * rig controller calls. Actions are kept as text entries, the name followed by any arguments after
 * colons, while queries answer from public fields that a test fills in. A mutex guards the entries
 * but not those fields, so set them before another thread uses the object.
 */
#pragma once

#include "platform/Preferences.h"
#include "rig/core/RigServices.h"

#include <QSettings>
#include <QStringList>
#include <atomic>
#include <mutex>

// Starts each rig test from an empty preference store.
inline void clearPreferences()
{
    QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application)).clear();
}

// Records what the rig controller asks of the parts built elsewhere.
class RecordingRigServices : public RigServices
{
public:
    bool routerFifos = false;
    QStringList routerPorts;
    QStringList tciServers;

    QStringList calls() const
    {
        // The copy is made under the lock, so the caller can go through it while calls are still
        // being added.
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    void startFlexDiscovery(bool start) override { add(QStringLiteral("startFlexDiscovery:%1").arg(start)); }
    void waitOnFlexDiscovery(const QString &caller, double seconds) override
    {
        add(QStringLiteral("waitOnFlexDiscovery:%1:%2").arg(caller).arg(seconds));
    }
    void readIcomFilterWidths() override { add(QStringLiteral("readIcomFilterWidths")); }
    void updateSymLinks() override { add(QStringLiteral("updateSymLinks")); }
    bool routerFifosExist() const override { return routerFifos; }
    QStringList routerPortNames() override { return routerPorts; }
    QStringList tciServerNames() override { return tciServers; }
    void toggleKeyerOpenButton() override { add(QStringLiteral("toggleKeyerOpenButton")); }

private:
    void add(const QString &call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(call);
    }

    mutable std::mutex m_mutex;
    QStringList m_calls;
};
