#pragma once

#include "core/Setting.h"

#include <QDate>

// The log search's date range as the operator last chose it: the start and
// finish days, kept as ISO 8601 dates of the UTC day ("2024-03-05"; a full
// date and time is read as its UTC day). Absent until the first change.
class DateRangeSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    Setting<QString> rangeStart{*this, "range_picker_date_start", QString()};
    Setting<QString> rangeFinish{*this, "range_picker_date_finish", QString()};

    // The stored day; none when absent or unreadable.
    static QDate storedDate(const Setting<QString> &setting);
    static void storeDate(Setting<QString> &setting, const QDate &date);
};
