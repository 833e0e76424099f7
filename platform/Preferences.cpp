/*
 * Reads and writes the user's settings through one QSettings and brings whatever type a stored
 * value has to the type the caller asks for. A typed read first asks contains, then converts the
 * stored variant, and ends in its default or an empty result when that fails. The conversions are
 * lenient because an INI file hands numbers back as text: an integer 5 written earlier may return
 * as "5". Call checkReadable before the first write, since it is what sets a damaged file aside.
 */
#include "platform/Preferences.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <limits>
#include <optional>

namespace {

// Gives a whole number from an integer, a boolean or a text, and nothing for other types: a double
// is refused rather than cut short.
std::optional<qint64> integerFrom(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        // Trimming and the C locale make " 42 " read as 42 whatever the user's language; "4.5" or
        // an empty text yields nothing.
        const qint64 number = QLocale::c().toLongLong(value.toString().trimmed(), &ok);
        if (ok)
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Takes the words true and false in any case, then whole numbers, where non-zero is true: "TRUE"
// and "2" are true, "0" is false. "yes" gives nothing, so boolValue logs it and returns the
// default.
std::optional<bool> boolFrom(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    // integerFrom refuses doubles, so they are judged here: 0.5 counts as true.
    if (value.typeId() == QMetaType::Double)
        return value.toDouble() != 0.0;
    if (const auto number = integerFrom(value))
        return *number != 0;
    return std::nullopt;
}

QString typeName(const QVariant &value)
{
    const char *name = value.typeName();
    return name ? QString::fromLatin1(name) : QStringLiteral("nothing");
}

} // namespace

// QSettings keeps its fallbacks on, so a key missing from the user's own file may still be found
// in organisation-wide or system-wide settings.
Preferences::Preferences()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(organisation),
                 QString::fromLatin1(application))
{
}

bool Preferences::contains(const QString &key) const
{
    return !key.isEmpty() && m_settings.contains(key);
}

QVariant Preferences::value(const QString &key) const
{
    if (key.isEmpty())
        return QVariant();
    return m_settings.value(key);
}

void Preferences::logWrongType(const QString &key, const QVariant &found, const char *expected) const
{
    // The stored value itself is not logged: a key may once have held a secret.
    debugLog(QStringLiteral("Preferences:[%1] holds a value of type %2 where %3 belongs, using the default")
                 .arg(key, typeName(found), QString::fromLatin1(expected)));
}

bool Preferences::boolValue(const QString &key, bool defaultValue) const
{
    if (!contains(key))
        return defaultValue;
    const QVariant stored = m_settings.value(key);
    if (const auto flag = boolFrom(stored))
        return *flag;
    logWrongType(key, stored, "a boolean");
    return defaultValue;
}

int Preferences::intValue(const QString &key, int defaultValue) const
{
    if (!contains(key))
        return defaultValue;
    const QVariant stored = m_settings.value(key);
    const auto number = integerFrom(stored);
    // The text "3000000000" fits a qint64 but not an int; the range check turns it into the logged
    // default instead of a wrapped number.
    if (number && *number >= std::numeric_limits<int>::min() && *number <= std::numeric_limits<int>::max())
        return static_cast<int>(*number);
    logWrongType(key, stored, "an integer");
    return defaultValue;
}

double Preferences::doubleValue(const QString &key, double defaultValue) const
{
    if (!contains(key))
        return defaultValue;
    const QVariant stored = m_settings.value(key);
    bool ok = false;
    double number = 0.0;
    // Text is parsed apart so that spaces are trimmed and the decimal sign is a point in every
    // locale: " 0.5 " gives 0.5. Byte arrays are kept out of the conversion, which leaves ok false
    // and so gives the default.
    if (stored.typeId() == QMetaType::QString)
        number = QLocale::c().toDouble(stored.toString().trimmed(), &ok);
    else if (stored.canConvert<double>() && stored.typeId() != QMetaType::QByteArray)
        number = stored.toDouble(&ok);
    if (ok)
        return number;
    logWrongType(key, stored, "a number");
    return defaultValue;
}

QString Preferences::stringValue(const QString &key, const QString &defaultValue) const
{
    if (!contains(key))
        return defaultValue;
    const QVariant stored = m_settings.value(key);
    switch (stored.typeId()) {
    case QMetaType::QString:
        return stored.toString();
    // A number set during this run may still be held in its own type, while after a reload it is
    // text; both must read alike.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return stored.toString();
    default:
        logWrongType(key, stored, "a text");
        return defaultValue;
    }
}

QStringList Preferences::stringListValue(const QString &key) const
{
    if (!contains(key))
        return {};
    const QVariant stored = m_settings.value(key);
    switch (stored.typeId()) {
    case QMetaType::QStringList:
        return stored.toStringList();
    case QMetaType::QString:
        // The INI format cannot tell a one-element list from a plain text.
        return QStringList{stored.toString()};
    case QMetaType::QVariantList: {
        QStringList texts;
        // Elements that are not text are logged and dropped singly: "a", 5, "b" gives "a", "b"
        // rather than an empty list.
        for (const QVariant &element : stored.toList()) {
            if (element.typeId() != QMetaType::QString) {
                logWrongType(key, element, "a text in a list");
                continue;
            }
            texts.append(element.toString());
        }
        return texts;
    }
    // The INI format stores an empty list as an invalid value, so this is an ordinary result and
    // is not logged.
    case QMetaType::UnknownType:
        return {};
    default:
        logWrongType(key, stored, "a list of texts");
        return {};
    }
}

QByteArray Preferences::dataValue(const QString &key) const
{
    if (!contains(key))
        return {};
    const QVariant stored = m_settings.value(key);
    if (stored.typeId() == QMetaType::QByteArray)
        return stored.toByteArray();
    logWrongType(key, stored, "data");
    return {};
}

void Preferences::setBool(const QString &key, bool value)
{
    if (!key.isEmpty())
        m_settings.setValue(key, value ? 1 : 0);
}

void Preferences::setInt(const QString &key, int value)
{
    if (!key.isEmpty())
        m_settings.setValue(key, value);
}

void Preferences::setDouble(const QString &key, double value)
{
    if (!key.isEmpty())
        m_settings.setValue(key, value);
}

void Preferences::setString(const QString &key, const QString &value)
{
    if (!key.isEmpty())
        m_settings.setValue(key, value);
}

void Preferences::setStringList(const QString &key, const QStringList &value)
{
    if (!key.isEmpty())
        m_settings.setValue(key, value);
}

void Preferences::setData(const QString &key, const QByteArray &value)
{
    if (!key.isEmpty())
        m_settings.setValue(key, value);
}

void Preferences::remove(const QString &key)
{
    // QSettings takes an empty key here to mean all keys of the group, so without this check every
    // setting would be erased.
    if (!key.isEmpty())
        m_settings.remove(key);
}

void Preferences::sync()
{
    m_settings.sync();
}

QString Preferences::fileName() const
{
    return m_settings.fileName();
}

bool Preferences::checkReadable(QString *message)
{
    const QString path = m_settings.fileName();
    const QFileInfo file(path);
    QString text;
    // A file that does not exist is fine, as on a first run; a directory or an unreadable file at
    // that path is not.
    if (m_settings.status() == QSettings::AccessError || (file.exists() && (!file.isFile() || !file.isReadable()))) {
        text = QStringLiteral("The preferences file %1 cannot be read. Vellumar runs with default settings "
                              "and cannot keep changes to them.")
                   .arg(path);
    } else if (m_settings.status() == QSettings::FormatError) {
        // Writing would replace the file with what little of it was understood;
        // set it aside whole so nothing the operator had is lost.
        const QString aside = path + QStringLiteral(".damaged-")
                              + Clock::nowUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
        // QFile::rename does not overwrite: if a file of that name, exact to the second, exists
        // already, the damaged one stays in place and the second message is given.
        const bool moved = QFile::rename(path, aside);
        m_settings.sync();
        text = moved ? QStringLiteral("The preferences file %1 is damaged. It was kept as %2 and Vellumar "
                                      "runs with default settings.")
                           .arg(path, aside)
                     : QStringLiteral("The preferences file %1 is damaged and could not be set aside. "
                                      "Vellumar runs with default settings.")
                           .arg(path);
    }
    if (text.isEmpty())
        return true;
    debugLog(QStringLiteral("Preferences:") + text);
    if (message)
        *message = text;
    return false;
}
