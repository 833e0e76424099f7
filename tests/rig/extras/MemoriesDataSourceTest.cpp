// The memory channel list: the memory file's lines, the operator's copy of
// the shipped list, saving edits and sorts, and the tune of a row.

#include "platform/Preferences.h"
#include "rig/extras/MemoriesDataSource.h"
#include "rig/extras/MemoryListFile.h"
#include "tests/rig/extras/ExtrasTestSupport.h"
#include "tests/support/LogCapture.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

struct MemoriesFixture : ExtrasFixture
{
    MemoriesFixture() : ExtrasFixture(QStringLiteral("memories")) {}

    // The callbacks look up the folder when they are called and hold this fixture's address, so
    // the fixture has to be declared before the list that uses them.
    MemoriesDataSource::Services services()
    {
        MemoriesDataSource::Services s;
        s.logPath = [this] { return folder; };
        s.dataPath = [this] { return path(QStringLiteral("data")); };
        s.shippedDataFilesPath = TestEnvironment::sourceDir() + QStringLiteral("/data_files");
        s.queueFrequencyAndModeString = tuneRecorder();
        s.beep = [this] { ++beeps; };
        return s;
    }

    // A list started on the given file as the operator's file in use.
    std::unique_ptr<MemoriesDataSource> startedOn(const QByteArray &text)
    {
        write(QStringLiteral("mine.dat"), text);
        // The path has to be stored before the start below, which takes the file in use from it.
        // With no stored path the start makes its own copy of a list instead.
        Preferences().setString(QString::fromLatin1(MemoriesDataSource::pathKey), path(QStringLiteral("mine.dat")));
        auto source = std::make_unique<MemoriesDataSource>(services());
        source->startMemoriesController();
        return source;
    }
};

// Answers the megahertz column as text in table order, with six decimals: a line of 3.5 comes back
// as 3.500000. This lets one comparison check both the values and the order.
QStringList frequencies(const MemoriesDataSource &source)
{
    QStringList texts;
    for (const MemoryObject &memory : source.memories())
        texts << memory.fieldText(QStringLiteral("megahertz"));
    return texts;
}

} // namespace

TEST(MemoryListFile, ReadsLinesLenientlyAndSkipsTheUnusable)
{
    // For a line that is not kept, the fields after kept are placeholders and are not compared.
    struct Case
    {
        const char *line;
        bool kept;
        double megahertz;
        const char *mode;
        const char *notes;
    };
    // A usable line needs a frequency above zero and at least one tab after it, so 7.040 alone is
    // dropped although the number is good. Blanks before a field and a closing carriage return are
    // removed, while blanks inside the notes stay.
    const Case cases[] = {
        {"14.074000\tUSB", true, 14.074, "USB", ""},
        {"14.074000\tUSB\tFT8 20 m", true, 14.074, "USB", "FT8 20 m"},
        {"  7.030000\t  CW\t  QRP", true, 7.03, "CW", "QRP"},
        {"3.5\tLSB\tnet\r", true, 3.5, "LSB", "net"},
        {"7.040", false, 0, "", ""},
        {"0.000000\tCW", false, 0, "", ""},
        {"-1.0\tCW\tbelow zero", false, 0, "", ""},
        {"abc\tUSB", false, 0, "", ""},
        {"", false, 0, "", ""},
        // Lines written before absent fields were written empty.
        {"21.074000\t(null)\t(null)", true, 21.074, "", ""},
    };
    for (const Case &c : cases) {
        const std::optional<MemoryObject> memory = MemoryListFile::parseLine(QString::fromUtf8(c.line));
        ASSERT_EQ(memory.has_value(), c.kept) << c.line;
        if (!memory)
            continue;
        EXPECT_DOUBLE_EQ(memory->megahertz, c.megahertz) << c.line;
        EXPECT_EQ(memory->mode, QString::fromUtf8(c.mode)) << c.line;
        EXPECT_EQ(memory->notes, QString::fromUtf8(c.notes)) << c.line;
    }
}

TEST(MemoryListFile, WritesEmptyAbsentFieldsAndKeepsANoteOnItsLine)
{
    MemoryObject plain;
    plain.megahertz = 14.074;
    // Both tabs are written even when mode and notes are empty, so a line has three fields
    // whatever is filled in.
    EXPECT_EQ(MemoryListFile::formatLine(plain), QStringLiteral("14.074000\t\t\n"));

    MemoryObject broken;
    broken.megahertz = 7.074;
    broken.mode = QStringLiteral("US\tB");
    broken.notes = QStringLiteral("two\tfields\r\nand a line");
    const QString line = MemoryListFile::formatLine(broken);
    // Each tab, carriage return and line feed inside a field becomes one space, which is why the
    // \r\n leaves two. Left as they were, they would start a new field or a new line when the file
    // is read back.
    EXPECT_EQ(line, QStringLiteral("7.074000\tUS B\ttwo fields  and a line\n"));
    // Takes off the closing line feed, since parseLine is given a single line without its end.
    const std::optional<MemoryObject> back = MemoryListFile::parseLine(line.chopped(1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->notes, QStringLiteral("two fields  and a line"));
}

TEST(MemoriesDataSource, FirstUseCopiesTheShippedListIntoTheLogFolder)
{
    MemoriesFixture f;
    // The fixture has cleared the preferences, so no path is stored and the start has to find a
    // list by itself.
    MemoriesDataSource source(f.services());
    source.startMemoriesController();
    const QString copy = f.path(QStringLiteral("master_memories_list.dat"));
    EXPECT_EQ(source.masterListPath(), copy);
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("memories_path")), copy);
    // An empty list would pass the sort check below, so the size is checked first. A lower bound
    // leaves the shipped list free to change.
    ASSERT_GT(source.memories().size(), 3);
    EXPECT_EQ(source.shownPath(), copy);
    // Sorted by frequency, and the copy holds the same list.
    const QList<MemoryObject> memories = source.memories();
    // The strict comparison lets entries on the same frequency stand in either order.
    EXPECT_TRUE(std::is_sorted(memories.begin(), memories.end(),
                               [](const MemoryObject &a, const MemoryObject &b) { return a.megahertz < b.megahertz; }));
    EXPECT_EQ(MemoryListFile::read(copy).value().size(), memories.size());

    // The data folder's own list wins over the shipped one.
    MemoriesFixture g;
    // Building g cleared the path stored for f, so this is a first use again. The file goes where
    // dataPath points, the data folder inside g's log folder.
    g.write(QStringLiteral("data/memories.dat"), "10.000000\tAM\tWWV\n");
    MemoriesDataSource own(g.services());
    own.startMemoriesController();
    ASSERT_EQ(own.memories().size(), 1);
    EXPECT_EQ(own.memories().first().notes, QStringLiteral("WWV"));
}

TEST(MemoriesDataSource, AnUneditedNewMemoryIsGoneAfterTheNextLoad)
{
    MemoriesFixture f;
    auto source = f.startedOn("14.074000\tUSB\tFT8\n7.074000\tUSB\tFT8\n");
    // With no row given (-1), the new memory goes to the top, and the answer is its row.
    EXPECT_EQ(source->doInsert(-1), 0);
    ASSERT_EQ(source->memories().size(), 3);
    // The insert is saved at once, with a zero frequency. parseLine refuses such a line, so the
    // load below drops it and sorts the other two.
    EXPECT_TRUE(f.read(QStringLiteral("mine.dat")).startsWith("0.000000\t\t\n"));
    source->loadMemories();
    EXPECT_EQ(frequencies(*source), (QStringList{QStringLiteral("7.074000"), QStringLiteral("14.074000")}));
}

TEST(MemoriesDataSource, ASortedListIsSavedInThatOrderAndEditsAreSavedAtOnce)
{
    MemoriesFixture f;
    auto source = f.startedOn("14.074000\tUSB\tb\n7.074000\tCW\tc\n3.573000\tLSB\ta\n");
    // Notes in falling order are c, b, a, so row 0 is now the 7.074 entry and row 2 the 3.573 one.
    // The edits below rely on these rows.
    source->sort(source->columnOf(QStringLiteral("notes")), Qt::DescendingOrder);
    source->setData(source->index(0, source->columnOf(QStringLiteral("mode"))), QStringLiteral("FM"));
    // One edit writes the whole list in the order of the table, not in that of the file it was
    // read from.
    EXPECT_EQ(f.read(QStringLiteral("mine.dat")), "7.074000\tFM\tc\n14.074000\tUSB\tb\n3.573000\tLSB\ta\n");
    source->setData(source->index(2, source->columnOf(QStringLiteral("megahertz"))), QStringLiteral("3.6"));
    EXPECT_TRUE(f.read(QStringLiteral("mine.dat")).endsWith("3.600000\tLSB\ta\n"));

    // Kept in file order when the operator asks for it.
    Preferences().setBool(QString::fromLatin1(MemoriesDataSource::persistOrderKey), true);
    MemoriesDataSource unsorted(f.services());
    unsorted.startMemoriesController();
    // The file now starts with 7.074000 and ends with 3.600000. A sort by frequency would have put
    // 3.600000 first.
    EXPECT_EQ(frequencies(unsorted).first(), QStringLiteral("7.074000"));
}

TEST(MemoriesDataSource, TunesTheClickedOrSelectedRowAndBeepsWithoutOne)
{
    MemoriesFixture f;
    LogCapture log;
    auto source = f.startedOn("7.074000\tUSB\tFT8 40 m\n14.074000\tUSB\tFT8 20 m\n");
    QString status;
    QObject::connect(source.get(), &MemoryListModel::statusChanged, [&](const QString &text) { status = text; });
    // The first argument is the clicked row, the second the selected one. A clicked row wins, -1
    // falls back to the selection, and two times -1 beeps. Row 9 is outside the two rows and beeps
    // too, so four calls give two tunes and two beeps.
    source->tuneIt(1, 0);
    source->tuneIt(-1, 0);
    source->tuneIt(-1, -1);
    source->tuneIt(9, -1);
    ASSERT_EQ(f.tunes.size(), 2);
    EXPECT_DOUBLE_EQ(f.tunes.at(0).first, 14.074);
    EXPECT_EQ(f.tunes.at(1), qMakePair(7.074, QStringLiteral("USB")));
    EXPECT_EQ(f.beeps, 2);
    // This is the text of the last good tune; the two calls that beeped after it left the status
    // alone.
    EXPECT_EQ(status, QStringLiteral("Memories has tuned to FT8 40 m"));
    EXPECT_TRUE(log.contains(QStringLiteral("MemoriesDataSource:doTune:mhz:[7.074000] mode:[USB]")));
}

TEST(MemoriesDataSource, DeleteKeepsTheUnselectedRowsAndBeepsWithNone)
{
    MemoriesFixture f;
    auto source = f.startedOn("1.9\tCW\n3.5\tCW\n7.0\tCW\n10.1\tCW\n");
    source->doDelete({});
    EXPECT_EQ(f.beeps, 1);
    // The rows are those before the delete: taking out row 0 must not shift what row 2 means. 1.9
    // and 7.0 go, 3.5 and 10.1 stay.
    source->doDelete({0, 2});
    EXPECT_EQ(frequencies(*source), (QStringList{QStringLiteral("3.500000"), QStringLiteral("10.100000")}));
    EXPECT_EQ(f.read(QStringLiteral("mine.dat")), "3.500000\tCW\t\n10.100000\tCW\t\n");
}

TEST(MemoriesDataSource, AnUnreadableFileLeavesTheListAsItWas)
{
    MemoriesFixture f;
    auto source = f.startedOn("14.074000\tUSB\tFT8\n");
    // A failed read changes neither the list nor the path shown for it.
    source->loadMemoryFile(f.path(QStringLiteral("missing.dat")));
    ASSERT_EQ(source->memories().size(), 1);
    EXPECT_EQ(source->shownPath(), f.path(QStringLiteral("mine.dat")));

    // A file that cannot be written is logged and the edited list stays.
    LogCapture log;
    source->loadMemoryFile(f.path(QStringLiteral("no/such/folder/list.dat")));
    // The row is added although its save fails, so a failed save does not undo the edit.
    source->doInsert(0);
    EXPECT_EQ(source->memories().size(), 2);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("saveMemories: Open failed")));
}

TEST(MemoriesDataSource, DefaultsOverwriteTheOperatorsCopy)
{
    MemoriesFixture f;
    auto source = f.startedOn("14.074000\tUSB\tmine\n");
    source->loadDefaults();
    const QString copy = f.path(QStringLiteral("master_memories_list.dat"));
    EXPECT_EQ(source->masterListPath(), copy);
    // The stored path moves from mine.dat to the copy, so the next start uses the copy as well.
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("memories_path")), copy);
    EXPECT_GT(source->memories().size(), 3);
    EXPECT_FALSE(f.read(QStringLiteral("master_memories_list.dat")).contains("mine"));
    // Only the copy is written; the file that was in use before keeps its bytes.
    EXPECT_EQ(f.read(QStringLiteral("mine.dat")), "14.074000\tUSB\tmine\n");
}
