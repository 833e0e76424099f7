/*
 * Draws one sheet of labels into an image and writes images out as PNG files. renderPage first
 * settles a single font size for the whole page with fittingFontSize, then walks the sheet's
 * slots, turning each rectangle from inches into pixels and filling it with the text of the
 * matching contact. writePage and pagePath are independent of the drawing and deal only with
 * storing a page.
 */
#include "awards/qsl/LabelPageRenderer.h"

#include "awards/qsl/LabelText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSaveFile>

namespace {

// The shape of a long address line: six-letter first name, initial,
// eleven-letter surname and a call in parentheses.
const QString sampleLine = QStringLiteral("Joseph Q Abercrombie (W1XYZ)");

QFont helvetica(double pointSize)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace

double LabelPageRenderer::fittingFontSize(double start, double step, double maxWidth, double maxHeight, double dpi)
{
    double size = start;
    // Stops at the first size whose sample line fits both limits, trying at most 100 sizes: from
    // 100 in steps of 1, that is 100 down to 1.
    for (int i = 0; i < 100; ++i) {
        // The one-pixel image only lends its density to the metrics, so widths come out in the
        // pixels of the page. Dividing by 0.0254 turns dots per inch into dots per metre.
        QImage probe(1, 1, QImage::Format_RGB32);
        probe.setDotsPerMeterX(int(dpi / 0.0254));
        probe.setDotsPerMeterY(int(dpi / 0.0254));
        const QFontMetricsF metrics(helvetica(size), &probe);
        const QRectF bounds = metrics.boundingRect(sampleLine);
        if (bounds.width() <= maxWidth && bounds.height() <= maxHeight)
            break;
        size -= step;
    }
    return size;
}

QImage LabelPageRenderer::renderPage(const LabelSheet &sheet, const QSOList &qsos, int page, const Options &options)
{
    const double dpi = LabelSheet::printDensity;
    QImage image(int(sheet.paperWidth() * dpi), int(sheet.paperHeight() * dpi), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    image.fill(Qt::white);
    // A line may take 3/16 of the label's height: a label 320 pixels high allows 60.
    const double fontSize = fittingFontSize(100, 1, sheet.labelWidth() * dpi, sheet.labelHeight() * dpi * 3 / 16, dpi);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    painter.setFont(helvetica(fontSize));
    const LabelText::Format format = LabelText::formatFromTitle(options.format);
    for (int slot = 0; slot < sheet.labelsPerPage(); ++slot) {
        // Pages count from 0: with 30 labels a page, slot 4 of page 2 is contact 64. Past the last
        // contact the remaining slots stay blank, without boxes.
        const qsizetype index = qsizetype(page) * sheet.labelsPerPage() + slot;
        if (index >= qsos.size())
            break;
        const QRectF inches = sheet.labelRect(slot);
        QRectF rect(inches.x() * dpi, inches.y() * dpi, inches.width() * dpi, inches.height() * dpi);
        if (options.printBoxes) {
            // Trims 1% at top and bottom so that boxes stacked directly above each other do not
            // share an edge. The text inset below is then taken from this smaller rectangle.
            rect.adjust(0, rect.height() * 0.01, 0, -rect.height() * 0.01);
            const double radius = rect.height() * 0.05;
            painter.drawRoundedRect(rect, radius, radius);
        }
        const QString text = LabelText::displayString(*qsos.at(index), format, options.printFrequency);
        // A contact without text still uses up its slot, and its box has already been drawn.
        if (text.isEmpty())
            continue;
        rect.adjust(rect.width() * 0.05, rect.height() * 0.10, -rect.width() * 0.05, -rect.height() * 0.10);
        QStringList lines;
        const QFontMetricsF metrics(painter.font(), &image);
        // Lines are shortened one by one, so a long one ends in an ellipsis and the others stay
        // whole.
        for (const QString &line : text.split(QLatin1Char('\n')))
            lines << metrics.elidedText(line, Qt::ElideRight, rect.width());
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, lines.join(QLatin1Char('\n')));
    }
    return image;
}

bool LabelPageRenderer::writePage(const QImage &image, const QString &path, QString *error)
{
    QSaveFile file(path);
    // QSaveFile replaces the target only in commit, so a failure in opening or encoding leaves an
    // existing file at that path as it was.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QString LabelPageRenderer::pagePath(const QString &folder, int page)
{
    // Four padded digits keep the files in page order when sorted by name: page 7 gives 0007.
    return folder + QString::asprintf("/Vellumar_label_%04d.png", page);
}
