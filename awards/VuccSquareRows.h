#pragma once

#include "awards/VuccTable.h"

#include <QChar>
#include <QHash>
#include <QString>
#include <QVarLengthArray>

#include <span>
#include <vector>

// The rows a grid field counts in, for one VUCC pass. Squares are numbered
// (field letters A-R, then digits: 32,400 of them) so that the usual field,
// one locator, is read without a hash look-up or a copy; a field listing
// several squares is split once per distinct text. A square's row is made
// when its first contact counts, since the table holds only squares worked.
class VuccSquareRows
{
public:
    static constexpr int squareCount = 18 * 18 * 100;

    // A square's row and the contacts counted in it so far, side by side:
    // every counted contact reads both, and between two contacts of one
    // square the log's own texts push the table out of the near caches.
    struct SquareRow
    {
        int row = -1;
        int tallies = 0;
    };

    explicit VuccSquareRows(VuccTable &table);

    // The squares of a grid field, valid until the next call.
    std::span<const int> squaresOf(const QString &gridField)
    {
        m_plain = plainSquare(gridField);
        if (m_plain >= 0)
            return {&m_plain, 1};
        return listedSquaresOf(gridField);
    }
    // The row of a square, made on first use.
    SquareRow &rowOf(int square)
    {
        SquareRow &entry = m_squares[size_t(square)];
        if (entry.row < 0)
            addRow(square, entry);
        return entry;
    }
    // The contacts counted in each row, in row order.
    std::vector<int> tallyCounts() const;
    // Puts the rows in the order of their squares, which is that of their
    // texts (letters, then digits): no text is compared, and the rows are
    // swapped in place rather than copied into a new list.
    void orderBySquare(bool ascending);

private:
    // Kept out of line: the fields that list several squares are few.
    std::span<const int> listedSquaresOf(const QString &gridField);
    // Kept out of rowOf, which every counted contact calls.
    void addRow(int square, SquareRow &entry);
    static int fieldLetter(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'R')
            return u - u'A';
        if (u >= u'a' && u <= u'r')
            return u - u'a';
        return -1;
    }
    static int digit(QChar c)
    {
        const char16_t u = c.unicode();
        return u >= u'0' && u <= u'9' ? u - u'0' : -1;
    }
    // The number of the square the four characters name; -1 when they name none.
    static int squareNumber(const QChar *text)
    {
        const int a = fieldLetter(text[0]);
        const int b = fieldLetter(text[1]);
        const int c = digit(text[2]);
        const int d = digit(text[3]);
        if (a < 0 || b < 0 || c < 0 || d < 0)
            return -1;
        return (a * 18 + b) * 100 + c * 10 + d;
    }
    // A field of one locator without blanks or commas: its square's number,
    // else -1 and the general reading decides.
    static int plainSquare(const QString &field)
    {
        if (field.size() < 4)
            return -1;
        const QChar *text = field.constData();
        const int square = squareNumber(text);
        // The first four are letters and digits when they name a square.
        for (qsizetype at = 4; square >= 0 && at < field.size(); ++at) {
            if (text[at] == QLatin1Char(',') || text[at].isSpace())
                return -1;
        }
        return square;
    }
    static QString squareText(int square);

    VuccTable &m_table;
    QHash<QString, QVarLengthArray<int, 2>> m_byText;
    std::vector<SquareRow> m_squares;
    int m_plain = -1;
};
