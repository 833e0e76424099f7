#pragma once

#include "awards/DxccTable.h"

#include <QString>

// The DXCC report: one line per shown entity with the counts, band lists and
// mode lists of the last pass, as tab-separated or comma-separated text.
class DxccReport
{
public:
    enum class Form { TabSeparated, CommaSeparated };

    static QString header(Form form);
    static QString line(const dxcc_award &row, Form form);
    // The header and one line per shown row, in the table's order.
    static QString text(const DxccTable &table, Form form);
};
