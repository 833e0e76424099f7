#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// The geometry of one sheet of self-adhesive labels, in inches: the sheet
// (rows by columns), the paper (A4 or US Letter) and the two margins. The
// first column starts two X margins from the left edge, neighbouring
// columns are one X margin apart and two X margins stay free on the right;
// the first row starts one Y margin below the top and rows touch.
class LabelSheet
{
public:
    struct Size
    {
        QString title;
        int rows;
        int columns;
    };
    // The sheets in the order the pop-up offers them.
    static const QList<Size> &sizes();
    static const QStringList &paperTitles();
    static const QStringList &formatTitles();

    // An unknown sheet title takes the first sheet.
    LabelSheet(const QString &sheetTitle, const QString &paperTitle, double xMargin, double yMargin);

    static constexpr double printDensity = 300;
    static constexpr double screenDensity = 72;

    bool isA4() const { return m_a4; }
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    int labelsPerPage() const { return m_rows * m_columns; }
    double paperWidth() const { return m_paperWidth; }
    double paperHeight() const { return m_paperHeight; }
    double labelWidth() const { return m_labelWidth; }
    double labelHeight() const { return m_labelHeight; }
    double xMargin() const { return m_xMargin; }
    double yMargin() const { return m_yMargin; }

    int pageCount(qsizetype labels) const;
    // The label of the page's slot (counted across, then down) in inches
    // from the paper's top-left corner.
    QRectF labelRect(int slot) const;
    // "X margin %g cm." on A4, "X margin %g in." otherwise; the same for Y.
    QString xMarginText() const;
    QString yMarginText() const;

private:
    bool m_a4 = false;
    int m_rows = 7;
    int m_columns = 2;
    double m_paperWidth = 8.5;
    double m_paperHeight = 11.0;
    double m_xMargin = 0.15;
    double m_yMargin = 0.5;
    double m_labelWidth = 0;
    double m_labelHeight = 0;
};
