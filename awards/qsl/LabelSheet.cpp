/*
 * Turns a sheet title, a paper title and two margins into label rectangles in inches. The
 * constructor works out the paper and label sizes once, and the other methods read them. The
 * titles listed here are also the values LabelsDataSource stores and LabelText matches, so they
 * must change together.
 */
#include "awards/qsl/LabelSheet.h"

#include <QStringList>

const QList<LabelSheet::Size> &LabelSheet::sizes()
{
    static const QList<Size> sheets = {
        {QStringLiteral("7x2"), 7, 2},   {QStringLiteral("7x3"), 7, 3},   {QStringLiteral("8x2"), 8, 2},
        {QStringLiteral("8x3"), 8, 3},   {QStringLiteral("10x2"), 10, 2}, {QStringLiteral("10x3"), 10, 3},
        {QStringLiteral("11x3"), 11, 3}, {QStringLiteral("13x5"), 13, 5}, {QStringLiteral("15x5"), 15, 5},
        {QStringLiteral("17x5"), 17, 5}};
    return sheets;
}

const QStringList &LabelSheet::paperTitles()
{
    static const QStringList titles = {QStringLiteral("US Letter"), QStringLiteral("A4")};
    return titles;
}

const QStringList &LabelSheet::formatTitles()
{
    static const QStringList titles = {QStringLiteral("Addresses"), QStringLiteral("Addresses (No Call)"),
                                       QStringLiteral("QSO Details")};
    return titles;
}

LabelSheet::LabelSheet(const QString &sheetTitle, const QString &paperTitle, double xMargin, double yMargin)
    : m_a4(paperTitle == QLatin1String("A4")), m_xMargin(xMargin), m_yMargin(yMargin)
{
    Size size = sizes().first();
    for (const Size &candidate : sizes()) {
        if (candidate.title == sheetTitle)
            size = candidate;
    }
    m_rows = size.rows;
    m_columns = size.columns;
    m_paperWidth = m_a4 ? 8.3 : 8.5;
    m_paperHeight = m_a4 ? 11.7 : 11.0;
    // Two margins on the left, two on the right and columns - 1 between them make columns + 3. A
    // 7x2 US Letter sheet with margins 0.15 and 0.5 gives (8.5 - 0.75) / 2 = 3.875 wide and 10 / 7
    // = 1.429 high.
    m_labelWidth = (m_paperWidth - m_xMargin * (m_columns + 3)) / m_columns;
    m_labelHeight = (m_paperHeight - 2 * m_yMargin) / m_rows;
}

int LabelSheet::pageCount(qsizetype labels) const
{
    // Rounds up: at 14 labels a page, 15 labels give 28 / 14 = 2 pages and 0 labels give 13 / 14 =
    // 0.
    return int((labels + labelsPerPage() - 1) / labelsPerPage());
}

QRectF LabelSheet::labelRect(int slot) const
{
    const int column = slot % m_columns;
    const int row = slot / m_columns;
    // On that 7x2 sheet slot 3 is column 1, row 1, so x = 0.3 + 4.025 = 4.325.
    return QRectF(2 * m_xMargin + column * (m_labelWidth + m_xMargin), m_yMargin + row * m_labelHeight, m_labelWidth,
                  m_labelHeight);
}

QString LabelSheet::xMarginText() const
{
    return m_a4 ? QString::asprintf("X margin %g cm.", m_xMargin * 2.54) : QString::asprintf("X margin %g in.", m_xMargin);
}

QString LabelSheet::yMarginText() const
{
    return m_a4 ? QString::asprintf("Y margin %g cm.", m_yMargin * 2.54) : QString::asprintf("Y margin %g in.", m_yMargin);
}
