#include "records/QSOTextFields.h"

#include "platform/RecordArena.h"
#include "records/QSOList.h"
#include "records/QSOSharedText.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Random sets, clears and overwrites checked against a plain array: the
// sparse slots must always give back what each field was last given.
TEST(QSOTextFieldsTest, BehavesLikeAPlainArrayOfTexts)
{
    constexpr int fieldCount = 49;
    QRandomGenerator random(4711);
    QSOTextFields fields;
    QString expected[fieldCount];

    for (int step = 0; step < 5000; ++step) {
        const int index = int(random.bounded(fieldCount));
        QString value;
        switch (random.bounded(3)) {
        case 0: value = QString(); break;
        case 1: value = QLatin1String(""); break;
        default: value = QStringLiteral("v%1").arg(step); break;
        }
        fields.setValue(index, value);
        expected[index] = value;

        if (step % 250 == 0) {
            // Copies and moves keep every value and stay independent.
            QSOTextFields copy(fields);
            const QString oldFirst = expected[0];
            fields.setValue(0, QStringLiteral("changed"));
            expected[0] = QStringLiteral("changed");
            QSOTextFields moved(std::move(copy));
            QSOTextFields assigned;
            assigned = moved;
            ASSERT_EQ(assigned.value(0), oldFirst);
            ASSERT_EQ(assigned.value(0).isNull(), oldFirst.isNull());
            for (int i = 1; i < fieldCount; ++i)
                ASSERT_EQ(assigned.value(i), expected[i]) << "field " << i;
        }
        for (int i = 0; i < fieldCount; ++i) {
            const QString actual = fields.value(i);
            ASSERT_EQ(actual, expected[i]) << "field " << i << " step " << step;
            ASSERT_EQ(actual.isNull(), expected[i].isNull()) << "field " << i << " step " << step;
            ASSERT_EQ(fields.isAbsent(i), expected[i].isNull());
            ASSERT_EQ(fields.isEmpty(i), expected[i].isEmpty());
        }
    }
}

// Shared texts mixed with the record's own: every field reads back what it
// was given, copies share the one text, and a field set again drops its
// reference (ASan sees a text freed early or never).
TEST(QSOTextFieldsTest, SharedTextsMixWithOwnTexts)
{
    const QSOSharedText *band = QSOSharedText::create(QStringLiteral("20M"));
    const QSOSharedText *empty = QSOSharedText::create(QLatin1String(""));
    QSOTextFields fields;
    fields.setValue(1, QStringLiteral("own"));
    fields.setValue(5, QStringLiteral("replaced"));

    QString values[QSOTextFields::maxFields];
    const QSOSharedText *shared[QSOTextFields::maxFields] = {};
    values[3] = QStringLiteral("also own");
    shared[5] = band;
    shared[7] = band;
    shared[9] = empty;
    const quint64 sharedFields = (1u << 5) | (1u << 7) | (1u << 9);
    fields.setValues(sharedFields | (1u << 3), values, sharedFields, shared);
    band->release(); // the records hold it now
    empty->release();

    const auto expectFields = [](const QSOTextFields &record) {
        EXPECT_EQ(record.value(1), QStringLiteral("own"));
        EXPECT_EQ(record.value(3), QStringLiteral("also own"));
        EXPECT_EQ(record.value(5), QStringLiteral("20M"));
        EXPECT_EQ(record.view(7).constData(), record.view(5).constData());
        EXPECT_TRUE(record.value(9).isEmpty() && !record.isAbsent(9));
        EXPECT_TRUE(record.isAbsent(2));
    };
    expectFields(fields);
    QSOTextFields copy(fields);
    expectFields(copy);
    EXPECT_EQ(copy.view(5).constData(), fields.view(5).constData());

    fields.setValue(5, QStringLiteral("own again"));
    fields.setValue(7, QString());
    fields.setValue(1, QStringLiteral("still own"));
    EXPECT_EQ(fields.value(5), QStringLiteral("own again"));
    EXPECT_TRUE(fields.isAbsent(7));
    EXPECT_EQ(fields.value(1), QStringLiteral("still own"));
    EXPECT_EQ(fields.value(3), QStringLiteral("also own"));
    expectFields(copy);
}

// A record read with an arena keeps its texts in it: the texts outlive the
// arena, a copy and a field set again take the heap, and the record may go on
// any thread (ASan sees a block or text freed early or never).
TEST(QSOTextFieldsTest, TextsInAnArenaOutliveItAndAreReplacedSafely)
{
    const QSOSharedText *mode = QSOSharedText::create(QStringLiteral("CW"));
    QSORecord record;
    {
        RecordArena arena;
        QString values[QSOTextFields::maxFields];
        const QSOSharedText *shared[QSOTextFields::maxFields] = {};
        values[4] = QStringLiteral("K1ABC");
        values[33] = QStringLiteral("a comment of the record's own");
        shared[23] = mode;
        QSOObject qso;
        qso.setTexts((quint64(1) << 4) | (quint64(1) << 33) | (quint64(1) << 23), values, quint64(1) << 23, shared,
                     &arena);
        record = makeQSORecord(std::move(qso), arena);
    }
    mode->release();
    EXPECT_EQ(record->call(), QStringLiteral("K1ABC"));
    EXPECT_EQ(record->mode(), QStringLiteral("CW"));
    EXPECT_EQ(record->comments(), QStringLiteral("a comment of the record's own"));

    QSOObject copied = record->copy();
    record->setCall(QStringLiteral("K1ABC/P"));
    record->setMode(QStringLiteral("SSB"));
    EXPECT_EQ(copied.call(), QStringLiteral("K1ABC"));
    EXPECT_EQ(copied.mode(), QStringLiteral("CW"));
    EXPECT_EQ(record->call(), QStringLiteral("K1ABC/P"));
    EXPECT_EQ(record->comments(), QStringLiteral("a comment of the record's own"));

    std::thread([gone = std::move(record)]() mutable { gone.reset(); }).join();
    EXPECT_EQ(copied.comments(), QStringLiteral("a comment of the record's own"));
}

} // namespace
