#include "log/store/QSOSortDescriptor.h"
#include "tests/log/store/LogOpenTestSupport.h"

#include <vector>

namespace {

using LogOpenOrderTest = LogOpenFixture;

// What a reader saw of the whole log when the open said its records changed.
struct Announcement
{
    quint64 generation = 0;
    QStringList calls;
};

// A reader that builds something from the log at recordsChanged (the search's
// call index, which holds positions) keeps it only while the log's generation
// stays where it read it: the open must announce the log already in the
// order it keeps, or what was built during the open is thrown away.
TEST_F(LogOpenOrderTest, TheOpenAnnouncesTheLogOnlyOnceItIsInItsOrder)
{
    struct Case
    {
        const char *name;
        QString rowAfterTheOthers; // one with a reference in its comment is fixed up and written back first
        bool onTheMainThread;
    };
    const Case cases[] = {
        {"asynchronous open", QStringLiteral("('K2ABC', 1650000000, '')"), false},
        {"open on the main thread", QStringLiteral("('K2ABC', 1650000000, '')"), true},
        {"open that writes fixed-up contacts back", QStringLiteral("('K2ABC', 1650000000, 'POTA_REF:K-0001')"), false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        source.reset();
        QFile::remove(logPath);
        source = std::make_unique<QSODataSource>(&host);
        source->setStatusHost(&host);
        source->setRecordOrder(QSOSortDescriptor::lessThan({QSOSortDescriptor(QStringLiteral("qso_start"), false)}));
        makeCurrentLog(logPath, QStringLiteral("call, qso_start, comments"),
                       {QStringLiteral("('W1AW', 1600000000, '')"), QStringLiteral("('K1ABC', 1700000000, '')"),
                        test.rowAfterTheOthers});
        std::vector<Announcement> announced;
        QObject::connect(source.get(), &QSODataSource::recordsChanged, [this, &announced] {
            Announcement seen{source->logGeneration(), {}};
            for (const QSORecord &qso : source->getFullLogArrayPointer())
                seen.calls.append(qso->call());
            announced.push_back(seen);
        });

        if (test.onTheMainThread)
            source->openDBSync(logPath);
        else
            source->openDB(logPath);
        drainAll();

        ASSERT_TRUE(source->dataBaseOpen());
        ASSERT_FALSE(announced.empty());
        EXPECT_EQ(announced.back().calls.join(QLatin1Char(' ')), QStringLiteral("K1ABC K2ABC W1AW"));
        EXPECT_EQ(announced.back().generation, source->logGeneration());
    }
}

} // namespace
