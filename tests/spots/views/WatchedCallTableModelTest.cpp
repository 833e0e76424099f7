/*
 * Checks how the watched-call table turns its rows into cell text, tool tips and colours. The
 * helpers build contacts and spots carrying just the fields set here, and the test hands one
 * filled row and one empty row straight to the model, with no tracker or store behind it. Cells
 * are then read through the ordinary item-model interface, by row, column and role.
 */
#include "core/ModeAndBandTables.h"
#include "records/QSOObject.h"
#include "spots/views/WatchedCallTableModel.h"

#include <gtest/gtest.h>

namespace {

QSORecord contact(const QString &band, const QString &mode)
{
    QSOObject qso;
    qso.setCall(QStringLiteral("3Y0J"));
    qso.setBand_rx(band);
    qso.setMode(mode);
    return makeQSORecord(std::move(qso));
}

DXSpotPtr spot(const QString &band, const QString &mode, bool workedBandAndMode)
{
    auto record = std::make_shared<DXSpotObject>();
    record->band = band;
    record->mode = mode;
    record->workedBandAndMode = workedBandAndMode;
    return record;
}

QVariant cell(const QAbstractItemModel &model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role);
}

} // namespace

TEST(WatchedCallTable, CellsToolTipsAndRedUnworkedSpots)
{
    buildModeAndBandTables();
    WatchedCallTableModel model([] { return QColor(Qt::blue); });
    // Two contacts and two spots share 20M CW, so repeats have to merge: the counts stay at 3
    // while the texts name 20M CW once. One of those two spots is unworked, which is enough to
    // turn the entry red.
    WatchedCall worked{QStringLiteral("3Y0J"),
                       {contact(QStringLiteral("20M"), QStringLiteral("CW")), contact(QStringLiteral("20M"), QStringLiteral("CW")),
                        contact(QStringLiteral("40M"), QStringLiteral("SSB"))},
                       {spot(QStringLiteral("20M"), QStringLiteral("CW"), true), spot(QStringLiteral("20M"), QStringLiteral("CW"), false),
                        spot(QStringLiteral("40M"), QStringLiteral("SSB"), true)},
                       QStringLiteral("Bouvet")};
    WatchedCall quiet{QStringLiteral("VP8A"), {}, {}, QStringLiteral("South Orkney")};
    model.setWatchedCalls({worked, quiet});
    ASSERT_EQ(model.rowCount(), 2);
    using M = WatchedCallTableModel;
    EXPECT_EQ(cell(model, 0, M::CallSign).toString(), QStringLiteral("3Y0J"));
    EXPECT_EQ(cell(model, 0, M::Qsos).toString(), QStringLiteral("3"));
    EXPECT_EQ(cell(model, 0, M::Spots).toString(), QStringLiteral("3"));
    EXPECT_EQ(cell(model, 0, M::Country).toString(), QStringLiteral("Bouvet"));
    // SSB is shown by its mode class, hence 40M Phone.
    EXPECT_EQ(cell(model, 0, M::Worked).toString(), QStringLiteral("20M CW, 40M Phone"));
    EXPECT_EQ(cell(model, 0, M::Spotted).toString(), QStringLiteral("20M CW, 40M Phone"));
    // "20M CW" fills the first six characters, giving {0, 6}; the only 40M spot is worked, so its
    // text stays outside the range.
    const auto ranges = cell(model, 0, M::Spotted, M::RedRangesRole).value<QList<M::Range>>();
    EXPECT_EQ(ranges, (QList<M::Range>{{0, 6}}));
    // The outer span has the colour from the callback given to the model, and the inner one wraps
    // the same text as the red range.
    EXPECT_EQ(cell(model, 0, M::Spotted, M::SpottedHtmlRole).toString(),
              QStringLiteral("<span style=\"color:#0000ff\"><span style=\"color:#ff0000\">20M CW</span>, 40M Phone</span>"));
    EXPECT_EQ(cell(model, 0, M::Spotted, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));

    EXPECT_EQ(cell(model, 1, M::Worked).toString(), QString());
    EXPECT_EQ(cell(model, 1, M::Qsos).toString(), QStringLiteral("0"));
    EXPECT_TRUE(cell(model, 1, M::Spotted, M::RedRangesRole).value<QList<M::Range>>().isEmpty());

    EXPECT_EQ(cell(model, 0, M::CallSign, Qt::ToolTipRole).toString(), QStringLiteral("Call sign to watch for"));
    EXPECT_EQ(cell(model, 0, M::Country, Qt::ToolTipRole).toString(), QString());
    EXPECT_FALSE(model.flags(model.index(0, M::Worked)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, M::Worked)) & Qt::ItemIsSelectable);
    // Row 5 is past the two rows, so the index is invalid and the answer must be an invalid
    // QVariant.
    EXPECT_FALSE(cell(model, 5, M::CallSign).isValid());
}
