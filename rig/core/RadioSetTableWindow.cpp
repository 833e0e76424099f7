/*
 * Shows a table model in a window and turns the operator's double clicks and button presses into
 * signals carrying a row number; switching or clearing a set is left to whoever receives them.
 * Selection changes and model resets meet in one slot, which keeps the model's selected row and
 * the clear button in step with the table.
 */
#include "rig/core/RadioSetTableWindow.h"

#include "rig/core/RadioSetTableModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

RadioSetTableWindow::RadioSetTableWindow(RadioSetTableModel *model, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_model(model)
    , m_table(new QTableView(this))
    , m_remove(new QPushButton(tr("Clear Setting"), this))
{
    setObjectName(QStringLiteral("radioTableWindow"));
    setWindowTitle(tr("Radio Sets"));
    // The window owns the model from here on and deletes it with its other children.
    m_model->setParent(this);
    m_table->setObjectName(QStringLiteral("radioTableView"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The sets come in their stored order until a column is clicked.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the header's indicator, so the indicator must already be
    // at -1 or the sets would be reordered before any click.
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_remove->setObjectName(QStringLiteral("removeRadioSettingButton"));
    m_remove->setEnabled(false);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RadioSetTableWindow::selectionChanged);
    // A model reset drops the selection without a selectionChanged signal; unhandled, it would
    // leave the button enabled with no row selected.
    connect(m_model, &QAbstractItemModel::modelReset, this, &RadioSetTableWindow::selectionChanged);
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // The custom name is edited in place; a double click switches sets.
        emit rowDoubleClicked(index.row());
    });
    connect(m_remove, &QPushButton::clicked, this, [this] { emit removeClicked(selectedRow()); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(m_remove, 0, Qt::AlignRight);
    resize(900, 420);
}

int RadioSetTableWindow::selectedRow() const
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void RadioSetTableWindow::selectionChanged()
{
    const int row = selectedRow();
    m_model->setSelectedRow(row);
    m_remove->setEnabled(row >= 0 && row < m_model->rowCount());
}

bool RadioSetTableWindow::showAlert(const QString &message, const QString &text, bool confirm)
{
    if (m_alert)
        return m_alert(message, text, confirm);
    QMessageBox alert(confirm ? QMessageBox::Warning : QMessageBox::NoIcon, message, message, QMessageBox::NoButton,
                      this);
    alert.setInformativeText(text);
    QPushButton *ok = alert.addButton(tr("OK"), QMessageBox::AcceptRole);
    if (confirm)
        alert.addButton(tr("Cancel"), QMessageBox::RejectRole);
    alert.exec();
    // The buttons are compared because exec() returns an opaque value for buttons added by text;
    // Cancel or Escape gives false when confirming.
    return alert.clickedButton() == ok;
}

void RadioSetTableWindow::showActiveSettingAlert()
{
    showAlert(tr("Active Setting"), tr("You can't clear the current setting while it's active"), false);
}

bool RadioSetTableWindow::confirmClear()
{
    return showAlert(tr("Are you sure you want to clear this setting ?"), tr("This action can't be undone"), true);
}

void RadioSetTableWindow::forceLayout()
{
    const QRect frame = geometry();
    // Setting an unchanged geometry would do nothing, so a 900 by 420 window goes to 901 by 421
    // and back, its top left corner staying put.
    setGeometry(frame.adjusted(0, 0, 1, 1));
    setGeometry(frame);
}

QStringList RadioSetTableWindow::itemTitles(const QComboBox *popup)
{
    QStringList titles;
    for (int index = 0; popup && index < popup->count(); ++index)
        titles << popup->itemText(index);
    return titles;
}
