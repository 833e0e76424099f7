/*
 * Finds a country's flag by trying the hash, then the supplied callback, then a file in the
 * shipped folder, and ends at the unknown flag, storing the outcome so that later calls stop at
 * the hash. Text cards take a separate path that touches no object state: the text is broken into
 * lines that fit, measured, then drawn centred over a gradient. Measuring and drawing text use
 * Qt's font database, so a QGuiApplication must exist first.
 */
#include "pictures/FlagImages.h"

#include "core/StringToolkit.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <utility>

namespace {

// The card's gradient, lighter at the top.
const QColor kFlagCardTop = QColor::fromRgbF(0.9392f, 0.9588f, 0.73529f, 1.0f);
const QColor kFlagCardBottom = QColor::fromRgbF(0.6392f, 0.6588f, 0.43529f, 1.0f);

QFont flagCardFont(double pointSize)
{
    QFont font;
    // QFont accepts the name of an absent family and quietly substitutes another, so the list is
    // checked first and the system's general font chosen instead.
    if (QFontDatabase::families().contains(QStringLiteral("Helvetica")))
        font = QFont(QStringLiteral("Helvetica"));
    else
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setBold(true);
    // Qt refuses point sizes of zero or less, so these become 1.
    font.setPointSizeF(pointSize > 0 ? pointSize : 1.0);
    return font;
}

// The lines of the text laid out in the width, as many as fit in the height;
// the last one shown ends in an ellipsis when more text follows.
struct FlagCardLines
{
    QStringList lines;
    QSizeF size;
};

// Text ranges are gathered first and cut into strings afterwards, because only the finished list
// tells which line is last. The returned size is capped to the box, so the caller's centring
// margins do not turn negative for cards over 4 pixels each way.
FlagCardLines layOutFlagCard(const QString &text, const QFont &font, const QSizeF &box)
{
    FlagCardLines result;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    QList<QPair<int, int>> ranges;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        if (!ranges.isEmpty() && height + line.height() > box.height())
            break;
        height += line.height();
        ranges.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    double width = 0;
    for (int i = 0; i < ranges.size(); ++i) {
        QString line = text.mid(ranges[i].first, ranges[i].second).trimmed();
        const bool last = i == ranges.size() - 1;
        // The text left over is joined back on to give elidedText something too long to cut; the
        // trimmed line alone could fit the width and would then get no ellipsis.
        if (last && ranges[i].first + ranges[i].second < text.size())
            line = metrics.elidedText(line + text.mid(ranges[i].first + ranges[i].second), Qt::ElideRight,
                                      box.width());
        else if (metrics.horizontalAdvance(line) > box.width())
            line = metrics.elidedText(line, Qt::ElideRight, box.width());
        width = std::max(width, std::min(metrics.horizontalAdvance(line), box.width()));
        result.lines.append(line);
    }
    result.size = QSizeF(width, std::min(height, box.height()));
    return result;
}

} // namespace

FlagImages::FlagImages(QString shippedFolder, FlagForISO flagForISO)
    : m_shippedFolder(std::move(shippedFolder))
    , m_flagForISO(std::move(flagForISO))
{
}

QString FlagImages::capitalizedString(const QString &text)
{
    return StringToolkit::capitalizedString(text);
}

QImage FlagImages::shippedImage(const QString &name) const
{
    // A missing or unreadable file gives a null image, which flagImage takes as the cue for its
    // next fallback.
    return QImage(m_shippedFolder + QLatin1Char('/') + name);
}

QImage FlagImages::unknownFlag() const
{
    return shippedImage(QStringLiteral("unknown_flag.png"));
}

QImage FlagImages::imageNotAvailable() const
{
    return shippedImage(QStringLiteral("image_not_available.png"));
}

QImage FlagImages::flagImage(const QString &country, const QString &)
{
    if (country.isEmpty())
        return unknownFlag();
    // The key is the country as given, before capitalising, so "FRANCE" and "France" get separate
    // entries even when both lead to the same file.
    const auto cached = m_flagCache.constFind(country);
    if (cached != m_flagCache.constEnd())
        return *cached;

    QImage flag = m_flagForISO ? m_flagForISO(country) : QImage();
    if (flag.isNull()) {
        // A country name is outside data: only a plain file name is looked up.
        const QString name = capitalizedString(country);
        if (!name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.')))
            flag = shippedImage(QStringLiteral("flags/") + name + QStringLiteral(".png"));
        // If the unknown flag cannot be loaded either, the null result is not stored and the next
        // call tries again.
        if (flag.isNull())
            flag = unknownFlag();
    }
    // An unknown country is kept with the unknown flag, so it is not looked up again.
    if (!flag.isNull())
        m_flagCache.insert(country, flag);
    return flag;
}

QImage FlagImages::textImage(const QString &text, const QRectF &bounds, double fontSize)
{
    // Sides are rounded to whole pixels, so one of 0.4 becomes 0 and gives a null image.
    const QSize size(qRound(bounds.width()), qRound(bounds.height()));
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card(0, 0, size.width(), size.height());
    QLinearGradient gradient(card.topLeft(), card.bottomLeft());
    gradient.setColorAt(0.0, kFlagCardTop);
    gradient.setColorAt(1.0, kFlagCardBottom);
    painter.fillRect(card, gradient);
    painter.setPen(QPen(Qt::gray, 1.0));
    // A pen one unit wide straddles its path; the half-pixel inset puts the outline wholly on the
    // outermost pixels.
    painter.drawRect(card.adjusted(0.5, 0.5, -0.5, -0.5));

    if (!text.isEmpty()) {
        const QRectF inset = card.adjusted(2, 2, -2, -2);
        const QFont font = flagCardFont(fontSize);
        const FlagCardLines lines = layOutFlagCard(text, font, inset.size());
        // For a card 100 wide the inset is 96; text 60 wide gives a margin of 18, so the box
        // starts at x = 20.
        const double dx = (inset.width() - lines.size.width()) / 2;
        const double dy = (inset.height() - lines.size.height()) / 2;
        const QRectF box = inset.adjusted(dx, dy, -dx, -dy);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.setClipRect(inset);
        // The breaks are already in the joined string and no wrap flag is passed, so the lines
        // stay as layOutFlagCard chose them. The clip cuts off a first line taller than the inset.
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, lines.lines.join(QLatin1Char('\n')));
    }
    painter.end();
    return image;
}
