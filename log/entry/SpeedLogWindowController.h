#pragma once

#include "records/QSOList.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <array>
#include <memory>

class LookupController;
class SpeedLogSettings;

// The text fields of the quick-entry window, in the window's order.
enum class SpeedLogField {
    speedCallSign,
    speedMHz,
    speedDXCC,
    speedMode,
    speedRSTS,
    speedRSTR,
    speedQSLSent,
    speedQSLReceived,
    speedFirstName,
    speedLastName,
    speedPower,
    speedState,
    speedSota,
    speedPota,
    speedGrid,
    speedComments,
};
inline constexpr int speedLogFieldCount = int(SpeedLogField::speedComments) + 1;

// The quick-entry window's logic (the Speed Log): contacts typed from paper
// or from memory without the entry panel's lookups, one Log press each. The
// date stays between contacts and across restarts. It holds the texts of its
// fields, the date of the picker (UTC) and its two check boxes; its window
// (SpeedLogWindow) shows them and reports the operator's edits. Owned by the
// entry panel, which creates it at the first opening. Main thread.
//
// The write runs on the panel's log queue, so the window never waits for a
// busy log; while one is under way a second Log press is refused.
class SpeedLogWindowController : public QObject
{
    Q_OBJECT

public:
    explicit SpeedLogWindowController(LookupController &panel, QObject *parent = nullptr);
    ~SpeedLogWindowController() override;

    // The window's name of a field (its object name).
    static QString fieldName(SpeedLogField field);

    // Takes the floating choice when it was ever stored.
    void awakeFromNib();
    // What the panel does at each opening: the date from the stored one (now
    // when absent or unreadable) and the upload box from its choice.
    void loadChoicesForOpening();
    // Each time the window is shown: the call field takes the focus.
    void startUp();

    QString text(SpeedLogField field) const { return m_texts[size_t(field)]; }
    // Sets a field as the program does; the window follows (fieldChanged).
    void setText(SpeedLogField field, const QString &text);
    // The operator typed into the field; nothing is sent back to the window.
    void operatorEdited(SpeedLogField field, const QString &text);
    // The end of editing of a field: the call, frequency, SOTA and POTA steps.
    void controlTextDidEndEditing(SpeedLogField field);
    void speedLogCallChaned();
    void speedLogMHzChaned();

    // The date picker's value (UTC, unrounded).
    QDateTime speedDatePicker() const { return m_date; }
    bool speedLogUploadButton() const { return m_upload; }
    bool floatingSpeedLogCB() const { return m_floating; }
    const QString &status() const { return m_status; }
    // A write is under way.
    bool logging() const { return m_logging; }
    SpeedLogSettings &settings() const { return *m_settings; }

    // The buttons and boxes of the window.
    void speedlogItButtonPressed();
    void speedLogClearButtonPressed();
    void speedLogNowButtonPressed();
    void speedLogDateChaned(const QDateTime &date);
    void speedLogUploadButtonChanged(bool on);
    void floatingSpeedLogCBChanged(bool on);

signals:
    void fieldChanged(SpeedLogField field, const QString &text);
    void datePickerChanged(const QDateTime &date);
    void statusChanged(const QString &text);
    void focusRequested(SpeedLogField field);
    // The upload or floating box changed from the program's side.
    void choicesChanged();
    void loggingChanged(bool logging);
    // A Log press has ended: written or not.
    void logFinished(bool written, const QSORecord &qso);

private:
    void setStatus(const QString &text);
    // Refuses a press that cannot log: the status, a beep and the focus.
    void refuse(const QString &message, SpeedLogField focus);
    QSORecord buildRecord() const;
    void addRecordOffMainThread(const QSORecord &qso, bool knownEntity);
    void finishLogging(bool written, const QSORecord &qso, bool knownEntity, bool logOpen, bool logBusy);
    void storeDate(const QDateTime &date);
    void addToComments(const QString &name);
    void sotaEdited();
    void potaEdited();
    qint32 dxccIdOfName(const QString &name) const;

    LookupController &m_panel;
    std::unique_ptr<SpeedLogSettings> m_settings;
    std::array<QString, speedLogFieldCount> m_texts;
    QDateTime m_date;
    bool m_upload = false;
    bool m_floating = false;
    bool m_logging = false;
    QString m_status;
    // Main-queue steps after a write check it, so none runs after the controller is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
