#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class Preferences;

// The current rig settings: preference keys mirrored into the controller.
// Each key has a kind, a default (or none: the control keeps what it shows),
// and says whether saving writes it (the others belong to the actions of
// their own controls or to the keyer). Reads take the key's default for an
// absent key or a value of the wrong kind, with a log line for the latter.
class RigPreferences
{
public:
    enum class Kind { Bool, Int, Text, NumberText, Title, Number };

    struct Key
    {
        const char *name;
        Kind kind;
        QVariant defaultValue; // invalid: keep what the control shows
        bool savedBySave;
    };

    // Port types: the index of the port-type pop-up.
    enum PortType { Serial = 0, Router = 1, FlexRadio = 2, TciServer = 3, Rigctld = 4, RawTcp = 5 };
    static constexpr int portTypeCount = 6;
    static QString portTypeTitle(int portType);
    // The preference that holds the port name of a port type.
    static QString portNameKey(int portType);

    // Every key in its reading order; the port name sits after the port
    // type under the pseudo-name "port_name" and is stored under portNameKey.
    static const QList<Key> &keys();
    static const Key *key(const QString &name);
    static constexpr const char *portNamePseudoKey = "port_name";

    void read(const Preferences &prefs);
    // Writes the keys saving writes; the serial port name only while rig
    // control is on, so a closed port never overwrites the operator's choice.
    void write(Preferences &prefs) const;
    // Writes one key; for the keys whose own control stores them.
    void writeKey(Preferences &prefs, const QString &name) const;

    QVariant value(const QString &name) const { return m_values.value(name); }
    bool has(const QString &name) const { return m_values.contains(name); }
    void set(const QString &name, const QVariant &value) { m_values.insert(name, value); }

    bool boolValue(const QString &name) const { return m_values.value(name).toBool(); }
    int intValue(const QString &name) const { return m_values.value(name).toInt(); }
    QString text(const QString &name) const { return m_values.value(name).toString(); }

    int portType() const { return intValue(QStringLiteral("radioport_type")); }
    QString driverName() const { return text(QStringLiteral("radiodriver_name")); }
    QString portName() const { return text(QString::fromLatin1(portNamePseudoKey)); }
    bool rigControlOn() const { return boolValue(QStringLiteral("vfo_enabled_state")); }
    double splitDelay() const;
    double commandDelay() const;
    double powerMultiplier() const;
    // The echo port's baud; 9600 when no title is chosen.
    int echoBaud() const;

private:
    QVariant readKey(const Preferences &prefs, const Key &key, const QString &storedName) const;
    QVariantMap m_values;
};
