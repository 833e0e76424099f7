#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

// The user's preference store: QSettings of organisation "quenbrysoftware",
// application "Vellumar", keys exactly as the controllers name them.
//
// Reads are forgiving: a key that is absent or holds a value of the wrong type
// gives the caller's default, and a wrong type is logged once per read so a
// hand-edited or damaged file explains itself instead of flipping switches.
// Booleans are written as the integers 0 and 1.
class Preferences
{
public:
    Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    static constexpr const char *organisation = "quenbrysoftware";
    static constexpr const char *application = "Vellumar";

    bool contains(const QString &key) const;
    QVariant value(const QString &key) const;

    bool boolValue(const QString &key, bool defaultValue) const;
    int intValue(const QString &key, int defaultValue) const;
    double doubleValue(const QString &key, double defaultValue) const;
    QString stringValue(const QString &key, const QString &defaultValue = QString()) const;
    QStringList stringListValue(const QString &key) const;
    QByteArray dataValue(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setInt(const QString &key, int value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void setData(const QString &key, const QByteArray &value);
    void remove(const QString &key);
    void sync();

    QString fileName() const;

    // Whether the store's file could be read. On failure the reason is logged
    // and written to *message (fit to show the user) and reads give defaults;
    // a damaged file is first renamed aside, so writing new settings cannot
    // overwrite what it held.
    bool checkReadable(QString *message = nullptr);

private:
    void logWrongType(const QString &key, const QVariant &found, const char *expected) const;

    mutable QSettings m_settings;
};
