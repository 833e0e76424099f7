/*
 * Converts pattern and text to UTF-8, compiles the pattern for this one call, matches, and cuts
 * the groups out of the UTF-8 bytes. Both searches share these steps and differ in how they report
 * a failure: one throws, the other fills an error text. The status passed between the steps
 * separates a plain non-match from a real error.
 */
#include "core/RegexSearch.h"

#include "core/AsciiTransliteration.h"
#include "core/RegexErrors.h"

#include <regex.h>

#include <vector>

namespace {

// Qt drops some lone surrogates when it converts to UTF-8, which would let a
// pattern match across them; both the pattern and the text mark each one with
// the replacement character instead.
QByteArray utf8Of(const QString &text)
{
    if (AsciiTransliteration::validUTF8(text))
        return text.toUtf8();
    QString marked = text;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        // A proper pair is stepped over as a whole, so its low half is not taken for a lone one on
        // the next round.
        if (marked.at(i).isHighSurrogate() && i + 1 < marked.size() && marked.at(i + 1).isLowSurrogate())
            ++i;
        else if (marked.at(i).isSurrogate())
            marked[i] = QChar::ReplacementCharacter;
    }
    return marked.toUtf8();
}

int compile(regex_t *expression, const QString &pattern, bool ignoreCase)
{
    // The temporary UTF-8 bytes live until regcomp returns, which is long enough. REG_NEWLINE is
    // not set, so ^ and $ mean the ends of the whole text, not of each line.
    return ::regcomp(expression, utf8Of(pattern).constData(), REG_EXTENDED | (ignoreCase ? REG_ICASE : 0));
}

// Matches the whole UTF-8 form, embedded NULs included; *status gets the
// library's answer (0, REG_NOMATCH or an error).
std::optional<QStringList> matchCompiled(const regex_t *expression, const QString &text, int *status)
{
    // Match offsets count bytes, not QString positions, so the groups must be cut from this array.
    // In "é5" the digit is at byte 2 but at QString index 1.
    const QByteArray bytes = utf8Of(text);
    std::vector<regmatch_t> matches(expression->re_nsub + 1);
    // REG_STARTEND takes the range to search from the first entry, which regexec then overwrites
    // with the whole match.
    matches[0].rm_so = 0;
    matches[0].rm_eo = regoff_t(bytes.size());
    *status = ::regexec(expression, bytes.constData(), matches.size(), matches.data(), REG_STARTEND);
    if (*status != 0)
        return std::nullopt;
    QStringList groups;
    groups.reserve(qsizetype(matches.size()));
    for (const regmatch_t &match : matches) {
        // An offset of -1 marks a group that took no part, as (b) in "a|(b)" against "a". A group
        // that matched empty text has equal offsets and takes the other branch.
        if (match.rm_so < 0 || match.rm_eo < match.rm_so)
            groups << QString();
        else
            groups << QString::fromUtf8(bytes.constData() + match.rm_so, qsizetype(match.rm_eo - match.rm_so));
    }
    return groups;
}

QString errorText(const char *step, int status, const regex_t *expression)
{
    const size_t size = ::regerror(status, expression, nullptr, 0);
    std::vector<char> message(size > 0 ? size : 1, '\0');
    ::regerror(status, expression, message.data(), message.size());
    return QStringLiteral("%1: %2").arg(QLatin1StringView(step), QString::fromLocal8Bit(message.data()));
}

} // namespace

std::optional<QStringList> RegexSearch::findRegularExpression(const QString &text, const QString &pattern,
                                                              bool ignoreCase)
{
    regex_t expression;
    int status = compile(&expression, pattern, ignoreCase);
    // The call never returns and frees the expression itself, so the throwing paths need no
    // regfree here.
    if (status != 0)
        raise_reg_error_exception("regcomp", status, &expression);
    std::optional<QStringList> groups = matchCompiled(&expression, text, &status);
    if (status != 0 && status != REG_NOMATCH)
        raise_reg_error_exception("regexec", status, &expression);
    ::regfree(&expression);
    return groups;
}

std::optional<QStringList> RegexSearch::tryFindRegularExpression(const QString &text, const QString &pattern,
                                                                 bool ignoreCase, QString *error)
{
    if (error)
        error->clear();
    regex_t expression;
    int status = compile(&expression, pattern, ignoreCase);
    if (status != 0) {
        if (error)
            *error = errorText("regcomp", status, &expression);
        ::regfree(&expression);
        return std::nullopt;
    }
    std::optional<QStringList> groups = matchCompiled(&expression, text, &status);
    // The message is built while the expression still exists. On a non-match the error stays
    // empty, which is how a caller tells the two empty answers apart.
    if (status != 0 && status != REG_NOMATCH && error)
        *error = errorText("regexec", status, &expression);
    ::regfree(&expression);
    return groups;
}
