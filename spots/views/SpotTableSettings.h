#pragma once

#include "core/Setting.h"

#include <array>
#include <memory>
#include <vector>

// The spot table's window as the operator left it: which columns show, the
// font, and whether a selection suspends auto-scrolling. "spots_worked_button"
// is shared with the worked filter (SpotFilterSettings): whichever was saved
// last holds at the next start.
class SpotTableSettings : public SettingsGroup
{
    Q_OBJECT

public:
    static constexpr int columnCount = 28;
    // Column identifiers, in the table's order.
    static constexpr std::array<const char *, columnCount> columnIdentifiers = {
        "flag",      "timestamp",  "call",        "name",      "dxde",          "reportingCountry", "grid",
        "state",     "dxcc_name",  "mode",        "frequency", "band",          "worked",           "worked_dxcc",
        "qsl_via",   "comments",   "alarms",      "skcc",      "bearing",       "distance",         "dxde_distance",
        "sota",      "iota",       "pota",        "wwff",      "continent",     "cq_zone",          "source"};
    // Each column's box key; "distance" keeps its historical key.
    static constexpr std::array<const char *, columnCount> columnKeys = {
        "spots_flag_button",      "spots_timestamp_button", "spots_call_button",        "spots_name_button",
        "spots_dxde_button",      "spots_reportingCountry_button", "spots_grid_button", "spots_state_button",
        "spots_dxcc_name_button", "spots_mode_button",      "spots_frequency_button",   "spots_band_button",
        "spots_worked_button",    "spots_worked_dxcc_button", "spots_qsl_via_button",   "spots_comments_button",
        "spots_alarms_button",    "spots_skcc_button",      "spots_bearing_button",     "distance_button_button",
        "spots_dxde_distance_button", "spots_sota_button",  "spots_iota_button",        "spots_pota_button",
        "spots_wwff_button",      "spots_continent_button", "spots_cq_zone_button",     "spots_source_button"};

    explicit SpotTableSettings(QObject *parent = nullptr)
        : SettingsGroup(parent)
    {
        for (int column = 0; column < columnCount; ++column) {
            const bool shownAtFirst = QLatin1String(columnIdentifiers[column]) != QLatin1String("source");
            // The worked box is also the worked filter's: read where it is stored.
            const SettingReads reads = column == workedColumn ? SettingReads::fromStore : SettingReads::kept;
            m_columns.push_back(std::make_unique<Setting<bool>>(*this, columnKeys[column], shownAtFirst, reads));
        }
    }

    // The time and the call always show; their keys are written, never read.
    bool columnShown(int column) const
    {
        if (column == timestampColumn || column == callColumn)
            return true;
        return column >= 0 && column < columnCount && m_columns[column]->value();
    }
    void saveColumns(const std::array<bool, columnCount> &shown)
    {
        // One write of the store for all columns, not one per column.
        Preferences store;
        for (int column = 0; column < columnCount; ++column)
            m_columns[column]->set(column == timestampColumn || column == callColumn ? true : shown[column], store);
    }
    static int columnOf(const QString &identifier)
    {
        for (int column = 0; column < columnCount; ++column) {
            if (identifier == QLatin1String(columnIdentifiers[column]))
                return column;
        }
        return -1;
    }

    Setting<QString> fontName{*this, "spots_font_name", QString()};
    Setting<double> fontSize{*this, "spots_font_size", 0.0};
    Setting<bool> allowSuspend{*this, "allow_spot_auto_scrolling_suspend", true};
    Setting<bool> persistSpotsOrder{*this, "persist_spots_order", false, SettingReads::fromStore};
    // The table's own sort order, kept as its header leaves it; used at the
    // next start when "persist_spots_order" asks for it.
    Setting<QString> savedSortColumn{*this, "spot_table_sort_column", QStringLiteral("timestamp")};
    Setting<bool> savedSortAscending{*this, "spot_table_sort_ascending", false};

    static constexpr int timestampColumn = 1;
    static constexpr int callColumn = 2;
    static constexpr int workedColumn = 12;
    static constexpr double defaultFontSize = 14.0;

private:
    std::vector<std::unique_ptr<Setting<bool>>> m_columns;
};
