// Award references in spot comments: islands (IOTA), summits (SOTA), parks
// (POTA), flora-and-fauna areas (WWFF), castles (WCA) and DCI references.
// A word counts only in its programme's form and with a prefix of the sig
// prefix table, so "UP-5" or a date is never taken for a reference.
#include "spots/intake/QBClusterParser.h"

#include "core/StringToolkit.h"
#include "reference/TextNumberValues.h"
#include "spots/intake/ClusterParserHost.h"

#include <QLatin1StringView>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace {

constexpr qsizetype shortestToken = 5;
constexpr qsizetype shortestDashedIota = 6;
constexpr qsizetype shortestSummitOrArea = 8;
constexpr qsizetype wwffDigits = 4;
constexpr qsizetype wcaDigits = 5;
constexpr qsizetype shortestDciNumber = 3;
constexpr qint16 summitPosition = 14;
constexpr qint16 parkPosition = 15;

// Comments a digital-mode program writes begin with their mode in angle
// brackets; they name a park without the word POTA.
constexpr std::array<QLatin1StringView, 7> modeTags = {
    QLatin1StringView("<CW>"),  QLatin1StringView("<SSB>"),   QLatin1StringView("<FM>"), QLatin1StringView("<FT8>"),
    QLatin1StringView("<FT4>"), QLatin1StringView("<PSK31>"), QLatin1StringView("<UNK>")};

QChar asciiUpper(QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - (u'a' - u'A')) : c; }

// Whether the text holds the upper-case ASCII word in any case. Spot comments
// come by the thousand a second; the ASCII compare spares the full case
// folding of a general search.
bool holdsAsciiWord(QStringView text, QLatin1StringView word)
{
    for (qsizetype start = 0; start + word.size() <= text.size(); ++start) {
        qsizetype matched = 0;
        while (matched < word.size() && asciiUpper(text.at(start + matched)) == QLatin1Char(word.at(matched)))
            ++matched;
        if (matched == word.size())
            return true;
    }
    return false;
}

// What the whole comment says once, before its words are read.
struct CommentTraits
{
    explicit CommentTraits(const QString &comment)
        : modeTagged(comment.startsWith(u'<')
                     && std::any_of(modeTags.cbegin(), modeTags.cend(), [&](QLatin1StringView tag) {
                            return comment.startsWith(tag, Qt::CaseInsensitive);
                        }))
        , mentionsPota(holdsAsciiWord(comment, QLatin1StringView("POTA")))
        , mentionsWca(holdsAsciiWord(comment, QLatin1StringView("WCA")))
        , mentionsDci(holdsAsciiWord(comment, QLatin1StringView("DCI")))
    {
    }
    bool modeTagged;
    bool mentionsPota;
    bool mentionsWca;
    bool mentionsDci;
};

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// One word of the comment, a view into it, with its first "-" and "/" (-1
// when absent). Most words name no reference: they are read in place, and
// only the parts of a likely reference are copied.
struct Token
{
    explicit Token(QStringView word) : text(word), dash(word.indexOf(u'-')), slash(word.indexOf(u'/')) {}
    bool hasDash() const { return dash >= 0; }
    // Before the dash in upper case, and the digits after it.
    QString dashedPrefix() const { return text.left(dash).toString().toUpper(); }
    QString dashedNumber() const { return StringToolkit::removeNonDigits(text.mid(dash + 1).toString()); }
    bool digitAfterDash() const { return std::any_of(text.cbegin() + dash + 1, text.cend(), isAsciiDigit); }

    QStringView text;
    qsizetype dash;
    qsizetype slash;
};

QString joined(const QString &prefix, const QString &number) { return prefix + u'-' + number; }

QVarLengthArray<QStringView, 16> commentWords(const QString &comment)
{
    QVarLengthArray<QStringView, 16> words;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= comment.size(); ++i)
        if (i == comment.size() || QBClusterParser::isTokenSeparator(comment.at(i))) {
            if (i - start >= shortestToken)
                words.append(QStringView(comment).mid(start, i - start));
            start = i + 1;
        }
    return words;
}

// "EU-005" (a dash third and six characters or more) or "EU005".
std::optional<QString> iotaReference(const Token &token, const SigPrefixTable &table, const ClusterParserHost &host)
{
    const QStringView text = token.text;
    if (text.size() < 2 || !isAsciiLetter(text.at(0)) || !isAsciiLetter(text.at(1)))
        return std::nullopt;
    const bool dashed = token.dash == 2 && text.size() >= shortestDashedIota;
    const QStringView undashedNumber = text.mid(2, 3);
    const bool wellFormed = dashed ? token.digitAfterDash()
                                   : std::all_of(undashedNumber.cbegin(), undashedNumber.cend(), isAsciiDigit);
    if (!wellFormed)
        return std::nullopt;
    const QString prefix = text.left(2).toString().toUpper();
    const QString number = dashed ? token.dashedNumber() : undashedNumber.toString();
    if (!table.iota.contains(prefix))
        return std::nullopt;
    const QString reference = joined(prefix, number);
    return host.getIota(reference) ? std::optional<QString>(reference) : std::nullopt;
}

// "W7W/LC-012": one to three characters of association, "/", a two-letter
// region, "-", the summit's number (three digits at least).
std::optional<QString> sotaReference(const Token &token, const SigPrefixTable &table)
{
    if (token.text.size() < shortestSummitOrArea || token.slash < 1 || token.slash > 3 || token.dash != token.slash + 3)
        return std::nullopt;
    const QString prefix = token.dashedPrefix();
    QString number = token.dashedNumber();
    if (number.isEmpty() || !table.sota.contains(prefix))
        return std::nullopt;
    return joined(prefix, number.rightJustified(3, u'0'));
}

// A park's prefix and number: "US-1234", or undashed "US1234" where the
// prefix is one or two characters of the set as written.
std::pair<QString, QString> parkParts(const Token &token, const SigPrefixTable &table, bool undashedToo)
{
    if (token.hasDash())
        return {token.dashedPrefix(), token.dashedNumber()};
    if (!undashedToo)
        return {};
    for (qsizetype length : {1, 2})
        if (table.pota.contains(token.text.left(length).toString())
            && StringToolkit::isAllDigits(token.text.mid(length).toString()))
            return {token.text.left(length).toString().toUpper(), token.text.mid(length).toString()};
    return {};
}

std::optional<QString> potaReference(const Token &token, const SigPrefixTable &table, bool undashedToo)
{
    const auto [prefix, number] = parkParts(token, table, undashedToo);
    if (prefix.isEmpty() || number.isEmpty() || table.wwff.contains(prefix) || !table.pota.contains(prefix))
        return std::nullopt;
    return joined(prefix, number);
}

// "DLFF-0123": a letters-and-digits prefix ending in "FF", four digits.
std::optional<QString> wwffReference(const Token &token, const SigPrefixTable &table)
{
    if (token.text.size() < shortestSummitOrArea || !token.hasDash())
        return std::nullopt;
    const QString prefix = token.dashedPrefix();
    const QString number = token.dashedNumber();
    if (prefix.size() < 3 || !prefix.endsWith(QLatin1StringView("FF")) || !StringToolkit::isAllAlphaNumeric(prefix)
        || number.size() != wwffDigits || !table.wwff.contains(prefix))
        return std::nullopt;
    return joined(prefix, number);
}

// A castle (five digits) or DCI reference (three or more) under a country code.
std::optional<QString> countryReference(const Token &token, const SigPrefixTable &table, qsizetype leastDigits,
                                        qsizetype mostDigits)
{
    if (!token.hasDash())
        return std::nullopt;
    const QString prefix = token.dashedPrefix();
    const QString number = token.dashedNumber();
    if (number.size() < leastDigits || number.size() > mostDigits || !table.pota.contains(prefix))
        return std::nullopt;
    return joined(prefix, number);
}

// Fills the field from the check while it is empty: the first reference of
// a programme stays. True when it was filled now.
template <typename Check>
bool fillOnce(QString &field, Check check)
{
    if (!field.isEmpty())
        return false;
    if (std::optional<QString> reference = check()) {
        field = std::move(*reference);
        return true;
    }
    return false;
}

} // namespace

void QBClusterParser::parseSigs(const QString &comments, DXSpotObject *spot, bool debug) const
{
    Q_UNUSED(debug);
    if (!spot || comments.isEmpty())
        return;
    // A copy: a caller may hand in the spot's own comment, which a summit's
    // or park's name lengthens below.
    const QString comment = comments;
    const QVarLengthArray<QStringView, 16> words = commentWords(comment);
    // Most comments ("CQ", "tnx QSO", "UP 2") hold no word long enough to be
    // a reference: they are done without reading the table.
    if (words.isEmpty())
        return;
    const CommentTraits traits(comment);
    const std::shared_ptr<const SigPrefixTable> table = m_sigPrefixes.load();
    constexpr qsizetype unlimited = std::numeric_limits<qsizetype>::max();

    for (const QStringView word : words) {
        const Token token(word);
        fillOnce(spot->iota, [&] { return iotaReference(token, *table, m_host); });
        if (fillOnce(spot->sota, [&] { return sotaReference(token, *table); }))
            takeSummitPosition(*spot);
        if (traits.mentionsPota && fillOnce(spot->pota, [&] { return potaReference(token, *table, true); }))
            takeParkPosition(*spot);
        if (traits.modeTagged && fillOnce(spot->pota, [&] { return potaReference(token, *table, false); }))
            takeParkPosition(*spot);
        fillOnce(spot->wwff, [&] { return wwffReference(token, *table); });
        if (traits.mentionsWca)
            fillOnce(spot->wca, [&] { return countryReference(token, *table, wcaDigits, wcaDigits); });
        if (traits.mentionsDci)
            fillOnce(spot->dci, [&] { return countryReference(token, *table, shortestDciNumber, unlimited); });
    }
}

void QBClusterParser::takeSummitPosition(DXSpotObject &spot) const
{
    const SummitPtr summit = m_host.getSummit(spot.sota);
    if (!summit || !summit->validGeo())
        return;
    spot.latitude = TextNumberValues::doubleValue(summit->latitude);
    spot.longitude = TextNumberValues::doubleValue(summit->longitude);
    spot.grid = summit->grid;
    spot.locator = summitPosition;
    if (m_host.includeSigNames())
        spot.addSpotNote(summit->summitName);
}

void QBClusterParser::takeParkPosition(DXSpotObject &spot) const
{
    const ParkPtr park = m_host.getPark(spot.pota);
    if (!park || !park->validGeo())
        return;
    spot.grid = park->grid;
    spot.latitude = TextNumberValues::doubleValue(park->latitude);
    spot.longitude = TextNumberValues::doubleValue(park->longitude);
    spot.locator = parkPosition;
    if (const std::optional<QString> state = park->state(); state && !state->isEmpty())
        spot.state = *state;
    if (m_host.includeSigNames())
        spot.addSpotNote(park->name);
}
