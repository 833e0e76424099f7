// The split half of the cluster parser: where a comment puts the DX station's
// listening frequency.
#include "spots/intake/QBClusterParser.h"

#include "core/LenientNumber.h"

#include <QLatin1StringView>
#include <QVarLengthArray>
#include <cmath>
#include <cstddef>

namespace {

using Tokens = QVarLengthArray<QStringView, 16>;

Tokens splitTokensOf(QStringView comment)
{
    Tokens tokens;
    qsizetype start = 0;
    while (start < comment.size()) {
        qsizetype end = start;
        while (end < comment.size() && !QBClusterParser::isTokenSeparator(comment.at(end)))
            ++end;
        if (end > start)
            tokens.append(comment.mid(start, end - start));
        start = end + 1;
    }
    return tokens;
}

// Keywords are plain ASCII: folding ASCII letters alone compares them
// without case, and far faster than a full Unicode comparison.
char16_t foldedAscii(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
}

bool sameIgnoringAsciiCase(QStringView text, QLatin1StringView keyword)
{
    if (text.size() != keyword.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (foldedAscii(text.at(i)) != foldedAscii(QChar(keyword.at(i))))
            return false;
    return true;
}

// The keywords are literals: their length is known without counting.
template<std::size_t N>
QLatin1StringView keywordView(const char (&keyword)[N])
{
    return QLatin1StringView(keyword, qsizetype(N - 1));
}

template<std::size_t N>
bool isKeyword(QStringView token, const char (&keyword)[N])
{
    return sameIgnoringAsciiCase(token, keywordView(keyword));
}

template<std::size_t N>
bool tokenStartsWith(QStringView token, const char (&keyword)[N])
{
    const QLatin1StringView word = keywordView(keyword);
    return token.size() >= word.size() && sameIgnoringAsciiCase(token.left(word.size()), word);
}

template<std::size_t N>
bool tokenEndsWith(QStringView token, const char (&keyword)[N])
{
    const QLatin1StringView word = keywordView(keyword);
    return token.size() >= word.size() && sameIgnoringAsciiCase(token.right(word.size()), word);
}

// Whether the token can be any split keyword at all: each begins with u, d,
// q, l or s, or ends with "up", "dwn" or "down". Most words of a comment are
// none, and this spares them the keyword comparisons one by one.
bool mayBeSplitKeyword(QStringView token)
{
    switch (foldedAscii(token.front())) {
    case u'u': case u'd': case u'q': case u'l': case u's':
        return true;
    default:
        break;
    }
    const char16_t last = foldedAscii(token.back());
    return last == u'p' || last == u'n';
}

// Offsets given in hertz ("UP 1500 HZ"), but not a frequency in kHz or MHz.
bool commentCountsHertz(QStringView comment)
{
    const auto lower = foldedAscii;
    bool hertz = false;
    for (qsizetype i = 0; i + 1 < comment.size(); ++i) {
        if (lower(comment.at(i)) != u'h' || lower(comment.at(i + 1)) != u'z')
            continue;
        const char16_t before = i > 0 ? lower(comment.at(i - 1)) : u' ';
        if (before == u'k' || before == u'm')
            return false;
        hertz = true;
    }
    return hertz;
}

bool isSplitNumberText(QStringView value)
{
    for (QChar c : value)
        if (!((c >= u'0' && c <= u'9') || c == u'.'))
            return false;
    return true;
}

double splitDecimalValue(QStringView digitsAndDots)
{
    // Digits and dots only: each is one byte, copied on the stack.
    QVarLengthArray<char, 32> latin(digitsAndDots.size());
    for (qsizetype i = 0; i < digitsAndDots.size(); ++i)
        latin[i] = char(digitsAndDots.at(i).unicode());
    return LenientNumber::leadingDouble(QByteArrayView(latin.constData(), latin.size()));
}

// A keyword joined to its value ("5UP", "DWN2", "2DOWN"; "UP5" is tried
// before these): the value part and direction, or matched false.
struct JoinedForm
{
    QStringView value;
    bool up = true;
    bool matched = false;
};

JoinedForm joinedForm(QStringView token)
{
    const qsizetype n = token.size();
    if (n >= 3 && tokenEndsWith(token, "UP"))
        return {token.left(n - 2), true, true};
    if (n >= 4 && tokenStartsWith(token, "DWN"))
        return {token.mid(3), false, true};
    if (n >= 4 && tokenEndsWith(token, "DWN"))
        return {token.left(n - 3), false, true};
    if (n >= 5 && tokenStartsWith(token, "DOWN"))
        return {token.mid(4), false, true};
    if (n >= 5 && tokenEndsWith(token, "DOWN"))
        return {token.left(n - 4), false, true};
    return {};
}

} // namespace

bool QBClusterParser::parseSplitValue(QStringView value, double spotMhz, bool addValue, bool isHertz,
                                      double *splitMhzPtr) const
{
    if (!splitMhzPtr || value.isEmpty())
        return false;
    // Greetings and signal reports, not splits.
    if (value == u"73" || value == u"59" || value == u"599")
        return false;
    if (!isSplitNumberText(value))
        return false;
    const double v = splitDecimalValue(value);
    const double sign = addValue ? 1.0 : -1.0;
    if (isHertz) {
        *splitMhzPtr = spotMhz + sign * v / 1000000.0;
        return true;
    }
    if (v <= 0.0)
        return false;
    if (v > 1000.0)
        *splitMhzPtr = v / 1000.0; // an absolute frequency in kHz
    else if (v < 7.0 || v == std::floor(v))
        *splitMhzPtr = spotMhz + sign * v / 1000.0; // an offset in kHz
    else
        *splitMhzPtr = v; // an absolute frequency in MHz
    return true;
}

// Every result, the default split included, must lie in the spot's band:
// a followed split outside it would have the radio transmit out of band.
bool QBClusterParser::parseQSX(const QString &comments, double spotMhz, double bandLowerLimit,
                               double bandUpperLimit, double defSplitMHzRel, double *qsxMhzPtr) const
{
    if (!qsxMhzPtr || comments.isEmpty())
        return false;
    // Whether offsets count hertz is read from the whole comment, and only
    // once a value beside a keyword is to be read: most comments have none.
    int hertzState = -1;
    const auto hertz = [&] {
        if (hertzState < 0)
            hertzState = commentCountsHertz(comments) ? 1 : 0;
        return hertzState == 1;
    };
    const Tokens tokens = splitTokensOf(comments);
    const auto inBand = [&](double mhz) { return bandLowerLimit <= mhz && mhz <= bandUpperLimit; };
    const auto take = [&](double mhz) {
        if (!inBand(mhz))
            return false;
        *qsxMhzPtr = mhz;
        return true;
    };
    const auto read = [&](QStringView value, bool up) {
        double mhz = 0.0;
        return parseSplitValue(value, spotMhz, up, hertz(), &mhz) && take(mhz);
    };

    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QStringView token = tokens[i];
        if (!mayBeSplitKeyword(token))
            continue;
        const bool hasNext = i + 1 < tokens.size();
        if (token.size() >= 3 && tokenStartsWith(token, "UP") && read(token.mid(2), true))
            return true;
        if (const JoinedForm joined = joinedForm(token); joined.matched) {
            if (read(joined.value, joined.up))
                return true;
            continue;
        }
        if (isKeyword(token, "QSX") || isKeyword(token, "listening") || isKeyword(token, "SPLIT")) {
            if (hasNext && read(tokens[i + 1], true))
                return true;
            continue;
        }
        const bool up = isKeyword(token, "UP");
        if (!up && !isKeyword(token, "DOWN") && !isKeyword(token, "DWN"))
            continue;
        const double byDefault = spotMhz + (up ? defSplitMHzRel : -defSplitMHzRel);
        if (hasNext && read(tokens[i + 1], up))
            return true;
        if (i == 0) {
            if (take(byDefault))
                return true;
            continue;
        }
        const QStringView previous = tokens[i - 1];
        if (read(previous, up))
            return true;
        // "PILE UP", "SET UP", "MOVED UP/DOWN" describe the station, not a split.
        const bool notASplit = up ? tokenStartsWith(previous, "pile") || tokenStartsWith(previous, "set")
                                        || tokenStartsWith(previous, "moved")
                                  : tokenStartsWith(previous, "moved");
        if (!notASplit && take(byDefault))
            return true;
    }
    return false;
}
