/*
 * Builds the band-plan widgets and wires them to the controller, which holds the plan. Choices and
 * button presses go to the controller as calls; its signals come back to refill the pop-up, the
 * text field and the Save button, while the table follows through its model. The panel keeps no
 * plan state of its own: it asks for the selected row whenever it needs it.
 */
#include "bandplan/BandPlanPanel.h"

#include "bandplan/BandPlanController.h"
#include "bandplan/BandPlanTableModel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

BandPlanPanel::BandPlanPanel(BandPlanController *plan, QWidget *parent)
    : QWidget(parent)
    , m_plan(plan)
    , m_model(new BandPlanTableModel(plan, this))
    , m_popup(new QComboBox(this))
    , m_planText(new QLineEdit(this))
    , m_table(new QTableView(this))
    , m_add(new QPushButton(QStringLiteral("Add Sub-Band"), this))
    , m_delete(new QPushButton(QStringLiteral("Delete Sub-Band"), this))
    , m_save(new QPushButton(QStringLiteral("Save"), this))
{
    m_popup->setObjectName(QStringLiteral("bandPlanPopup"));
    m_planText->setReadOnly(true);
    m_table->setModel(m_model);
    m_table->setSortingEnabled(true);
    // Sorting runs through the model's sort() into the controller's sortBy(), so building a panel
    // already asks for the plan itself in ascending order of the first column.
    m_table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_add->setEnabled(false);
    m_delete->setEnabled(false);
    m_save->setEnabled(plan->saveEnabled());

    auto *top = new QHBoxLayout;
    top->addWidget(m_popup);
    top->addWidget(m_planText, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    showPopup();
    connect(plan, &BandPlanController::popupChanged, this, &BandPlanPanel::showPopup);
    connect(plan, &BandPlanController::planTextChanged, m_planText, &QLineEdit::setText);
    connect(plan, &BandPlanController::saveEnabledChanged, m_save, &QPushButton::setEnabled);
    connect(m_popup, &QComboBox::activated, this, &BandPlanPanel::popupActivated);
    // Must come after setModel(), which gives the view the selection model connected here.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BandPlanPanel::selectionChanged);
    // A model reset clears the selection without a selectionChanged signal, so without this
    // connection the two sub-band buttons would keep the state of a row no longer selected.
    connect(m_model, &QAbstractItemModel::modelReset, this, &BandPlanPanel::selectionChanged);
    // The row is looked up at the click, as sorting and edits may have moved it since the
    // connection was made.
    connect(m_add, &QPushButton::clicked, this, [this] { m_plan->addSubBandButtonPressed(selectedRow()); });
    connect(m_delete, &QPushButton::clicked, this, [this] { m_plan->deleteSubBandButtonPressed(selectedRow()); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_plan->saveBandPlanButtonPressed(); });
}

void BandPlanPanel::showPopup()
{
    // Clearing and refilling move the current index; listeners of the pop-up see none of these
    // steps.
    const QSignalBlocker blocker(m_popup);
    m_popup->clear();
    m_popup->addItems(m_plan->popupTitles());
    // A title missing from the list gives -1, which leaves the pop-up with nothing selected.
    m_popup->setCurrentIndex(m_popup->findText(m_plan->selectedTitle()));
}

void BandPlanPanel::popupActivated(int index)
{
    const QString title = m_popup->itemText(index);
    if (title != BandPlanController::customTitle()) {
        m_plan->bandPlanChanged(title);
        return;
    }
    QFileDialog dialog(window(), QStringLiteral("Open Custom Band Plan"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
    // The pop-up already shows "Custom" by now, so giving up the dialog has to be reported to the
    // controller too.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_plan->customBandPlanChosen(dialog.selectedFiles().first());
    else
        m_plan->customBandPlanCancelled();
}

int BandPlanPanel::selectedRow() const
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // Single selection leaves at most one row; -1 stands for none and is passed on to the
    // controller as it is.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void BandPlanPanel::selectionChanged()
{
    const int row = selectedRow();
    m_add->setEnabled(m_plan->canAddSubBand(row));
    m_delete->setEnabled(m_plan->canDeleteSubBand(row));
}
