#pragma once

#include <QFont>
#include <optional>

class QTableView;

// The font of a table's cells and the row height that goes with it. The log,
// spot, history and report tables set their fonts this way.
class TableFont
{
public:
    // With no font (the one asked for does not exist) logs
    // "setTableFont:<table name> table font missing" and changes nothing.
    static void setTableFont(QTableView *table, const std::optional<QFont> &font);

    // ceil(ascender) - floor(descender) + 5 points, the descender being
    // negative below the baseline.
    static float rowHeight(double ascender, double descender);

    // Kept for the tables that call it; the name needs no logging.
    static void logAutoSaveName(QTableView *table);
};
