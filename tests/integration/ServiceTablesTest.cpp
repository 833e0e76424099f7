/*
 * Checks a table model that lists service names until a peer is connected and then shows one row
 * for that peer. The model fetches its contents through a callback, so the test changes one state
 * struct, calls refresh and reads the cells again. At the end a view on the model gets a mouse
 * click, which must leave nothing selected.
 */
#include "integration/PeerServiceTableModel.h"

#include <QFont>
#include <QItemSelectionModel>
#include <QTableView>
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

QVariant cell(const QAbstractItemModel &model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role);
}

} // namespace

TEST(PeerServiceTable, ConnectedShowsOneBoldRowAndClicksNeverSelect)
{
    PeerServiceTableModel::State state;
    state.services = {QStringLiteral("Shack PC"), QStringLiteral("Laptop")};
    state.clientType = QStringLiteral("Vellumar on Shack PC");
    state.defaultTableTextColor = QColor(Qt::darkGreen);
    // The lambda holds a reference and returns a copy, so the state has to outlive the model.
    PeerServiceTableModel model([&state] { return state; });
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(cell(model, 1, 0).toString(), QStringLiteral("Laptop"));
    EXPECT_FALSE(cell(model, 0, 0, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(cell(model, 0, 0, Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));

    state.connected = true;
    model.refresh();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(cell(model, 0, 0).toString(), QStringLiteral("Vellumar on Shack PC"));
    const QFont font = cell(model, 0, 0, Qt::FontRole).value<QFont>();
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.pointSize(), 11);
    EXPECT_EQ(cell(model, 0, 0, Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);

    QTableView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    const QPointF at = view.visualRect(model.index(0, 0)).center();
    // Sent to the viewport, where an item view takes its mouse events; visualRect gives viewport
    // coordinates too.
    QMouseEvent press(QEvent::MouseButtonPress, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, {}, {});
    QApplication::sendEvent(view.viewport(), &release);
    EXPECT_FALSE(view.selectionModel()->hasSelection());
}
