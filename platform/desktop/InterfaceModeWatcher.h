#pragma once

#include <QDBusVariant>
#include <QObject>
#include <optional>

// Follows the desktop's colour-scheme setting through the XDG desktop
// portal's settings: its change signal says whether the desktop now prefers
// dark windows. Without a session bus or portal nothing is ever announced.
class InterfaceModeWatcher : public QObject
{
    Q_OBJECT

public:
    explicit InterfaceModeWatcher(QObject *parent = nullptr);

    // Listens on the session bus; false when there is none to listen on.
    bool start();
    // The desktop's choice as last announced; nothing before the first.
    std::optional<bool> prefersDark() const { return m_prefersDark; }

signals:
    void interfaceModeChanged(bool prefersDark);

public slots:
    // The portal's announcement: namespace "org.freedesktop.appearance", key
    // "color-scheme", 1 for dark, 0 (no preference) or 2 for light.
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    std::optional<bool> m_prefersDark;
};
