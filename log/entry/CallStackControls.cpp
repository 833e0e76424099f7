/*
 * Shows the call stack's items in a combo box and passes the operator's choice and the button's
 * clicks back to the stack. Each itemsChanged signal makes showItems() rebuild the whole box in
 * the order of CallStack::items(), so a row of the box is also an index into that list. The bold
 * range of an item travels as two extra data roles, which the delegate reads when it paints the
 * open list.
 */
#include "log/entry/CallStackControls.h"

#include "log/entry/CallStack.h"
#include "log/entry/EntryPanelView.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

// Above Qt::UserRole itself, which QComboBox uses for an item's own user data.
constexpr int boldStartRole = Qt::UserRole + 1;
constexpr int boldLengthRole = Qt::UserRole + 2;

QFont entryFont(bool bold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(12);
    font.setBold(bold);
    return font;
}

// Draws an item's title in the 12-point system font with its bold part (the
// entry's frequency) in the bold system font of the same size.
class StackItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        const QString title = background.text;
        background.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : nullptr;
        // The text was cleared from this copy, so the style draws only the background and
        // selection. Without a widget there is no style, and the title is drawn on its own.
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        const qsizetype start = index.data(boldStartRole).toLongLong();
        const qsizetype length = index.data(boldLengthRole).toLongLong();
        // "K1ABC 14.025 0.0" with start 6 and length 6 splits into "K1ABC ", "14.025" and " 0.0".
        // A fixed title has 0 and 0, so all of it falls into the third part and stays in the
        // regular font.
        const QString parts[] = {title.left(start), title.mid(start, length), title.mid(start + length)};
        painter->save();
        painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                   : QPalette::Text));
        int x = option.rect.left() + 4;
        for (int part = 0; part < 3; ++part) {
            const QFont font = entryFont(part == 1 && length > 0);
            painter->setFont(font);
            const QRect rect(x, option.rect.top(), option.rect.right() - x, option.rect.height());
            painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, parts[part]);
            // Measured in the font just used, since bold text is wider and the next part would
            // otherwise overlap it.
            x += QFontMetrics(font).horizontalAdvance(parts[part]);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString title = index.data(Qt::DisplayRole).toString();
        // The whole title is measured in bold, which leaves room for the bold part, and 12 pixels
        // more cover the 4 pixel left margin used in paint().
        const int width = QFontMetrics(entryFont(true)).horizontalAdvance(title) + 12;
        return QSize(qMax(size.width(), width), qMax(size.height(), QFontMetrics(entryFont(true)).height() + 4));
    }
};

} // namespace

CallStackControls::CallStackControls(CallStack *stack, QWidget *parent)
    : QWidget(parent)
    , m_stack(stack)
    , m_popup(new QComboBox(this))
    , m_addButton(new QPushButton(QStringLiteral("Stack"), this))
{
    setObjectName(QStringLiteral("callStackControls"));
    m_popup->setObjectName(QStringLiteral("stackListPopup"));
    m_popup->setToolTip(QStringLiteral("Stations to come back to: choose one to tune to it and look it up"));
    m_popup->setItemDelegate(new StackItemDelegate(m_popup));
    // The delegate draws only the opened list; the closed box takes its font from here.
    m_popup->setFont(entryFont(false));
    m_popup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_addButton->setObjectName(QStringLiteral("addToStackButton"));
    m_addButton->setToolTip(QStringLiteral("Put the station of the entry panel on the stack"));
    EntryPanelView::applyCommandButtonLook(m_addButton, false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_addButton);
    layout->addWidget(m_popup);
    // The stack made its first items in its own constructor, before anything here could listen, so
    // they are fetched once directly.
    showItems();
    connect(m_stack, &CallStack::itemsChanged, this, &CallStackControls::showItems);
    connect(m_addButton, &QPushButton::clicked, m_stack, &CallStack::addToStack);
    // activated comes only from the operator's choice, so setting the index in code does not call
    // this again. The chosen index is a parameter and survives that reset.
    connect(m_popup, &QComboBox::activated, this, [this](int index) {
        // The pop-up is a pull-down: it shows its title again at once.
        m_popup->setCurrentIndex(0);
        m_stack->stackItemSelected(index);
    });
}

void CallStackControls::showItems()
{
    // Clearing and refilling moves the current index several times; the blocker keeps the box from
    // signalling these moves.
    const QSignalBlocker blocker(m_popup);
    m_popup->clear();
    for (const CallStack::Item &item : m_stack->items()) {
        m_popup->addItem(item.title);
        const int row = m_popup->count() - 1;
        m_popup->setItemData(row, qlonglong(item.boldStart), boldStartRole);
        m_popup->setItemData(row, qlonglong(item.boldLength), boldLengthRole);
    }
    // Row 0 exists after every rebuild, because the stack's list starts with its fixed title even
    // without entries.
    m_popup->setCurrentIndex(0);
}
