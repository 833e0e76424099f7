#pragma once

#include "rig/core/RadioSettingObjectNew.h"

#include <QList>
#include <QString>

// The operator's radio sets and their archive file: exactly sixteen sets once
// loaded, each a RadioSettingObjectNew, written whole after every change.
class RadioSetList
{
public:
    static constexpr int setCount = 16;

    // "com.quenbrysoftware.Vellumar_RadioSettingsNew.plist" in the config
    // folder, beside the station profiles.
    static QString defaultFilePath();
    static QString defaultSettingName(int index);

    explicit RadioSetList(QString filePath = defaultFilePath());

    // Reads the archive (a missing or unusable file leaves no sets; an
    // unusable one is kept aside, so the next save cannot overwrite what the
    // operator may still want), fills up to sixteen named sets and gives
    // every set without a custom name its driver title.
    void load();
    // Writes the whole list; false, logged, when nothing could be written.
    bool save() const;
    // Drops the sets past the sixteenth.
    void trim();

    int count() const { return m_sets.size(); }
    bool isValidIndex(int index) const { return index >= 0 && index < m_sets.size(); }
    const RadioSettingObjectNew &at(int index) const { return m_sets.at(index); }
    RadioSettingObjectNew &operator[](int index) { return m_sets[index]; }
    const QList<RadioSettingObjectNew> &sets() const { return m_sets; }
    void setSets(QList<RadioSettingObjectNew> sets) { m_sets = std::move(sets); }
    QString filePath() const { return m_filePath; }

    // The set's title in the pop-up and the submenu.
    static QString menuTitle(const RadioSettingObjectNew &set, int index);
    // A port type equals "FlexRadio SmartSDR", whatever its case.
    bool anyFlexRadios() const;

private:
    void setAside(const QString &why) const;

    QString m_filePath;
    QList<RadioSettingObjectNew> m_sets;
};
