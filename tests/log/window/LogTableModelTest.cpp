/*
 * Checks how the log table turns contacts into cells and how its panel keeps up with the store.
 * The model tests publish a list of contacts as a snapshot and ask single cells for text, font,
 * colour or tooltip, with a fake display host supplying colours, units and lookups. The panel
 * tests put contacts into a QSODataSource, call reloadLogTable and look at rows, selection and
 * column widths. A sort finishes on queues, so those tests drain the sort queue and then the main
 * queue before they look at the result.
 */
#include "log/window/LogTableDisplayHost.h"
#include "log/window/LogTableModel.h"
#include "log/window/LogTablePanel.h"
#include "log/store/LogIndexSets.h"
#include "log/store/NullLogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "platform/DispatchQueue.h"
#include "tests/support/TestWait.h"

#include <QFont>
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Answers from plain public fields, so a test can change units, users, notes or counts in the
// middle and see the cells follow. The colours all differ, which lets a test tell from a cell's
// colour which rule chose it.
class FakeLogTableDisplay : public LogTableDisplayHost
{
public:
    QColor defaultTableTextColor() const override { return Qt::black; }
    QColor confirmedColor() const override { return QColor(0, 128, 0); }
    QColor unConfirmedColor() const override { return QColor(0, 0, 160); }
    QColor tableRed() const override { return Qt::red; }
    bool kmDistance() const override { return km; }
    bool isRegisteredUser(const QString &baseCall) const override { return users.contains(baseCall); }
    bool noteFileExists(const QString &baseCall) const override { return notes.contains(baseCall); }
    // A call missing from the hash counts as 0.
    int baseCallSignCount(const QString &baseCall) const override { return counts.value(baseCall); }
    // Entity 1 is known to the list: it counts only on a valid date. Others
    // are unknown, so they always count.
    bool dxccValidForDate(int dxcc, const QDateTime &date) const override { return dxcc != 1 || date.isValid(); }
    // The pixels are left unset; the test only asks that the image is not null.
    QImage thumbnailImageForQSO(const QSOObject &) const override { return QImage(4, 4, QImage::Format_RGB32); }

    bool km = true;
    QSet<QString> users;
    QSet<QString> notes;
    QHash<QString, int> counts;
};

QDateTime tableUtc(int hour, int minute, int second)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second), QTimeZone::utc());
}

// An ordinary contact: five minutes long, sent and received on one frequency, with an entity the
// fake display counts on any date. Each test then changes just the values it is about.
QSORecord tableContact(const QString &call, int dxcc = 291)
{
    QSOObject qso;
    qso.setCall(call);
    qso.setDxcc_id(dxcc);
    qso.setQso_start(tableUtc(12, 0, 0));
    qso.setQso_done(tableUtc(12, 5, 0));
    qso.setRx_frequency(14.074);
    qso.setTx_frequency(14.074);
    return makeQSORecord(std::move(qso));
}

class LogTableModelTest : public ::testing::Test
{
protected:
    // The framework runs this before each test, when the list is still empty. A test fills the
    // list and calls it again, because the model gets a copy of the list and would not see
    // contacts added later.
    void SetUp() override { model.setSnapshot(std::make_shared<const QSOList>(records)); }

    QVariant cell(int row, const char *identifier, int role = Qt::DisplayRole) const
    {
        // An unknown name gives column -1 and so an invalid index, for which the model is expected
        // to return an invalid value.
        const int column = int(LogTableModel::columnIdentifiers().indexOf(QLatin1String(identifier)));
        return model.data(model.index(row, column), role);
    }

    QSOList records;
    // Must stand before the model, which is built with it: members are constructed in the order of
    // their declaration.
    FakeLogTableDisplay display;
    LogTableModel model{display};
};

TEST_F(LogTableModelTest, StylesFollowTheContactsTimesAndFrequencies)
{
    QSORecord plain = tableContact(QStringLiteral("K1ABC"));
    plain->setQso_done(tableUtc(12, 20, 0)); // exactly 1200 s
    // 1201 seconds, one more than the contact above, is enough for a bold start time; exactly 1200
    // is not. The transmit frequency is also moved away from the receive one, which makes that
    // cell bold.
    QSORecord long_ = tableContact(QStringLiteral("K2ABC"));
    long_->setQso_done(tableUtc(12, 20, 1));
    long_->setTx_frequency(14.076);
    // Ends an hour before it starts. The bold font then belongs to the end time, and the start
    // time stays plain.
    QSORecord backwards = tableContact(QStringLiteral("K3ABC"));
    backwards->setQso_done(tableUtc(11, 0, 0));
    records = {plain, long_, backwards};
    SetUp();

    // An invalid value means that the model asks for no special font.
    EXPECT_FALSE(cell(0, "qso_start", Qt::FontRole).isValid());
    EXPECT_FALSE(cell(0, "tx_frequency", Qt::FontRole).isValid());
    EXPECT_EQ(cell(0, "tx_frequency").toString(), QStringLiteral("14.07400"));
    EXPECT_TRUE(cell(1, "qso_start", Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(cell(1, "qso_start").toString(), QStringLiteral("2024-05-01 12:00:00"));
    EXPECT_TRUE(cell(1, "tx_frequency", Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(cell(1, "tx_frequency", Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_TRUE(cell(2, "qso_done", Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(cell(2, "qso_start", Qt::FontRole).isValid());
}

TEST_F(LogTableModelTest, ColoursForEntityZeroAndAContactWithoutStartTime)
{
    QSORecord noEntity = tableContact(QStringLiteral("K1ABC"), 0);
    // Entity 1 without a start time is the one combination the fake display rejects, which brings
    // out the red cells and the tooltip.
    QSORecord noStart = tableContact(QStringLiteral("K2ABC"), 1);
    noStart->setQso_start(QDateTime());
    QSORecord confirmed = tableContact(QStringLiteral("K3ABC"));
    confirmed->setQsl_received(QStringLiteral("Y"));
    records = {noEntity, noStart, confirmed};
    SetUp();

    // The shade is read from the model rather than written down here; the later checks only need
    // it to be the same in other cells and not the default colour.
    const QColor gray = cell(0, "call", Qt::ForegroundRole).value<QColor>();
    EXPECT_NE(gray, display.defaultTableTextColor());
    EXPECT_EQ(cell(0, "dxcc_id", Qt::ForegroundRole).value<QColor>(), gray);
    EXPECT_EQ(cell(1, "dxcc_id", Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(cell(1, "dxcc_country", Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // Red is kept for the entity columns; the call itself takes the same gray as a contact with
    // entity 0.
    EXPECT_EQ(cell(1, "call", Qt::ForegroundRole).value<QColor>(), gray);
    EXPECT_EQ(cell(1, "qso_start").toString(), QString());
    EXPECT_EQ(cell(1, "dxcc_id", Qt::ToolTipRole).toString(), QStringLiteral("DXCC Is not valid for QSO date"));
    EXPECT_EQ(cell(2, "call", Qt::ForegroundRole).value<QColor>(), display.confirmedColor());
    // Selecting the row must change the text colour, even for a confirmed contact.
    model.setSelectedRows({2});
    EXPECT_NE(cell(2, "call", Qt::ForegroundRole).value<QColor>(), display.confirmedColor());
}

TEST_F(LogTableModelTest, DistanceSerialAndNoteFileTexts)
{
    QSORecord near = tableContact(QStringLiteral("K1ABC/P"));
    near->setDistance(0);
    near->setSrx_numeric(7);
    QSORecord far = tableContact(QStringLiteral("K2ABC"));
    far->setDistance(100);
    records = {near, far};
    // Notes are looked up by the base call, so the contact K1ABC/P finds the note stored for
    // K1ABC.
    display.notes = {QStringLiteral("K1ABC")};
    display.counts = {{QStringLiteral("K2ABC"), 3}};
    SetUp();

    // A distance of 0 is shown as an empty cell, not as "0.0".
    EXPECT_EQ(cell(0, "distance").toString(), QString());
    EXPECT_EQ(cell(1, "distance").toString(), QStringLiteral("100.0"));
    // No new snapshot is published: the unit is read when the cell is asked for, and 100 km
    // becomes 62.1 miles.
    display.km = false;
    EXPECT_EQ(cell(1, "distance").toString(), QStringLiteral("62.1"));
    EXPECT_EQ(cell(1, "distance", Qt::ToolTipRole).toString(), QStringLiteral("DIstance in miles"));
    EXPECT_EQ(cell(0, "srx_numeric").toString(), QStringLiteral("7"));
    model.setLeadingZeros(true);
    EXPECT_EQ(cell(0, "srx_numeric").toString(), QStringLiteral("007"));
    // The dot after the call marks the note file; it is added to the displayed text only, and the
    // tooltip names the base call.
    EXPECT_EQ(cell(0, "call").toString(), QStringLiteral("K1ABC/P") + QChar(0x2219));
    EXPECT_EQ(cell(0, "call", Qt::ToolTipRole).toString(), QStringLiteral("Note file available for K1ABC"));
    EXPECT_EQ(cell(1, "call", Qt::ToolTipRole).toString(), QStringLiteral("3 QSOs with K2ABC"));
    EXPECT_FALSE(cell(1, "qsl_image", Qt::DecorationRole).value<QImage>().isNull());
    EXPECT_FALSE(cell(1, "no_such_column").isValid());
}

TEST_F(LogTableModelTest, BusyLogShowsBlankCellsThatDoNotEdit)
{
    records = {tableContact(QStringLiteral("K1ABC"))};
    SetUp();
    bool busy = true;
    // The check holds a reference to the local flag, so changing the flag is enough to blank the
    // cells or bring them back, without a new snapshot.
    model.setBusyCheck([&busy] { return busy; });
    EXPECT_FALSE(cell(0, "call").isValid());
    EXPECT_FALSE(cell(0, "call", Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    busy = false;
    EXPECT_EQ(cell(0, "call").toString(), QStringLiteral("K1ABC"));
}

// The host comes before the log, which takes its address. A panel made inside a test is gone
// before either of them.
class LogTablePanelTest : public ::testing::Test
{
protected:
    NullLogStoreHost host;
    QSODataSource log{&host};
};

// The snapshot the table shows stays as it was while the store's list
// changes; a header click sorts the shown list and keeps the selection.
TEST_F(LogTablePanelTest, ShowsThePublishedSnapshotAndHeaderSortKeepsTheSelection)
{
    LogTablePanel panel(log, std::make_shared<FakeLogTableDisplay>());
    const QSOList records = {tableContact(QStringLiteral("W1AA")), tableContact(QStringLiteral("K1BB")),
                             tableContact(QStringLiteral("N1CC"))};
    ASSERT_TRUE(log.replaceLog(records, LogIndexSets()));
    panel.reloadLogTable();
    const LogTableModel::Snapshot shown = panel.model()->snapshot();
    ASSERT_EQ(shown->size(), 3);
    // The store is emptied without a reload, so the table must go on showing its three rows from
    // the snapshot it holds.
    ASSERT_TRUE(log.replaceLog({}, LogIndexSets()));
    EXPECT_EQ(shown->size(), 3);
    EXPECT_EQ(panel.model()->rowCount(), 3);
    ASSERT_TRUE(log.replaceLog(records, LogIndexSets()));
    panel.reloadLogTable();

    panel.selectRows({0, 2}); // W1AA and N1CC
    const int callColumn = int(LogTableModel::columnIdentifiers().indexOf(QStringLiteral("call")));
    panel.sortByColumn(callColumn);
    // The sort queue is drained first, then the main queue, where the result is taken over. The
    // other way round, the main queue could be empty before the sort has handed anything to it.
    ASSERT_TRUE(panel.sortQueue()->drain(TestWait::limit));
    ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
    ASSERT_EQ(panel.model()->records().size(), 3);
    EXPECT_EQ(panel.model()->records().at(0)->call(), QStringLiteral("K1BB"));
    // The sort reorders the store's own list as well, not just the rows on the screen.
    EXPECT_EQ(log.getFullLogArrayPointer().at(0)->call(), QStringLiteral("K1BB"));
    // The order is now K1BB, N1CC, W1AA, so the selection made at rows 0 and 2 has moved with its
    // contacts to 2 and 1. Selected contacts come back in row order, N1CC first.
    EXPECT_EQ(panel.selectedRows(), (QList<qsizetype>{1, 2}));
    QStringList selected;
    for (const QSORecord &qso : panel.selectedQSOs())
        selected << qso->call();
    EXPECT_EQ(selected, (QStringList{QStringLiteral("N1CC"), QStringLiteral("W1AA")}));

    panel.sortByColumn(callColumn); // the second click turns the order round
    ASSERT_TRUE(panel.sortQueue()->drain(TestWait::limit));
    ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
    EXPECT_EQ(panel.model()->records().at(0)->call(), QStringLiteral("W1AA"));
    // Turned round, the order is W1AA, N1CC, K1BB, which puts the same two contacts at rows 0 and
    // 1.
    EXPECT_EQ(panel.selectedRows(), (QList<qsizetype>{0, 1}));
    EXPECT_TRUE(panel.table()->isColumnHidden(
        int(LogTableModel::columnIdentifiers().indexOf(QStringLiteral("qsl_image")))));
    EXPECT_FALSE(panel.table()->isColumnHidden(callColumn));
}

TEST_F(LogTablePanelTest, SearchResultIsPublishedAndClearingShowsTheLogAgain)
{
    LogTablePanel panel(log, std::make_shared<FakeLogTableDisplay>());
    ASSERT_TRUE(log.replaceLog({tableContact(QStringLiteral("W1AA")), tableContact(QStringLiteral("K1BB"))}, LogIndexSets()));
    // N1CC is not in the log itself, so a single row can only come from the search result.
    log.setFindArray({tableContact(QStringLiteral("N1CC"))});
    panel.reloadLogTable();
    ASSERT_EQ(panel.model()->rowCount(), 1);
    // Clearing the result is followed by another reload, which is when the panel takes up the
    // store's list again.
    log.clearFindArray();
    panel.reloadLogTable();
    EXPECT_EQ(panel.model()->rowCount(), 2);
}

// A date column as wide as a full date and time, in the log's font and in a
// larger one the operator chooses: no "2026-1…" until widened by hand.
TEST_F(LogTablePanelTest, DateColumnsAreWideEnoughForTheirDates)
{
    LogTablePanel panel(log, std::make_shared<FakeLogTableDisplay>());
    ASSERT_TRUE(log.replaceLog({tableContact(QStringLiteral("W1AA"))}, LogIndexSets()));
    panel.reloadLogTable();
    QFont large = panel.logFont();
    large.setPointSizeF(large.pointSizeF() * 2);
    for (const QFont &font : {panel.logFont(), large}) {
        // Set before the widths are read, as the columns have to follow the new font.
        panel.setLogFont(font);
        for (const char *identifier : {"qso_start", "qso_done"}) {
            const int column = int(LogTableModel::columnIdentifiers().indexOf(QLatin1String(identifier)));
            SCOPED_TRACE(std::string(identifier) + " at " + std::to_string(font.pointSizeF()));
            // Made anew in each round, so that it takes its state from the table after the font
            // was changed.
            QStyleOptionViewItem option;
            option.initFrom(panel.table());
            const QModelIndex cell = panel.model()->index(0, column);
            const int contents = panel.table()->itemDelegate()->sizeHint(option, cell).width();
            EXPECT_GE(panel.table()->columnWidth(column), contents) << cell.data().toString().toStdString();
            // Measured on the bare text and therefore strictly greater: a column exactly as wide
            // as its text would leave no room for the cell's margins.
            EXPECT_GT(panel.table()->columnWidth(column),
                      QFontMetrics(font).horizontalAdvance(QStringLiteral("2026-12-14 18:35:30")));
        }
    }
}

} // namespace
