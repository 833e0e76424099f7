#pragma once

#include "core/Setting.h"

// The ADIF and ADX panels' check boxes as the operator last left them: the
// import's addresses and duplicate refusal, the export's addresses and the
// skipping of contacts marked to be ignored; the IOTA confirmation's adding
// of unmatched lines.
class AdifSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    Setting<bool> importAddresses{*this, "import_adif_addresses", false};
    Setting<bool> rejectDuplicates{*this, "import_adif_dupes", false};
    Setting<bool> exportAddresses{*this, "export_adif_addresses", false};
    Setting<bool> skipIgnore{*this, "skip_adif_ignore", false};
    // The IOTA confirmation panel's box: lines without a match are added.
    Setting<bool> iotaLogMissing{*this, "iota_log_missing", false};
    // What an import stopped by the program's end left undone, told at the next start.
    Setting<QString> importStoppedByQuit{*this, "import_stopped_by_quit", QString()};
};
