/*
 * Maps grid squares to table rows for one counting pass and puts those rows in order at the end. A
 * grid field becomes square numbers, rowOf turns a number into a row through addRow, and
 * tallyCounts gathers the tallies by row position. m_squares ties the steps together, holding each
 * square's row position. Since orderBySquare moves the rows but leaves those positions as they
 * were, it has to come last.
 */
#include "awards/VuccSquareRows.h"

#include "awards/VuccCounting.h"
#include "core/GridSquare.h"

#include <utility>

VuccSquareRows::VuccSquareRows(VuccTable &table)
    : m_table(table)
    , m_squares(squareCount)
{
}

std::span<const int> VuccSquareRows::listedSquaresOf(const QString &gridField)
{
    // The span points into the hash's own storage, which a later insert may move.
    auto it = m_byText.constFind(gridField);
    if (it == m_byText.cend()) {
        QVarLengthArray<int, 2> squares;
        for (const QString &square : VuccCounting::squaresOf(gridField)) {
            const int number = squareNumber(square.constData());
            // A square listed twice in one field, as in "FN31, fn31", is kept once.
            if (number >= 0 && !squares.contains(number))
                squares.append(number);
        }
        it = m_byText.insert(gridField, squares);
    }
    return {it.value().constData(), size_t(it.value().size())};
}

std::vector<int> VuccSquareRows::tallyCounts() const
{
    std::vector<int> counts(size_t(m_table.rows.size()), 0);
    for (const SquareRow &entry : m_squares) {
        if (entry.row >= 0)
            counts[size_t(entry.row)] = entry.tallies;
    }
    return counts;
}

void VuccSquareRows::orderBySquare(bool ascending)
{
    const int rowCount = int(m_table.rows.size());
    std::vector<int> target(size_t(rowCount), 0);
    int next = 0;
    for (int step = 0; step < squareCount; ++step) {
        const int row = m_squares[size_t(ascending ? step : squareCount - 1 - step)].row;
        // target[old position] = new position: if the lower square sits in row 1 and the higher in
        // row 0, ascending order gives target {1, 0}.
        if (row >= 0)
            target[size_t(row)] = next++;
    }
    vucc_award *rows = m_table.rows.data();
    for (int row = 0; row < rowCount; ++row) {
        // Each swap puts one row in its final place and moves its target along. This ends because
        // the targets are a permutation, every row belonging to exactly one square.
        while (target[size_t(row)] != row) {
            const int to = target[size_t(row)];
            std::swap(rows[row], rows[to]);
            std::swap(target[size_t(row)], target[size_t(to)]);
        }
    }
}

void VuccSquareRows::addRow(int square, SquareRow &entry)
{
    entry.row = int(m_table.rows.size());
    vucc_award fresh;
    fresh.grid = squareText(square);
    Grid2LatLon(fresh.grid, &fresh.longitude, &fresh.latitude);
    m_table.rows.append(std::move(fresh));
}

// The square's text, pointing into a table of every square's four
// characters made once: the thousands of rows of a pass then take no
// allocation for their texts, and copying or dropping one counts no
// reference.
QString VuccSquareRows::squareText(int square)
{
    static const std::vector<QChar> texts = [] {
        std::vector<QChar> all;
        all.reserve(size_t(squareCount) * 4);
        for (int number = 0; number < squareCount; ++number) {
            // Number 10331 has field 103, so 103 / 18 = 5 gives F, 103 % 18 = 13 gives N, and the
            // digits 3 and 1 make FN31.
            const int field = number / 100;
            all.insert(all.end(), {QChar(u'A' + field / 18), QChar(u'A' + field % 18),
                                   QChar(u'0' + (number / 10) % 10), QChar(u'0' + number % 10)});
        }
        return all;
    }();
    return QString::fromRawData(texts.data() + size_t(square) * 4, 4);
}
