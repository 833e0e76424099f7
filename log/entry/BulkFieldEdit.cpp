/*
 * Applies one set of choices to all selected contacts and saves the result. markSelectedThread
 * edits a copy of each contact, puts it back into the shared record under the log lock and
 * collects the record in m_markedQSOsToSaveToDisk, which is handed to ChangedQSOsSave after the
 * loop. That list outlives a call, so contacts from an earlier edit can be saved with the next
 * one. The edit of a copy has three optional parts in a fixed order: ticked fields, Club Log
 * stamps, then band and entity.
 */
#include "log/entry/BulkFieldEdit.h"

#include "log/entry/BulkFieldEditHost.h"
#include "log/entry/ChangedQSOsSave.h"
#include "log/entry/LookupController.h"
#include "log/exchange/RecordCompletionHost.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"
#include "platform/NamedLock.h"
#include "reference/UsStateNames.h"

#include <limits>

namespace {

using TextField = QSOObject::TextField;

// One row per BulkEditField: the names of its check box and value field, its title and the text it
// edits.
struct FieldPair
{
    const char *checkBox;
    const char *valueField;
    const char *title;
    // My County and My State are kept in ext_val_1 and ext_val_2. The power row carries comments
    // only as a filler, so applyFieldPairs must handle power before it reads this member.
    TextField field; // unused for power and the two signal pairs
};

// In the order of BulkEditField.
constexpr FieldPair fieldPairs[bulkEditFieldCount] = {
    {"markSentButton", "qslSentTextField", "QSL Sent", TextField::qsl_sent},
    {"markReceivedButton", "qslReceivedTextField", "QSL Received", TextField::qsl_received},
    {"markMyGridButton", "markMyGridTextField", "My Grid", TextField::my_grid},
    {"markMyRigButton", "markMyRigTextField", "My Rig", TextField::my_rig},
    {"markMyCountyButton", "markMyCountyTextField", "My County", TextField::ext_val_1},
    {"markMyStateButton", "markMyStateTextField", "My State", TextField::ext_val_2},
    {"markMyCallButton", "markMyCallTextField", "My Call", TextField::my_call},
    {"markPowerButton", "markPowerTextField", "Power", TextField::comments},
    {"markSRXStringButton", "markSRXStringTextField", "SRX String", TextField::srx},
    {"markSTXStringButton", "markSTXStringTextField", "STX String", TextField::stx},
    {"markContestIDButton", "markContestIDTextField", "Contest ID", TextField::contest_id},
    {"markQSLViaButton", "markQSLViaTextField", "QSL Via", TextField::qsl_via},
    {"markCommentsButton", "markCommentsTextField", "Comments", TextField::comments},
    {"markGridButton", "markGridTextField", "Grid", TextField::grid},
    {"markModeButton", "markModeTextField", "Mode", TextField::mode},
    {"markCQButton", "markCQTextField", "CQ Zone", TextField::cq_zone},
    {"markIOTAButton", "markIOTATextField", "IOTA", TextField::iota},
    {"markSOTAButton", "markSOTATextField", "SOTA", TextField::sota},
    {"markPOTAButton", "markPOTATextField", "POTA", TextField::pota},
    {"markWWFFButton", "markWWFFTextField", "WWFF", TextField::wwff},
    {"markSigButton", "markSigTextField", "SIG:SIG Info", TextField::sig},
    {"markITUButton", "markITUTextField", "ITU Zone", TextField::itu},
    {"markMySotaButton", "markMySotaTextField", "My SOTA", TextField::my_sota},
    {"markMyPotaButton", "markMyPotaTextField", "My POTA", TextField::my_pota},
    {"markMyWwffButton", "markMyWwffTextField", "My WWFF", TextField::my_wwff},
    {"markMySigButton", "markMySigTextField", "My SIG:SIG Info", TextField::my_sig},
    {"markSatelliteButton", "markSatelliteTextField", "Satellite", TextField::satellite},
    {"markRSTRButton", "markRSTRTextField", "RST Received", TextField::rst_received},
    {"markRSTSButton", "markRSTSTextField", "RST Sent", TextField::rst_sent},
};

// Each stamp is followed in the comments by its 17-character date.
const QString clubLogStamps[] = {
    QStringLiteral(", Uploaded to Club Log"), QStringLiteral(", Updated in Club Log"),
    QStringLiteral("Uploaded to Club Log"),   QStringLiteral("Updated in Club Log"),
};
// The forms with a leading comma come first, as in the list above. The shorter forms also match
// inside them, and taking those first would leave a stray ", " in the comments.
const QString clubLogOneWordStamps[] = {
    QStringLiteral(", Uploaded to ClubLog"), QStringLiteral(", Updated in ClubLog"),
    QStringLiteral("Uploaded to ClubLog"),   QStringLiteral("Updated in ClubLog"),
};
// Bounds the removal loop in editContact, which takes out one stamp per pass.
constexpr int maxStampRemovals = 26;

// A signal value "SIG:info" split at its first ":"; both empty without one.
std::pair<QString, QString> splitSignal(const QString &value)
{
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {QString(QLatin1String("")), QString(QLatin1String(""))};
    // Only the first colon separates, so "A:B:C" gives "A" and "B:C".
    return {value.left(colon), value.mid(colon + 1)};
}

QString editedText(BulkEditMode mode, const QString &field, const QString &value)
{
    switch (mode) {
    case BulkEditMode::overwrite:
        // An empty value is taken as well, so overwriting with nothing clears the field.
        return value;
    case BulkEditMode::append:
        return LookupController::appendStringToLogEntryField(value, field);
    case BulkEditMode::remove:
        // The match is case-sensitive and each occurrence goes: removing "59" from "59 TU 59"
        // leaves " TU ". An empty value or one not found leaves the field as it is.
        if (!field.isEmpty() && !value.isEmpty() && field.contains(value))
            return QString(field).remove(value);
        return field;
    }
    return field;
}

} // namespace

bool BulkEditChoice::anythingOn() const
{
    if (removeClubLogStamps || addBand)
        return true;
    for (const bool box : on)
        if (box)
            return true;
    return false;
}

BulkFieldEdit::BulkFieldEdit(QSODataSource &dataSource, BulkFieldEditHost &host, RecordCompletionHost &referenceHost)
    : m_dataSource(dataSource)
    , m_host(host)
    , m_referenceHost(referenceHost)
    , m_logWait(ChangedQSOsSave::defaultLogWait)
{
}

const char *BulkFieldEdit::checkBoxName(BulkEditField field)
{
    // The enum value is the row number, so BulkEditField and fieldPairs must be reordered
    // together.
    return fieldPairs[int(field)].checkBox;
}

const char *BulkFieldEdit::valueFieldName(BulkEditField field)
{
    return fieldPairs[int(field)].valueField;
}

QString BulkFieldEdit::fieldTitle(BulkEditField field)
{
    return QString::fromLatin1(fieldPairs[int(field)].title);
}

// Returns how many contacts were written by the save, not how many were changed in memory; the two
// differ when the log is busy or earlier contacts are still waiting.
int BulkFieldEdit::markSelectedThread(BulkEditMode mode, const BulkEditChoice &choice)
{
    const QSOList selected = m_host.selectedQSOs();
    const qsizetype total = selected.size();
    if (total == 0) {
        m_host.showEditStatus(QStringLiteral("Nothing Selected."));
        m_host.showLogStatus(QStringLiteral("Nothing Selected"));
        return 0;
    }
    if (!choice.anythingOn()) {
        m_host.showLogStatus(QStringLiteral("Nothing Selected"));
        return 0;
    }
    // No path returns between here and the call that enables the buttons again; an early return
    // added in between would leave them disabled.
    m_host.setEditButtonsEnabled(false);
    // The job starts here: an Escape pressed before it was meant for something else.
    m_host.forgetEarlierEscape();
    int changedCount = 0;
    // Contacts left unsaved by an earlier edit may be edited again.
    const bool carried = !m_markedQSOsToSaveToDisk.isEmpty();
    for (const QSORecord &qso : selected) {
        // Escape stops the edit after the contact under way.
        const bool stop = m_host.checkForCancelAlert(QStringLiteral("Stopped Marking Selected Log Entries"));
        // The edit, with its lookups, works on a copy, so the log lock is needed only for the
        // short putBack and other users of the list are not held up.
        QSOObject edited = qso->copy();
        if (editContact(edited, mode, choice)) {
            NamedLockGuard lock(m_dataSource.qso_array_lock(), "markSelectedThread", m_dataSource.lockDeadline());
            if (lock) {
                putBack(*qso, edited);
                ++changedCount;
                // The linear search is needed only when the list began with leftovers, which may
                // be selected again; skipping it otherwise keeps a large selection fast.
                if (!carried || !m_markedQSOsToSaveToDisk.contains(qso))
                    m_markedQSOsToSaveToDisk.append(qso);
                // Counts are padded to three digits: the third change among 12 contacts reads "003
                // of 012 Records were Changed."
                const QString status =
                    QStringLiteral("%1 of %2 Records were Changed.")
                        .arg(changedCount, 3, 10, QLatin1Char('0'))
                        .arg(total, 3, 10, QLatin1Char('0'));
                m_host.showLogStatus(status);
                m_host.showEditStatus(status);
            } else {
                // A lock not obtained in time costs only this contact; the loop goes on with the
                // next one.
                debugLog(QStringLiteral("markSelectedThread: log list locked, contact with %1 left unchanged")
                             .arg(qso->call()));
            }
        }
        // Leaving the loop instead of the method lets the contacts edited so far still be saved
        // and the buttons be enabled again.
        if (stop)
            break;
    }
    // Contacts a busy log could not take last time go with these.
    const int written =
        ChangedQSOsSave::save(m_dataSource, m_markedQSOsToSaveToDisk, QStringLiteral("markSelectedThread"), m_logWait)
            .written;
    // Counts, awards and maps follow the changed contacts.
    if (written > 0)
        m_dataSource.databaseChanged(QStringLiteral("markSelectedThread"));
    m_host.editEnded();
    m_host.setEditButtonsEnabled(true);
    // The closing figure is the number written, so it can differ from the running count shown
    // during the loop.
    m_host.showLogStatus(QStringLiteral("%1 of %2 Records were Changed")
                             .arg(written, 3, 10, QLatin1Char('0'))
                             .arg(total, 3, 10, QLatin1Char('0')));
    return written;
}

bool BulkFieldEdit::editContact(QSOObject &qso, BulkEditMode mode, const BulkEditChoice &choice)
{
    // Fields go first, so the stamp removal below also sees comments that were overwritten or
    // extended in the same edit.
    bool changed = applyFieldPairs(qso, mode, choice);
    if (choice.removeClubLogStamps) {
        bool removed = false;
        // Each call removes one stamp and returns false when none is left: two stamps take three
        // calls.
        for (int attempt = 0; attempt < maxStampRemovals && removeClubLogComments(qso); ++attempt)
            removed = true;
        changed |= removed;
    }
    if (choice.addBand)
        changed |= addBandAndEntity(qso);
    return changed;
}

// Answers true as soon as one ticked field was handled, even if its text ends up the same, so such
// a contact is counted and saved too. Only a signal pair in append or remove mode does not count.
bool BulkFieldEdit::applyFieldPairs(QSOObject &qso, BulkEditMode mode, const BulkEditChoice &choice) const
{
    bool changed = false;
    for (int index = 0; index < bulkEditFieldCount; ++index) {
        if (!choice.on[index])
            continue;
        const auto field = BulkEditField(index);
        const QString &value = choice.values[index];
        if (field == BulkEditField::power) {
            // Power is replaced in all three modes; text that is not a number, an empty one
            // included, gives 0.
            qso.setPower(value.trimmed().toDouble());
            changed = true;
        } else if (field == BulkEditField::sig || field == BulkEditField::my_sig) {
            // Only overwrite acts on the signal pairs.
            if (mode != BulkEditMode::overwrite)
                continue;
            // "POTA:K-1234" puts "POTA" in the signal and "K-1234" in its information; a value
            // without a colon clears both.
            const auto [identifier, information] = splitSignal(value);
            qso.setText(field == BulkEditField::sig ? TextField::sig : TextField::my_sig, identifier);
            qso.setText(field == BulkEditField::sig ? TextField::sig_info : TextField::my_sig_info, information);
            changed = true;
        } else {
            const TextField textField = fieldPairs[index].field;
            qso.setText(textField, editedText(mode, qso.text(textField), value));
            changed = true;
        }
    }
    return changed;
}

bool BulkFieldEdit::removeClubLogComments(QSOObject &qso)
{
    const QString comments = qso.comments();
    // A copy of the text before removal; the range found below refers to positions in it.
    const auto firstFound = [&comments](const QString(&stamps)[4]) -> LookupController::Range {
        for (const QString &stamp : stamps) {
            const LookupController::Range range = LookupController::flagRange(stamp, comments);
            if (range.location >= 0)
                return range;
        }
        return {};
    };
    // The tests below rely on a default Range having a negative location, which stands for nothing
    // found.
    LookupController::Range range;
    if (comments.contains(QLatin1String("Club Log")))
        range = firstFound(clubLogStamps);
    // The one-word spelling is tried only when no two-word stamp was found; if both occur, the
    // next call takes the other.
    if (range.location < 0 && comments.contains(QLatin1String("ClubLog")))
        range = firstFound(clubLogOneWordStamps);
    if (range.location < 0)
        return false;
    qso.setComments(QString(comments).remove(range.location, range.length));
    return true;
}

// Completes a contact in dependent steps: band and frequency, entity number, country name, then
// state. The name is looked up by the number just filled in, and the state rule looks at the same
// number, so the order matters.
bool BulkFieldEdit::addBandAndEntity(QSOObject &qso)
{
    bool changed = m_referenceHost.fillInQSOBandAndFrequency(&qso);
    // A number below 1 means none is set. The call is tried first and the country name only when
    // the call yields no entity; an existing number is kept.
    if (qso.dxcc_id() < 1) {
        if (const DxccPtr entity = m_referenceHost.getDXCCFromCombinedCall(qso.call())) {
            qso.setDxcc_id(entity->dxcc_numeric);
            changed = true;
        } else if (!qso.dxcc_country().isEmpty()) {
            const qsizetype number = m_referenceHost.getDXCCByName(qso.dxcc_country());
            // The range test comes before the narrowing to qint32, so a lookup that found nothing
            // or too large a number never reaches the record.
            if (number > 0 && number <= std::numeric_limits<qint32>::max()) {
                qso.setDxcc_id(qint32(number));
                changed = true;
            }
        }
    }
    // An entity the list does not know keeps the country name it has.
    const QString name = m_referenceHost.getDXCCName(qso.dxcc_id());
    const bool knownEntity = name != RecordCompletionHost::unknownDxccName;
    // An empty country takes whatever name the lookup gives. One already filled in is replaced
    // only by a known name that differs in more than case: "GERMANY" stays when the list says
    // "Germany".
    if (qso.dxcc_country().isEmpty()
        || (knownEntity && qso.dxcc_country().compare(name, Qt::CaseInsensitive) != 0)) {
        qso.setDxcc_country(name);
        changed = true;
    }
    constexpr qint32 alaska = 6, hawaii = 110, unitedStates = 291;
    const qint32 entity = qso.dxcc_id();
    const QString state = qso.state();
    // Only a full state name is shortened, and only for these three entities: "Ohio" becomes "OH",
    // while "OH" itself or a text that is no state name stays.
    if ((entity == alaska || entity == hawaii || entity == unitedStates) && !state.isEmpty()
        && !UsStateNames::validUSStateAbbreviation(state) && UsStateNames::validUSStateName(state)) {
        const QString abbreviation = UsStateNames::stateNameToAbbreviation(state);
        if (!abbreviation.isEmpty()) {
            qso.setState(abbreviation);
            changed = true;
        }
    }
    return changed;
}

// Copies values into the existing record instead of replacing it, so all holders of the shared
// record see the edit. The caller must hold the log lock. A new edit step that sets a non-text
// value not listed here needs its own line, or its change is lost with the copy.
void BulkFieldEdit::putBack(QSOObject &target, const QSOObject &edited)
{
    // Going through all text fields by index covers any field in the table above without naming
    // it.
    for (int index = 0; index < QSOObject::textFieldCount; ++index)
        target.setText(TextField(index), edited.text(TextField(index)));
    target.setPower(edited.power());
    target.setDxcc_id(edited.dxcc_id());
    target.setTx_frequency(edited.tx_frequency());
    target.setRx_frequency(edited.rx_frequency());
    target.setLatitude(edited.latitude());
    target.setLongitude(edited.longitude());
    target.setAzimuth(edited.azimuth());
    target.setElevation(edited.elevation());
    target.setDistance(edited.distance());
}
