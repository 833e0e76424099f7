#include "rig/keying/MacroExpander.h"

#include "core/StringToolkit.h"
#include "rig/keying/MacroFieldProvider.h"

#include <functional>
#include <utility>
#include <vector>

// "@RRST" holds no "@RST" and "@STS" none of "@STX", so the order below never
// lets one replacement eat into a later token; it is kept fixed anyway so a
// value that happens to hold a token is treated the same way every time.
QString MacroExpander::expand(const QString &macro, bool useCutNumbers) const
{
    const MacroFieldProvider &f = m_fields;
    const std::vector<std::pair<QLatin1StringView, std::function<QString()>>> tokens{
        {QLatin1StringView("@MYCALL"), [&f] { return f.stationCallSign(); }},
        {QLatin1StringView("@MYGRID"), [&f] { return f.stationGridSquare(); }},
        {QLatin1StringView("@MYNAME"), [&f] { return f.stationName(); }},
        {QLatin1StringView("@MYQTH"), [&f] { return f.stationCity(); }},
        {QLatin1StringView("@QSOCALL"), [&f] { return f.qsoCall(); }},
        {QLatin1StringView("@RST"), [&f] { return f.sentReport(); }},
        {QLatin1StringView("@RRST"), [&f] { return f.receivedReport(); }},
        {QLatin1StringView("@PWR"), [&f] { return f.power(); }},
        {QLatin1StringView("@STX"),
         [&f, useCutNumbers] {
             const QString serial = f.sentSerialNumber();
             return useCutNumbers ? StringToolkit::cutNumbers(serial) : serial;
         }},
        {QLatin1StringView("@STS"), [&f] { return f.sentExchange(); }},
        {QLatin1StringView("@QSONAME"), [&f] { return f.firstName(); }},
        {QLatin1StringView("@BAND"), [&f] { return f.band(); }},
        {QLatin1StringView("@FREQUENCY"), [&f] { return f.megahertz(); }},
        {QLatin1StringView("@MODE"), [&f] { return f.mode(); }},
        {QLatin1StringView("@UTC"), [&f] { return f.utcTime(); }},
        {QLatin1StringView("@UTS"), [&f] { return f.utcHoursMinutes(); }},
    };
    QString text = macro;
    for (const auto &[token, value] : tokens) {
        if (text.contains(token, Qt::CaseSensitive))
            text.replace(token, value(), Qt::CaseSensitive);
    }
    const QString contest = f.selectedContest();
    if (!contest.isEmpty())
        text.replace(QLatin1StringView("@CONTEST"), contest, Qt::CaseSensitive);
    return text;
}
