/*
 * Builds the quick-entry form and ties its widgets to the controller, which holds the texts, the
 * date and the choices. Edits and clicks go to the controller's methods; its signals come back and
 * update the fields, the date picker, the status line and the boxes. Where an update from the
 * controller would set off a widget's own change signal, that signal is blocked or not listened
 * to, so the two sides do not answer each other in a loop. The controller must exist before the
 * window and outlive it.
 */
#include "log/entry/SpeedLogWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using SpeedField = SpeedLogField;

namespace {

struct SpeedLogFieldLabel
{
    SpeedField field;
    const char *label;
};

// The order here is the order of the form's rows. A field without an entry would still be created
// by buildFields, but would get no row and no label.
constexpr SpeedLogFieldLabel speedLogLabels[] = {
    {SpeedField::speedCallSign, "Call"},        {SpeedField::speedMHz, "MHz"},
    {SpeedField::speedDXCC, "Entity"},          {SpeedField::speedMode, "Mode"},
    {SpeedField::speedRSTS, "RST sent"},        {SpeedField::speedRSTR, "RST received"},
    {SpeedField::speedQSLSent, "QSL sent"},     {SpeedField::speedQSLReceived, "QSL received"},
    {SpeedField::speedFirstName, "First name"}, {SpeedField::speedLastName, "Last name"},
    {SpeedField::speedPower, "Power (W)"},      {SpeedField::speedState, "State"},
    {SpeedField::speedSota, "SOTA"},            {SpeedField::speedPota, "POTA"},
    {SpeedField::speedGrid, "Grid"},            {SpeedField::speedComments, "Comments"},
};

} // namespace

SpeedLogWindow::SpeedLogWindow(SpeedLogWindowController *controller, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_controller(controller)
    , m_datePicker(new QDateTimeEdit(this))
    , m_logButton(new QPushButton(QStringLiteral("Log"), this))
    , m_clearButton(new QPushButton(QStringLiteral("Clear"), this))
    , m_nowButton(new QPushButton(QStringLiteral("Now"), this))
    , m_uploadButton(new QCheckBox(QStringLiteral("Upload and after-log actions"), this))
    , m_floatingButton(new QCheckBox(QStringLiteral("Keep in front"), this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("speedLogWindow"));
    setWindowTitle(QStringLiteral("Speed Log"));
    m_datePicker->setObjectName(QStringLiteral("speedDatePicker"));
    m_logButton->setObjectName(QStringLiteral("speedLogQSOButton"));
    m_clearButton->setObjectName(QStringLiteral("speedLogClearButton"));
    m_nowButton->setObjectName(QStringLiteral("speedLogNowButton"));
    m_uploadButton->setObjectName(QStringLiteral("speedLogUploadButton"));
    m_floatingButton->setObjectName(QStringLiteral("floatingSpeedLogCB"));
    m_status->setObjectName(QStringLiteral("speedStatus"));
    // Qt's default-button handling belongs to QDialog, and this is a plain QWidget, so Return
    // outside the fields is handled in keyPressEvent. With autoDefault a focused Log button takes
    // Return itself.
    m_logButton->setDefault(true);
    m_logButton->setAutoDefault(true);

    // The date and time of the contact, 24-hour UTC.
    m_datePicker->setTimeSpec(Qt::UTC);
    m_datePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_datePicker->setCalendarPopup(true);
    // The first date is set before the picker is connected below, so it is not stored as if the
    // operator had chosen it.
    m_datePicker->setDateTime(controller->speedDatePicker());

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Date (UTC)"), m_datePicker);
    // The line edits must exist before the loop below places them: until then lineEdit() answers
    // null.
    buildFields();
    for (const SpeedLogFieldLabel &label : speedLogLabels)
        form->addRow(QString::fromLatin1(label.label), lineEdit(label.field));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_nowButton);
    buttons->addWidget(m_clearButton);
    buttons->addStretch(1);
    buttons->addWidget(m_logButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_uploadButton);
    layout->addWidget(m_floatingButton);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    showChoices();

    connect(m_logButton, &QPushButton::clicked, controller, &SpeedLogWindowController::speedlogItButtonPressed);
    connect(m_clearButton, &QPushButton::clicked, controller, &SpeedLogWindowController::speedLogClearButtonPressed);
    connect(m_nowButton, &QPushButton::clicked, controller, &SpeedLogWindowController::speedLogNowButtonPressed);
    connect(m_datePicker, &QDateTimeEdit::dateTimeChanged, controller, &SpeedLogWindowController::speedLogDateChaned);
    connect(m_uploadButton, &QCheckBox::toggled, controller, &SpeedLogWindowController::speedLogUploadButtonChanged);
    connect(m_floatingButton, &QCheckBox::toggled, controller, &SpeedLogWindowController::floatingSpeedLogCBChanged);
    connect(controller, &SpeedLogWindowController::fieldChanged, this, [this](SpeedField field, const QString &text) {
        QLineEdit *edit = lineEdit(field);
        // setText moves the cursor to the end and drops the undo history, so a field that already
        // shows the text is left alone.
        if (edit->text() != text)
            edit->setText(text);
    });
    connect(controller, &SpeedLogWindowController::datePickerChanged, this, [this](const QDateTime &date) {
        // Without the blocker, setting the picker would call speedLogDateChaned, which stores the
        // date. Opening the window with no saved date would then save the current time although
        // the operator chose nothing.
        const QSignalBlocker blocker(m_datePicker);
        m_datePicker->setDateTime(date);
    });
    connect(controller, &SpeedLogWindowController::statusChanged, m_status, &QLabel::setText);
    connect(controller, &SpeedLogWindowController::focusRequested, this, &SpeedLogWindow::focusField);
    connect(controller, &SpeedLogWindowController::choicesChanged, this, &SpeedLogWindow::showChoices);
    // The button is only one way to log. Return calls the controller directly, so the controller
    // also checks for itself whether a contact is still being written.
    connect(controller, &SpeedLogWindowController::loggingChanged, m_logButton,
            [button = m_logButton](bool logging) { button->setEnabled(!logging); });
}

// The controller is used here, so it must still be alive when the window is destroyed.
SpeedLogWindow::~SpeedLogWindow()
{
    // The fields' last focus-out reaches the controller, whose answers must
    // not come back to a window half gone.
    disconnect(m_controller, nullptr, this, nullptr);
    for (QLineEdit *edit : m_fields)
        edit->blockSignals(true);
}

void SpeedLogWindow::buildFields()
{
    for (int index = 0; index < speedLogFieldCount; ++index) {
        // The loop number serves as both the field and its place in m_fields, so the enum's values
        // must run from 0 to speedLogFieldCount - 1 without gaps.
        const auto field = SpeedField(index);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(SpeedLogWindowController::fieldName(field));
        // Texts the controller already holds appear in the new window.
        edit->setText(m_controller->text(field));
        m_fields[size_t(index)] = edit;
        // The field is the context: its focus-out while the window is being
        // destroyed still reaches only the controller.
        SpeedLogWindowController *controller = m_controller;
        // textEdited reports only the operator's typing, not setText, so a text set by the
        // controller is not sent back to it.
        connect(edit, &QLineEdit::textEdited, edit,
                [controller, field](const QString &text) { controller->operatorEdited(field, text); });
        connect(edit, &QLineEdit::editingFinished, edit,
                [controller, field] { controller->controlTextDidEndEditing(field); });
        // Return in a field ends its edit first, so a call or frequency
        // typed last is completed before it is logged.
        connect(edit, &QLineEdit::returnPressed, edit, [controller, field] {
            // Qt emits returnPressed before editingFinished, so the completion has to be called
            // here for the record to include it. It runs again when editingFinished follows.
            controller->controlTextDidEndEditing(field);
            controller->speedlogItButtonPressed();
        });
    }
}

void SpeedLogWindow::showChoices()
{
    // An unblocked setChecked would call the controller's change methods, which write the settings
    // again and, for the floating box, emit choicesChanged and so lead back here.
    const QSignalBlocker uploadBlocker(m_uploadButton);
    const QSignalBlocker floatingBlocker(m_floatingButton);
    m_uploadButton->setChecked(m_controller->speedLogUploadButton());
    m_floatingButton->setChecked(m_controller->floatingSpeedLogCB());
    // A click on the floating box takes effect on this line: the controller notes the choice,
    // emits choicesChanged, and this method applies the window flag.
    setFloating(m_controller->floatingSpeedLogCB());
}

void SpeedLogWindow::setFloating(bool on)
{
    // choicesChanged also arrives when the floating choice is the same as before; returning here
    // spares a visible window from being hidden and shown again.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    // Visibility must be read before the flag is set, because setting it hides the window.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a flag hides the window; it comes back where it was.
    if (shown)
        show();
}

void SpeedLogWindow::focusField(SpeedLogField field)
{
    QLineEdit *edit = lineEdit(field);
    edit->setFocus(Qt::OtherFocusReason);
    // With the whole text selected, the operator's next typing replaces the refused value.
    edit->selectAll();
}

void SpeedLogWindow::closeEvent(QCloseEvent *event)
{
    // Closing only hides the window; the entry panel keeps it for the run.
    QWidget::closeEvent(event);
    // closed is emitted only for a close that really takes place.
    if (event->isAccepted())
        emit closed();
}

void SpeedLogWindow::keyPressEvent(QKeyEvent *event)
{
    // Return outside the text fields (on the date, a box) logs too: the Log
    // button is the window's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Both the main Return key and the keypad's Enter come here. The event goes no further,
        // while other keys get the base class's handling.
        m_controller->speedlogItButtonPressed();
        return;
    }
    QWidget::keyPressEvent(event);
}
