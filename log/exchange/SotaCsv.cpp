/*
 * Turns contacts into lines of the summit award's CSV log and such lines back into contacts. On
 * export a contact passes through exportOrder and exportQSO, which share one choice of date, so
 * the order in the file agrees with the times written. On import splitSotaLine cuts a line,
 * readSotaString picks a column table by the first field, fills the contact, has the host complete
 * it and then judges it. Whole files go through m_job, which is given this object as its format. A
 * rejected line can leave its contact partly filled, so the contact counts only after a Read
 * verdict.
 */
#include "log/exchange/SotaCsv.h"

#include "core/CallSign.h"
#include "core/DateStamps.h"
#include "core/LenientNumber.h"
#include "core/ModeAndBandTables.h"
#include "core/StringToolkit.h"
#include "core/TextLines.h"
#include "log/exchange/RecordCompletionHost.h"
#include "log/exchange/ExchangeTextFile.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"

#include <QLocale>
#include <QFileDevice>

#include <algorithm>
#include <limits>

namespace {

// Where each field of a line is, by form.
struct SotaColumns
{
    int ownCall;
    int date;
    int time;
    int ownSummit;
    int frequency;
    int mode;
    int call;
    int summit; // -1: the form has none
    int comment;
};

// Positions count from 0 with the marker as field 0, so "V2" itself moves the own call to 1. The
// initialisers follow the member order of SotaColumns, not the order of the line: the own summit
// is field 2 but stands fourth here.
constexpr SotaColumns kVersion2{1, 3, 4, 2, 5, 6, 7, 8, 9};
constexpr SotaColumns kUnmarked{0, 1, 2, 3, 4, 5, 6, -1, 7};
// The unmarked form up to its call, fields 0 to 6. A marked line of seven fields passes this test
// too, but its call would be field 7, so it is rejected later for having no call sign.
constexpr int kFewestFields = 7;
// Long lines are cut in debug lines.
constexpr qsizetype kLoggedLineChars = 200;

// A column the form lacks (-1) and one past the end of a short line both read as empty, so callers
// need a single test for "not given".
QString field(const QStringList &values, int index)
{
    return index >= 0 && index < values.size() ? values.at(index) : QString();
}

// For example, say "hi", ok becomes "say ""hi"", ok" with the outer quotes included. A tab also
// forces quotes, since the reader may otherwise count it as a separator.
QString quotedComment(const QString &comment)
{
    if (!comment.contains(QLatin1Char(',')) && !comment.contains(QLatin1Char('\t'))
        && !comment.contains(QLatin1Char('"')))
        return comment;
    QString doubled = comment;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// The separator that gives more fields outside quotes: commas unless tabs
// give more.
QChar quotedLineSeparator(const QString &line)
{
    // A doubled quote flips inQuotes twice and so leaves the state as it was; separators inside a
    // quoted comment therefore do not sway the choice.
    qsizetype commas = 0;
    qsizetype tabs = 0;
    bool inQuotes = false;
    for (const QChar c : line) {
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && c == u',')
            ++commas;
        else if (!inQuotes && c == u'\t')
            ++tabs;
    }
    return commas >= tabs ? QLatin1Char(',') : QLatin1Char('\t');
}

// RFC 4180: a field that starts with a quote runs to the closing quote, two
// quotes inside it standing for one; a quote inside an unquoted field is
// kept as it is.
QStringList quotedFields(const QString &line, QChar separator)
{
    QStringList values;
    QString value;
    bool inQuotes = false;
    // True just until the first character of a field is taken. It separates an opening quote from
    // one in the middle of a text: "a,b",c gives the fields a,b and c, while 5"x keeps its quote.
    bool atFieldStart = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            if (c != u'"') {
                value += c;
            } else if (i + 1 < line.size() && line.at(i + 1) == u'"') {
                // The first quote of a pair is kept and the second stepped over, so it cannot be
                // taken for the closing one.
                value += c;
                ++i;
            } else {
                inQuotes = false;
            }
        } else if (c == separator) {
            values.append(value);
            value.clear();
            atFieldStart = true;
            // Skips the reset at the end of the loop, which would otherwise mark the new field as
            // already begun.
            continue;
        } else if (c == u'"' && atFieldStart) {
            inQuotes = true;
        } else {
            value += c;
        }
        atFieldStart = false;
    }
    // The last field has no separator after it. This also keeps the text of a quote that is never
    // closed, which runs to the end of the line.
    values.append(value);
    return values;
}

QString loggedLine(const QString &line)
{
    return line.size() > kLoggedLineChars ? line.left(kLoggedLineChars) + QStringLiteral("...") : line;
}

// Invalid when the contact has neither time; both callers test for that.
QDateTime sotaExportDate(const QSOObject &qso)
{
    const QDateTime done = qso.qso_done();
    return done.isValid() ? done : qso.qso_start();
}

} // namespace

// m_job is the last member declared, so it is built after the references and the lookup and
// destroyed before them. The objects passed by reference must outlive this one.
SotaCsv::SotaCsv(QSODataSource &dataSource, RecordCompletionHost &adifHost, AdifJobHost &host, AdifImport &adifImport,
                 AdifExport &adifExport, SummitLookup getSummit)
    : m_dataSource(dataSource)
    , m_adifHost(adifHost)
    , m_getSummit(std::move(getSummit))
    , m_job(dataSource, host, adifImport, adifExport, *this)
{
}

SotaCsv::~SotaCsv() = default;

const LineLogFormat::Texts &SotaCsv::texts() const
{
    static const Texts texts{
        QStringLiteral("SOTA CSV"),
        QStringLiteral("SOTA CSV Export Failed"),
        QStringLiteral("Import SOTA CSV File"),
        QStringLiteral("Stopped Importing SOTA"),
        QStringLiteral("Read %1 Records from SOTA File, into %2, DB Size: %3 Records."),
        QStringLiteral("exportSotaThread"),
        QStringLiteral("importSotaThread"),
    };
    return texts;
}

bool SotaCsv::exportSotaFile(const QString &path, const QSOList &qsos)
{
    return m_job.exportFile(path, qsos, QStringLiteral("exportSOTA"));
}

void SotaCsv::importSotaFile(const QString &path)
{
    m_job.importFile(path);
}

LineFileJob::ExportOutcome SotaCsv::exportSotaThread(std::unique_ptr<QFileDevice> file, const QSOList &qsos)
{
    // Ownership of the open file passes to the job; the caller's pointer is null afterwards if the
    // job takes it over.
    return m_job.runExport(std::move(file), qsos);
}

LineFileJob::ImportOutcome SotaCsv::importSotaThread(const QString &path)
{
    return m_job.runImport(path);
}

// Oldest first by the end time, a contact without one by its start; those
// with neither (left out of the file) go last.
QSOList SotaCsv::exportOrder(const QSOList &qsos) const
{
    // Null records get the same largest key as contacts without a time, so the comparison needs no
    // special case. Milliseconds since the epoch compare correctly across time zones.
    const auto key = [](const QSORecord &qso) {
        const QDateTime date = qso ? sotaExportDate(*qso) : QDateTime();
        return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    };
    QSOList sorted = qsos;
    // Stable, so contacts with equal times keep the order in which they were given.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&key](const QSORecord &a, const QSORecord &b) { return key(a) < key(b); });
    return sorted;
}

QString SotaCsv::sotaModeText(const QString &mode)
{
    if (mode.isEmpty())
        return QStringLiteral("Other");
    if (const ModeAndBandTables *tables = ModeAndBandTables::current()) {
        // An empty table entry counts as no entry, and without a loaded table the mode goes out
        // unchanged.
        if (const QString word = tables->sotaModes.value(mode); !word.isEmpty())
            return word;
    }
    return mode;
}

std::optional<QByteArray> SotaCsv::exportQSO(const QSOObject &qso)
{
    if (qso.my_sota().isEmpty() && qso.sota().isEmpty()) {
        debugLog(QStringLiteral("exportQSO toSotaCSVFile:error:no sota data for QSO with %1").arg(qso.call()));
        return std::nullopt;
    }
    const QDateTime date = sotaExportDate(qso).toUTC();
    if (!date.isValid()) {
        debugLog(QStringLiteral("exportQSO toSotaCSVFile:error:no valid time for QSO with %1").arg(qso.call()));
        return std::nullopt;
    }
    QByteArray line = QByteArrayLiteral("V2");
    // Puts the comma before each value, which is why the line starts with the bare marker and
    // needs no trimming at the end.
    const auto add = [&line](const QString &value) {
        line += ',';
        line += ExchangeTextFile::withoutLineBreaks(value).toUtf8();
    };
    // The C locale keeps the digits of date and time independent of the user's settings.
    const QLocale c = QLocale::c();
    add(qso.my_call());
    add(qso.my_sota());
    add(c.toString(date, QStringLiteral("dd/MM/yyyy")));
    add(c.toString(date, QStringLiteral("HHmm")));
    // Six significant digits without trailing zeros: 14.285 gives "14.285MHz" and 7 gives "7MHz".
    // The reader relies on the suffix to tell a frequency from a band.
    add(QString::fromLatin1(QByteArray::number(qso.rx_frequency(), 'g', 6)) + QStringLiteral("MHz"));
    add(sotaModeText(qso.mode()));
    add(qso.call());
    const QString comment = ExchangeTextFile::withoutLineEnds(qso.comments());
    // A comment needs the summit column before it even when that is empty, or it would be read as
    // the summit: the line then ends in call,,comment. With neither, the line stops at the call.
    if (!comment.isEmpty()) {
        add(qso.sota());
        line += ',';
        line += quotedComment(comment).toUtf8();
    } else if (!qso.sota().isEmpty()) {
        add(qso.sota());
    }
    return line + QByteArrayLiteral("\r\n");
}

SotaCsv::Fields SotaCsv::splitSotaLine(const QString &line)
{
    Fields fields;
    if (line.contains(QLatin1Char('"'))) {
        fields.quoted = true;
        fields.separator = quotedLineSeparator(line);
        fields.values = quotedFields(line, fields.separator);
        return fields;
    }
    // Both cuts are made and the longer kept; equal counts take the tab cut. The separator is
    // remembered because readSotaString joins a cut comment with it again.
    QStringList atCommas = line.split(QLatin1Char(','));
    QStringList atTabs = line.split(QLatin1Char('\t'));
    if (atCommas.size() > atTabs.size()) {
        fields.values = std::move(atCommas);
    } else {
        fields.values = std::move(atTabs);
        fields.separator = QLatin1Char('\t');
    }
    return fields;
}

QStringList SotaCsv::splitLines(const QString &text) const
{
    return decodeLineEndings(text, 0);
}

LineLogFormat::LineVerdict SotaCsv::readSotaString(const QString &line, QSOObject *qso) const
{
    if (!qso || line.isEmpty())
        return LineVerdict::rejected(QStringLiteral("empty line"));
    if (line.contains(QChar(u'\0')))
        return LineVerdict::rejected(QStringLiteral("holds NUL characters, so it is no line of text"));
    const Fields fields = splitSotaLine(line);
    const QStringList &values = fields.values;
    if (values.size() < kFewestFields) {
        debugLog(QStringLiteral("importSotaString:too few fields:%1 [%2]").arg(values.size()).arg(loggedLine(line)));
        return LineVerdict::rejected(QStringLiteral("too few fields (%1)").arg(values.size()));
    }
    if (values.at(0).isEmpty())
        return LineVerdict::rejected(QStringLiteral("the first field is empty"));
    // Any other first field, "V1" included, is taken as the own call of the unmarked form. That is
    // why only unmarked lines must pass the call sign check below: there it is the sole evidence
    // of the form.
    const bool version2 = values.at(0) == QLatin1String("V2") || values.at(0) == QLatin1String("v2");
    const SotaColumns &at = version2 ? kVersion2 : kUnmarked;

    if (const QString ownCall = field(values, at.ownCall); !ownCall.isEmpty()) {
        qso->setMy_call(ownCall);
        if (!version2 && !CallSign::legalQBCallSignString(ownCall))
            return LineVerdict::rejected(QStringLiteral("\"%1\" is no call sign").arg(ownCall.left(40)));
    }
    const QString date = field(values, at.date);
    const QString time = field(values, at.time);
    if (!date.isEmpty() && !time.isEmpty()) {
        // A bad date is just logged here; the rejection follows below, where a missing date or
        // time ends up as well.
        const QDateTime start = sotaDateAndTime(date + QLatin1Char(' ') + time);
        if (start.isValid())
            qso->setQso_start(start);
        else
            debugLog(QStringLiteral("importSotaString:%1 bad time field:[%2]")
                         .arg(version2 ? QStringLiteral("V2") : QStringLiteral("V1"), loggedLine(line)));
    }
    if (const QString ownSummit = field(values, at.ownSummit); !ownSummit.isEmpty())
        qso->setMy_sota(ownSummit);
    if (const QString frequency = field(values, at.frequency); !frequency.isEmpty()) {
        // "14.285MHz" sets the receive frequency to 14.285, whereas a text without "MHz", such as
        // "20m", is stored as the band.
        if (frequency.contains(QLatin1String("MHz"))) {
            QString number = frequency;
            number.remove(QStringLiteral("MHz"));
            qso->setRx_frequency(LenientNumber::leadingDouble(number.toUtf8()));
        } else {
            qso->setBand_rx(frequency);
        }
    }
    if (const QString mode = field(values, at.mode); !mode.isEmpty())
        qso->setMode(mode);
    if (const QString call = field(values, at.call); !call.isEmpty()) {
        qso->setCall(call);
        if (const DxccPtr entity = m_adifHost.getDXCCFromCombinedCall(call)) {
            qso->setDxcc_id(entity->dxcc_numeric);
            qso->setDxcc_country(entity->dxccEntity);
        }
    }
    if (const QString summit = field(values, at.summit); !summit.isEmpty())
        qso->setSota(summit);
    // The comment is the rest of the line from its column on: an unquoted
    // comment may hold the separator itself.
    if (at.comment < values.size()) {
        QString comment = values.mid(at.comment).join(fields.separator);
        // In a quoted line the cut has already resolved the enclosing quotes, so those left belong
        // to the comment and must stay.
        if (!fields.quoted)
            comment = StringToolkit::removeQuotes(comment);
        if (!comment.isEmpty())
            qso->setComments(comment);
    }
    if (!qso->qso_start().isValid())
        return LineVerdict::rejected(QStringLiteral("no valid date and time (\"%1 %2\")").arg(date.left(20), time.left(20)));
    // Needs the summit code set above.
    takeSummitPosition(qso);
    m_adifHost.fillInQSOBandAndFrequency(qso);
    m_adifHost.fillInMyStationDetails(qso);
    // The line carries one time, so the contact ends when it starts. Exporting it again, which
    // prefers the end, writes the same date and minute.
    qso->setQso_done(qso->qso_start());
    if (qso->call().isEmpty())
        return LineVerdict::rejected(QStringLiteral("no call sign"));
    if (!CallSign::legalQBCallSignString(qso->call()))
        return LineVerdict::rejected(QStringLiteral("\"%1\" is no call sign").arg(qso->call().left(40)));
    if (!qso->validQSORecord())
        return LineVerdict::rejected(QStringLiteral("not a usable QSO"));
    return LineVerdict::read();
}

void SotaCsv::takeSummitPosition(QSOObject *qso) const
{
    // The lookup may be left empty by the creator of this object, and calling an empty
    // std::function throws.
    if (qso->sota().isEmpty() || !m_getSummit)
        return;
    const SummitPtr summit = m_getSummit(qso->sota());
    // An unknown summit, or one without a usable position, leaves the contact's grid and
    // coordinates untouched.
    if (!summit || !summit->validGeo())
        return;
    qso->setGrid(summit->grid);
    qso->setLatitude(summit->latitude.toDouble());
    qso->setLongitude(summit->longitude.toDouble());
}

bool SotaCsv::importSotaString(const QString &line, const QSORecord &qso, bool sortAndReload)
{
    // The null test comes first because the reader is handed the raw pointer. Nothing but a Read
    // verdict reaches the log.
    if (!qso || readSotaString(line, qso.get()).kind != LineVerdict::Kind::Read)
        return false;
    return m_dataSource.addRecord(qso, sortAndReload);
}
