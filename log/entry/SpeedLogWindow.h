#pragma once

#include "log/entry/SpeedLogWindowController.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The quick-entry window (the Speed Log): the call, frequency, UTC date and
// time (24-hour) and the other fields of a contact, the Log, Clear and Now
// buttons and the upload and floating boxes. It shows its controller's
// texts and reports the operator's edits; Return logs. Closing only hides it
// (closed tells the entry panel, whose menu item comes back).
class SpeedLogWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SpeedLogWindow(SpeedLogWindowController *controller, QWidget *parent = nullptr);
    ~SpeedLogWindow() override;

    QLineEdit *lineEdit(SpeedLogField field) const { return m_fields[size_t(field)]; }
    QDateTimeEdit *speedDatePicker() const { return m_datePicker; }
    QPushButton *speedLogQSOButton() const { return m_logButton; }
    QPushButton *speedLogClearButton() const { return m_clearButton; }
    QPushButton *speedLogNowButton() const { return m_nowButton; }
    QCheckBox *speedLogUploadButton() const { return m_uploadButton; }
    QCheckBox *floatingSpeedLogCB() const { return m_floatingButton; }
    QLabel *speedStatus() const { return m_status; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildFields();
    void showChoices();
    void setFloating(bool on);
    void focusField(SpeedLogField field);

    SpeedLogWindowController *m_controller;
    std::array<QLineEdit *, speedLogFieldCount> m_fields{};
    QDateTimeEdit *m_datePicker;
    QPushButton *m_logButton;
    QPushButton *m_clearButton;
    QPushButton *m_nowButton;
    QCheckBox *m_uploadButton;
    QCheckBox *m_floatingButton;
    QLabel *m_status;
};
