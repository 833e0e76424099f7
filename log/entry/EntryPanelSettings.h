#pragma once

#include "core/SettingsGroup.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

template <typename T>
class Setting;

// The entry panel's check boxes, pop-up choices and stored texts as typed
// settings, each under its key with its default. The panel's logic reads
// these, never a widget; the panel's controls write them at once and each
// write announces changed(key). Reads are safe from any queue (the lookup
// jobs read the switches); writes happen on the main thread. Each read takes
// the store's value at that moment, so a value written to the store directly
// is seen at once; the zone suggestions, asked for every spot, keep the value
// last written through this group instead. The sound switch and the alarm sound's title are the
// application's own settings, handed in, so both places read and write one
// value.
// Secrets are not here: they live in the keychain (EntryPanelSecrets).
class EntryPanelSettings : public SettingsGroup
{
    Q_OBJECT

public:
    enum class Switch {
        allowRealTimeUploads,      // "lookupservice_allow_uploads", on
        tweetLoggedQSOs,           // "tweet_logged_qsos"
        clubLogUploadLoggedQSOs,   // "lookupservice_clublogupload"
        eQSLUploadLoggedQSOs,      // "lookupservice_eqslupload"
        qrzUploadLoggedQSOs,       // "lookupservice_qrzupload"
        lotwUploadLoggedQSOs,      // "lookupservice_lotwupload"
        HRDLOG_UploadLoggedQSOs,   // "lookupservice_hrdlog_upload"
        soundsButton,              // "sounds_enabled", the application's own sound setting
        autoIncrementSTXButton,    // "contest_auto_increment_sn"
        leadingZerosButton,        // "contest_leading_zeros"
        autoIncrementSTX_STRINGButton, // "contest_auto_increment_sn_string"
        includeCommentsButton,     // "include_comments"
        includeCwopButton,         // "include_cwop"
        includeSigNamesButton,     // "include_sig_names", on
        unattendedLoggingCheckbox, // "supress_upload_alerts"
        suggestCQ,                 // "suggest_cq"
        suggestItu,                // "suggest_itu"
        bandDupesButton,           // "contest_band_dupes"
        modeDupesButton,           // "contest_mode_dupes"
        suggestIotaButton,         // "suggest_iota"
        sendToGoogleEarth,         // "lookupservice_sendto_googleEarth"
        clubLogCommentsButton,     // "club_log_comments", on
        clubLogMarkQSLButton,      // "club_log_mark_qsl_sent"
        eQSLCommentsButton,        // "eqsl_comments", on
        qrzUploadCommentsButton,   // "qrz_comments", on
        lotwUploadCommentsButton,  // "lotw_comments", on
        HRDLOG_MarkQSLButton,      // "hrdlog_mark_qsl_sent"
        twitterIncludeDetails,     // "twitter_include_details"
        lookupAlarmsButton,        // "lookup_alarms"
        byBandsButton,             // "check_by_band"
        byModeButton,              // "check_by_mode"
        byBothButton,              // "alarms_both_band_and_mode"
        announceAllSpotsButton,    // "announce_all_spots"
        alarmDXCCButton,           // "alarm_dxcc"
        alarmDXCCConfirmedButton,  // "alarm_dxcc_confirmed"
        alarmStateButton,          // "alarm_state"
        alarmStateConfirmedButton, // "alarm_state_confirmed"
        alarmCqZoneButton,         // "alarm_cq_zone"
        alarmCqZoneConfirmedButton, // "alarm_cq_zone_confirmed"
        alarmIotaButton,           // "alarm_iota"
        alarmIotaConfirmedButton,  // "alarm_iota_confirmed"
        alarmGridButton,           // "alarm_grid"
        alarmGridConfirmedButton,  // "alarm_grid_confirmed"
        alarmSpecificCallButton,   // "alarm_specific_call_button"
        alarmSkipDuplicatesButton, // "alarm_skip_duplicates_button"
        beepOnDup,                 // "beep_on_dup"
    };
    static constexpr int switchCount = int(Switch::beepOnDup) + 1;

    // The stored index of a pop-up (default 0).
    enum class Popup {
        twitterIncludeQslImage,     // "twitter_include_qsl_image_popup"
        alarmType,                  // "alarm_type_popup_index"
        alarmTypeTwo,               // "alarm_type_two_popup_index"
        alarmSpecCallBand,          // "alarm_spec_call_band_popup_index"
        timeZone,                   // "time_zone_popup_index"
        lookupService,              // "lookupservice_popup_index"
        secondaryLookupService,     // "secondarylookupservice_popup_index"
    };
    static constexpr int popupCount = int(Popup::secondaryLookupService) + 1;

    // Stored texts; a text with a default shows it while the key is absent.
    enum class Text {
        lookupServiceTitle,          // "lookupservice_popup_title"
        secondaryLookupServiceTitle, // "secondarylookupservice_popup_title"
        specificDxccAlarm,           // "specific_dxcc_alarm"
        mapExchangeTitle,            // "map_exhange_title"
        alarmSpecificCallText,       // "alarm_specific_call_text"
        customBandPlanPath,          // "custom_band_plan_path"
        twitterLastLine,             // "twitter_last_line", "73 de @MYCALL #vlmr #hamradio"
        qrzUsername,                 // "lookupservice_qrzusername"
        qrzLastReport,               // "lookupservice_qrz_last_report", the earliest date
        qrzVersion,                  // "qrz_version", "N/A"
        qrzCQUsername,               // "lookupservice_qrzcqusername"
        qrzCQVersion,                // "qrzcq_version", "N/A"
        hamQTHUsername,              // "lookupservice_hamqthusername"
        hamCallUsername,             // "lookupservice_hamcallusername"
        clubLogEmail,                // "lookupservice_clublogemail"
        eQSLUsername,                // "lookupservice_eqslusername"
        eQSLNickname,                // "lookupservice_eqsl_nickname"
        eQSLLastReport,              // "lookupservice_eqsl_last_report", the earliest date
        lotwLocation,                // "lookupservice_lotw_location"
        lotwAppLocation,             // "lotw_app_location"
        lotwWebUsername,             // "lookupservice_lotw_web_username"
        lotwLastReport,              // "lookupservice_lotw_last_report", the earliest date
        qrzCDCallbookPath,           // "qrz_cd_callbk_path"
        contestIdEnum,               // "contest_id_enum"
        contestStringSent,           // "contest_string_sent"
        contestRstSent,              // "contest_persistant_fields_ssb_rst_sent"
        contestRstReceived,          // "contest_persistant_fields_ssb_rst_received"
        power,                       // "persistant_fields_power"
        alarmEmailName,              // "alarm_email_name"
        alarmEmailAddress,           // "alarm_email_address"
        alarmSmsNumber,              // "alarm_sms_number"
    };
    static constexpr int textCount = int(Text::alarmSmsNumber) + 1;

    // The contest tab's show check boxes, stored as integers.
    enum class ContestShow {
        grid,           // "contest_show_grid"
        firstName,      // "contest_show_first_name"
        lastName,       // "contest_show_last_name"
        address,        // "contest_show_address"
        id,             // "contest_show_id"
        numericExchange, // "contest_show_numeric_exchange"
        stringExchange, // "contest_show_string_exchange"
        rst,            // "contest_show_rst"
        notes,          // "contest_show_notes"
    };
    static constexpr int contestShowCount = int(ContestShow::notes) + 1;

    // The application's settings the panel shares; each must outlive this.
    struct Shared
    {
        Setting<bool> *sounds = nullptr;
        Setting<QString> *alarmSoundTitle = nullptr;
    };

    // Without shared settings the panel keeps its own over the same keys.
    EntryPanelSettings();
    explicit EntryPanelSettings(Shared shared);
    ~EntryPanelSettings() override;
    EntryPanelSettings(const EntryPanelSettings &) = delete;
    EntryPanelSettings &operator=(const EntryPanelSettings &) = delete;

    static QString key(Switch which);
    static bool defaultValue(Switch which);
    static QString key(Popup which);
    static QString key(Text which);
    static QString defaultValue(Text which);
    static QString key(ContestShow which);

    bool isOn(Switch which) const;
    bool isStored(Switch which) const;
    // Stored as the integer 0 or 1.
    void setOn(Switch which, bool on);

    int index(Popup which) const;
    bool isStored(Popup which) const;
    void setIndex(Popup which, int index);

    // The stored text, or the default when the key is absent.
    QString text(Text which) const;
    // The stored text; nothing when the key is absent.
    std::optional<QString> storedText(Text which) const;
    void setText(Text which, const QString &text);

    bool isShown(ContestShow which) const;
    void setShown(ContestShow which, bool shown);

    // The sent serial number ("contest_numeric_sent_sn", default 0).
    int sentSerialNumber() const;
    void setSentSerialNumber(int number);

    // The title of the selected sound ("alarm_sound_popup_title"); empty
    // means the panel's own logging sound.
    QString alarmSoundTitle() const;
    void setAlarmSoundTitle(const QString &title);

    // A stored report default ("persistant_fields_cw_rst_sent" and its three
    // siblings); nothing when the key is not stored.
    std::optional<QString> reportDefault(const QString &key) const;
    // Stores a report default under one of those four keys (others are ignored).
    void setReportDefault(const QString &key, const QString &value);

private:
    Setting<bool> &switchSetting(Switch which) const;

    std::vector<std::unique_ptr<Setting<bool>>> m_switches;
    std::vector<std::unique_ptr<Setting<int>>> m_popups;
    std::vector<std::unique_ptr<Setting<QString>>> m_texts;
    std::vector<std::unique_ptr<Setting<bool>>> m_contestShown;
    std::unique_ptr<Setting<int>> m_sentSerialNumber;
    std::unique_ptr<Setting<QString>> m_ownAlarmSoundTitle;
    std::vector<std::unique_ptr<Setting<QString>>> m_reportDefaults;
    // The application's settings, or the panel's own.
    Setting<bool> *m_sounds = nullptr;
    Setting<QString> *m_alarmSoundTitle = nullptr;
};
