/*
 * Builds the tracker window and lays out its widgets, without deciding what any of them does. The
 * controls are handed out as a struct of pointers, which the controller uses to connect them and
 * to set their state. The table shows a model passed in from outside, and one of its columns is
 * drawn by a delegate that renders HTML. Beyond that the window only reports the selected rows and
 * switches its floating flag.
 */
#include "spots/views/WatchedCallsWindow.h"

#include "spots/views/WatchedCallTableModel.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Draws the spotted cell as its coloured text (the unworked band-and-mode
// pairs in red).
class SpottedCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A cell without HTML is drawn the standard way. Any other cell is drawn in two passes, first
    // the item's background and then the HTML on top of it, because the standard delegate would
    // show the text in one plain colour.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString html = index.data(WatchedCallTableModel::SpottedHtmlRole).toString();
        if (html.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // The text is emptied and the base class gets an invalid index, from which it can fetch no
        // text again. It therefore paints the cell with its selection state but writes nothing
        // under the HTML.
        background.text.clear();
        QStyledItemDelegate::paint(painter, background, QModelIndex());
        QTextDocument document;
        // A new document has its own default font, so the cell's font is set to match the other
        // columns.
        document.setDefaultFont(option.font);
        document.setDocumentMargin(2);
        document.setHtml(html);
        painter->save();
        // The document draws from its own origin, so the painter is moved to the cell's corner and
        // the clip is given in the moved coordinates. A cell of 120 by 24 at (300, 40) is clipped
        // to (0, 0, 120, 24). No text width is set, so a long line does not wrap and the clip
        // keeps it out of the next cell. save and restore keep both changes from the cells painted
        // later.
        painter->translate(option.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
        document.drawContents(painter);
        painter->restore();
    }
};

} // namespace

WatchedCallsWindow::WatchedCallsWindow(QAbstractItemModel *model, const QStringList &timeIntervalTitles,
                                       QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("DXpedition Tracker"));
    setObjectName(QStringLiteral("dxpeditionTrackerWindow"));
    Controls &c = m_controls;

    // The widgets are made without a parent. Adding the rows to the window's layout below makes
    // them its children, and they are deleted with it.
    c.trackCallTextField = new QLineEdit;
    c.trackCallTextField->setPlaceholderText(QStringLiteral("Call"));
    c.trackCallTextField->setToolTip(QStringLiteral("Call sign to watch for"));
    c.trackCallAddButton = new QPushButton(QStringLiteral("Add"));
    c.trackCallDeleteButton = new QPushButton;
    c.trackCallDeleteButton->setToolTip(QStringLiteral("Stop watching the selected calls"));
    // Nothing is selected yet; the controller enables the button once a row is.
    c.trackCallDeleteButton->setEnabled(false);
    c.trackCallTimePopup = new QComboBox;
    // The titles keep the order they were passed in, so an index in that list is also the pop-up's
    // index, which the controller relies on.
    c.trackCallTimePopup->addItems(timeIntervalTitles);
    c.trackCallTimePopup->setToolTip(QStringLiteral("Count QSOs made within this time"));
    c.trackCallAlarmCheckBox = new QCheckBox(QStringLiteral("Alarm"));
    c.trackCallAlarmCheckBox->setToolTip(
        QStringLiteral("Alarm when a watched call is spotted on a band and mode not yet worked"));
    c.trackFloatingButton = new QCheckBox(QStringLiteral("Floating"));
    c.trackFloatingButton->setToolTip(QStringLiteral("Keep this window above the other windows"));

    c.dxpeditionTrackerTable = new QTableView;
    // The view does not take ownership of the model, so the caller has to keep it alive while the
    // table uses it. This call also creates the selection model that selectedRows reads.
    c.dxpeditionTrackerTable->setModel(model);
    c.dxpeditionTrackerTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.dxpeditionTrackerTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With editing off, a double click is free to serve as the row's action.
    c.dxpeditionTrackerTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.dxpeditionTrackerTable->verticalHeader()->hide();
    c.dxpeditionTrackerTable->horizontalHeader()->setStretchLastSection(true);
    // The view does not own a column's delegate either, so the table is made its parent to delete
    // it.
    c.dxpeditionTrackerTable->setItemDelegateForColumn(WatchedCallTableModel::Spotted,
                                                       new SpottedCellDelegate(c.dxpeditionTrackerTable));

    auto *entryRow = new QHBoxLayout;
    entryRow->addWidget(c.trackCallTextField, 1);
    entryRow->addWidget(c.trackCallAddButton);
    entryRow->addWidget(c.trackCallDeleteButton);
    auto *optionsRow = new QHBoxLayout;
    optionsRow->addWidget(c.trackCallTimePopup);
    optionsRow->addWidget(c.trackCallAlarmCheckBox);
    optionsRow->addWidget(c.trackFloatingButton);
    optionsRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(entryRow);
    layout->addLayout(optionsRow);
    layout->addWidget(c.dxpeditionTrackerTable, 1);
    resize(640, 260);
}

QList<int> WatchedCallsWindow::selectedRows() const
{
    QList<int> rows;
    // A table without a model has no selection model, and the answer is then an empty list.
    if (const QItemSelectionModel *selection = m_controls.dxpeditionTrackerTable->selectionModel())
        for (const QModelIndex &index : selection->selectedRows())
            rows.append(index.row());
    // The selection model promises no order, since it follows how the rows were picked. Callers
    // use the first entry as the topmost row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void WatchedCallsWindow::setFloating(bool floating)
{
    // Returning early when the flag already matches spares an open window from being hidden and
    // shown again.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == floating)
        return;
    // Visibility is read before the flag changes, as it would read false afterwards. A hidden
    // window stays hidden, so the stored choice can be applied at start-up without opening it.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, floating);
    // Changing a window's flags hides it.
    if (shown)
        show();
}
