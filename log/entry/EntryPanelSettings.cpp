/*
 * Keeps the entry panel's stored settings behind typed accessors. Constant tables give each
 * setting its key and, where it varies, its default; the constructor turns every table row into a
 * Setting object, and the accessors find that object by using the enum value as an index. Row
 * order and enum order must therefore agree. The sounds switch and the alarm sound title can
 * instead be settings handed in through Shared, in which case reads and writes go to those objects
 * and their changes are passed on through this class's changed signal.
 */
#include "log/entry/EntryPanelSettings.h"

#include "core/Setting.h"

namespace {

constexpr SettingReads fromStore = SettingReads::fromStore;
// The switches the spot intake asks about for every spot, from its own
// queues: reading the store there costs a settings file check per spot. Only
// this group writes them, so the value it keeps is the stored one.
constexpr SettingReads perSpot = SettingReads::kept;

// One row of the switch table; the constructor builds one bool Setting from it.
struct SwitchEntry
{
    const char *key;
    bool defaultOn;
    // A row with only a key and a default gets fromStore; the rows asked for on every spot name
    // perSpot explicitly.
    SettingReads reads = fromStore;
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
    {"include_cwop", false, perSpot},
    {"include_sig_names", true},
    {"supress_upload_alerts", false},
    {"suggest_cq", false, perSpot},
    {"suggest_itu", false, perSpot},
    {"contest_band_dupes", false},
    {"contest_mode_dupes", false},
    {"suggest_iota", false, perSpot},
    {"lookupservice_sendto_googleEarth", false},
    {"club_log_comments", true},
    {"club_log_mark_qsl_sent", false},
    {"eqsl_comments", true},
    {"qrz_comments", true},
    {"lotw_comments", true},
    {"hrdlog_mark_qsl_sent", false},
    {"twitter_include_details", false},
    {"lookup_alarms", false},
    {"check_by_band", false},
    {"check_by_mode", false},
    {"alarms_both_band_and_mode", false},
    {"announce_all_spots", false},
    {"alarm_dxcc", false},
    {"alarm_dxcc_confirmed", false},
    {"alarm_state", false},
    {"alarm_state_confirmed", false},
    {"alarm_cq_zone", false},
    {"alarm_cq_zone_confirmed", false},
    {"alarm_iota", false},
    {"alarm_iota_confirmed", false},
    {"alarm_grid", false},
    {"alarm_grid_confirmed", false},
    {"alarm_specific_call_button", false},
    {"alarm_skip_duplicates_button", false},
    {"beep_on_dup", false},
};
// Catches a missing or extra row, but not two swapped rows: those would compile and make each
// switch read and write the other's key.
static_assert(std::size(switchEntries) == EntryPanelSettings::switchCount);

// Rows follow the order of EntryPanelSettings::Popup. There is no default column because the
// constructor gives every popup index 0.
constexpr const char *popupKeys[] = {
    "twitter_include_qsl_image_popup", "alarm_type_popup_index", "alarm_type_two_popup_index",
    "alarm_spec_call_band_popup_index", "time_zone_popup_index", "lookupservice_popup_index",
    "secondarylookupservice_popup_index",
};
static_assert(std::size(popupKeys) == EntryPanelSettings::popupCount);

// Plain character pointers keep the table constexpr. Both fields are converted with fromLatin1, so
// a character outside Latin-1 would come out garbled.
struct TextEntry
{
    const char *key;
    const char *defaultText;
};

// In the order of EntryPanelSettings::Text. The report dates default to the
// earliest date, written as each service's report expects it.
constexpr TextEntry textEntries[] = {
    {"lookupservice_popup_title", ""},
    {"secondarylookupservice_popup_title", ""},
    {"specific_dxcc_alarm", ""},
    {"map_exhange_title", ""},
    {"alarm_specific_call_text", ""},
    {"custom_band_plan_path", ""},
    {"twitter_last_line", "73 de @MYCALL #vlmr #hamradio"},
    {"lookupservice_qrzusername", ""},
    {"lookupservice_qrz_last_report", "0001-01-01"},
    {"qrz_version", "N/A"},
    {"lookupservice_qrzcqusername", ""},
    {"qrzcq_version", "N/A"},
    {"lookupservice_hamqthusername", ""},
    {"lookupservice_hamcallusername", ""},
    {"lookupservice_clublogemail", ""},
    {"lookupservice_eqslusername", ""},
    {"lookupservice_eqsl_nickname", ""},
    {"lookupservice_eqsl_last_report", "000101010000"},
    {"lookupservice_lotw_location", ""},
    {"lotw_app_location", ""},
    {"lookupservice_lotw_web_username", ""},
    {"lookupservice_lotw_last_report", "0001-01-01 00:00:00"},
    {"qrz_cd_callbk_path", ""},
    {"contest_id_enum", ""},
    {"contest_string_sent", ""},
    {"contest_persistant_fields_ssb_rst_sent", ""},
    {"contest_persistant_fields_ssb_rst_received", ""},
    {"persistant_fields_power", ""},
    {"alarm_email_name", ""},
    {"alarm_email_address", ""},
    {"alarm_sms_number", ""},
};
static_assert(std::size(textEntries) == EntryPanelSettings::textCount);

// Rows follow the order of EntryPanelSettings::ContestShow; each of these starts as not shown.
constexpr const char *contestShowKeys[] = {
    "contest_show_grid",    "contest_show_first_name",        "contest_show_last_name",
    "contest_show_address", "contest_show_id",                "contest_show_numeric_exchange",
    "contest_show_string_exchange", "contest_show_rst",       "contest_show_notes",
};
static_assert(std::size(contestShowKeys) == EntryPanelSettings::contestShowCount);

constexpr const char *sentSerialKey = "contest_numeric_sent_sn";
// Used only when no alarm sound title setting is handed in.
constexpr const char *alarmSoundTitleKey = "alarm_sound_popup_title";
// The report each mode family starts with, stored by the panel.
constexpr const char *reportDefaultKeys[] = {
    "persistant_fields_cw_rst_sent", "persistant_fields_cw_rst_received", "persistant_fields_ssb_rst_sent",
    "persistant_fields_ssb_rst_received",
};

} // namespace

EntryPanelSettings::EntryPanelSettings()
    : EntryPanelSettings(Shared())
{
}

// The shared settings are kept as pointers and used without a further check by later reads and
// writes, so they must outlive this object.
EntryPanelSettings::EntryPanelSettings(Shared shared)
    : m_sounds(shared.sounds)
    , m_alarmSoundTitle(shared.alarmSoundTitle)
{
    // Appending in table order makes a setting's position equal its enum value. The sounds row
    // gets its object even when a shared one is used, since leaving it out would shift every later
    // switch by one.
    for (const SwitchEntry &entry : switchEntries)
        m_switches.push_back(std::make_unique<Setting<bool>>(*this, entry.key, entry.defaultOn, entry.reads));
    for (const char *key : popupKeys)
        m_popups.push_back(std::make_unique<Setting<int>>(*this, key, 0, fromStore));
    for (const TextEntry &entry : textEntries)
        m_texts.push_back(
            std::make_unique<Setting<QString>>(*this, entry.key, QString::fromLatin1(entry.defaultText), fromStore));
    for (const char *key : contestShowKeys)
        m_contestShown.push_back(std::make_unique<Setting<bool>>(*this, key, false, fromStore));
    m_sentSerialNumber = std::make_unique<Setting<int>>(*this, sentSerialKey, 0, fromStore);
    // The empty default is never handed out as a report: reportDefault checks isStored first.
    for (const char *key : reportDefaultKeys)
        m_reportDefaults.push_back(std::make_unique<Setting<QString>>(*this, key, QString(), fromStore));

    // The application's settings announce their changes in their own group;
    // the panel's readers hear them here too.
    if (m_sounds)
        m_sounds->onChanged(this, [this](bool) { emit changed(m_sounds->key()); });
    else
        m_sounds = m_switches[size_t(Switch::soundsButton)].get();
    // The key sent on is the shared setting's own, so a listener that compares keys must expect
    // that one.
    if (m_alarmSoundTitle) {
        m_alarmSoundTitle->onChanged(this, [this](const QString &) { emit changed(m_alarmSoundTitle->key()); });
    } else {
        // The title has no table row to fall back on, unlike the sounds switch, so a separate
        // member owns this setting and m_alarmSoundTitle only points to it.
        m_ownAlarmSoundTitle = std::make_unique<Setting<QString>>(*this, alarmSoundTitleKey, QString(), fromStore);
        m_alarmSoundTitle = m_ownAlarmSoundTitle.get();
    }
}

// Defined here because deleting the settings through unique_ptr needs the complete Setting type.
EntryPanelSettings::~EntryPanelSettings() = default;

// Answers from the table without touching a Setting; value 7, for example, gives "sounds_enabled".
// The index isn't range checked.
QString EntryPanelSettings::key(Switch which)
{
    return QString::fromLatin1(switchEntries[int(which)].key);
}

// The table's default, whatever is stored now. For the sounds switch this holds even when a shared
// setting is in use.
bool EntryPanelSettings::defaultValue(Switch which)
{
    return switchEntries[int(which)].defaultOn;
}

QString EntryPanelSettings::key(Popup which)
{
    return QString::fromLatin1(popupKeys[int(which)]);
}

QString EntryPanelSettings::key(Text which)
{
    return QString::fromLatin1(textEntries[int(which)].key);
}

QString EntryPanelSettings::defaultValue(Text which)
{
    return QString::fromLatin1(textEntries[int(which)].defaultText);
}

QString EntryPanelSettings::key(ContestShow which)
{
    return QString::fromLatin1(contestShowKeys[int(which)]);
}

// The one place that redirects the sounds switch, so isOn, isStored and setOn all reach the same
// object. Indexing m_switches directly would miss a shared setting.
Setting<bool> &EntryPanelSettings::switchSetting(Switch which) const
{
    return which == Switch::soundsButton ? *m_sounds : *m_switches[size_t(which)];
}

bool EntryPanelSettings::isOn(Switch which) const
{
    return switchSetting(which).value();
}

// Tells a stored choice from a default, which isOn can't: include_comments reads false both when
// off was stored and when nothing was.
bool EntryPanelSettings::isStored(Switch which) const
{
    return switchSetting(which).isStored();
}

// Stored as the integer 0 or 1.
void EntryPanelSettings::setOn(Switch which, bool on)
{
    switchSetting(which).set(on);
}

// Gives 0 when nothing is stored, the same as a stored first choice; isStored separates the two.
int EntryPanelSettings::index(Popup which) const
{
    return m_popups[size_t(which)]->value();
}

bool EntryPanelSettings::isStored(Popup which) const
{
    return m_popups[size_t(which)]->isStored();
}

// The index is passed on unchecked, so the caller must keep it within the popup's items.
void EntryPanelSettings::setIndex(Popup which, int index)
{
    m_popups[size_t(which)]->set(index);
}

QString EntryPanelSettings::text(Text which) const
{
    return m_texts[size_t(which)]->value();
}

// Unlike text, this never substitutes the default: with nothing stored for qrz_version, text gives
// "N/A" and this gives nullopt.
std::optional<QString> EntryPanelSettings::storedText(Text which) const
{
    const Setting<QString> &setting = *m_texts[size_t(which)];
    if (!setting.isStored())
        return std::nullopt;
    return setting.value();
}

void EntryPanelSettings::setText(Text which, const QString &text)
{
    m_texts[size_t(which)]->set(text);
}

bool EntryPanelSettings::isShown(ContestShow which) const
{
    return m_contestShown[size_t(which)]->value();
}

void EntryPanelSettings::setShown(ContestShow which, bool shown)
{
    m_contestShown[size_t(which)]->set(shown);
}

int EntryPanelSettings::sentSerialNumber() const
{
    return m_sentSerialNumber->value();
}

void EntryPanelSettings::setSentSerialNumber(int number)
{
    m_sentSerialNumber->set(number);
}

QString EntryPanelSettings::alarmSoundTitle() const
{
    return m_alarmSoundTitle->value();
}

// With a shared title this writes the application's own setting, not a copy held by the panel.
void EntryPanelSettings::setAlarmSoundTitle(const QString &title)
{
    m_alarmSoundTitle->set(title);
}

// Searches the four report keys by name, as they have no enum. An empty result means either that
// nothing is stored or that the key isn't one of the four; "persistant_fields_power", a Text key,
// gives nullopt here.
std::optional<QString> EntryPanelSettings::reportDefault(const QString &key) const
{
    for (const auto &setting : m_reportDefaults)
        if (setting->key() == key)
            return setting->isStored() ? std::optional<QString>(setting->value()) : std::nullopt;
    return std::nullopt;
}

// A key outside the four matches nothing and stores nothing. The keys are distinct, so at most one
// setting is written although the loop runs to the end.
void EntryPanelSettings::setReportDefault(const QString &key, const QString &value)
{
    for (const auto &setting : m_reportDefaults)
        if (setting->key() == key)
            setting->set(value);
}
