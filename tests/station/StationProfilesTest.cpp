/*
 * Drives StationProfiles against a real file in a folder of its own, with in-memory fakes for the
 * host and the secret store, and checks the list in memory and the file on disk separately. A
 * typical test seeds the file with writeFile, builds an object with makeProfiles, calls
 * readLocationPrefs, acts on the list and reads the file back with fileProfiles. The fakes belong
 * to the fixture and outlive each StationProfiles, so a second object built in one test finds the
 * same file and keys, as after a restart. The last two tests reach the same list through the table
 * model and the window.
 */
#include "station/LocationsTableModel.h"
#include "station/LocationsWindow.h"
#include "station/ProfileSecrets.h"
#include "station/StationProfiles.h"
#include "station/StationProfilesHost.h"
#include "core/ArchiveFiles.h"
#include "platform/KeyedArchive.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Keeps the keys in a hash in place of the keychain, so a test can look up what was stored under
// which name.
class TableSecrets : public ProfileSecrets
{
public:
    // An unknown key gives a null string, because QHash::value falls back to a default-constructed
    // value.
    QString load(const QString &key) override { return stored.value(key); }
    void save(const QString &key, const QString &value) override
    {
        ++saves;
        // An empty value removes the entry instead of storing an empty string, so contains() tells
        // whether a key is really held. The check after the deletion in UploadKeysStayOutOfTheFile
        // asks exactly that.
        if (value.isEmpty())
            stored.remove(key);
        else
            stored.insert(key, value);
    }
    QHash<QString, QString> stored;
    int saves = 0;
};

// Plays the application around the profiles: it hands out a settable current station and records
// what is applied and what the user is told.
class FakeProfilesHost : public StationProfilesHost
{
public:
    user_location currentStationProfile() override { return current; }
    bool changeLocation(const user_location &profile) override
    {
        // Recorded before the answer is worked out, so applied would also list a profile that is
        // refused for its empty call sign.
        applied.append(profile);
        return !profile.call_sign.isEmpty();
    }
    void tellUser(const QString &message) override { told.append(message); }

    user_location current;
    QList<user_location> applied;
    QStringList told;
};

// Sets call sign and grid only; the other fields keep what a default user_location holds, so a
// test that needs an upload key must add it.
user_location profile(const QString &call, const QString &grid = QString())
{
    user_location location;
    location.call_sign = call;
    location.grid = grid;
    return location;
}

// gtest builds a new fixture for each test, so the host's records and the stored keys start empty
// every time.
class StationProfilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh id for each test keeps tests that run side by side, or after an aborted run,
        // from meeting each other's files.
        m_folder = TestEnvironment::home() + QStringLiteral("/profiles-") + QUuid::createUuid().toString(QUuid::Id128);
        QDir().mkpath(m_folder);
        // Only the path is fixed here. The file does not exist until a test or the code under test
        // writes it, and the first-start test depends on that.
        m_path = m_folder + QStringLiteral("/com.quenbrysoftware.Vellumar_LocationSettings.plist");
        // These values come back as the profile made when no file can be read and as the one that
        // an add appends, so K1ABC and QRZ-KEY-1 recur in the expectations.
        m_host.current = profile(QStringLiteral("K1ABC"), QStringLiteral("FN42"));
        m_host.current.latitude = 42.5;
        m_host.current.qrz_upload_key = QStringLiteral("QRZ-KEY-1");
        m_host.current.eqsl_username = QStringLiteral("K1ABC");
    }
    // Removing recursively also takes away the folder that the write-error test puts in place of
    // the file.
    void TearDown() override { QDir(m_folder).removeRecursively(); }

    // The object has read nothing yet: call readLocationPrefs before looking at its list.
    std::unique_ptr<StationProfiles> makeProfiles()
    {
        return std::make_unique<StationProfiles>(m_path, m_host, m_secrets);
    }

    // What the file holds, read as the program reads it.
    QList<user_location> fileProfiles() const
    {
        QList<user_location> read;
        // A root that is not an array gives an empty list here, since toArray() then returns an
        // empty array.
        const QCborValue root = decodeObjectAtPath(m_path, locationSettingsClasses());
        // A record that cannot be decoded becomes an empty profile instead of being dropped, so
        // count and order stay true to the file and the bad record shows as an empty call sign.
        for (const QCborValue &value : root.toArray())
            read.append(user_location::initWithCoder(value).value_or(user_location()));
        return read;
    }

    // A failed ASSERT leaves only this function, not the calling test, which then goes on and
    // fails at its own checks.
    void writeFile(const QList<user_location> &profiles) { ASSERT_TRUE(encodeLocationSettings(profiles, m_path)); }

    // Reduces a list to its call signs, so that one comparison checks number, content and order
    // together.
    QStringList calls(const QList<user_location> &profiles) const
    {
        QStringList list;
        for (const user_location &p : profiles)
            list.append(p.call_sign);
        return list;
    }

    QString m_folder;
    QString m_path;
    FakeProfilesHost m_host;
    TableSecrets m_secrets;
};

TEST_F(StationProfilesTest, FirstStartMakesOneProfileOfTheCurrentSettingsAndWritesTheFile)
{
    LogCapture log;
    auto profiles = makeProfiles();
    profiles->readLocationPrefs();
    ASSERT_EQ(profiles->locations_array().size(), 1);
    const user_location &made = profiles->locations_array().first();
    EXPECT_EQ(made.call_sign, QStringLiteral("K1ABC"));
    EXPECT_EQ(made.grid, QStringLiteral("FN42"));
    // This looks at the list in memory only; whether keys reach the file is checked in
    // UploadKeysStayOutOfTheFile.
    EXPECT_EQ(made.qrz_upload_key, QStringLiteral("QRZ-KEY-1"));
    EXPECT_TRUE(log.contains(QStringLiteral("readLocationsPrefs: No locations settings file, add current location")));
    const QList<user_location> stored = fileProfiles();
    // An ASSERT, because first() must not be called on an empty list.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().call_sign, QStringLiteral("K1ABC"));
    EXPECT_DOUBLE_EQ(stored.first().latitude, 42.5);
}

TEST_F(StationProfilesTest, ReadingLogsTheCountInSingularAndPlural)
{
    const struct
    {
        QStringList calls;
        QString line;
    } cases[] = {
        {{QStringLiteral("K1ABC")}, QStringLiteral("readLocationsPrefs: 1 Location read")},
        {{QStringLiteral("K1ABC"), QStringLiteral("K1ABC/P"), QStringLiteral("W1AW")},
         QStringLiteral("readLocationsPrefs: 3 Locations read")},
    };
    for (const auto &c : cases) {
        QList<user_location> list;
        for (const QString &call : c.calls)
            list.append(profile(call));
        writeFile(list);
        // The capture starts after writeFile and ends with the round, so neither the writing nor
        // the other case can supply the expected line.
        LogCapture log;
        auto profiles = makeProfiles();
        profiles->readLocationPrefs();
        EXPECT_TRUE(log.contains(c.line)) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(calls(profiles->locations_array()), c.calls);
    }
}

TEST_F(StationProfilesTest, CorruptOrForeignFileFallsBackToTheCurrentSettings)
{
    QCborArray foreign;
    // A well-formed archive whose single object has the class radio_set. It gets past the archive
    // format and must be turned down for its contents, unlike the plain text before it.
    foreign.append(KeyedArchive::newObject(QStringLiteral("radio_set")));
    const QByteArray inputs[] = {QByteArray("this is no archive"), KeyedArchive::encode(foreign)};
    for (const QByteArray &bytes : inputs) {
        // The first round leaves a good file at this path, so the new bytes have to replace it
        // completely.
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // QFile buffers what is written; closing brings the bytes to the file before
        // readLocationPrefs opens the path by itself.
        file.close();
        LogCapture log;
        auto profiles = makeProfiles();
        profiles->readLocationPrefs();
        EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("decodeObject")));
        EXPECT_EQ(calls(profiles->locations_array()), QStringList{QStringLiteral("K1ABC")});
        // The unusable file has been replaced as well, so the next start would find a readable
        // one.
        EXPECT_EQ(calls(fileProfiles()), QStringList{QStringLiteral("K1ABC")});
    }
}

TEST_F(StationProfilesTest, DeletingRowsZeroAndTwoOfFourKeepsTheOthersInOrder)
{
    writeFile({profile(QStringLiteral("A1A")), profile(QStringLiteral("B1B")), profile(QStringLiteral("C1C")),
               profile(QStringLiteral("D1D"))});
    auto profiles = makeProfiles();
    profiles->readLocationPrefs();
    // The rows come unsorted and row 7 does not exist. Rows count in the list as it was before the
    // call: removing row 0 first and then row 2 of the shortened list would take D1D instead of
    // C1C.
    profiles->locationsDeleteButtonChanged({2, 0, 7});
    const QStringList rest{QStringLiteral("B1B"), QStringLiteral("D1D")};
    EXPECT_EQ(calls(profiles->locations_array()), rest);
    EXPECT_EQ(calls(fileProfiles()), rest);
}

TEST_F(StationProfilesTest, DeletingTheLastProfilesLeavesTheFileForTheNextStart)
{
    writeFile({profile(QStringLiteral("A1A")), profile(QStringLiteral("B1B"))});
    auto profiles = makeProfiles();
    profiles->readLocationPrefs();
    // An empty selection removes nothing.
    profiles->locationsDeleteButtonChanged({});
    EXPECT_EQ(profiles->locations_array().size(), 2);
    profiles->locationsDeleteButtonChanged({0, 1});
    EXPECT_TRUE(profiles->locations_array().isEmpty());
    // The list is empty now, yet the file still holds both profiles: removing the last ones is not
    // written out.
    EXPECT_EQ(calls(fileProfiles()), (QStringList{QStringLiteral("A1A"), QStringLiteral("B1B")}));
}

TEST_F(StationProfilesTest, CellEditWritesAtOnceSortingDoesNot)
{
    // The file order differs from the sorted one, so the checks can tell whether the file was
    // rewritten; the two equal call signs bring a tie into the sort.
    writeFile({profile(QStringLiteral("C1C")), profile(QStringLiteral("A1A")), profile(QStringLiteral("A1A"))});
    auto profiles = makeProfiles();
    profiles->readLocationPrefs();
    profiles->sortBy(QStringLiteral("call_sign"), true);
    EXPECT_EQ(calls(profiles->locations_array()),
              (QStringList{QStringLiteral("A1A"), QStringLiteral("A1A"), QStringLiteral("C1C")}));
    EXPECT_EQ(calls(fileProfiles()).first(), QStringLiteral("C1C")) << "sorting alone writes nothing";
    // Row 2 counts in the sorted list, so this edits C1C. The write covers the whole list, which
    // is how the sorted order now reaches the file too.
    profiles->setValue(2, QStringLiteral("grid"), QStringLiteral("FN20"));
    const QList<user_location> stored = fileProfiles();
    EXPECT_EQ(calls(stored), (QStringList{QStringLiteral("A1A"), QStringLiteral("A1A"), QStringLiteral("C1C")}));
    EXPECT_EQ(stored.at(2).grid, QStringLiteral("FN20"));
    // Row 9 lies past the three rows; the call has to return without bringing the test down.
    profiles->setValue(9, QStringLiteral("grid"), QStringLiteral("FN21"));
    profiles->setValue(0, QStringLiteral("latitude"), QStringLiteral("1"));
    // An unknown column name reads as an empty string.
    EXPECT_EQ(profiles->value(0, QStringLiteral("nothing")), QString());
}

TEST_F(StationProfilesTest, ApplyTakesOnlyOneSelectedRow)
{
    writeFile({profile(QStringLiteral("A1A")), profile(QStringLiteral("B1B"))});
    auto profiles = makeProfiles();
    profiles->readLocationPrefs();
    // Two profiles make rows 0 and 1 valid, so -1 and 2 are the nearest rows outside on either
    // side. Neither may reach the host.
    profiles->locationsApplyButtonChanged(-1);
    profiles->locationsApplyButtonChanged(2);
    EXPECT_TRUE(m_host.applied.isEmpty());
    profiles->locationsApplyButtonChanged(1);
    EXPECT_EQ(calls(m_host.applied), QStringList{QStringLiteral("B1B")});
}

// The upload keys live in the keychain under the profile's stable name; the
// file holds the name only. An older file's keys move there.
TEST_F(StationProfilesTest, UploadKeysStayOutOfTheFile)
{
    user_location old = profile(QStringLiteral("A1A"));
    old.qrz_upload_key = QStringLiteral("OLD-QRZ");
    old.hrdlog_upload_code = QStringLiteral("OLD-HRD");
    writeFile({old});
    {
        auto profiles = makeProfiles();
        // The secret store is still empty here, so the OLD-QRZ key expected below can have come
        // only from the file.
        profiles->readLocationPrefs();
        // Appends the host's current station, which brings the third key, QRZ-KEY-1, into play.
        profiles->locationsAddButtonChanged();
        ASSERT_EQ(profiles->locations_array().size(), 2);
        EXPECT_EQ(profiles->locations_array().first().qrz_upload_key, QStringLiteral("OLD-QRZ"));
    }
    // The raw bytes are searched rather than decoded profiles, so a key would be found wherever in
    // the archive it stood. A file that cannot be opened gives no bytes; the size check on
    // fileProfiles below catches that case.
    const QByteArray bytes = [&] {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const char *secret : {"OLD-QRZ", "OLD-HRD", "QRZ-KEY-1"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    const QList<user_location> stored = fileProfiles();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_FALSE(stored.first().keychain_id.isEmpty());
    // The store's key is built from this id and the field name, so two profiles with one id would
    // overwrite each other's keys.
    EXPECT_NE(stored.first().keychain_id, stored.last().keychain_id);
    EXPECT_EQ(m_secrets.stored.value(StationProfiles::secretKey(stored.first().keychain_id,
                                                                 QStringLiteral("hrdlog_upload_code"))),
              QStringLiteral("OLD-HRD"));

    // The next start reads the keys back from the keychain.
    auto again = makeProfiles();
    again->readLocationPrefs();
    EXPECT_EQ(again->locations_array().first().qrz_upload_key, QStringLiteral("OLD-QRZ"));
    EXPECT_EQ(again->locations_array().last().qrz_upload_key, QStringLiteral("QRZ-KEY-1"));
    // A deleted profile's keys leave the keychain.
    again->locationsDeleteButtonChanged({0});
    // The id is taken from the copy read before the deletion, as the list no longer has that
    // profile.
    EXPECT_FALSE(m_secrets.stored.contains(
        StationProfiles::secretKey(stored.first().keychain_id, QStringLiteral("qrz_upload_key"))));
}

TEST_F(StationProfilesTest, AWriteErrorTellsTheOperatorAndKeepsTheChange)
{
    writeFile({profile(QStringLiteral("A1A"))});
    auto profiles = makeProfiles();
    profiles->readLocationPrefs();
    // A folder now stands where the file was: no file can be written there.
    ASSERT_TRUE(QFile::remove(m_path));
    // A folder stops the write even when the tests run as root, which taking away write permission
    // would not.
    ASSERT_TRUE(QDir().mkpath(m_path));
    profiles->locationsAddButtonChanged();
    // The failed write does not undo the add: the new profile stays in the list, and the operator
    // gets one message that names the path.
    EXPECT_EQ(profiles->locations_array().size(), 2);
    ASSERT_EQ(m_host.told.size(), 1);
    EXPECT_TRUE(m_host.told.first().contains(m_path));
}

TEST_F(StationProfilesTest, TableMasksKeysAndGivesToolTips)
{
    // No file is written first, so the single row is the profile made from the host's current
    // station, including its upload key.
    auto profiles = makeProfiles();
    profiles->readLocationPrefs();
    LocationsTableModel model(*profiles);
    // Columns are found by identifier, so the test does not depend on their order.
    const int keyColumn = int(StationProfiles::columnIdentifiers().indexOf(QStringLiteral("qrz_upload_key")));
    const int callColumn = int(StationProfiles::columnIdentifiers().indexOf(QStringLiteral("call_sign")));
    const int cityColumn = int(StationProfiles::columnIdentifiers().indexOf(QStringLiteral("city")));
    EXPECT_EQ(model.rowCount(), 1);
    // The mask for a key of one character must equal the mask for the nine characters of
    // QRZ-KEY-1, so it shows neither the text nor its length.
    EXPECT_EQ(model.data(model.index(0, keyColumn)).toString(), LocationsTableModel::maskedText(QStringLiteral("x")));
    EXPECT_FALSE(model.data(model.index(0, keyColumn)).toString().contains(QStringLiteral("QRZ")));
    // The edit role gives the real key; an editor opened on the mask would save the mask as the
    // new key.
    EXPECT_EQ(model.data(model.index(0, keyColumn), Qt::EditRole).toString(), QStringLiteral("QRZ-KEY-1"));
    EXPECT_EQ(model.data(model.index(0, callColumn), Qt::ToolTipRole).toString(), QStringLiteral("station call sign"));
    // An invalid QVariant is how a Qt model says that a cell has no tool tip.
    EXPECT_FALSE(model.data(model.index(0, cityColumn), Qt::ToolTipRole).isValid());
    EXPECT_EQ(model.headerData(keyColumn, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral("QRZ Logbook Upload Key"));
    // An edit through the model is expected in the file at once, just like a direct setValue.
    ASSERT_TRUE(model.setData(model.index(0, callColumn), QStringLiteral("K1XYZ")));
    EXPECT_EQ(calls(fileProfiles()), QStringList{QStringLiteral("K1XYZ")});
}

TEST_F(StationProfilesTest, WindowButtonsFollowTheSelection)
{
    writeFile({profile(QStringLiteral("A1A")), profile(QStringLiteral("B1B")), profile(QStringLiteral("C1C"))});
    auto profiles = makeProfiles();
    profiles->readLocationPrefs();
    LocationsWindow window(*profiles);
    EXPECT_FALSE(window.deleteButton()->isEnabled());
    EXPECT_FALSE(window.applyButton()->isEnabled());
    QItemSelectionModel *selection = window.table()->selectionModel();
    const QAbstractItemModel *model = window.table()->model();
    // The Rows flag widens the single cell to its whole row.
    selection->select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(window.deleteButton()->isEnabled());
    EXPECT_TRUE(window.applyButton()->isEnabled());
    window.applyButton()->click();
    EXPECT_EQ(calls(m_host.applied), QStringList{QStringLiteral("B1B")});
    // Select without Clear adds row 2 to the selected row 1. Two rows may be deleted together, but
    // only a single one can be applied.
    selection->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(window.deleteButton()->isEnabled());
    EXPECT_FALSE(window.applyButton()->isEnabled());
    window.deleteButton()->click();
    EXPECT_EQ(calls(profiles->locations_array()), QStringList{QStringLiteral("A1A")});
    window.addButton()->click();
    EXPECT_EQ(calls(profiles->locations_array()), (QStringList{QStringLiteral("A1A"), QStringLiteral("K1ABC")}));
    // A header click sorts the list.
    profiles->setValue(0, QStringLiteral("call_sign"), QStringLiteral("Z1Z"));
    // Moving the sort indicator makes the header emit its change signal, so the sort runs without
    // a simulated mouse click.
    window.table()->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    EXPECT_EQ(calls(profiles->locations_array()), (QStringList{QStringLiteral("K1ABC"), QStringLiteral("Z1Z")}));
}

} // namespace
