/*
 * Checks that giving a table a font also sets its row height from that font, and that a missing
 * font is logged and changes nothing.
 */
#include "core/widgets/TableFont.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <cmath>

TEST(TableFont, RowHeightFromAscenderAndDescender)
{
    // Both parts are rounded up before 5 is added: 11.6 becomes 12 and 3.2 becomes 4, so the row
    // is 21 high. The descender is passed as a negative number.
    EXPECT_EQ(TableFont::rowHeight(11.6, -3.2), 21.0f);
    EXPECT_EQ(TableFont::rowHeight(12.0, -3.0), 20.0f);
    EXPECT_EQ(TableFont::rowHeight(0.0, 0.0), 5.0f);
}

TEST(TableFont, SetsTheFontAndRowHeight)
{
    QStandardItemModel model(3, 2);
    QTableView table;
    table.setModel(&model);
    QFont font(u"Sans"_qs);
    font.setPointSizeF(9);
    TableFont::setTableFont(&table, font);
    const QFontMetricsF metrics(font, &table);
    // The same sum from Qt's metrics, where the descent is positive.
    const int expected = int(std::ceil(metrics.ascent()) + std::ceil(metrics.descent()) + 5.0);
    EXPECT_EQ(table.verticalHeader()->defaultSectionSize(), expected);
    EXPECT_EQ(table.rowHeight(0), expected);
    EXPECT_EQ(table.font().pointSizeF(), 9.0);
}

TEST(TableFont, MissingFontLogsAndChangesNothing)
{
    LogCapture log;
    QTableView table;
    table.setObjectName(u"logTable"_qs);
    const QFont before = table.font();
    const int height = table.verticalHeader()->defaultSectionSize();
    TableFont::setTableFont(&table, std::nullopt);
    EXPECT_TRUE(log.contains(u"setTableFont:logTable table font missing"_qs));
    EXPECT_EQ(table.font(), before);
    EXPECT_EQ(table.verticalHeader()->defaultSectionSize(), height);
    // Without a table there is no object name to log, and the call must still return.
    TableFont::setTableFont(nullptr, std::nullopt);
}
