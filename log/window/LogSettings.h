#pragma once

#include "core/Setting.h"

// The log file and how it opens: the log the next start opens, the logs
// opened lately, the upgrade warning once accepted, and the switches the
// store is started with.
class LogSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    // The log that opened last, whoever asked for it (empty: the default log).
    Setting<QString> logPath{*this, "qso_data_source_sql_db_path", QString()};
    // The logs opened or merged lately, newest first (Open Recent).
    Setting<QStringList> recentDocuments{*this, "recent_documents", QStringList()};
    // The operator accepted the upgrade of older logs; never asked again.
    Setting<bool> upgradeWarningAccepted{*this, "db_conversion_warning_accepted_004", false};
    // The merge panel's "select duplicates" box as last left.
    Setting<bool> mergeSelectsDuplicates{*this, "log_merge_select_dupes", false};
    Setting<bool> updateConfirmedQSOLocation{*this, "update_confirmed_qso", true};
    Setting<bool> fuzzyModes{*this, "fuzzy_mode_switch", true};
    // Keep the table's sort of the last run (off: sorted by start time).
    Setting<bool> persistQSOOrder{*this, "persist_qso_order", false};
};
