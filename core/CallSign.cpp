#include "core/CallSign.h"

#include "core/RejectedPrefixes.h"
#include "core/StringToolkit.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

// Letters, marks and digits of every script, as the platform classes them.
bool isAlphanumeric(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// The first three parts of a call split at "/" and "-" (a dash counts as a
// slash), as views into the call: spots arrive by the thousand a second, and
// only the parts kept become strings of their own.
struct CallParts
{
    QStringView part[3];
    qsizetype count = 0; // every part, the ones past the third included
};

CallParts callParts(const QString &call)
{
    CallParts parts;
    qsizetype start = 0;
    for (qsizetype index = 0; index <= call.size(); ++index) {
        if (index < call.size() && call.at(index) != u'/' && call.at(index) != u'-')
            continue;
        if (parts.count < 3)
            parts.part[parts.count] = QStringView(call).mid(start, index - start);
        ++parts.count;
        start = index + 1;
    }
    return parts;
}

// Which of the first two or three parts is the base call.
int baseCallIndex(const CallParts &parts)
{
    if (parts.count == 2) {
        const qsizetype first = parts.part[0].size();
        const qsizetype second = parts.part[1].size();
        if (first > second)
            return 0;
        if (first < second)
            return 1;
        // Equal lengths (KH6/ABC): the part without meaning is the mark,
        // so the first wins only when it means something and the second not.
        const bool firstMeaningful = !CallSign::nonIdentifyingPrefix(parts.part[0]);
        const bool secondMeaningless = CallSign::nonIdentifyingPrefix(parts.part[1]);
        return (firstMeaningful && secondMeaningless) ? 0 : 1;
    }
    const qsizetype lengths[3] = {parts.part[0].size(), parts.part[1].size(), parts.part[2].size()};
    if (lengths[0] > lengths[1] && lengths[0] > lengths[2])
        return 0;
    if (lengths[2] > lengths[0] && lengths[2] > lengths[1])
        return 2;
    return 1;
}

// The part getPrefixOrSuffixCall names, given the base call's index.
QStringView prefixOrSuffixPart(const CallParts &parts, int base)
{
    if (parts.count == 2)
        return parts.part[1 - base];
    const QStringView earlier = parts.part[base == 0 ? 1 : 0];
    const QStringView later = parts.part[base == 2 ? 1 : 2];
    if (CallSign::nonIdentifyingPrefix(earlier) && !CallSign::nonIdentifyingPrefix(later))
        return later;
    return earlier;
}

template <typename Predicate>
QString trimmedWhile(const QString &text, Predicate strip)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && strip(text.at(begin)))
        ++begin;
    while (end > begin && strip(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

const QSet<QString> &oldRejectedPrefixes()
{
    static const QSet<QString> prefixes = [] {
        const QStringList defaults = RejectedPrefixes::defaultPrefixes();
        return QSet<QString>(defaults.cbegin(), defaults.cend());
    }();
    return prefixes;
}

bool isAllDecimalDigits(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

} // namespace

namespace {

// Whether the part can carry no meaning before the rejected prefixes are
// asked (*decided), and whether it holds a lower-case letter. One pass for
// both: every spot's calls come through here.
bool meaninglessBeforeTheSet(QStringView part, bool *decided, bool *lowerCase)
{
    *decided = true;
    if (part.isEmpty() || part.at(0) == u'Q' || part.at(0) == u'q')
        return true;
    bool lower = false;
    for (const QChar c : part) {
        if (c == u'?')
            return true;
        if (c.unicode() < 0x80)
            lower = lower || (c >= u'a' && c <= u'z');
        else
            lower = lower || c.isLower();
    }
    *decided = false;
    *lowerCase = lower;
    return false;
}

} // namespace

bool CallSign::nonIdentifyingPrefix(const QString &part)
{
    bool decided = false;
    bool lowerCase = false;
    if (const bool meaningless = meaninglessBeforeTheSet(part, &decided, &lowerCase); decided)
        return meaningless;
    // Calls come upper-case: only a part that is not pays for a copy.
    return RejectedPrefixes::containsUpperCase(lowerCase ? part.toUpper() : part);
}

bool CallSign::nonIdentifyingPrefix(QStringView part)
{
    bool decided = false;
    bool lowerCase = false;
    if (const bool meaningless = meaninglessBeforeTheSet(part, &decided, &lowerCase); decided)
        return meaningless;
    return lowerCase ? RejectedPrefixes::containsUpperCase(part.toString().toUpper())
                     : RejectedPrefixes::containsUpperCase(part);
}

bool CallSign::nonIdentifyingPrefixOld(const QString &part)
{
    if (part.isEmpty() || part.contains(QLatin1Char('?'))
        || StringToolkit::hasPrefixCaseInsensitive(part, QStringLiteral("Q")))
        return true;
    const QString upper = part.toUpper();
    return isAllDecimalDigits(upper) || oldRejectedPrefixes().contains(upper);
}

bool CallSign::hasPrefixOrSuffix(const QString &call)
{
    // A plain loop: calls are a few characters, too short for the unrolled search.
    for (const QChar c : call)
        if (c == u'/' || c == u'-')
            return true;
    return false;
}

QString CallSign::dashToSlash(const QString &call)
{
    QString result = call;
    return result.replace(QLatin1Char('-'), QLatin1Char('/'));
}

QString CallSign::getBaseCall(const QString &call)
{
    QString base;
    splitCall(call, &base, nullptr);
    return base;
}

QString CallSign::getPrefixOrSuffixCall(const QString &call)
{
    QString prefixOrSuffix;
    splitCall(call, nullptr, &prefixOrSuffix);
    return prefixOrSuffix;
}

void CallSign::splitCallViews(const QString &call, QStringView *base, QStringView *prefixOrSuffix)
{
    const CallParts parts = hasPrefixOrSuffix(call) ? callParts(call) : CallParts();
    if (parts.count < 2) {
        *base = call;
        *prefixOrSuffix = QStringView();
        return;
    }
    const int baseIndex = baseCallIndex(parts);
    *base = parts.part[baseIndex];
    *prefixOrSuffix = prefixOrSuffixPart(parts, baseIndex);
}

void CallSign::splitCall(const QString &call, QString *base, QString *prefixOrSuffix)
{
    const CallParts parts = hasPrefixOrSuffix(call) ? callParts(call) : CallParts();
    if (parts.count < 2) {
        // A spot's own call split again already shares its text: no copy then.
        if (base && !base->isSharedWith(call))
            *base = call;
        if (prefixOrSuffix)
            prefixOrSuffix->clear(); // no call when already null: the usual case
        return;
    }
    const int baseIndex = baseCallIndex(parts);
    if (base)
        *base = parts.part[baseIndex].toString();
    if (prefixOrSuffix)
        *prefixOrSuffix = prefixOrSuffixPart(parts, baseIndex).toString();
}

bool CallSign::voidPrefix(const QString &part)
{
    // No other character upper-cases to an ASCII "M" or "A", nor into two
    // letters that spell a mark: comparing the two letters without case is
    // exact, and spares a copy for every part of every call.
    if (part.size() != 2)
        return false;
    const auto isLetter = [](QChar c, char16_t upper) { return c.unicode() == upper || c.unicode() == upper + 32; };
    return (isLetter(part.at(0), u'M') || isLetter(part.at(0), u'A')) && isLetter(part.at(1), u'M');
}

bool CallSign::legalCountrySuffixFor(const QString &suffix, const QString &prefixOrCall)
{
    if (suffix.size() != 1)
        return false;
    struct Row
    {
        const char *prefix;
        const char *letters;
    };
    static constexpr Row rows[] = {
        {"SV", "A"},
        {"FR", "GJET"},
        {"FT", "WXZ"},
        {"ZK1", "NS"},
    };
    const QChar letter = suffix.at(0).toUpper();
    for (const Row &row : rows) {
        if (prefixOrCall.startsWith(QLatin1String(row.prefix))
            && QLatin1String(row.letters).contains(letter))
            return true;
    }
    return false;
}

bool CallSign::legalZoneModifierFor(const QString &suffix, const QString &prefixOrCall)
{
    if (suffix.size() != 1)
        return false;
    const QChar digit = suffix.at(0);
    if (digit < QLatin1Char('1') || digit > QLatin1Char('9'))
        return false;
    static constexpr const char *prefixes[] = {"R2", "RA", "RD", "RM", "RT", "RU",
                                               "RV", "RW", "RX", "RZ", "UA"};
    for (const char *prefix : prefixes) {
        if (prefixOrCall.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

bool CallSign::legalQBCallSignString(const QString &call)
{
    if (call.size() < 3 || call.size() > 32)
        return false;
    if (call.startsWith(QLatin1Char('Q')))
        return false;
    static const QString allowedPunctuation = QStringLiteral(" -/@.");
    for (const QChar c : call) {
        if (!isAlphanumeric(c) && !allowedPunctuation.contains(c))
            return false;
    }
    return true;
}

bool CallSign::containsCallSignComma(const QString &list, const QString &call)
{
    if (call.isEmpty())
        return false;
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    const QStringList items = list.split(QLatin1Char(','));
    for (const QString &item : items) {
        if (trimmedWhile(item, isBlank).compare(call, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString CallSign::cleanUpCall(const QString &call)
{
    if (call.isEmpty())
        return call;
    return trimmedWhile(call, [](QChar c) { return !isAlphanumeric(c); }).toUpper();
}

QString CallSign::cleanCombinedCallSign(const QString &call)
{
    if (call.isEmpty())
        return call;
    QString cleaned;
    cleaned.reserve(call.size());
    for (const QChar c : call) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')
            || (u >= u'0' && u <= u'9') || u == u'/' || u == u'-' || u == u'#';
        if (keep)
            cleaned.append(c);
    }
    return cleaned;
}

QString CallSign::cleanUpSkimmer(const QString &call)
{
    if (call.isEmpty())
        return call;
    return trimmedWhile(call, [](QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('#'); });
}
