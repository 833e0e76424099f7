#pragma once

#include "records/QSOList.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class LogUndoStack;
class QSODataSource;

// A typed correction in a cell of the log table: the committed text is read
// as the field's type, applied to the contact and the contact written to the
// log file at once; the change is named by the call and the column's title on
// the application's undo history, whose Undo and Redo restore and re-apply
// it, writing the contact each time. The "sig" pairs and the three fields the
// table shows under other names are written without an undo step; a new call
// may clear and look up the contact's location again, which cannot be undone.
//
// The contact is changed under the log's lock, so a reader copying it on
// another queue never sees half an edit. A change that cannot be written is
// taken back and the operator is told; it leaves no undo step.
//
// Main thread only.
class LogCellEditor
{
public:
    // What an edit needs of the window and the program; one not given does
    // nothing (the call alert answers Cancel).
    struct Host
    {
        std::function<bool()> kmDistance;
        std::function<void()> beep;
        // After a call edit: true (OK) clears the location fields and looks
        // the contact up again; false (Cancel) changes only the call.
        std::function<bool(const QString &newCall)> confirmCallEdit;
        std::function<void()> reloadLogTable;
        // Clears the table's selection and selects the contact's row alone.
        std::function<void(const QSORecord &qso)> selectOnly;
        // Looks the contacts up again and fills them in (the callbook update).
        std::function<void(const QSOList &qsos)> updateSelectedQSOs;
        std::function<void(const QString &reason)> databaseChanged;
        std::function<void(const QString &text)> showStatusText;
    };

    // One cell edit as the undo history keeps it. It holds the contact
    // itself, so undo acts on it however the table was sorted or searched since.
    struct EditRecord
    {
        QSORecord qso;
        QString identifier;
        QVariant oldObject; // an invalid QDateTime for a date that was not set
        QVariant newObject;
        QString title;      // "<call> <column title>", the menu's action name
    };
    using Record = std::shared_ptr<const EditRecord>;

    enum class Result {
        Ignored,   // busy log, no such row, a column that cannot be edited
        Unchanged, // the value is the stored one: nothing written, nothing recorded
        Refused,   // unreadable text (beep) or the contact could not be had
        NotSaved,  // the write failed: the edit was taken back, the operator told
        Saved,
    };

    LogCellEditor(QSODataSource &log, Host host);

    // The application's undo history; without one, edits leave no undo step.
    void setUndoManager(LogUndoStack *undo) { m_undo = undo; }

    // The committed text of the cell at the row of the shown list; shownText
    // is what the cell showed (committing it unchanged changes nothing).
    Result setObjectValue(const QSOList &shown, qsizetype row, const QString &identifier, const QString &text,
                          const QString &shownText = QString());

    static bool editable(const QString &identifier);

    // Undo and redo of one edit: the field set back to the old (new) value
    // and the contact written, the opposite armed on the undo history.
    void registerUndo(const Record &record);
    void registerRedo(const Record &record);
    void editQSOUndo(const Record &record);
    void editQSORedo(const Record &record);
    // Writes the contact when a log is open (only memory changes while
    // none is); reloads the table when it was written.
    bool updateOneQSO(const QSORecord &qso, const QString &caller);

    // The field named by the column identifier, as a text, a number or a date.
    static QVariant fieldValue(const QSOObject &qso, const QString &identifier);

private:
    Result editSig(const QSORecord &qso, const QString &identifier, const QString &text);
    Result editOtherName(const QSORecord &qso, const QString &identifier, const QString &text);
    Result editCallWithLookup(const QSORecord &qso, const QString &newCall);
    Result applyAndRecord(const QSORecord &qso, const QString &identifier, const QVariant &oldValue,
                          const QVariant &newValue);
    // Sets the field under the log's lock; false when the lock is not had.
    bool applyUnderLock(const std::function<void()> &change);
    bool applyValue(QSOObject &qso, const QString &identifier, const QVariant &value);
    // Runs the undo or redo of the record: from -> to, arming the opposite.
    void runStep(const Record &record, bool undo);
    void tellNotSaved(const QString &what);
    void beep();

    QSODataSource &m_log;
    Host m_host;
    LogUndoStack *m_undo = nullptr;
    // The undo history may outlive the editor: its steps then do nothing.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
