#pragma once

#include <QtGlobal>
#include <limits>

// A span of a text in UTF-16 code units. Searches that find nothing answer the
// not-found range, whose location is notFound and whose length is 0.
struct TextRange
{
    static constexpr qsizetype notFound = std::numeric_limits<qsizetype>::max();

    qsizetype location = notFound;
    qsizetype length = 0;

    static constexpr TextRange notFoundRange() { return TextRange{}; }
    constexpr bool isNotFound() const { return location == notFound; }
    // One past the last unit; meaningless for the not-found range.
    constexpr qsizetype end() const { return location + length; }

    friend constexpr bool operator==(const TextRange &, const TextRange &) = default;
};
