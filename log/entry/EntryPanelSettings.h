#pragma once

#include <QString>
#include <memory>
#include <optional>

class Preferences;

// The entry panel's check boxes and stored report defaults as typed values over
// the preference store, each under its key with its default. The panel's logic
// reads these, never a widget; the panel's check boxes write them at once.
// Main thread.
class EntryPanelSettings
{
public:
    enum class Switch {
        allowRealTimeUploads,      // "lookupservice_allow_uploads", on
        tweetLoggedQSOs,           // "tweet_logged_qsos"
        clubLogUploadLoggedQSOs,   // "lookupservice_clublogupload"
        eQSLUploadLoggedQSOs,      // "lookupservice_eqslupload"
        qrzUploadLoggedQSOs,       // "lookupservice_qrzupload"
        lotwUploadLoggedQSOs,      // "lookupservice_lotwupload"
        HRDLOG_UploadLoggedQSOs,   // "lookupservice_hrdlog_upload"
        soundsButton,              // "sounds_enabled", shared with the application's own sound switch
        autoIncrementSTXButton,    // "contest_auto_increment_sn"
        leadingZerosButton,        // "contest_leading_zeros"
        autoIncrementSTX_STRINGButton, // "contest_auto_increment_sn_string"
        includeCommentsButton,     // "include_comments"
        includeCwopButton,         // "include_cwop"
        includeSigNamesButton,     // "include_sig_names", on
        unattendedLoggingCheckbox, // "supress_upload_alerts"
        suggestCQ,                 // "suggest_cq"
        suggestItu,                // "suggest_itu"
    };
    static constexpr int switchCount = int(Switch::suggestItu) + 1;

    EntryPanelSettings();
    ~EntryPanelSettings();
    EntryPanelSettings(const EntryPanelSettings &) = delete;
    EntryPanelSettings &operator=(const EntryPanelSettings &) = delete;

    static QString key(Switch which);
    static bool defaultValue(Switch which);

    bool isOn(Switch which) const;
    // Stored as the integer 0 or 1.
    void setOn(Switch which, bool on);

    // The title of the selected sound ("alarm_sound_popup_title"); empty
    // means the panel's own logging sound.
    QString alarmSoundTitle() const;
    void setAlarmSoundTitle(const QString &title);

    // A stored report default ("persistant_fields_cw_rst_sent" and its three
    // siblings); nothing when the key is not stored.
    std::optional<QString> reportDefault(const QString &key) const;

private:
    std::unique_ptr<Preferences> m_preferences;
};
