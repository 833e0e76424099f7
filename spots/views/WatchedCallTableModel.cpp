/*
 * Presents the watched calls as a read-only table of texts, tool tips and colours. setWatchedCalls
 * replaces the whole list, and data() then works each cell out from it on request, so no derived
 * text is stored. The spotted cell is built in steps that share one text: spottedText joins the
 * band-and-mode entries, unworkedRanges finds the unworked ones in that text, and spottedHtml
 * colours those ranges. Joining and searching must therefore spell an entry the same way, which is
 * why both go through bandAndMode.
 */
#include "spots/views/WatchedCallTableModel.h"

#include "core/StringToolkit.h"
#include "log/exchange/AdifModeFields.h"
#include "records/QSOObject.h"

namespace {

QString bandAndMode(const QString &band, const QString &mode)
{
    // The two-argument arg() fills both places in one pass, so a percent sign in the band can't be
    // taken for a placeholder.
    return QStringLiteral("%1 %2").arg(band, AdifModeFields::modeTypeString(mode));
}

} // namespace

WatchedCallTableModel::WatchedCallTableModel(std::function<QColor()> defaultTableTextColor, QObject *parent)
    : QAbstractTableModel(parent)
    , m_defaultTableTextColor(std::move(defaultTableTextColor))
{
}

void WatchedCallTableModel::setWatchedCalls(QList<WatchedCall> calls)
{
    // A full reset makes views drop their selection and persistent indexes, so a caller that wants
    // the selection kept has to restore it.
    beginResetModel();
    m_calls = std::move(calls);
    endResetModel();
}

QString WatchedCallTableModel::columnIdentifier(int column)
{
    switch (column) {
    case CallSign: return QStringLiteral("callSign");
    case Qsos: return QStringLiteral("qsos");
    case Spots: return QStringLiteral("spots");
    case Country: return QStringLiteral("country");
    case Worked: return QStringLiteral("worked");
    case Spotted: return QStringLiteral("spotted");
    default: return QString();
    }
}

QString WatchedCallTableModel::workedText(const QSOList &qsos)
{
    QString text;
    for (const QSORecord &qso : qsos)
        if (qso)
            text = StringToolkit::addWithOptionalCommaIfNotRedundant(text, bandAndMode(qso->band_rx(), qso->mode()));
    return text;
}

QString WatchedCallTableModel::spottedText(const QList<DXSpotPtr> &spots)
{
    QString text;
    for (const DXSpotPtr &spot : spots)
        if (spot)
            text = StringToolkit::addWithOptionalCommaIfNotRedundant(text, bandAndMode(spot->band, spot->mode));
    return text;
}

QList<WatchedCallTableModel::Range> WatchedCallTableModel::unworkedRanges(const QString &text,
                                                                          const QList<DXSpotPtr> &spots)
{
    QList<Range> ranges;
    for (const DXSpotPtr &spot : spots) {
        if (!spot || spot->workedBandAndMode)
            continue;
        const QString item = bandAndMode(spot->band, spot->mode);
        // Offsets count characters of the plain text: in "20M CW, 40M Phone" an unworked 40M Phone
        // spot gives start 8 and length 9.
        const qsizetype start = text.indexOf(item);
        if (start < 0)
            continue;
        const Range range{start, item.size()};
        // Several spots can share a band and mode; their common range is listed once.
        if (!ranges.contains(range))
            ranges.append(range);
    }
    return ranges;
}

int WatchedCallTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_calls.size());
}

int WatchedCallTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant WatchedCallTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_calls.size())
        return QVariant();
    const WatchedCall &call = m_calls.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case CallSign: return call.callSign;
        case Qsos: return QString::number(call.qsos.size());
        case Spots: return QString::number(call.spots.size());
        case Country: return call.dxcc_name;
        case Worked: return workedText(call.qsos);
        case Spotted: return spottedText(call.spots);
        default: return QVariant();
        }
    case Qt::ForegroundRole:
        // The colour is asked for at each request, so a change shows at the next repaint; with an
        // empty function the view uses its own colour.
        if (index.column() == Spotted && m_defaultTableTextColor)
            return m_defaultTableTextColor();
        return QVariant();
    case Qt::ToolTipRole:
        switch (index.column()) {
        case CallSign: return QStringLiteral("Call sign to watch for");
        case Qsos: return QStringLiteral("Number of QSOs with this watched call");
        case Spots: return QStringLiteral("Number of spots for this call");
        case Worked: return QStringLiteral("Worked watched call band and mode");
        case Spotted:
            return QStringLiteral("Spotted watched call band and mode, red indicates not worked - this band and mode, "
                                  "double-click will lookup newest unworked spot");
        default: return QString();
        }
    case RedRangesRole:
        if (index.column() != Spotted)
            return QVariant();
        // Taken from the same text that DisplayRole returns, so the offsets fit the shown cell.
        return QVariant::fromValue(unworkedRanges(spottedText(call.spots), call.spots));
    case SpottedHtmlRole:
        return index.column() == Spotted ? QVariant(spottedHtml(call)) : QVariant();
    default:
        return QVariant();
    }
}

QString WatchedCallTableModel::spottedHtml(const WatchedCall &call) const
{
    const QString text = spottedText(call.spots);
    QList<Range> ranges = unworkedRanges(text, call.spots);
    // The ranges arrive in spot order, but the loop below copies the text from left to right.
    std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.start < b.start; });
    const QColor color = m_defaultTableTextColor ? m_defaultTableTextColor() : QColor(Qt::black);
    QString html = QStringLiteral("<span style=\"color:%1\">").arg(color.name());
    qsizetype at = 0;
    for (const Range &range : std::as_const(ranges)) {
        // This range overlaps text already written; taking it would repeat characters.
        if (range.start < at)
            continue;
        // Each piece is escaped after it is cut, since the offsets fit the unescaped text. For
        // "20M CW, 40M Phone" with start 8 and length 9, eight characters are copied plain, nine
        // go in red, and at becomes 17.
        html += text.mid(at, range.start - at).toHtmlEscaped();
        html += QStringLiteral("<span style=\"color:#ff0000\">") + text.mid(range.start, range.length).toHtmlEscaped()
                + QStringLiteral("</span>");
        at = range.start + range.length;
    }
    html += text.mid(at).toHtmlEscaped() + QStringLiteral("</span>");
    return html;
}

QVariant WatchedCallTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // The titles stand in the order of the Column enum, as the section number is the index.
    static const QStringList titles = {QStringLiteral("Call"),   QStringLiteral("QSOs"),   QStringLiteral("Spots"),
                                       QStringLiteral("Country"), QStringLiteral("Worked"), QStringLiteral("Spotted")};
    return section >= 0 && section < titles.size() ? QVariant(titles.at(section)) : QVariant();
}

Qt::ItemFlags WatchedCallTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
