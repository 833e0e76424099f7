/*
 * Checks that addBand extends a comma-separated band list only by a band that is not yet an item
 * of it.
 */
#include "spots/intake/propagation_report.h"

#include <gtest/gtest.h>

namespace {

TEST(PropagationReport, AddsEachBandOnceComparingWholeItems)
{
    struct Case
    {
        const char *band;
        const char *given;
        const char *expected;
    };
    // "60M" is contained in "160M" and "2M" in "12M", so a plain substring search would wrongly
    // leave them out.
    const Case cases[] = {
        {"", "20M", "20M"},
        {"20M", "20M", "20M"},
        {"20M", "17M", "20M, 17M"},
        {"20M, 17M", "17M", "20M, 17M"},
        {"160M", "60M", "160M, 60M"},
        {"12M", "2M", "12M, 2M"},
        {"160M, 60M", "60M", "160M, 60M"},
    };
    for (const Case &c : cases) {
        propagation_report report;
        report.band = QLatin1String(c.band);
        report.addBand(QLatin1String(c.given));
        EXPECT_EQ(report.band, QLatin1String(c.expected)) << c.band << " + " << c.given;
    }
}

} // namespace
