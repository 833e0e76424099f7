#pragma once

#include "core/Setting.h"

#include <QStringList>

// The spot history's preferences: the age pop-up's title and whether skimmer
// spots are kept.
class SpotHistorySettings : public SettingsGroup
{
public:
    explicit SpotHistorySettings(QObject *parent = nullptr)
        : SettingsGroup(parent)
    {
    }

    // The age pop-up's titles; the limit is read from the title itself
    // (HistoryDataSource::ageLimitHours), the first is the default.
    static QStringList ageTitles()
    {
        return {QStringLiteral("1 Hour"),   QStringLiteral("2 Hours"),  QStringLiteral("4 Hours"),
                QStringLiteral("6 Hours"),  QStringLiteral("12 Hours"), QStringLiteral("1 Day"),
                QStringLiteral("2 Days"),   QStringLiteral("3 Days"),   QStringLiteral("7 Days")};
    }
    // The confirmation pop-up: every spot, confirmed entities, unconfirmed ones.
    static QStringList confirmationTitles()
    {
        return {QStringLiteral("All"), QStringLiteral("Confirmed"), QStringLiteral("Not Confirmed")};
    }

    Setting<QString> ageTitle{*this, "age_history_hours_popup", QString()};
    Setting<bool> showSkimmers{*this, "history_show_skimmers", false};
};
