#pragma once

#include "core/Setting.h"
#include "reference/DataFileCipher.h"

// The reference data's own settings: the key of the enciphered data files,
// a setting so a new table can come with a new key without a new program
// (its default opens the shipped files).
class ReferenceSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    Setting<QString> dataFileKey{*this, DataFileCipher::keySettingName, DataFileCipher::defaultKey()};
};
