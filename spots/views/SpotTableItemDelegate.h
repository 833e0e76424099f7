#pragma once

#include <QStyledItemDelegate>

// Paints the cells whose text carries colour runs (the worked bands, the
// QSL route, a decode's comments) run by run; every other cell as usual.
class SpotTableItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    // A picture (the flag) is scaled down to fit its cell whole, not cut to
    // the row's height.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
