/*
 * Checks the editing of one field across many logged contacts, from a single record up to whole
 * runs with their status texts. editContact changes a record in memory and reports whether it
 * counts as changed; a run goes through the host's selection, asks for Escape on the way and
 * writes the changed records to the log at the end. The tests compare three things: the shared
 * records in memory, the rows read back with the sqlite3 program and the calls the recording host
 * received. Changes that could not be written stay with the editor, so the order of runs matters
 * within a test.
 */
#include "log/entry/BulkFieldEdit.h"
#include "log/entry/BulkFieldEditHost.h"
#include "tests/log/exchange/FakeAdifHost.h"
#include "core/UserAlert.h"
#include "tests/log/store/QSODataSourceFixture.h"

#include <mutex>
#include <utility>


namespace {

// Plays the user interface for the editor: it supplies the selection and the Escape key and keeps
// what it is told, so the tests can check texts, their order and the button states.
class RecordingEditHost : public BulkFieldEditHost
{
public:
    QSOList selected;
    // The first check is number 1, so -1 matches none and the run goes to its end.
    int cancelAtCheck = -1; // the Escape check (counted from 1) that answers yes
    int checks = 0;
    bool earlierEscape = false; // pressed before the edit, as closing a menu does
    QStringList editStatus;
    QStringList logStatus;
    QList<bool> buttons;
    int ended = 0;

    QSOList selectedQSOs() override { return selected; }
    bool checkForCancelAlert(const QString &message) override
    {
        EXPECT_EQ(message, QStringLiteral("Stopped Marking Selected Log Entries"));
        // The counter goes up at each check, whatever the answer. An earlier Escape says yes once
        // and is cleared by the exchange, as a key press is used up when it is read.
        return ++checks == cancelAtCheck || std::exchange(earlierEscape, false);
    }
    // An edit has to call this before its first check; otherwise a key pressed earlier would stop
    // it at once.
    void forgetEarlierEscape() override { earlierEscape = false; }
    void showEditStatus(const QString &text) override { editStatus.append(text); }
    void showLogStatus(const QString &text) override { logStatus.append(text); }
    void setEditButtonsEnabled(bool enabled) override { buttons.append(enabled); }
    void editEnded() override { ++ended; }
};

class BulkFieldEditTest : public QSODataSourceFixture
{
protected:
    // Rows made by the sqlite3 program, read back as the log's records.
    QSOList stored(int count, const QString &column = QStringLiteral("comments"), const QString &value = {})
    {
        // The recursive query counts from 1 to count, which has to be at least 1 because its first
        // row always comes. Contact i gets the call KiAB, starts i times 600 seconds after the
        // base time and lasts 60 seconds: for i = 3 that is K3AB, from 1700001800 to 1700001860.
        cli(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                           "INSERT INTO qso_table_v008 (call, qso_start, qso_done, %2) "
                           "SELECT 'K' || i || 'AB', 1700000000 + i * 600, 1700000060 + i * 600, '%3' FROM n;")
                .arg(count)
                .arg(column, value));
        QSOList records;
        // Each record arrives as a temporary and is moved into a shared one. The tests and the
        // editor then use the same objects, so edits show up in the caller's list.
        database->loadRecords([&records](QSOObject &&qso) { records.append(makeQSORecord(std::move(qso))); });
        return records;
    }
    // Gives back the number of records written, which can include ones left unsaved by an earlier
    // run.
    int run(BulkEditMode mode, const BulkEditChoice &choice, const QSOList &selection)
    {
        host.selected = selection;
        return editor().markSelectedThread(mode, choice);
    }

    RecordingEditHost host;
    FakeAdifHost reference;
    // Made after the fixture has opened the log.
    BulkFieldEdit &editor()
    {
        // One editor serves the whole test, so its unsaved changes and waiting time carry over
        // from run to run.
        if (!m_edit)
            m_edit = std::make_unique<BulkFieldEdit>(*source, host, reference);
        return *m_edit;
    }

private:
    // Declared after host and reference, so it is destroyed before the objects it was built with.
    std::unique_ptr<BulkFieldEdit> m_edit;
};

TEST_F(BulkFieldEditTest, OverwriteWithEmptyValueEmptiesEveryContactAndCountsEach)
{
    const QSOList contacts = stored(3, QStringLiteral("qsl_sent"), QStringLiteral("Card"));
    BulkEditChoice choice;
    choice.set(BulkEditField::qsl_sent, QString());
    int changes = 0;
    QObject::connect(source.get(), &QSODataSource::changed, source.get(), [&changes] { ++changes; });
    EXPECT_EQ(run(BulkEditMode::overwrite, choice, contacts), 3);
    // An emptied column may hold NULL or an empty text; coalesce counts both.
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE coalesce(qsl_sent, '')='';")), QStringLiteral("3"));
    for (const QSORecord &qso : contacts)
        EXPECT_TRUE(qso->qsl_sent().isEmpty());
    EXPECT_EQ(host.logStatus.last(), QStringLiteral("003 of 003 Records were Changed"));
    EXPECT_EQ(host.editStatus.last(), QStringLiteral("003 of 003 Records were Changed."));
    // Disabled once at the start and enabled once at the end.
    EXPECT_EQ(host.buttons, (QList<bool>{false, true}));
    EXPECT_EQ(host.ended, 1);
    // The run that wrote tells the log's readers once.
    drainAll();
    // Three contacts were written but the signal comes once, so readers reload a single time for
    // the run.
    EXPECT_EQ(changes, 1);
}

TEST_F(BulkFieldEditTest, ModesAppendRemoveAndTheSignalPairs)
{
    struct Case
    {
        BulkEditMode mode;
        BulkEditField field;
        QString before;
        QString value;
        QSOObject::TextField read;
        QString after;
    };
    using F = QSOObject::TextField;
    // Remove takes out each occurrence and minds case: XABCYABC without ABC leaves XY, while abc
    // leaves ABC alone. Append adds no separator. For sig and my_sig the value is split at the
    // colon, so POTA:K-1234 gives POTA and K-1234, and a value lacking either part empties both
    // fields. my_county is kept in ext_val_1.
    const Case cases[] = {
        {BulkEditMode::remove, BulkEditField::comments, "XABCYABC", "ABC", F::comments, "XY"},
        {BulkEditMode::remove, BulkEditField::comments, "nothing here", "ABC", F::comments, "nothing here"},
        {BulkEditMode::remove, BulkEditField::comments, "ABC-ABC", "ABC", F::comments, "-"},
        {BulkEditMode::remove, BulkEditField::qsl_via, "ABC", "abc", F::qsl_via, "ABC"},
        {BulkEditMode::append, BulkEditField::comments, "XY", "ABC", F::comments, "XYABC"},
        {BulkEditMode::append, BulkEditField::qsl_via, "DEF", "ABC", F::qsl_via, "DEFABC"},
        {BulkEditMode::append, BulkEditField::qsl_via, "", "ABC", F::qsl_via, "ABC"},
        {BulkEditMode::append, BulkEditField::qsl_via, "DEF", "", F::qsl_via, "DEF"},
        {BulkEditMode::overwrite, BulkEditField::my_county, "old", "Kent", F::ext_val_1, "Kent"},
        {BulkEditMode::overwrite, BulkEditField::sig, "", "POTA:K-1234", F::sig, "POTA"},
        {BulkEditMode::overwrite, BulkEditField::sig, "", "POTA:K-1234", F::sig_info, "K-1234"},
        {BulkEditMode::overwrite, BulkEditField::sig, "x", "POTA", F::sig, ""},
        {BulkEditMode::overwrite, BulkEditField::sig, "", "POTA:K-0001", F::sig_info, "K-0001"},
        {BulkEditMode::overwrite, BulkEditField::sig, "x", "POTA", F::sig_info, ""},
        {BulkEditMode::overwrite, BulkEditField::my_sig, "x", ":", F::my_sig, ""},
        {BulkEditMode::overwrite, BulkEditField::my_sig, "x", ":", F::my_sig_info, ""},
    };
    for (const Case &c : cases) {
        QSOObject qso;
        qso.setText(c.read, c.before);
        BulkEditChoice choice;
        choice.set(c.field, c.value);
        // True is expected even where the text stays the same, as with "nothing here": the result
        // says the field was handled, not that its text differs.
        EXPECT_TRUE(editor().editContact(qso, c.mode, choice)) << c.value.toStdString();
        EXPECT_EQ(qso.text(c.read), c.after) << c.before.toStdString() << " / " << c.value.toStdString();
    }
    // Append and remove leave the signal pairs alone and the contact unchanged.
    QSOObject qso;
    qso.setSig(QStringLiteral("WWFF"));
    BulkEditChoice choice;
    choice.set(BulkEditField::sig, QStringLiteral("POTA:K-1"));
    // False keeps the contact out of the records to be written.
    EXPECT_FALSE(editor().editContact(qso, BulkEditMode::append, choice));
    EXPECT_FALSE(editor().editContact(qso, BulkEditMode::remove, choice));
    EXPECT_EQ(qso.sig(), QStringLiteral("WWFF"));
    // Power takes the number in every mode; letters give 0.
    for (const BulkEditMode mode : {BulkEditMode::append, BulkEditMode::overwrite, BulkEditMode::remove}) {
        BulkEditChoice power;
        power.set(BulkEditField::power, QStringLiteral("100"));
        qso.setPower(5);
        EXPECT_TRUE(editor().editContact(qso, mode, power));
        // The number replaces the old power even on append: 5 becomes 100, not 5100.
        EXPECT_EQ(qso.power(), 100);
        power.set(BulkEditField::power, QStringLiteral("lots"));
        // Text that is no number still counts as a change, and it overwrites the 100 set just
        // before.
        EXPECT_TRUE(editor().editContact(qso, mode, power));
        EXPECT_EQ(qso.power(), 0);
    }
}

TEST_F(BulkFieldEditTest, ClubLogStampsAllGo)
{
    QSOObject qso;
    // Three wordings of the stamp, each with date and time. The comma and space before each have
    // to go as well, so that just "Nice QSO" remains.
    qso.setComments(QStringLiteral("Nice QSO, Uploaded to Club Log 2024-01-01 12:00, Updated in ClubLog 2024-02-02 "
                                   "13:00, Updated in Club Log 2024-03-03 14:00"));
    BulkEditChoice choice;
    // The flag is enough by itself; no field has to be chosen for the edit to do something.
    choice.removeClubLogStamps = true;
    EXPECT_TRUE(editor().editContact(qso, BulkEditMode::append, choice));
    EXPECT_EQ(qso.comments(), QStringLiteral("Nice QSO"));
    // Nothing left to remove: the repair alone does not count as a change.
    EXPECT_FALSE(editor().editContact(qso, BulkEditMode::append, choice));
    // A stamp near the end takes the rest of the comments.
    qso.setComments(QStringLiteral("Uploaded to Club Log 2024"));
    // This stamp breaks off after the year, so it is shorter than a whole one; the removal has to
    // stop at the end of the text.
    EXPECT_TRUE(BulkFieldEdit::removeClubLogComments(qso));
    EXPECT_TRUE(qso.comments().isEmpty());
}

TEST_F(BulkFieldEditTest, AddBandFillsEntityCountryAndStateAbbreviation)
{
    BulkEditChoice choice;
    // Despite its name the flag also fills in the entity, the country name and the state's
    // abbreviation.
    choice.addBand = true;
    QSOObject qso;
    qso.setCall(QStringLiteral("W1AW"));
    // With -1 the entity is looked up from the call sign. W1AW gives 291, and the state is
    // shortened on the strength of that new entity, so the lookup has to come first.
    qso.setDxcc_id(-1);
    qso.setState(QStringLiteral("Connecticut"));
    EXPECT_TRUE(editor().editContact(qso, BulkEditMode::overwrite, choice));
    EXPECT_EQ(qso.dxcc_id(), 291);
    EXPECT_EQ(qso.dxcc_country(), reference.getDXCCName(291));
    EXPECT_EQ(qso.state(), QStringLiteral("CT"));
    // Already abbreviated: left alone; a state outside the three entities too.
    EXPECT_FALSE(editor().editContact(qso, BulkEditMode::overwrite, choice));
    EXPECT_EQ(qso.state(), QStringLiteral("CT"));
    QSOObject canada;
    canada.setCall(QStringLiteral("VE3AB"));
    canada.setDxcc_id(-1);
    canada.setState(QStringLiteral("Ontario"));
    editor().editContact(canada, BulkEditMode::overwrite, choice);
    // The entity is filled in for VE3AB too, but entity 1 is not one whose states are shortened,
    // so Ontario stays.
    EXPECT_EQ(canada.dxcc_id(), 1);
    EXPECT_EQ(canada.state(), QStringLiteral("Ontario"));
    // A full state name of entity 291 given as such.
    QSOObject texas;
    texas.setCall(QStringLiteral("W5XX"));
    texas.setDxcc_id(291);
    texas.setState(QStringLiteral("Texas"));
    EXPECT_TRUE(editor().editContact(texas, BulkEditMode::append, choice));
    EXPECT_EQ(texas.state(), QStringLiteral("TX"));
    // An empty band is filled from the frequency.
    QSOObject ft8;
    ft8.setCall(QStringLiteral("W1AW"));
    ft8.setRx_frequency(14.074);
    // The mode is remove here, and overwrite and append above: filling in works the same under
    // each of them. 14.074 MHz falls into the 20M band.
    EXPECT_TRUE(editor().editContact(ft8, BulkEditMode::remove, choice));
    EXPECT_EQ(ft8.band_rx(), QStringLiteral("20M"));
}

// An entity the list does not know keeps the country name the contact has;
// an empty name gets the list's answer.
TEST_F(BulkFieldEditTest, AddBandKeepsACountryNameOfAnUnknownEntity)
{
    BulkEditChoice choice;
    choice.addBand = true;
    QSOObject named;
    named.setCall(QStringLiteral("Q0Q"));
    named.setDxcc_id(0);
    named.setDxcc_country(QStringLiteral("Atlantis"));
    editor().editContact(named, BulkEditMode::overwrite, choice);
    // The lookup finds no entity for this call, and its placeholder name must not replace what the
    // operator has.
    EXPECT_EQ(named.dxcc_country(), QStringLiteral("Atlantis"));
    QSOObject unnamed;
    unnamed.setCall(QStringLiteral("Q0Q"));
    EXPECT_TRUE(editor().editContact(unnamed, BulkEditMode::overwrite, choice));
    // Here there is no name to lose, so the placeholder goes in and counts as a change.
    EXPECT_EQ(unnamed.dxcc_country(), QStringLiteral("Unknown DXCC"));
}

TEST_F(BulkFieldEditTest, TwelveOverwrittenShowTheCountsWithAndWithoutFullStop)
{
    const QSOList contacts = stored(12);
    BulkEditChoice choice;
    choice.set(BulkEditField::qsl_sent, QStringLiteral("Card"));
    EXPECT_EQ(run(BulkEditMode::overwrite, choice, contacts), 12);
    // Two entries are needed before the last but one can be read.
    ASSERT_GE(host.logStatus.size(), 2);
    // The log's status line gets the text with the full stop first and then the one without, which
    // is what stays on show.
    EXPECT_EQ(host.logStatus.at(host.logStatus.size() - 2), QStringLiteral("012 of 012 Records were Changed."));
    EXPECT_EQ(host.editStatus.last(), QStringLiteral("012 of 012 Records were Changed."));
    EXPECT_EQ(host.logStatus.last(), QStringLiteral("012 of 012 Records were Changed"));
}

// A log another job holds at the end is waited for; one that stays busy
// keeps the changes in memory, the operator is told how many are unsaved,
// and the next edit saves them.
TEST_F(BulkFieldEditTest, BusyLogAtTheEndIsWaitedForOrTheUnsavedAreTold)
{
    QList<UserAlert> alerts;
    std::mutex alertsMutex;
    UserAlertPresenter::setPresenter([&](const UserAlert &alert) {
        // The presenter may be called on another thread than the one reading the list, so both
        // sides take the mutex.
        std::lock_guard guard(alertsMutex);
        alerts.append(alert);
    });
    const QSOList contacts = stored(3);
    BulkEditChoice choice;
    choice.set(BulkEditField::comments, QStringLiteral("edited"));

    // Released while the edit waits: everything is written.
    LogBusyToken other = source->lockDatabase();
    ASSERT_TRUE(other);
    // The test's thread is busy inside run, so the lock has to be released from another queue. The
    // token is captured by value because the variable is used again for the second lock.
    DispatchQueue::global()->after(std::chrono::milliseconds(100), [this, other] { source->unlockDatabase(other); });
    editor().setLogWait(TestWait::limit);
    EXPECT_EQ(run(BulkEditMode::overwrite, choice, contacts), 3);
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE comments='edited';")), QStringLiteral("3"));

    // Busy throughout: nothing written, the three kept and told.
    other = source->lockDatabase();
    ASSERT_TRUE(other);
    // The test keeps the lock until run has returned, so this short wait is bound to run out.
    editor().setLogWait(std::chrono::milliseconds(50));
    choice.set(BulkEditField::comments, QStringLiteral("again"));
    // The count is of records written, not of records edited: all three were changed in memory,
    // yet the result is 0.
    EXPECT_EQ(run(BulkEditMode::overwrite, choice, contacts), 0);
    EXPECT_EQ(host.logStatus.last(), QStringLiteral("000 of 003 Records were Changed"));
    EXPECT_EQ(editor().unsavedCount(), 3);
    EXPECT_EQ(contacts.first()->comments(), QStringLiteral("again"));
    // The main queue is drained on each round, since an alert waiting there would otherwise not be
    // presented while this thread polls.
    EXPECT_TRUE(TestWait::until([&] {
        DispatchQueue::main()->drain(std::chrono::milliseconds(10));
        std::lock_guard guard(alertsMutex);
        return !alerts.isEmpty();
    }));
    EXPECT_EQ(alerts.first().message, QStringLiteral("3 Changed Log Entries are not Saved"));
    source->unlockDatabase(other);

    // The next edit, of one contact, saves the other two as well.
    choice.set(BulkEditField::qsl_via, QStringLiteral("W1AW"));
    // Just one contact is selected, but it was itself among the three unsaved ones. The run writes
    // it once together with the other two, which gives 3 and not 4.
    EXPECT_EQ(run(BulkEditMode::overwrite, choice, {contacts.first()}), 3);
    EXPECT_EQ(editor().unsavedCount(), 0);
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE comments='again';")), QStringLiteral("3"));
    // The presenter refers to the local list and mutex, so it is taken away before they go out of
    // scope.
    UserAlertPresenter::setPresenter({});
}

TEST_F(BulkFieldEditTest, EscapeStopsAfterTheCurrentContactAndWritesThoseChanged)
{
    const QSOList contacts = stored(100);
    host.cancelAtCheck = 40;
    BulkEditChoice choice;
    choice.set(BulkEditField::comments, QStringLiteral("edited"));
    // The fortieth check says yes and forty records are written, so the contact being worked on is
    // finished and kept instead of dropped. The other sixty stay as they were.
    EXPECT_EQ(run(BulkEditMode::overwrite, choice, contacts), 40);
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE comments='edited';")), QStringLiteral("40"));
    EXPECT_EQ(host.logStatus.last(), QStringLiteral("040 of 100 Records were Changed"));
    EXPECT_EQ(host.buttons.last(), true);
}

TEST_F(BulkFieldEditTest, EscapePressedBeforeTheEditStopsNothing)
{
    const QSOList contacts = stored(20);
    host.earlierEscape = true;
    BulkEditChoice choice;
    choice.set(BulkEditField::comments, QStringLiteral("edited"));
    // All twenty are written: the earlier key press was forgotten before the first check.
    EXPECT_EQ(run(BulkEditMode::overwrite, choice, contacts), 20);
}

TEST_F(BulkFieldEditTest, NothingSelectedOrNothingCheckedChangesNothing)
{
    BulkEditChoice choice;
    choice.set(BulkEditField::comments, QStringLiteral("x"));
    EXPECT_EQ(run(BulkEditMode::append, choice, {}), 0);
    EXPECT_EQ(host.editStatus, QStringList{QStringLiteral("Nothing Selected.")});
    EXPECT_EQ(host.logStatus, QStringList{QStringLiteral("Nothing Selected")});
    // Cleared so that the next comparison sees just the second run's text.
    host.logStatus.clear();
    const QSOList contacts = stored(2);
    // Contacts are selected this time but no field is chosen, and the operator gets the same
    // message as for an empty selection.
    EXPECT_EQ(run(BulkEditMode::overwrite, BulkEditChoice{}, contacts), 0);
    EXPECT_EQ(host.logStatus, QStringList{QStringLiteral("Nothing Selected")});
    // Both runs gave up before touching the buttons, so there was nothing to enable again.
    EXPECT_TRUE(host.buttons.isEmpty());
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE comments='x';")), QStringLiteral("0"));
}

TEST_F(BulkFieldEditTest, LongValueIsWrittenWhole)
{
    const QSOList contacts = stored(1);
    const QString longValue(10 * 1024, QLatin1Char('Z'));
    BulkEditChoice choice;
    choice.set(BulkEditField::comments, longValue);
    EXPECT_EQ(run(BulkEditMode::overwrite, choice, contacts), 1);
    // 10 times 1024 characters make 10240; a smaller length would mean the value was cut on its
    // way into the log.
    EXPECT_EQ(cli(QStringLiteral("SELECT length(comments) FROM qso_table_v008;")), QStringLiteral("10240"));
}

} // namespace
