#pragma once

#include "records/QSOList.h"

#include <QString>
#include <array>
#include <chrono>

class RecordCompletionHost;
class BulkFieldEditHost;
class QSODataSource;
class QSOObject;

// The field pairs of the edit window, in the order they are applied.
enum class BulkEditField : int {
    qsl_sent, qsl_received, my_grid, my_rig, my_county, my_state, my_call, power, srx, stx,
    contest_id, qsl_via, comments, grid, mode, cq_zone, iota, sota, pota, wwff,
    sig, itu, my_sota, my_pota, my_wwff, my_sig, satellite, rst_received, rst_sent,
};
inline constexpr int bulkEditFieldCount = 29;

enum class BulkEditMode : int { append = 1, overwrite = 2, remove = 3 };

// What the operator chose in the edit window, read once when an edit starts.
struct BulkEditChoice
{
    std::array<bool, bulkEditFieldCount> on{};
    std::array<QString, bulkEditFieldCount> values;
    bool removeClubLogStamps = false;
    bool addBand = false;

    bool isOn(BulkEditField field) const { return on[int(field)]; }
    const QString &value(BulkEditField field) const { return values[int(field)]; }
    void set(BulkEditField field, const QString &text)
    {
        on[int(field)] = true;
        values[int(field)] = text;
    }
    bool anythingOn() const;
};

// Changing many logged contacts at once: each checked field of the edit
// window overwritten, appended to or cleared of a value in every selected
// contact, Club Log stamps removed from the comments, band, frequency,
// entity and state abbreviation filled in; the changed contacts written back
// in one batch. Runs on the caller's queue (the entry panel's serial
// "lookup_mark_selected"), one edit at a time.
//
// The contacts are the log's own, read by other queues: each is edited as a
// copy and its fields are put back under the log's list lock.
class BulkFieldEdit
{
public:
    BulkFieldEdit(QSODataSource &dataSource, BulkFieldEditHost &host, RecordCompletionHost &referenceHost);

    // The edit window's check box of each pair, and the pair's label.
    static const char *checkBoxName(BulkEditField field);
    static const char *valueFieldName(BulkEditField field);
    static QString fieldTitle(BulkEditField field);

    // The whole edit; answers the number of contacts written.
    int markSelectedThread(BulkEditMode mode, const BulkEditChoice &choice);
    // One contact; true when it counts as changed.
    bool editContact(QSOObject &qso, BulkEditMode mode, const BulkEditChoice &choice);
    // Removes the first Club Log stamp (and its date) from the comments.
    static bool removeClubLogComments(QSOObject &qso);
    // Puts the fields an edit or a completion may change from the edited
    // copy into the log's contact; the caller holds the log's list lock.
    static void putBack(QSOObject &target, const QSOObject &edited);
    // How long the write-back waits for a busy log; tests shorten it.
    void setLogWait(std::chrono::milliseconds wait) { m_logWait = wait; }
    // Changed contacts the log could not take yet; saved with the next edit.
    qsizetype unsavedCount() const { return m_markedQSOsToSaveToDisk.size(); }

private:
    bool applyFieldPairs(QSOObject &qso, BulkEditMode mode, const BulkEditChoice &choice) const;
    bool addBandAndEntity(QSOObject &qso);

    QSODataSource &m_dataSource;
    BulkFieldEditHost &m_host;
    RecordCompletionHost &m_referenceHost;
    // Only the edit's queue touches it.
    QSOList m_markedQSOsToSaveToDisk;
    std::chrono::milliseconds m_logWait;
};
