/*
 * Carries text typed into a log table cell over to the contact. setObjectValue parses it by the
 * column's kind, compares it with the old value, sets the field in memory under the log's lock and
 * then writes the contact to disk; a failed write takes the change back and warns the user. Plain
 * column edits also register an undo step, which sets and writes the same way and registers its
 * opposite. Sig pairs, columns with another field name and calls sent for a new lookup are saved
 * without such a step. The host's hooks are optional and tested before use.
 */
#include "log/window/LogCellEditor.h"

#include "log/window/LogTableModel.h"
#include "core/CallSign.h"
#include "core/LenientNumber.h"
#include "core/TextSplitting.h"
#include "core/UserAlert.h"
#include "log/store/LogUndoStack.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"
#include "platform/NamedLock.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

namespace {

using TextField = QSOObject::TextField;

constexpr double kilometresPerMile = 1.609344;
const QChar noteMarker(0x2219);

enum class Kind { Text, Double, Int, Date };

// Getter and setter of one numeric column. The tables below drive kindOf, fieldValue and
// applyValue together, so a column added to one of them becomes editable, readable and writable at
// once; its name must not also stand in a table that kindOf asks earlier, or the earlier kind
// wins.
struct NumberField
{
    double (QSOObject::*get)() const;
    void (QSOObject::*set)(double);
};

struct IntField
{
    qint32 (QSOObject::*get)() const;
    void (QSOObject::*set)(qint32);
};

const QHash<QString, NumberField> &numberFields()
{
    static const QHash<QString, NumberField> fields = {
        {QStringLiteral("rx_frequency"), {&QSOObject::rx_frequency, &QSOObject::setRx_frequency}},
        {QStringLiteral("tx_frequency"), {&QSOObject::tx_frequency, &QSOObject::setTx_frequency}},
        {QStringLiteral("power"), {&QSOObject::power, &QSOObject::setPower}},
        {QStringLiteral("latitude"), {&QSOObject::latitude, &QSOObject::setLatitude}},
        {QStringLiteral("longitude"), {&QSOObject::longitude, &QSOObject::setLongitude}},
        {QStringLiteral("azimuth"), {&QSOObject::azimuth, &QSOObject::setAzimuth}},
        {QStringLiteral("elevation"), {&QSOObject::elevation, &QSOObject::setElevation}},
        {QStringLiteral("distance"), {&QSOObject::distance, &QSOObject::setDistance}},
    };
    return fields;
}

const QHash<QString, IntField> &intFields()
{
    static const QHash<QString, IntField> fields = {
        {QStringLiteral("dxcc_id"), {&QSOObject::dxcc_id, &QSOObject::setDxcc_id}},
        {QStringLiteral("srx_numeric"), {&QSOObject::srx_numeric, &QSOObject::setSrx_numeric}},
        {QStringLiteral("stx_numeric"), {&QSOObject::stx_numeric, &QSOObject::setStx_numeric}},
    };
    return fields;
}

// The logged text fields by name.
const QHash<QString, TextField> &textFields()
{
    // Built on first use from the contact class's own names, so the loop relies on the enum values
    // of the logged text fields running from 0 to loggedTextFieldCount - 1.
    static const QHash<QString, TextField> fields = [] {
        QHash<QString, TextField> byName;
        for (int index = 0; index < QSOObject::loggedTextFieldCount; ++index)
            byName.insert(QSOObject::textFieldName(TextField(index)), TextField(index));
        return byName;
    }();
    return fields;
}

// The columns that show a field under another name.
const QHash<QString, TextField> &otherNames()
{
    // fieldValue and setObjectValue look here before asking kindOf, so these names lead to the
    // extra fields. applyValue doesn't look here, which is why their edits go through
    // editOtherName.
    static const QHash<QString, TextField> fields = {
        {QStringLiteral("my_county"), TextField::ext_val_1},
        {QStringLiteral("my_state"), TextField::ext_val_2},
        {QStringLiteral("postal_state"), TextField::ext_val_3},
    };
    return fields;
}

std::optional<Kind> kindOf(const QString &identifier)
{
    if (identifier == QLatin1String("qso_start") || identifier == QLatin1String("qso_done"))
        return Kind::Date;
    if (numberFields().contains(identifier))
        return Kind::Double;
    if (intFields().contains(identifier))
        return Kind::Int;
    if (textFields().contains(identifier))
        return Kind::Text;
    return std::nullopt;
}

// "yyyy-MM-dd HH:mm:ss" in UTC, nothing else.
QDateTime parseTableDate(const QString &text)
{
    // Empty parts are skipped, so extra spaces between date and time do no harm. "2024-03-05
    // 14:30:00" passes; "2024-03-05 14:30" fails for want of seconds, and "2024-02-30 14:30:00"
    // because there is no such day.
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return {};
    const QDate date = QDate::fromString(parts.at(0), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(parts.at(1), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // The type of the first value picks the comparison. Dates compare as moments in time, and two
    // invalid ones count as equal, while a date typed into an unset cell is a change.
    if (a.metaType().id() == QMetaType::QDateTime) {
        const QDateTime left = a.toDateTime();
        const QDateTime right = b.toDateTime();
        return left.isValid() == right.isValid() && (!left.isValid() || left == right);
    }
    if (a.metaType().id() == QMetaType::QString)
        return a.toString() == b.toString();
    return a == b;
}

} // namespace

LogCellEditor::LogCellEditor(QSODataSource &log, Host host)
    : m_log(log)
    , m_host(std::move(host))
{
}

bool LogCellEditor::editable(const QString &identifier)
{
    return identifier == QLatin1String("sig") || identifier == QLatin1String("my_sig")
           || otherNames().contains(identifier) || kindOf(identifier).has_value();
}

// The QVariant's type follows the column's kind: QDateTime, double, qint32 or QString. sameValue
// and applyValue count on it; an unknown name gives an invalid QVariant.
QVariant LogCellEditor::fieldValue(const QSOObject &qso, const QString &identifier)
{
    if (const auto other = otherNames().constFind(identifier); other != otherNames().cend())
        return qso.text(other.value());
    const std::optional<Kind> kind = kindOf(identifier);
    if (!kind)
        return {};
    switch (*kind) {
    case Kind::Date:
        return identifier == QLatin1String("qso_start") ? qso.qso_start() : qso.qso_done();
    case Kind::Double:
        return (qso.*numberFields().value(identifier).get)();
    case Kind::Int:
        return (qso.*intFields().value(identifier).get)();
    case Kind::Text:
        return qso.text(textFields().value(identifier));
    }
    return {};
}

// Sets the field without locking, so callers wrap it in applyUnderLock. The value must already
// have the column's type, because the conversions here would turn an unfit one into 0 or an
// invalid date unnoticed.
bool LogCellEditor::applyValue(QSOObject &qso, const QString &identifier, const QVariant &value)
{
    const std::optional<Kind> kind = kindOf(identifier);
    if (!kind)
        return false;
    switch (*kind) {
    case Kind::Date:
        if (identifier == QLatin1String("qso_start"))
            qso.setQso_start(value.toDateTime());
        else
            qso.setQso_done(value.toDateTime());
        return true;
    case Kind::Double:
        (qso.*numberFields().value(identifier).set)(value.toDouble());
        return true;
    case Kind::Int:
        (qso.*intFields().value(identifier).set)(value.toInt());
        return true;
    case Kind::Text:
        qso.setText(textFields().value(identifier), value.toString());
        return true;
    }
    return false;
}

// Runs the change only while holding the log's array lock. When the lock isn't had by the
// deadline, the change isn't run and false comes back, so the contact is untouched.
bool LogCellEditor::applyUnderLock(const std::function<void()> &change)
{
    NamedLockGuard lock(m_log.qso_array_lock(), "setObjectValue", m_log.lockDeadline());
    if (!lock) {
        debugLog(QStringLiteral("setObjectValue:timed out waiting for _qso_array_lock"));
        return false;
    }
    change();
    return true;
}

void LogCellEditor::beep()
{
    if (m_host.beep)
        m_host.beep();
}

void LogCellEditor::tellNotSaved(const QString &what)
{
    UserAlertPresenter::presentWarning(
        QStringLiteral("QSO not saved"),
        QStringLiteral("%1 could not be written to the log file, so the change was taken back.").arg(what),
        QStringLiteral("setObjectValue"));
}

LogCellEditor::Result LogCellEditor::setObjectValue(const QSOList &shown, qsizetype row, const QString &identifier,
                                                    const QString &text, const QString &shownText)
{
    if (m_log.dataBaseBusy() || shown.isEmpty() || row < 0 || row >= shown.size() || !editable(identifier))
        return Result::Ignored;
    const QSORecord qso = shown.at(row);
    if (!qso)
        return Result::Ignored;
    // Leaving a cell as it was must not count as an edit, because parsing the shown text can lose
    // digits: if 100 km were shown as 62.1 miles, it would come back as 99.9. A null shownText
    // skips this test.
    if (!shownText.isNull() && text == shownText)
        return Result::Unchanged;
    if (identifier == QLatin1String("sig") || identifier == QLatin1String("my_sig"))
        return editSig(qso, identifier, text);
    if (otherNames().contains(identifier))
        return editOtherName(qso, identifier, text);

    // kindOf must have a value here: editable let the name through, and the sig and other names
    // have already returned.
    const Kind kind = *kindOf(identifier);
    QVariant oldValue = fieldValue(*qso, identifier);
    QVariant newValue;
    switch (kind) {
    case Kind::Date: {
        const QDateTime date = parseTableDate(text);
        if (!date.isValid()) {
            beep();
            if (m_host.showStatusText)
                m_host.showStatusText(
                    QStringLiteral("\"%1\" is not a date and time as yyyy-MM-dd HH:mm:ss, the QSO is unchanged")
                        .arg(text.left(40)));
            return Result::Refused;
        }
        newValue = date;
        break;
    }
    case Kind::Double: {
        double number = LenientNumber::leadingNumber(text);
        // The field holds kilometres. With a table in miles the typed number is converted and
        // rounded to one decimal, the text round trip doing the rounding: 100 becomes 160.9344 and
        // is stored as 160.9. Without the kmDistance hook the number is taken as kilometres.
        if (identifier == QLatin1String("distance") && m_host.kmDistance && !m_host.kmDistance())
            number = QString::asprintf("%0.1f", number * kilometresPerMile).toDouble();
        newValue = number;
        break;
    }
    case Kind::Int:
        newValue = LenientNumber::leadingWholeNumber(text);
        break;
    case Kind::Text:
        if (identifier == QLatin1String("call")) {
            // The marker isn't part of the call, so it is taken off both sides; otherwise its
            // presence alone would look like an edit.
            oldValue = oldValue.toString().remove(noteMarker);
            newValue = QString(text).remove(noteMarker);
        } else {
            newValue = text;
        }
        break;
    }
    if (sameValue(oldValue, newValue))
        return Result::Unchanged;

    if (identifier == QLatin1String("call")) {
        const QString newCall = CallSign::cleanUpCall(newValue.toString());
        debugLog(QStringLiteral("startQSODataSource:qso call has been edited from:[%1] to:[%2]")
                     .arg(oldValue.toString(), newCall));
        if (newCall == oldValue.toString())
            return Result::Unchanged;
        // A yes takes the path that clears the location fields and has no undo. A no, or no hook
        // at all, still changes the call, but as a plain edit that can be undone.
        if (m_host.confirmCallEdit && m_host.confirmCallEdit(newCall))
            return editCallWithLookup(qso, newCall);
        newValue = newCall;
    }
    const Result result = applyAndRecord(qso, identifier, oldValue, newValue);
    if (result == Result::Saved && identifier == QLatin1String("qsl_received")) {
        debugLog(QStringLiteral("setObjectValue:[%1] old:[%2] new:[%3] databaseChanged")
                     .arg(identifier, oldValue.toString(), newValue.toString()));
        if (m_host.databaseChanged)
            m_host.databaseChanged(QStringLiteral("deleteDBRecordThread"));
    }
    return result;
}

LogCellEditor::Result LogCellEditor::applyAndRecord(const QSORecord &qso, const QString &identifier,
                                                    const QVariant &oldValue, const QVariant &newValue)
{
    // Named before the change: a call edit is named by the call it undoes to.
    const QString columnTitle = LogTableModel::columnTitle(identifier);
    const QString title = QStringLiteral("%1 %2").arg(qso->call(), columnTitle.isEmpty() ? identifier : columnTitle);
    // The contact is changed first because the write takes its values from it. On a timed-out lock
    // nothing has changed, so there is nothing to take back.
    if (!applyUnderLock([&] { applyValue(*qso, identifier, newValue); })) {
        beep();
        return Result::Refused;
    }
    if (!updateOneQSO(qso, QStringLiteral("tableView:setObjectValue"))) {
        // The contact must not keep a value the file doesn't have, so the old one is set again
        // before the table is reloaded.
        applyUnderLock([&] { applyValue(*qso, identifier, oldValue); });
        tellNotSaved(title);
        if (m_host.reloadLogTable)
            m_host.reloadLogTable();
        return Result::NotSaved;
    }
    registerUndo(std::make_shared<const EditRecord>(EditRecord{qso, identifier, oldValue, newValue, title}));
    return Result::Saved;
}

LogCellEditor::Result LogCellEditor::editSig(const QSORecord &qso, const QString &identifier, const QString &text)
{
    const bool mine = identifier == QLatin1String("my_sig");
    const TextField nameField = mine ? TextField::my_sig : TextField::sig;
    const TextField infoField = mine ? TextField::my_sig_info : TextField::sig_info;
    // One cell holds two fields as name:info. "AB:12" gives the name AB and the info 12; text that
    // doesn't split into two parts empties both.
    const QStringList parts = TextSplitting::splitByToken(text, QLatin1Char(':'));
    const QString name = parts.size() == 2 ? parts.at(0) : QString(QLatin1String(""));
    const QString info = parts.size() == 2 ? parts.at(1) : QString(QLatin1String(""));
    const QString oldName = qso->text(nameField);
    const QString oldInfo = qso->text(infoField);
    if (name == oldName && info == oldInfo)
        return Result::Unchanged;
    // Both fields change under one lock, so another holder of the lock never sees the new name
    // with the old info.
    if (!applyUnderLock([&] {
            qso->setText(nameField, name);
            qso->setText(infoField, info);
        })) {
        beep();
        return Result::Refused;
    }
    if (!updateOneQSO(qso, QStringLiteral("tableView:setObjectValue"))) {
        applyUnderLock([&] {
            qso->setText(nameField, oldName);
            qso->setText(infoField, oldInfo);
        });
        tellNotSaved(QStringLiteral("%1 %2").arg(qso->call(), LogTableModel::columnTitle(identifier)));
        return Result::NotSaved;
    }
    return Result::Saved;
}

LogCellEditor::Result LogCellEditor::editOtherName(const QSORecord &qso, const QString &identifier,
                                                   const QString &text)
{
    const TextField field = otherNames().value(identifier);
    const QString old = qso->text(field);
    if (old == text)
        return Result::Unchanged;
    if (!applyUnderLock([&] { qso->setText(field, text); })) {
        beep();
        return Result::Refused;
    }
    if (!updateOneQSO(qso, QStringLiteral("tableView:setObjectValue"))) {
        applyUnderLock([&] { qso->setText(field, old); });
        tellNotSaved(QStringLiteral("%1 %2").arg(qso->call(), LogTableModel::columnTitle(identifier)));
        return Result::NotSaved;
    }
    return Result::Saved;
}

// OK to the call alert: the new call with its location fields cleared, to be
// looked up again; this cannot be undone.
LogCellEditor::Result LogCellEditor::editCallWithLookup(const QSORecord &qso, const QString &newCall)
{
    // The new call also clears other fields, so all logged text fields, the call among them, and
    // dxcc_id are kept for putting back if the write fails.
    QList<QString> texts;
    for (int index = 0; index < QSOObject::loggedTextFieldCount; ++index)
        texts.append(qso->text(TextField(index)));
    const qint32 dxcc = qso->dxcc_id();
    const auto restore = [&] {
        for (int index = 0; index < QSOObject::loggedTextFieldCount; ++index)
            qso->setText(TextField(index), texts.at(index));
        qso->setDxcc_id(dxcc);
    };
    if (!applyUnderLock([&] {
            qso->setCall(newCall);
            qso->clearNewCallFields();
        })) {
        beep();
        return Result::Refused;
    }
    if (!updateOneQSO(qso, QStringLiteral("tableView:setObjectValue"))) {
        applyUnderLock(restore);
        tellNotSaved(QStringLiteral("The new call %1").arg(newCall));
        if (m_host.reloadLogTable)
            m_host.reloadLogTable();
        return Result::NotSaved;
    }
    if (m_host.selectOnly)
        m_host.selectOnly(qso);
    if (m_host.updateSelectedQSOs)
        m_host.updateSelectedQSOs(QSOList{qso});
    return Result::Saved;
}

bool LogCellEditor::updateOneQSO(const QSORecord &qso, const QString &caller)
{
    if (!m_log.main_database()) {
        // No log open: the contact changes in memory only.
        if (m_host.reloadLogTable)
            m_host.reloadLogTable();
        // Returning true makes callers treat the edit as saved, so a plain one gets its undo step
        // too.
        return true;
    }
    QSOList toWrite{qso};
    // Exactly one record was handed over, so any count but 1 is a failure; taking the change back
    // is left to the caller.
    if (m_log.writeQSOsToDisk(toWrite, caller) != 1) {
        debugLog(QStringLiteral("%1:updateDatabase error").arg(caller));
        return false;
    }
    if (m_host.reloadLogTable)
        m_host.reloadLogTable();
    return true;
}

void LogCellEditor::registerUndo(const Record &record)
{
    // The undo history can outlive this editor. The weak pointer has expired by then and the step
    // does nothing, instead of using a dead this.
    if (m_undo)
        m_undo->registerUndo(record->title, [this, alive = std::weak_ptr<int>(m_alive), record] {
            if (alive.lock())
                runStep(record, true);
        });
}

void LogCellEditor::registerRedo(const Record &record)
{
    // Also uses registerUndo: this is called while the undo step runs, and the stack takes a
    // registration made then as the step's redo.
    if (m_undo)
        m_undo->registerUndo(record->title, [this, alive = std::weak_ptr<int>(m_alive), record] {
            if (alive.lock())
                runStep(record, false);
        });
}

void LogCellEditor::editQSOUndo(const Record &record)
{
    applyUnderLock([&] { applyValue(*record->qso, record->identifier, record->oldObject); });
}

void LogCellEditor::editQSORedo(const Record &record)
{
    applyUnderLock([&] { applyValue(*record->qso, record->identifier, record->newObject); });
}

// Undo sets the old value and arms the redo; redo the new value and arms the
// next undo. A write that fails takes the step back and arms nothing, so the
// history drops the step.
void LogCellEditor::runStep(const Record &record, bool undo)
{
    if (undo)
        editQSOUndo(record);
    else
        editQSORedo(record);
    if (!updateOneQSO(record->qso, QStringLiteral("updateOneQSO"))) {
        if (undo)
            editQSORedo(record);
        else
            editQSOUndo(record);
        tellNotSaved(QStringLiteral("%1 of %2").arg(undo ? QStringLiteral("Undo") : QStringLiteral("Redo"),
                                                     record->title));
        if (m_host.reloadLogTable)
            m_host.reloadLogTable();
        return;
    }
    // This must happen before the action returns, since the stack links the registration to the
    // step it is running. For an edit from 5 to 10, undo sets 5 and arms 10, redo sets 10 and arms
    // 5.
    if (undo)
        registerRedo(record);
    else
        registerUndo(record);
}
