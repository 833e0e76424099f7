/*
 * Builds the report by running one check at a time over the same contact list and writing the
 * lines that the check returns. write() prints the heading, then passes a lambda for the section
 * to writeSection(), which walks the contacts and takes an empty string as nothing to report. Name
 * and reference lookups come from the caller, and a lookup that is not set leaves its section
 * without findings. The zone and state validators are static, so they can also be asked without
 * writing a report. Nothing is kept between calls but constant tables.
 */
#include "log/commands/LogCheckReport.h"

#include "core/GridSquare.h"
#include "log/exchange/AdifModeFields.h"
#include "records/QSOObject.h"
#include "reference/DxccPrefixTables.h"

#include <QIODevice>
#include <QLocale>
#include <QSet>
#include <QTimeZone>

namespace {

// The 67 dashes stand above and below a section title and once more at the report's end.
const QString kRule = QString(67, QLatin1Char('-'));

using FindingLine = std::function<QString(const QSOObject &qso, const QString &call, const QString &date)>;

// The text leaves as UTF-8, which LogCheckReportWindow::showReport() decodes the same way.
void writeText(QIODevice &out, const QString &text) { out.write(text.toUtf8()); }

// The title is written even when no contact fails, so an empty section stays visible in the
// report. The finding must end its line itself, because no line break is added here.
void writeSection(QIODevice &out, const QString &title, const QSOList &qsos, const FindingLine &finding)
{
    // The marker %1 occurs twice, so a single arg() call puts the rule both above and below the
    // title.
    writeText(out, QStringLiteral("\n%1\n%2\n%1\n").arg(kRule, title));
    for (const QSORecord &qso : qsos) {
        if (!qso)
            continue;
        const QString line = finding(*qso, qso->call(), LogCheckReport::dateText(qso->qso_done()));
        if (!line.isEmpty())
            writeText(out, line);
    }
}

// Text that is not a whole number clears ok and fails. With last = 40, " 05 " is trimmed, reads as
// 5 and passes, while "0", "41" and "5A" fail.
bool zoneInRange(const QString &zone, int last)
{
    bool ok = false;
    const int number = zone.trimmed().toInt(&ok);
    return ok && number >= 1 && number <= last;
}

QString prefix(const QString &call, const QString &date)
{
    return QStringLiteral("Call:%1 Date:%2 ").arg(call, date);
}

} // namespace

// The moment is converted, not just relabelled: 19:03 at two hours ahead of UTC prints as 17:03:00
// +0000, so the fixed suffix is true. The C locale keeps the digits independent of the user's
// settings.
QString LogCheckReport::dateText(const QDateTime &date)
{
    // An invalid date gives empty text, so a contact without a usable time can still be reported,
    // with its date left blank.
    if (!date.isValid())
        return QString();
    return QLocale::c().toString(date.toTimeZone(QTimeZone::utc()), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
           + QStringLiteral(" +0000");
}

std::function<QString(int dxcc)> LogCheckReport::entityNames(const std::shared_ptr<const DxccPrefixTables> &tables)
{
    if (!tables || tables->dxccDictionary().isEmpty())
        return {};
    // The lambda holds the shared pointer by value, which keeps the tables alive as long as the
    // returned function, also when that function is called later on another queue.
    return [tables](int dxcc) {
        const DxccPtr record = tables->dxccDictionary().value(dxcc);
        // An id missing from the dictionary gives a null record. The fallback text then differs
        // from the logged name, so the contact shows up in the report.
        return record ? record->dxccEntity : QStringLiteral("Unknown DXCC");
    };
}

bool LogCheckReport::validCqZone(const QString &zone) { return zoneInRange(zone, 40); }

bool LogCheckReport::validItuZone(const QString &zone) { return zoneInRange(zone, 90); }

// The entity decides which abbreviations count. "ak " with entity 6 is trimmed, upper-cased and
// passes, while "AK" with 291 fails, because the list below leaves out AK and HI. Other entities
// pass untested.
bool LogCheckReport::validUSStateAbbreviation(const QString &state, int dxcc)
{
    // Built once, at the first call, and then shared: 49 entries, the contiguous states and DC.
    static const QSet<QString> lower48 = {
        QStringLiteral("AL"), QStringLiteral("AZ"), QStringLiteral("AR"), QStringLiteral("CA"), QStringLiteral("CO"),
        QStringLiteral("CT"), QStringLiteral("DE"), QStringLiteral("DC"), QStringLiteral("FL"), QStringLiteral("GA"),
        QStringLiteral("ID"), QStringLiteral("IL"), QStringLiteral("IN"), QStringLiteral("IA"), QStringLiteral("KS"),
        QStringLiteral("KY"), QStringLiteral("LA"), QStringLiteral("ME"), QStringLiteral("MD"), QStringLiteral("MA"),
        QStringLiteral("MI"), QStringLiteral("MN"), QStringLiteral("MS"), QStringLiteral("MO"), QStringLiteral("MT"),
        QStringLiteral("NE"), QStringLiteral("NV"), QStringLiteral("NH"), QStringLiteral("NJ"), QStringLiteral("NM"),
        QStringLiteral("NY"), QStringLiteral("NC"), QStringLiteral("ND"), QStringLiteral("OH"), QStringLiteral("OK"),
        QStringLiteral("OR"), QStringLiteral("PA"), QStringLiteral("RI"), QStringLiteral("SC"), QStringLiteral("SD"),
        QStringLiteral("TN"), QStringLiteral("TX"), QStringLiteral("UT"), QStringLiteral("VT"), QStringLiteral("VA"),
        QStringLiteral("WA"), QStringLiteral("WV"), QStringLiteral("WI"), QStringLiteral("WY")};
    const QString upper = state.trimmed().toUpper();
    switch (dxcc) {
    case 6:
        return upper == QStringLiteral("AK");
    case 110:
        return upper == QStringLiteral("HI");
    case 291:
        return lower48.contains(upper);
    default:
        return true;
    }
}

// The device must already be open for writing; it is neither opened nor closed here. The callbacks
// run before this method returns, so the lambdas may hold its arguments by reference.
void LogCheckReport::write(QIODevice &out, const QSOList &qsos, const QString &reportPath, const QDateTime &now,
                           const Sources &sources)
{
    writeText(out, QStringLiteral("Log Check %1 QSOs on %2\n").arg(qsos.size()).arg(dateText(now)));
    writeText(out, QStringLiteral("Report: %1\n").arg(reportPath));

    // The mode check gets a null device and serves just for its yes or no; the line for a failed
    // mode is put together here.
    writeSection(out, QStringLiteral("Mode Check:"), qsos, [](const QSOObject &qso, const QString &call, const QString &date) {
        if (AdifModeFields::emitADIFModeCheck(call, qso.mode(), static_cast<QIODevice *>(nullptr)))
            return QString();
        return prefix(call, date) + QStringLiteral("Unrecognized Mode:%1\n").arg(qso.mode());
    });
    writeSection(out, QStringLiteral("DXCC name Check:"), qsos, [&](const QSOObject &qso, const QString &call, const QString &date) {
        const int id = qso.dxcc_id();
        // Tested ahead of the lookup, so a negative id is reported even when no name source is
        // set.
        if (id < 0)
            return prefix(call, date) + QStringLiteral("DXCC %1 name:%2, is invalid DXCC\n").arg(id).arg(qso.dxcc_country());
        if (id == 0 || !sources.dxccName)
            return QString();
        const QString listed = sources.dxccName(id);
        // Case does not count: a name logged in capitals agrees with the same name in mixed case.
        if (listed.compare(qso.dxcc_country(), Qt::CaseInsensitive) == 0)
            return QString();
        return prefix(call, date)
               + QStringLiteral("DXCC %1 name:%2, should be %3\n").arg(id).arg(qso.dxcc_country(), listed);
    });
    writeSection(out, QStringLiteral("US State Abbreviation Check:"), qsos, [&](const QSOObject &qso, const QString &call, const QString &date) {
        const int id = qso.dxcc_id();
        const auto valid = [&](const QString &state) {
            return sources.validUSStateAbbreviation ? sources.validUSStateAbbreviation(state, id)
                                                    : validUSStateAbbreviation(state, id);
        };
        // The entity and the empty field are tested first, so the validator is asked just for 6,
        // 110 or 291 and for a state that was filled in.
        if ((id != 6 && id != 110 && id != 291) || qso.state().isEmpty() || valid(qso.state()))
            return QString();
        return prefix(call, date) + QStringLiteral("Invalid State Abbreviation:%1 for dxcc:%2\n").arg(qso.state()).arg(id);
    });
    // An empty zone means that none was logged and is no finding; the ITU and grid checks treat
    // empty fields alike.
    writeSection(out, QStringLiteral("CQ Zone Check:"), qsos, [](const QSOObject &qso, const QString &call, const QString &date) {
        if (qso.cq_zone().isEmpty() || validCqZone(qso.cq_zone()))
            return QString();
        return prefix(call, date) + QStringLiteral("Invalid CQ Zone:%1\n").arg(qso.cq_zone());
    });
    writeSection(out, QStringLiteral("ITU Zone Check:"), qsos, [](const QSOObject &qso, const QString &call, const QString &date) {
        if (qso.itu().isEmpty() || validItuZone(qso.itu()))
            return QString();
        return prefix(call, date) + QStringLiteral("Invalid ITU Zone:%1\n").arg(qso.itu());
    });
    // The member pointer picks the field to read, so the IOTA, SOTA and POTA sections share one
    // body and differ in label and lookup.
    const auto referenceSection = [&](const QString &title, const QString &label, QString (QSOObject::*field)() const,
                                      const std::function<bool(const QString &)> &exists) {
        writeSection(out, title, qsos, [&](const QSOObject &qso, const QString &call, const QString &date) {
            const QString reference = (qso.*field)();
            if (reference.isEmpty() || !exists || exists(reference))
                return QString();
            return prefix(call, date) + QStringLiteral("Invalid %1 Ref:%2\n").arg(label, reference);
        });
    };
    referenceSection(QStringLiteral("IOTA Reference Check:"), QStringLiteral("IOTA"), &QSOObject::iota, sources.iotaExists);
    referenceSection(QStringLiteral("SOTA Reference Check:"), QStringLiteral("SOTA"), &QSOObject::sota, sources.summitExists);
    referenceSection(QStringLiteral("POTA Reference Check:"), QStringLiteral("POTA"), &QSOObject::pota, sources.parkExists);
    writeSection(out, QStringLiteral("Grid Check:"), qsos, [](const QSOObject &qso, const QString &call, const QString &date) {
        if (qso.grid().isEmpty() || validateAnyGrid(qso.grid()))
            return QString();
        return prefix(call, date) + QStringLiteral("Invalid Grid:%1\n").arg(qso.grid());
    });
    writeText(out, QStringLiteral("\n%1\n\n").arg(kRule));
}
