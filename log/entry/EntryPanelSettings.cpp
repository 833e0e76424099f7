#include "log/entry/EntryPanelSettings.h"

#include "platform/Preferences.h"

namespace {

struct SwitchEntry
{
    const char *key;
    bool defaultOn;
};

// In the order of EntryPanelSettings::Switch.
constexpr SwitchEntry switchEntries[] = {
    {"lookupservice_allow_uploads", true},
    {"tweet_logged_qsos", false},
    {"lookupservice_clublogupload", false},
    {"lookupservice_eqslupload", false},
    {"lookupservice_qrzupload", false},
    {"lookupservice_lotwupload", false},
    {"lookupservice_hrdlog_upload", false},
    {"sounds_enabled", false},
    {"contest_auto_increment_sn", false},
    {"contest_leading_zeros", false},
    {"contest_auto_increment_sn_string", false},
    {"include_comments", false},
    {"include_cwop", false},
    {"include_sig_names", true},
    {"supress_upload_alerts", false},
    {"suggest_cq", false},
    {"suggest_itu", false},
};
static_assert(std::size(switchEntries) == EntryPanelSettings::switchCount);

} // namespace

EntryPanelSettings::EntryPanelSettings()
    : m_preferences(std::make_unique<Preferences>())
{
}

EntryPanelSettings::~EntryPanelSettings() = default;

QString EntryPanelSettings::key(Switch which)
{
    return QString::fromLatin1(switchEntries[int(which)].key);
}

bool EntryPanelSettings::defaultValue(Switch which)
{
    return switchEntries[int(which)].defaultOn;
}

bool EntryPanelSettings::isOn(Switch which) const
{
    return m_preferences->boolValue(key(which), defaultValue(which));
}

void EntryPanelSettings::setOn(Switch which, bool on)
{
    m_preferences->setBool(key(which), on);
}

QString EntryPanelSettings::alarmSoundTitle() const
{
    return m_preferences->stringValue(QStringLiteral("alarm_sound_popup_title"));
}

void EntryPanelSettings::setAlarmSoundTitle(const QString &title)
{
    m_preferences->setString(QStringLiteral("alarm_sound_popup_title"), title);
}

std::optional<QString> EntryPanelSettings::reportDefault(const QString &key) const
{
    if (!m_preferences->contains(key))
        return std::nullopt;
    return m_preferences->stringValue(key);
}
