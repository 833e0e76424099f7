#include "core/AsciiTransliteration.h"

#include "core/ComposedCharacters.h"


#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// Letters whose ASCII form is not simply the base letter of their decomposition.
const QHash<QChar, QString> &letterExceptions()
{
    static const QHash<QChar, QString> exceptions{
        {u'æ', u"ae"_qs}, {u'Æ', u"AE"_qs}, {u'œ', u"oe"_qs}, {u'Œ', u"OE"_qs},
        {u'ß', u"ss"_qs}, {u'þ', u"th"_qs}, {u'Þ', u"TH"_qs},
        {u'ð', u"d"_qs}, {u'đ', u"d"_qs}, {u'Ð', u"D"_qs}, {u'Đ', u"D"_qs},
        {u'ø', u"o"_qs}, {u'Ø', u"O"_qs}, {u'ħ', u"h"_qs}, {u'Ħ', u"H"_qs},
        {u'ı', u"i"_qs}, {u'ŀ', u"l"_qs}, {u'ł', u"l"_qs}, {u'Ŀ', u"L"_qs}, {u'Ł', u"L"_qs},
        {u'ŋ', u"n"_qs}, {u'Ŋ', u"N"_qs}, {u'ŧ', u"t"_qs}, {u'Ŧ', u"T"_qs},
    };
    return exceptions;
}

// The accented letters of the table; each maps to its letter without the mark.
constexpr char16_t tableLetters[] =
    u"àáâãäåæçèéêëìíîïðñòóôõöøœßùúûüýÿþÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØŒÙÚÛÜÝÞ"
    u"āăąĀĂĄćĉčĆĈČďđĎĐěęēĕĚĘĒĔĝğġģĜĞĠĢĥħĤĦĩīĭįıĨĪĬĮĵĴķĶĺļľŀłĹĻĽĿŁńņňŋŃŅŇŊ"
    u"őŏŐŎŕŗřŔŖŘśŝşšŚŜŞŠţťŧŢŤŦũūŭůűųŨŪŬŮŰŲŵŴŷŶźżžŹŻŽ";

struct Substitution
{
    char16_t key;
    const char *value;
};

// Typographic marks, spaces, currency signs and ligatures.
constexpr Substitution tableSymbols[] = {
    {u'\u2018', "'"}, {u'\u2019', "'"}, {u'\u201A', "'"}, {u'\u201B', "'"},
    {u'\u201C', "\""}, {u'\u201D', "\""}, {u'\u201E', "\""}, {u'\u201F', "\""},
    {u'\u00AB', "\""}, {u'\u00BB', "\""}, {u'\u2039', "'"}, {u'\u203A', "'"},
    {u'\u2013', "-"}, {u'\u2014', "--"}, {u'\u2015', "--"}, {u'\u2212', "-"},
    {u'\u2026', "..."}, {u'\u00B7', "."}, {u'\u22EF', "..."},
    {u'\u00A0', " "}, {u'\u202F', " "}, {u'\u2009', " "},
    {u'\u200B', ""}, {u'\u200C', ""}, {u'\u200D', ""}, {u'\uFEFF', ""},
    {u'\u00A2', "c"}, {u'\u00A3', "GBP"}, {u'\u00A5', "JPY"}, {u'\u20AC', "EUR"},
    {u'\u00A9', "(c)"}, {u'\u00AE', "(R)"}, {u'\u2122', "(TM)"}, {u'\u00B0', "deg"},
    {u'\u00B1', "+/-"}, {u'\u00D7', "x"}, {u'\u00F7', "/"},
    {u'\u00BC', "1/4"}, {u'\u00BD', "1/2"}, {u'\u00BE', "3/4"}, {u'\u2044', "/"},
    {u'\uFB00', "ff"}, {u'\uFB01', "fi"}, {u'\uFB02', "fl"}, {u'\uFB03', "ffi"},
    {u'\uFB04', "ffl"}, {u'\uFB06', "st"},
};

QHash<QChar, QString> buildSubstitutionTable()
{
    QHash<QChar, QString> table;
    for (const char16_t *letter = tableLetters; *letter; ++letter) {
        const QChar key(*letter);
        const auto exception = letterExceptions().constFind(key);
        table.insert(key, exception != letterExceptions().constEnd()
                              ? *exception
                              : QString(key).normalized(QString::NormalizationForm_D).left(1));
    }
    for (const Substitution &symbol : tableSymbols)
        table.insert(QChar(symbol.key), QString::fromLatin1(symbol.value));
    return table;
}

bool isSingleAsciiCharacter(const QString &composed)
{
    return composed.size() == 1 && composed.at(0).unicode() < 128;
}

bool isAsciiComposedCharacters(const QString &text)
{
    bool ascii = true;
    ComposedCharacters::forEachComposedCharacter(text, [&](qsizetype start, qsizetype length) {
        ascii = length == 1 && text.at(start).unicode() < 128;
        return ascii;
    });
    return ascii;
}

// Script transform to Latin followed by stripping the combining marks. The
// zero-width characters the table drops go as well: a joiner is part of the
// composed character before it, which would otherwise be lost with it. ICU
// transliterators are not meant to be shared between threads, so each thread
// builds its own once; a missing ICU data set leaves the transform out.
const icu::Transliterator *latinWithoutMarks()
{
    thread_local const std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            icu::UnicodeString(u"Any-Latin; NFD; [:Nonspacing Mark:] Remove; [\\u200B\\u200C\\u200D\\uFEFF] Remove; NFC"), UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return transliterator.get();
}

QString transliterateToLatin(const QString &composed)
{
    const icu::Transliterator *transliterator = latinWithoutMarks();
    if (!transliterator)
        return QString();
    icu::UnicodeString buffer(reinterpret_cast<const UChar *>(composed.utf16()), int32_t(composed.size()));
    transliterator->transliterate(buffer);
    return QString(reinterpret_cast<const QChar *>(buffer.getBuffer()), buffer.length());
}

} // namespace

const QHash<QChar, QString> &AsciiTransliteration::_asciiSubstitutionTable()
{
    static const QHash<QChar, QString> table = buildSubstitutionTable();
    return table;
}

QString AsciiTransliteration::asciiStringWithPlaceholder(const QString &text, const QString &placeholder)
{
    const QHash<QChar, QString> &table = _asciiSubstitutionTable();
    // Texts repeat their characters; the transform is slow enough that a long
    // text must not run it once per occurrence.
    QHash<QString, QString> transformed;
    QString result;
    result.reserve(text.size());
    ComposedCharacters::forEachComposedCharacter(text, [&](qsizetype start, qsizetype length) {
        const QString composed = text.mid(start, length);
        if (isSingleAsciiCharacter(composed)) {
            result += composed;
            return true;
        }
        if (composed.size() == 1) {
            const auto substitution = table.constFind(composed.at(0));
            if (substitution != table.constEnd()) {
                result += *substitution;
                return true;
            }
        }
        auto cached = transformed.constFind(composed);
        if (cached == transformed.constEnd()) {
            const QString latin = transliterateToLatin(composed);
            cached = transformed.insert(composed, !latin.isEmpty() && isAsciiComposedCharacters(latin)
                                                      ? latin
                                                      : placeholder);
        }
        result += *cached;
        return true;
    });
    return result;
}

QString AsciiTransliteration::asciiString(const QString &text)
{
    return asciiStringWithPlaceholder(text, QString());
}

bool AsciiTransliteration::validUTF8(const QString &text)
{
    // A surrogate that is not half of a pair is the one thing UTF-8 cannot
    // carry (Qt's encoder would quietly replace or hold it back).
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}
