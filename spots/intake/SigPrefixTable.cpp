/*
 * Builds the prefix sets, either from the text of a prefix file or from built-in lists, and reads
 * the country codes the built-in table takes. Both text readers cut at LF, drop a trailing CR and
 * skip empty and comment lines. The prefix reader then matches a line's keyword and replaces that
 * programme's set as a whole, so nothing carries over from an earlier line.
 */
#include "spots/intake/SigPrefixTable.h"

#include <QLatin1StringView>
#include <array>

namespace {

constexpr std::array<QLatin1StringView, 7> continents = {
    QLatin1StringView("AF"), QLatin1StringView("AN"), QLatin1StringView("AS"), QLatin1StringView("EU"),
    QLatin1StringView("NA"), QLatin1StringView("OC"), QLatin1StringView("SA")};

bool isSkippedLine(QStringView line)
{
    return line.isEmpty() || line.startsWith(QLatin1StringView("//"));
}

// A file saved on another system ends its lines in CR LF; the CR would stay
// on the last prefix of the line and that prefix would never match.
QStringView withoutCarriageReturn(QStringView line)
{
    return line.endsWith(u'\r') ? line.chopped(1) : line;
}

// The programme's whole list: every TAB-separated field but the keyword.
QSet<QString> prefixesOfLine(QStringView line, QLatin1StringView keyword)
{
    QSet<QString> prefixes;
    for (QStringView field : line.split(u'\t'))
        prefixes.insert(field.toString());
    // The keyword was split off as a field like the rest, so it is taken out here. The set folds
    // duplicates: IOTA, EU, AF, EU leaves EU and AF.
    prefixes.remove(QString(keyword));
    return prefixes;
}

} // namespace

SigPrefixTable SigPrefixTable::fromFileText(const QString &text)
{
    SigPrefixTable table;
    // The pointers lead into the local table, so assigning through them fills the object that is
    // returned.
    const std::array<std::pair<QLatin1StringView, QSet<QString> *>, 4> programmes = {{
        {QLatin1StringView("IOTA"), &table.iota},
        {QLatin1StringView("SOTA"), &table.sota},
        {QLatin1StringView("POTA"), &table.pota},
        {QLatin1StringView("WWFF"), &table.wwff},
    }};
    for (QStringView rawLine : QStringView(text).split(u'\n')) {
        const QStringView line = withoutCarriageReturn(rawLine);
        if (isSkippedLine(line))
            continue;
        for (const auto &[keyword, prefixes] : programmes)
            if (line.startsWith(keyword)) {
                *prefixes = prefixesOfLine(line, keyword);
                break;
            }
    }
    return table;
}

SigPrefixTable SigPrefixTable::builtIn(const QStringList &countryCodes)
{
    SigPrefixTable table;
    for (QLatin1StringView continent : continents)
        table.iota.insert(QString(continent));
    table.pota = QSet<QString>(countryCodes.cbegin(), countryCodes.cend());
    return table;
}

QStringList SigPrefixTable::countryCodesFromText(const QString &text)
{
    QStringList codes;
    for (QStringView rawLine : QStringView(text).split(u'\n')) {
        // Trimmed before the skip test, so a line of blanks counts as empty and an indented code
        // is stored without its spaces.
        const QStringView line = withoutCarriageReturn(rawLine).trimmed();
        if (!isSkippedLine(line))
            codes.append(line.toString());
    }
    return codes;
}

QString SigPrefixTable::sizesText() const
{
    return QStringLiteral("iota:%1 sota:%2 pota:%3 wwff:%4").arg(iota.size()).arg(sota.size()).arg(pota.size()).arg(wwff.size());
}
