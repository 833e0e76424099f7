#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Reads who is calling in the text of a decode: "CQ DX K1ABC FN42",
// "K1ABC W9XYZ -12", "QRZ <PJ4/K1ABC>". The call test is the delegate's
// (a valid DXCC call sign), passed in so the reading needs no reference data.
class WsjtDecodedText
{
public:
    using CallTest = std::function<bool(const QString &call)>;

    struct Caller
    {
        QString caller;
        QString callerGrid;
        QString tag;
    };

    // The text with a JTDX/WSJT-X " a1" … " a35" suffix and the blanks before
    // it taken off.
    static QString withoutAveragingSuffix(const QString &text);
    // The words of the text, split at each single space.
    static QStringList words(const QString &text) { return text.split(QLatin1Char(' ')); }
    // Caller, caller grid and tag of at least two words.
    static Caller unpackDecodedArray(const QStringList &words, const CallTest &validCall);

private:
    static void unpackCall(const QStringList &words, const CallTest &validCall, Caller *result);
    static void unpackExchange(const QStringList &words, const CallTest &validCall, Caller *result);
    static QString callerGrid(const QString &last);
};
