#include "rig/core/RadioSetList.h"

#include "core/ArchiveFiles.h"
#include "platform/DebugLog.h"
#include "platform/KeyedArchive.h"
#include "rig/core/RigPreferences.h"

#include <QCborArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString RadioSetList::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/com.quenbrysoftware.Vellumar_RadioSettingsNew.plist");
}

QString RadioSetList::defaultSettingName(int index) { return QStringLiteral("Radio %1 Setting").arg(index + 1); }

RadioSetList::RadioSetList(QString filePath) : m_filePath(std::move(filePath)) {}

void RadioSetList::load()
{
    m_sets.clear();
    if (QFileInfo(m_filePath).isReadable()) {
        const QCborValue root =
            decodeObjectAtPath(m_filePath, {QString::fromLatin1(RadioSettingObjectNew::className)});
        if (root.isArray()) {
            for (const QCborValue &archived : root.toArray()) {
                if (KeyedArchive::className(archived) == QLatin1String(RadioSettingObjectNew::className))
                    m_sets.append(RadioSettingObjectNew::initWithCoder(archived.toMap()));
                else
                    m_sets.append(RadioSettingObjectNew{});
            }
        } else {
            setAside(QStringLiteral("not an archive of radio sets"));
        }
    } else {
        debugLog(QStringLiteral("readRadioPrefs: No radio settings file"));
    }
    while (m_sets.size() < setCount) {
        RadioSettingObjectNew set;
        set.settingName = defaultSettingName(int(m_sets.size()));
        m_sets.append(set);
    }
    for (RadioSettingObjectNew &set : m_sets) {
        if (set.customName.isEmpty())
            set.customName = set.driverName;
    }
}

void RadioSetList::setAside(const QString &why) const
{
    const QString aside = m_filePath + QStringLiteral(".unusable-")
                          + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    const bool moved = QFile::rename(m_filePath, aside);
    debugLog(QStringLiteral("readRadioPrefs: radio settings file %1 cannot be used (%2); %3")
                 .arg(m_filePath, why, moved ? QStringLiteral("kept as ") + aside : QStringLiteral("left in place")));
}

bool RadioSetList::save() const
{
    if (m_filePath.isEmpty()) {
        debugLog(QStringLiteral("encodeRadioSettings: No settingsFilePath"));
        return false;
    }
    if (m_sets.isEmpty()) {
        debugLog(QStringLiteral("encodeRadioSettings: No settings"));
        return false;
    }
    QCborArray list;
    for (const RadioSettingObjectNew &set : m_sets)
        list.append(set.encodeWithCoder());
    return encodeObject(QCborValue(list), m_filePath);
}

void RadioSetList::trim()
{
    while (m_sets.size() > setCount)
        m_sets.removeLast();
}

QString RadioSetList::menuTitle(const RadioSettingObjectNew &set, int index)
{
    if (!set.customName.isEmpty())
        return QStringLiteral("%1 %2").arg(index + 1, 2, 10, QLatin1Char('0')).arg(set.customName);
    return set.settingName;
}

bool RadioSetList::anyFlexRadios() const
{
    const QString flex = RigPreferences::portTypeTitle(RigPreferences::FlexRadio);
    for (const RadioSettingObjectNew &set : m_sets) {
        if (set.portType.compare(flex, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
