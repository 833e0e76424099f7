#pragma once

#include "core/QBMegahertzFormatter.h"

#include <QStyledItemDelegate>

// Shows a frequency column's MHz values as dotted groups and edits them in a
// line edit that takes only digits and dots; an edit the formatter cannot read
// leaves the model's value as it was.
class QBMegahertzItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit QBMegahertzItemDelegate(QObject *parent = nullptr);

    QBMegahertzFormatter &formatter() { return m_formatter; }

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QBMegahertzFormatter m_formatter;
};
