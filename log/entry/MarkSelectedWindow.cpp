/*
 * Builds the window from the bulk edit's field table and turns its widgets back into a plain
 * choice record. The constructor makes one check box and one text field per BulkEditField and
 * keeps them in two arrays indexed by the field's number. A press on an edit button only emits
 * editRequested with that button's mode; the ticks and texts are fetched separately through
 * choice(). The window changes no log data itself.
 */
#include "log/entry/MarkSelectedWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

MarkSelectedWindow::MarkSelectedWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("markSelecetdWindow"));
    setWindowTitle(QStringLiteral("Change Selected Log Entries"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Two columns of pairs keep the window short.
    constexpr int rowsPerColumn = (bulkEditFieldCount + 1) / 2;
    // The index doubles as the enum value, so the BulkEditField values must run without gaps from
    // 0 to bulkEditFieldCount - 1.
    for (int index = 0; index < bulkEditFieldCount; ++index) {
        const auto field = BulkEditField(index);
        auto *box = new QCheckBox(BulkFieldEdit::fieldTitle(field), this);
        box->setObjectName(QLatin1String(BulkFieldEdit::checkBoxName(field)));
        auto *value = new QLineEdit(this);
        value->setObjectName(QLatin1String(BulkFieldEdit::valueFieldName(field)));
        if (field == BulkEditField::sig || field == BulkEditField::my_sig)
            value->setPlaceholderText(QStringLiteral("SIG:Info"));
        m_boxes[index] = box;
        m_values[index] = value;
        // The left pair of columns fills first, then the right one. With 7 fields rowsPerColumn is
        // 4, so index 5 lands in row 1 with its box in column 2 and its text in column 3.
        const int row = index % rowsPerColumn;
        const int column = (index / rowsPerColumn) * 2;
        grid->addWidget(box, row, column);
        grid->addWidget(value, row, column + 1);
    }
    layout->addLayout(grid);
    m_removeClubLog = new QCheckBox(QStringLiteral("Remove Club Log Upload Stamps from Comments"), this);
    m_removeClubLog->setObjectName(QStringLiteral("markRemoveClubLogFlag"));
    m_addBand = new QCheckBox(QStringLiteral("Fill in Band, Frequency, DXCC Entity and State"), this);
    m_addBand->setObjectName(QStringLiteral("addBandButton"));
    layout->addWidget(m_removeClubLog);
    layout->addWidget(m_addBand);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("markSelectedStatusText"));
    layout->addWidget(m_status);
    auto *buttons = new QHBoxLayout;
    const auto addButton = [this, buttons](const QString &title, const char *name, BulkEditMode mode) {
        auto *button = new QPushButton(title, this);
        button->setObjectName(QLatin1String(name));
        // The mode is captured by value because the connection outlives this call of addButton.
        connect(button, &QPushButton::clicked, this, [this, mode] { emit editRequested(mode); });
        buttons->addWidget(button);
        return button;
    };
    m_append = addButton(QStringLiteral("Append"), "markSelectedAppendButton", BulkEditMode::append);
    m_overwrite = addButton(QStringLiteral("Overwrite"), "markSelectedOverwriteButton", BulkEditMode::overwrite);
    m_remove = addButton(QStringLiteral("Remove"), "markSelectedRemoveButton", BulkEditMode::remove);
    layout->addLayout(buttons);
}

BulkEditChoice MarkSelectedWindow::choice() const
{
    BulkEditChoice choice;
    // Texts are copied as typed, also those beside an unticked box, so a reader of the choice has
    // to look at on[index] before using values[index].
    for (int index = 0; index < bulkEditFieldCount; ++index) {
        choice.on[index] = m_boxes[index]->isChecked();
        choice.values[index] = m_values[index]->text();
    }
    choice.removeClubLogStamps = m_removeClubLog->isChecked();
    choice.addBand = m_addBand->isChecked();
    return choice;
}

void MarkSelectedWindow::setStatusText(const QString &text)
{
    m_status->setText(text);
}

void MarkSelectedWindow::setEditButtonsEnabled(bool enabled)
{
    for (QPushButton *button : {m_append, m_overwrite, m_remove})
        button->setEnabled(enabled);
}

void MarkSelectedWindow::bringToFront()
{
    // show() alone does not lift a window that is already open behind others, so raising and
    // activating follow it.
    show();
    raise();
    activateWindow();
}
