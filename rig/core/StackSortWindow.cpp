/*
 * Builds the editor's window and wires it to the controller. Clicks and selection changes go to
 * the controller, which answers with signals that clear the table's selection and switch the
 * delete button. The window keeps no entries: the table shows the controller's model, so the
 * controller must outlive it.
 */
#include "rig/core/StackSortWindow.h"

#include "core/widgets/WindowHelpers.h"
#include "rig/core/StackSortController.h"
#include "rig/core/StackSortTableModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

StackSortWindow::StackSortWindow(StackSortController &controller, QWidget *parent)
    : QWidget(parent, Qt::Window), m_controller(controller)
{
    setObjectName(QStringLiteral("StackSortWindow"));
    setWindowTitle(QStringLiteral("Frequency Stack"));
    m_table = new QTableView(this);
    // This also creates the selection model that connectController listens to, so it has to come
    // first. Setting another model later would replace the selection model and lose that
    // connection.
    m_table->setModel(controller.model());
    // Whole rows are needed because selectedRows reports only rows selected across all columns.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setDragEnabled(true);
    m_table->setAcceptDrops(true);
    m_table->setDropIndicatorShown(true);
    m_table->setDragDropMode(QAbstractItemView::DragDrop);
    m_table->setDefaultDropAction(Qt::CopyAction);
    // Drops insert between rows instead of overwriting the cells under the pointer.
    m_table->setDragDropOverwriteMode(false);
    // Double click is left out as an edit trigger because it tunes to the entry.
    m_table->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_deleteButton = new QPushButton(QStringLiteral("Delete"), this);
    // Starts disabled because the controller's signal for an empty selection was sent before this
    // window existed.
    m_deleteButton->setEnabled(false);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_deleteButton);
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_okButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    resize(360, 320);
    connectController();
}

void StackSortWindow::connectController()
{
    StackSortController *controller = &m_controller;
    connect(m_okButton, &QPushButton::clicked, controller, &StackSortController::okButtonPressed);
    connect(m_cancelButton, &QPushButton::clicked, controller, &StackSortController::cancelButtonPressed);
    connect(m_deleteButton, &QPushButton::clicked, controller, &StackSortController::deleteButtonPressed);
    // The clicked index is not passed on; the controller works from the rows it last received
    // through the selection handler below.
    connect(m_table, &QTableView::doubleClicked, controller, &StackSortController::myDoubleClickAction);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        QList<int> rows;
        for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
            rows.append(index.row());
        m_controller.tableViewSelectionDidChange(rows);
    });
    // Clearing the table makes it report an empty selection back to the controller. That path
    // doesn't emit selectionCleared again, so the exchange ends there.
    connect(controller, &StackSortController::selectionCleared, m_table, &QTableView::clearSelection);
    connect(controller, &StackSortController::deleteButtonEnabledChanged, m_deleteButton, &QPushButton::setEnabled);
}

// The controller passes both values each time, even if only one changed. The image name is empty
// until setDeleteButtonImage has been called, and then dark alone picks the icon.
void StackSortWindow::applyAppearance(bool dark, const QString &deleteImageName)
{
    // Starting from the application's palette rather than the window's own is what undoes the dark
    // colours when dark is false.
    QPalette palette = QApplication::palette();
    if (dark) {
        palette.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
        palette.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
        palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        palette.setColor(QPalette::Text, QColor(0xE6, 0xE6, 0xE6));
        palette.setColor(QPalette::Button, QColor(0x46, 0x46, 0x46));
        palette.setColor(QPalette::ButtonText, QColor(0xE6, 0xE6, 0xE6));
    }
    setPalette(palette);
    // The image of the name asked for; any other name shows the appearance's own.
    const bool lightImage = deleteImageName.isEmpty() ? dark : deleteImageName == deleteButtonImageNameForAppearance(true);
    m_deleteButton->setIcon(deleteButtonImageForAppearance(lightImage));
}

void StackSortWindow::bringToFront()
{
    // Showing a window that is already visible doesn't lift it above others or give it the
    // keyboard, hence the two further calls.
    show();
    raise();
    activateWindow();
}
