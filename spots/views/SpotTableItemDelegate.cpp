/*
 * Draws a cell in one of two ways, depending on whether the model answers ColouredTextRole.
 * Without an answer the standard delegate paints it; otherwise the style draws the cell without
 * its text, and the text goes on top in pieces of one colour. Both ways take their style option
 * from initStyleOption, which also fits the decoration to the cell.
 */
#include "spots/views/SpotTableItemDelegate.h"

#include "records/ColouredText.h"
#include "spots/views/SpotTableModel.h"

#include <QApplication>
#include <QPainter>

void SpotTableItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->features & QStyleOptionViewItem::HasDecoration))
        return;
    // A 60 x 20 cell leaves 56 x 18 for the picture. One that already fits keeps its size, and a
    // cell too small to leave a valid size is skipped.
    const QSize room = option->rect.size() - QSize(4, 2);
    if (room.isValid() && (option->decorationSize.width() > room.width() || option->decorationSize.height() > room.height()))
        option->decorationSize = option->decorationSize.scaled(room, Qt::KeepAspectRatio);
}

void SpotTableItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const QVariant runs = index.data(SpotTableModel::ColouredTextRole);
    if (!runs.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const ColouredText text = runs.value<ColouredText>();
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    painter->save();
    painter->setFont(background.font);
    const QRect area = option.rect.adjusted(3, 0, -3, 0);
    int x = area.left();
    // Each character takes the colour of the last run over it.
    for (qsizetype at = 0; at < text.text.size();) {
        QColor colour = background.palette.color(QPalette::Text);
        // The piece ends at the nearest run start or run end after its first character, so its
        // colour cannot change inside it and the loop always advances. Runs of three characters at
        // 0 and 5 in an eight-character text give pieces 0-3, 3-5 and 5-8, the middle one in the
        // palette's text colour.
        qsizetype end = text.text.size();
        for (const ColouredText::Run &run : text.runs) {
            if (at >= run.start && at < run.start + run.length)
                colour = QColor::fromRgba(run.colour);
            if (run.start > at && run.start < end)
                end = run.start;
            if (run.start + run.length > at && run.start + run.length < end)
                end = run.start + run.length;
        }
        const QString piece = text.text.mid(at, end - at);
        painter->setPen(colour);
        painter->drawText(QRect(x, area.top(), area.right() - x, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          piece);
        x += painter->fontMetrics().horizontalAdvance(piece);
        at = end;
    }
    painter->restore();
}
