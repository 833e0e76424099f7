#pragma once

#include "core/Setting.h"
#include "core/SettingsGroup.h"

// The switches and choices of the two tool windows beside the entry panel:
// the call completion list and the contest helper.
class CompletionSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    // The completion list shows calls (stored as a whole number, 0 or 1).
    Setting<int> contestHelperLookup{*this, "contest_helper_lookup", 0};
    // The completion window stays above other windows.
    Setting<bool> keepScpInFront{*this, "keep_scp_in_front", false};
    // The contest helper lists contacts (0 or 1).
    Setting<int> contestHelperDisplayQso{*this, "contest_helper_display_qso", 0};
    // The contest helper takes calls clicked in spot views (0 or 1).
    Setting<int> contestHelperClusterButton{*this, "contest_helper_cluster_button", 0};
    // The band pop-up's selected index.
    Setting<int> contestHelperBand{*this, "contest_helper_band", 0};
    // The start time, ISO 8601 in UTC; empty when never chosen.
    Setting<QString> contestHelperDate{*this, "contest_helper_date", QString()};
};
