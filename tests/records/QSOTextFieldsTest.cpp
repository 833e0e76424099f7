#include "records/QSOTextFields.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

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

} // namespace
