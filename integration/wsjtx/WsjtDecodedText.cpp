/*
 * Picks the caller, its grid and a tag out of a message by the position of the words. The first
 * word decides the path: CQ, QRZ or DE leads to unpackCall, anything else to unpackExchange, and
 * callerGrid then tests the last word on its own. A caller that fails the call test stays empty.
 */
#include "integration/wsjtx/WsjtDecodedText.h"

#include "core/GridSquare.h"
#include "core/StringToolkit.h"


QString WsjtDecodedText::withoutAveragingSuffix(const QString &text)
{
    if (text.size() < 6)
        return text;
    if (!text.endsWith(QLatin1String(" a1")) && !text.endsWith(QLatin1String(" a35")))
        return text;
    QString cut = text.left(text.size() - 5);
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    return cut;
}

WsjtDecodedText::Caller WsjtDecodedText::unpackDecodedArray(const QStringList &words, const CallTest &validCall)
{
    Caller result;
    if (words.size() < 2)
        return result;
    const QString first = StringToolkit::removeOutsideBraces(words.first());
    if (first.startsWith(QLatin1String("CQ")) || first == QLatin1String("QRZ") || first == QLatin1String("DE"))
        unpackCall(words, validCall, &result);
    else
        unpackExchange(words, validCall, &result);
    result.callerGrid = callerGrid(StringToolkit::removeOutsideBraces(words.last()));
    return result;
}

// "CQ K1ABC FN42", "CQ DX K1ABC FN42", "CQ POTA K1ABC", "QRZ K1ABC".
void WsjtDecodedText::unpackCall(const QStringList &words, const CallTest &validCall, Caller *result)
{
    const qsizetype n = words.size();
    const QString first = StringToolkit::removeOutsideBraces(words.first());
    const QString second = StringToolkit::removeOutsideBraces(words.at(1));
    const QString last = StringToolkit::removeOutsideBraces(words.last());
    result->tag = first;
    // "CQ DX K1ABC FN42" gives caller K1ABC and tag "CQ DX". Without a grid at the end, the last
    // word itself is tried as the call.
    if (n >= 4) {
        const QString beforeLast = words.at(n - 2);
        if (validCall(beforeLast) && validateShortGrid(last))
            result->caller = beforeLast;
        else if (validCall(last))
            result->caller = last;
        if (!second.isEmpty())
            result->tag = first + QLatin1Char(' ') + second;
    } else if (n == 3) {
        if (validCall(second) && validateShortGrid(last)) {
            result->caller = second;
        } else if (validCall(last)) {
            // "CQ POTA K1ABC" lands here: the middle word alone becomes the tag, so "POTA" and not
            // "CQ POTA".
            result->caller = last;
            result->tag = second;
        } else if (validCall(second)) {
            result->caller = second;
            result->tag = last;
        }
    } else if (validCall(second)) {
        result->caller = second;
    }
}

// A message between two stations: "W9XYZ K1ABC -12", "W9XYZ K1ABC RR73".
void WsjtDecodedText::unpackExchange(const QStringList &words, const CallTest &validCall, Caller *result)
{
    const QString second = StringToolkit::removeOutsideBraces(words.at(1));
    // "W9XYZ K1ABC -12" gets the tag "-12". With two words the last one is the call itself, hence
    // the question mark.
    result->tag = words.size() == 2 ? QStringLiteral("?") : StringToolkit::removeOutsideBraces(words.last());
    if (validCall(second))
        result->caller = second;
}

QString WsjtDecodedText::callerGrid(const QString &last)
{
    // RR73 is a sign-off with the shape of a grid square, so it is ruled out before the grid test.
    if (last.size() != 4 || last == QLatin1String("RR73") || last == QLatin1String("JJ00"))
        return QString();
    return validateShortGrid(last) ? last : QString();
}
