#pragma once

#include "core/Setting.h"

#include <QColor>
#include <optional>

// One colour setting over the preference store, kept in the store's colour
// format (ColorArchive bytes under its key), so colours stored before settings
// existed read unchanged and the other way round. Its default depends on the
// window's look (light or dark), so whoever shows it gives the fallback. Read
// from the store at each use.
class ColorSetting
{
public:
    ColorSetting(SettingsGroup &group, const char *key)
        : m_archive(group, key, QByteArray(), SettingReads::fromStore)
    {
    }

    const QString &key() const { return m_archive.key(); }
    bool isStored() const { return m_archive.isStored(); }

    // The stored colour; nothing when absent or not an archived colour.
    std::optional<QColor> value() const;
    // Stores the colour; a change is announced.
    void set(const QColor &color);
    // Removes the key: the setting holds no colour again.
    void reset() { m_archive.reset(); }

    // Calls the function with the new value after each change.
    template <typename Function>
    QMetaObject::Connection onChanged(QObject *context, Function function) const
    {
        return m_archive.onChanged(context, [this, function](const QByteArray &) { function(value()); });
    }

private:
    Setting<QByteArray> m_archive;
};
