/*
 * Runs a column's values through one formatter in both directions: to text for display and for
 * filling the editor, and back to a value when the edit is committed. The editor's validator has a
 * formatter of its own, which is set up when the editor is created.
 */
#include "core/widgets/QBMegahertzItemDelegate.h"

#include "core/widgets/QBMegahertzValidator.h"

#include <QLineEdit>

QBMegahertzItemDelegate::QBMegahertzItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QString QBMegahertzItemDelegate::displayText(const QVariant &value, const QLocale &) const
{
    // A value the formatter cannot express shows as an empty cell.
    return m_formatter.stringForObjectValue(value).value_or(QString());
}

QWidget *QBMegahertzItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                               const QModelIndex &) const
{
    // The line edit belongs to the view's parent widget and the validator to the line edit, so
    // both go when the editor is destroyed.
    auto *editor = new QLineEdit(parent);
    auto *validator = new QBMegahertzValidator(editor);
    // Copied once, so a later change to the delegate's setting does not reach an editor that is
    // already open.
    validator->formatter().setShowHz(m_formatter.showHz());
    editor->setValidator(validator);
    return editor;
}

void QBMegahertzItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *lineEdit = qobject_cast<QLineEdit *>(editor))
        lineEdit->setText(m_formatter.stringForObjectValue(index.data(Qt::EditRole)).value_or(QString()));
}

void QBMegahertzItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                           const QModelIndex &index) const
{
    auto *lineEdit = qobject_cast<QLineEdit *>(editor);
    if (!lineEdit)
        return;
    QVariant value;
    if (m_formatter.getObjectValue(&value, lineEdit->text(), nullptr))
        model->setData(index, value, Qt::EditRole);
}
