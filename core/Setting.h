#pragma once

#include "core/SettingsGroup.h"
#include "platform/Preferences.h"
#include "platform/PreferencesBatch.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <mutex>
#include <type_traits>

// One typed setting over the preference store: its key, its default, the
// value (read from any queue) and a change signal through its group. Reading
// takes the stored value, or the default when the key is absent or of the
// wrong type; setting stores the value under the key at once.
//
// Values are switches (bool), whole numbers such as ports (int), numbers such
// as offsets (double), texts (QString), lists of texts (QStringList) and
// window frames (QByteArray: the window's saved geometry, empty when none
// was saved).
//
// A setting keeps the value it read, so reads from any queue cost a lock. A
// setting whose key other code still writes in the store directly (a control
// bound to its key) reads the store at every value() instead: built with
// SettingReads::fromStore, it sees those writes at once.
enum class SettingReads { kept, fromStore };

template <typename T>
class Setting
{
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, double>
                      || std::is_same_v<T, QString> || std::is_same_v<T, QStringList>
                      || std::is_same_v<T, QByteArray>,
                  "switch, number, text, text list or frame settings only");

public:
    Setting(SettingsGroup &group, const char *key, T defaultValue, SettingReads reads = SettingReads::kept)
        : m_group(group)
        , m_key(QString::fromLatin1(key))
        , m_default(std::move(defaultValue))
        , m_reads(reads)
        , m_value(m_default)
    {
        load();
    }
    Setting(const Setting &) = delete;
    Setting &operator=(const Setting &) = delete;

    const QString &key() const { return m_key; }
    const T &defaultValue() const { return m_default; }
    bool isStored() const { return Preferences().contains(m_key); }

    T value() const
    {
        if (m_reads == SettingReads::fromStore)
            return read(Preferences());
        std::lock_guard lock(m_mutex);
        return m_value;
    }

    // Stores the value; a change is announced (for a setting read from the
    // store: a value that differs from the stored one, or a first store).
    void set(const T &value)
    {
        bool changed = false;
        {
            Preferences preferences;
            changed = assign(value, preferences);
        }
        if (changed)
            emit m_group.changed(m_key);
    }

    // The same through a store the caller holds: a window that saves many
    // settings at once (its columns, its bands) writes the file once, when
    // that store goes, instead of once per setting. Stores made meanwhile in
    // this process already see the values.
    void set(const T &value, Preferences &preferences)
    {
        if (assign(value, preferences))
            emit m_group.changed(m_key);
    }

    // Takes the stored value (or the default); a change is announced. Read
    // through the open batch's store when there is one (see PreferencesBatch).
    void load()
    {
        if (m_reads == SettingReads::fromStore)
            return;
        const Preferences *batch = PreferencesBatch::current();
        if (exchange(batch ? read(*batch) : read(Preferences())))
            emit m_group.changed(m_key);
    }

    // Removes the key from the store: the setting holds its default again. A
    // change of value is announced.
    void reset()
    {
        const T before = value();
        Preferences().remove(m_key);
        if (m_reads == SettingReads::kept)
            exchange(m_default);
        if (before != m_default)
            emit m_group.changed(m_key);
    }

    // Writes the value as it stands (the preferences write their whole block
    // when the window closes and when the program quits).
    void store() const
    {
        Preferences preferences;
        write(preferences, value());
    }

    // Calls the function with the new value after each change.
    template <typename Function>
    QMetaObject::Connection onChanged(QObject *context, Function function) const
    {
        return QObject::connect(&m_group, &SettingsGroup::changed, context, [this, function](const QString &key) {
            if (key == m_key)
                function(value());
        });
    }

private:
    void write(Preferences &preferences, const T &current) const
    {
        if constexpr (std::is_same_v<T, bool>)
            preferences.setBool(m_key, current);
        else if constexpr (std::is_same_v<T, int>)
            preferences.setInt(m_key, current);
        else if constexpr (std::is_same_v<T, double>)
            preferences.setDouble(m_key, current);
        else if constexpr (std::is_same_v<T, QString>)
            preferences.setString(m_key, current);
        else if constexpr (std::is_same_v<T, QStringList>)
            preferences.setStringList(m_key, current);
        else
            preferences.setData(m_key, current);
    }

    T read(const Preferences &preferences) const
    {
        if constexpr (std::is_same_v<T, bool>)
            return preferences.boolValue(m_key, m_default);
        else if constexpr (std::is_same_v<T, int>)
            return preferences.intValue(m_key, m_default);
        else if constexpr (std::is_same_v<T, double>)
            return preferences.doubleValue(m_key, m_default);
        else if constexpr (std::is_same_v<T, QString>)
            return preferences.stringValue(m_key, m_default);
        else if constexpr (std::is_same_v<T, QStringList>)
            return preferences.contains(m_key) ? preferences.stringListValue(m_key) : m_default;
        else
        {
            // An absent, empty or damaged frame gives the default.
            const QByteArray data = preferences.dataValue(m_key);
            return data.isEmpty() ? m_default : data;
        }
    }

    // Writes the value; whether it changed (see set).
    bool assign(const T &value, Preferences &preferences)
    {
        if (m_reads == SettingReads::fromStore) {
            const bool changed = !preferences.contains(m_key) || read(preferences) != value;
            write(preferences, value);
            return changed;
        }
        const bool changed = exchange(value);
        write(preferences, value);
        return changed;
    }

    bool exchange(const T &value)
    {
        std::lock_guard lock(m_mutex);
        if (m_value == value)
            return false;
        m_value = value;
        return true;
    }

    SettingsGroup &m_group;
    const QString m_key;
    const T m_default;
    const SettingReads m_reads;
    mutable std::mutex m_mutex;
    T m_value;
};
