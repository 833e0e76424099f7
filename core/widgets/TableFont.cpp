/*
 * Sets a table's font together with a row height computed from that font's metrics, so that the
 * two stay in step.
 */
#include "core/widgets/TableFont.h"

#include "platform/DebugLog.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QTableView>

#include <cmath>

namespace {

constexpr double rowPadding = 5.0;

} // namespace

float TableFont::rowHeight(double ascender, double descender)
{
    // With an ascender of 11.2 and a descender of -2.8 this is 12 + 3 + 5 = 20.
    return float(std::ceil(ascender) - std::floor(descender) + rowPadding);
}

void TableFont::setTableFont(QTableView *table, const std::optional<QFont> &font)
{
    if (!table)
        return;
    if (!font) {
        debugLog(QStringLiteral("setTableFont:%1 table font missing").arg(table->objectName()));
        return;
    }
    const QFontMetricsF metrics(*font, table);
    // Qt gives the descent as a positive distance, while rowHeight expects it negative.
    const int height = qRound(rowHeight(metrics.ascent(), -metrics.descent()));
    QHeaderView *rows = table->verticalHeader();
    // The minimum is only ever lowered, so that a small font's height is not below the header's
    // own limit.
    rows->setMinimumSectionSize(qMin(rows->minimumSectionSize(), height));
    rows->setDefaultSectionSize(height);
    table->setFont(*font);
    table->viewport()->update();
}

void TableFont::logAutoSaveName(QTableView *table)
{
    Q_UNUSED(table);
}
