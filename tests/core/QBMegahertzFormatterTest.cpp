/*
 * Checks the conversion between a frequency in megahertz and dotted text of the form
 * megahertz.kilohertz.rest, in both directions. The showHz switch decides whether the last group
 * counts tens of hertz (two digits) or single hertz (three digits), so the same text can mean two
 * frequencies. Formatting, parsing, refusal of bad text, the round trip and the check made while
 * typing each have their own test.
 */
#include "core/QBMegahertzFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The placeholder stands for an empty result, so a value that is wrongly refused shows up as a
// plain text mismatch.
QString shown(double megahertz, bool showHz)
{
    QBMegahertzFormatter formatter;
    formatter.setShowHz(showHz);
    return formatter.stringForObjectValue(megahertz).value_or(QStringLiteral("<nothing>"));
}

TEST(QBMegahertzFormatterTest, ShowsDottedGroups)
{
    // 7.0001234 MHz is 7000123.4 Hz: 123 Hz in the last group, or 12 tens. 2.00004 must still give
    // 040, though simply cutting its stored value to whole hertz would give 039.
    const struct
    {
        double megahertz;
        const char *plain;
        const char *withHz;
    } cases[] = {
        {14.025, "14.025.00", "14.025.000"},
        {7.0001234, "7.000.12", "7.000.123"}, // tens of hertz are cut, not rounded
        {-0.5, "-0.500.00", "-0.500.000"},
        {0.0, "0.000.00", "0.000.000"},
        {2.00004, "2.000.04", "2.000.040"}, // held as 2000039.99… Hz
        {10368.1, "10368.100.00", "10368.100.000"},
        {0.0000004, "0.000.00", "0.000.000"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shown(c.megahertz, false), QString::fromLatin1(c.plain)) << c.megahertz;
        EXPECT_EQ(shown(c.megahertz, true), QString::fromLatin1(c.withHz)) << c.megahertz;
    }
}

TEST(QBMegahertzFormatterTest, ShowsNothingForWhatIsNoFrequency)
{
    QBMegahertzFormatter formatter;
    EXPECT_FALSE(formatter.stringForObjectValue(QStringLiteral("14.025")));
    EXPECT_FALSE(formatter.stringForObjectValue(QVariant()));
    EXPECT_FALSE(formatter.stringForObjectValue(std::nan("")));
    EXPECT_FALSE(formatter.stringForObjectValue(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(formatter.stringForObjectValue(1.0e300));
    // A whole number held as an int is accepted like a double.
    EXPECT_EQ(formatter.stringForObjectValue(14), QStringLiteral("14.000.00"));
}

TEST(QBMegahertzFormatterTest, ReadsOneToThreeGroups)
{
    // The third group is a count of units, not a decimal fraction. "14.025.50" adds 50 x 10 Hz =
    // 500 Hz without showHz, but 50 Hz with it. An empty group counts as zero, and a leading minus
    // applies to all groups, even when the first is 0.
    const struct
    {
        const char *text;
        double plain;
        double withHz;
    } cases[] = {
        {"14", 14.0, 14.0},
        {"14.025", 14.025, 14.025},
        {"14.025.50", 14.0255, 14.02505},
        {"14.025.500", 14.030, 14.0255},
        {"1..2", 1.00002, 1.000002},
        {"14.025.", 14.025, 14.025},
        {"-0.500.50", -0.5005, -0.50005},
    };
    for (const auto &c : cases) {
        for (bool showHz : {false, true}) {
            QBMegahertzFormatter formatter;
            formatter.setShowHz(showHz);
            QVariant value;
            QString error;
            ASSERT_TRUE(formatter.getObjectValue(&value, QString::fromLatin1(c.text), &error)) << c.text;
            EXPECT_EQ(value.typeId(), QMetaType::Double);
            EXPECT_NEAR(value.toDouble(), showHz ? c.withHz : c.plain, 1e-9) << c.text << " showHz " << showHz;
            EXPECT_TRUE(error.isEmpty());
        }
    }
}

TEST(QBMegahertzFormatterTest, RefusesTextItCannotRead)
{
    QBMegahertzFormatter formatter;
    for (const char *text : {"", "1.2.3.4", "14a", "abc", ".", "..", "14.0-25.00", "1,5"}) {
        // Preset to 7.0 to show that a refused text leaves the caller's value alone.
        QVariant value = 7.0;
        QString error;
        EXPECT_FALSE(formatter.getObjectValue(&value, QString::fromLatin1(text), &error)) << text;
        EXPECT_EQ(error, QString::fromUtf8("Couldn’t convert  to float")) << text;
        EXPECT_EQ(value.toDouble(), 7.0);
        EXPECT_EQ(formatter.doubleValueForString(QString::fromLatin1(text)), 0.0) << text;
    }
    EXPECT_FALSE(formatter.getObjectValue(nullptr, QStringLiteral("x"), nullptr));
}

TEST(QBMegahertzFormatterTest, ReadsBackWhatItShows)
{
    for (bool showHz : {false, true}) {
        QBMegahertzFormatter formatter;
        formatter.setShowHz(showHz);
        for (double megahertz : {14.025, 7.07412, 1296.2, -3.5731, 0.13579}) {
            const QString text = *formatter.stringForMegahertz(megahertz);
            // Formatting cuts what lies below the last digit, so the tolerance is one unit of that
            // digit: 1 Hz (1e-6 MHz) or 10 Hz (1e-5 MHz).
            EXPECT_NEAR(formatter.doubleValueForString(text), megahertz, showHz ? 1e-6 : 1e-5) << qPrintable(text);
        }
    }
}

TEST(QBMegahertzFormatterTest, KeystrokesAllowOnlyDigitsAndDots)
{
    QBMegahertzFormatter formatter;
    QString error;
    EXPECT_TRUE(formatter.isPartialStringValid(QStringLiteral("1..2"), &error));
    EXPECT_TRUE(formatter.isPartialStringValid(QString(), &error));
    EXPECT_TRUE(error.isEmpty());
    // The typing check is stricter than the parser: it refuses a minus sign, which getObjectValue
    // reads.
    for (const char *text : {"14a", "14,025", "-1", " 14", "14.025.00x"}) {
        error.clear();
        EXPECT_FALSE(formatter.isPartialStringValid(QString::fromLatin1(text), &error)) << text;
        EXPECT_EQ(error, QStringLiteral("Non numeric character entered"));
    }
}

} // namespace
