/*
 * Writes and reads the tab-separated log from one table of columns, which fixes the order of the
 * fields, their header names and the contact members behind them. headerLine and exportQSOtoOldLog
 * walk the table to write; readLogString walks it by field index to fill a contact, then strips
 * the call, settles the frequencies, lets the host complete the rest and checks the result. Whole
 * files run through m_job, which is given this object as its format. Empty fields stand for unset
 * values in both directions.
 */
#include "log/exchange/TabSeparatedLog.h"

#include "core/CallSign.h"
#include "core/LenientNumber.h"
#include "log/exchange/RecordCompletionHost.h"
#include "log/exchange/ExchangeTextFile.h"
#include "log/store/QSODataSource.h"

#include <QLocale>
#include <QFileDevice>
#include <QTimeZone>

#include <algorithm>
#include <array>

namespace {

using TF = QSOObject::TextField;

// Decides which members of a Column are used and how its value is written and read; both switches
// over it must handle a new kind.
enum class ColumnKind { Text, Start, Done, Number, Integer };

// One column of the file: its header text and the contact's field.
struct Column
{
    const char *header;
    ColumnKind kind;
    // Used for Text columns alone; the other kinds carry TF::call as a mere filler.
    TF text = TF::call;
    // The accessor pointers are null unless the kind calls for them, so the kind must be tested
    // before one is called through.
    double (QSOObject::*number)() const = nullptr;
    void (QSOObject::*setNumber)(double) = nullptr;
    qint32 (QSOObject::*integer)() const = nullptr;
    void (QSOObject::*setInteger)(qint32) = nullptr;
};

Column textColumn(const char *header, TF field)
{
    return {header, ColumnKind::Text, field};
}

Column numberColumn(const char *header, double (QSOObject::*get)() const, void (QSOObject::*set)(double))
{
    return {header, ColumnKind::Number, TF::call, get, set};
}

Column integerColumn(const char *header, qint32 (QSOObject::*get)() const, void (QSOObject::*set)(qint32))
{
    return {header, ColumnKind::Integer, TF::call, nullptr, nullptr, get, set};
}

// The order here is the file format: moving an entry changes what existing files mean. A new
// column needs columnCount raised as well; too many entries fail to compile, but too few compile
// and leave empty columns with a null header at the end.
const std::array<Column, TabSeparatedLog::columnCount> &columns()
{
    static const std::array<Column, TabSeparatedLog::columnCount> table = {
        textColumn("QSL Via", TF::qsl_via),
        textColumn("My Grid", TF::my_grid),
        textColumn("Call", TF::call),
        textColumn("First Name", TF::first_name),
        textColumn("Last Name", TF::last_name),
        textColumn("Street", TF::street),
        textColumn("City", TF::city),
        textColumn("State", TF::state),
        textColumn("Country", TF::dxcc_country),
        textColumn("zip", TF::zip),
        textColumn("email", TF::email),
        textColumn("Grid", TF::grid),
        Column{"QSO Start", ColumnKind::Start},
        textColumn("Postal Country", TF::postal_country),
        Column{"QSO Done", ColumnKind::Done},
        numberColumn("Elevation", &QSOObject::elevation, &QSOObject::setElevation),
        numberColumn("TX Freq", &QSOObject::tx_frequency, &QSOObject::setTx_frequency),
        numberColumn("RX Freq", &QSOObject::rx_frequency, &QSOObject::setRx_frequency),
        textColumn("Mode", TF::mode),
        textColumn("Notes", TF::comments),
        integerColumn("DXCC", &QSOObject::dxcc_id, &QSOObject::setDxcc_id),
        textColumn("RST Sent", TF::rst_sent),
        textColumn("RST Received", TF::rst_received),
        numberColumn("Power", &QSOObject::power, &QSOObject::setPower),
        textColumn("QSL Sent", TF::qsl_sent),
        textColumn("QSL Received", TF::qsl_received),
        integerColumn("SRX", &QSOObject::srx_numeric, &QSOObject::setSrx_numeric),
        integerColumn("STX", &QSOObject::stx_numeric, &QSOObject::setStx_numeric),
        textColumn("SRX_S", TF::srx),
        textColumn("STX_S", TF::stx),
        textColumn("MyCall", TF::my_call),
        textColumn("IOTA", TF::iota),
        textColumn("CQ Zone", TF::cq_zone),
        numberColumn("Azimuth", &QSOObject::azimuth, &QSOObject::setAzimuth),
        textColumn("Satellite", TF::satellite),
        textColumn("County", TF::county),
    };
    return table;
}

// Index of "Call" in the table above, after "QSL Via" and "My Grid"; it must move along with that
// entry.
constexpr int kCallColumn = 2;

// An invalid date gives an empty field, which the reader skips, so an unset time stays unset after
// a round trip.
QByteArray lineDateText(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    return QLocale::c().toString(date.toUTC(), QStringLiteral("yyyyMMdd HHmmss")).toLatin1();
}

// Needed because toInt alone would also accept signs and surrounding blanks. It is true for an
// empty text, so the caller checks the length first.
bool allDigits(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// "yyyyMMdd HHmmss" UTC, completed first from a date alone (midnight), a
// date and hour, or a date, hour and minute; none for any other text.
QDateTime lineDate(QString text)
{
    // Each completion leads straight to 15 characters, so at most one applies: "20240305" becomes
    // "20240305 000000", "20240305 14" becomes "20240305 140000" and "20240305 1430" becomes
    // "20240305 143000".
    if (text.size() == 8)
        text += QStringLiteral(" 000000");
    if (text.size() == 11)
        text += QStringLiteral("0000");
    if (text.size() == 13)
        text += QStringLiteral("00");
    // The length is tested first, which keeps at(8) within the text.
    if (text.size() != 15 || text.at(8) != u' ')
        return {};
    const QStringView view(text);
    if (!allDigits(view.left(8)) || !allDigits(view.mid(9)))
        return {};
    const QDate date(view.mid(0, 4).toInt(), view.mid(4, 2).toInt(), view.mid(6, 2).toInt());
    const QTime time(view.mid(9, 2).toInt(), view.mid(11, 2).toInt(), view.mid(13, 2).toInt());
    // Digits alone do not make a date: month 13 or hour 25 gets as far as this.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

// Expects a value that is not empty; readLogString leaves empty ones out, so they never overwrite
// what the contact holds.
void readField(const Column &column, const QString &value, QSOObject *qso)
{
    switch (column.kind) {
    case ColumnKind::Text:
        qso->setText(column.text, value);
        break;
    case ColumnKind::Number:
        (qso->*column.setNumber)(LenientNumber::leadingDouble(value.toUtf8()));
        break;
    case ColumnKind::Integer:
        (qso->*column.setInteger)(qint32(LenientNumber::leadingInteger(value.toUtf8())));
        break;
    case ColumnKind::Start:
        // Blanks around the start are forgiven; the end must be exact.
        qso->setQso_start(lineDate(value.trimmed()));
        break;
    case ColumnKind::Done:
        // A text that is no date sets an invalid end, which does not reject the line as long as
        // the start is valid.
        qso->setQso_done(lineDate(value));
        break;
    }
}

// A receive frequency alone is also the transmit frequency; values below
// 1 were written in hertz by mistake and are taken as such.
void settleFrequencies(QSOObject *qso)
{
    // The copy comes before the scaling so that both values are scaled alike: with receive
    // 0.000014 and transmit 0, transmit first becomes 0.000014, then each becomes 14. Zero stays
    // zero, meaning not given.
    if (qso->rx_frequency() != 0.0 && qso->tx_frequency() == 0.0)
        qso->setTx_frequency(qso->rx_frequency());
    if (qso->rx_frequency() > 0.0 && qso->rx_frequency() < 1.0)
        qso->setRx_frequency(qso->rx_frequency() * 1000000.0);
    if (qso->tx_frequency() > 0.0 && qso->tx_frequency() < 1.0)
        qso->setTx_frequency(qso->tx_frequency() * 1000000.0);
}

} // namespace

// The job is the last member, so it is built after the references and destroyed before this
// object's other parts. The objects passed in must outlive this one.
TabSeparatedLog::TabSeparatedLog(QSODataSource &dataSource, RecordCompletionHost &adifHost, AdifJobHost &host,
                                 AdifImport &adifImport, AdifExport &adifExport)
    : m_dataSource(dataSource)
    , m_adifHost(adifHost)
    , m_job(dataSource, host, adifImport, adifExport, *this)
{
}

TabSeparatedLog::~TabSeparatedLog() = default;

const LineLogFormat::Texts &TabSeparatedLog::texts() const
{
    static const Texts texts{
        QStringLiteral("log.dat"),
        QStringLiteral("log.dat Export Failed"),
        QStringLiteral("Import log.dat File"),
        QStringLiteral("Stopped Importing log.dat"),
        QStringLiteral("Read %1 Records from log.dat File, into %2, DB Size: %3 Records."),
        QStringLiteral("exportOldLogThread"),
        QStringLiteral("importOldLogThread"),
    };
    return texts;
}

bool TabSeparatedLog::exportOldLogFile(const QString &path, const QSOList &qsos)
{
    return m_job.exportFile(path, qsos, QStringLiteral("exportOldLog"));
}

void TabSeparatedLog::importOldLogFile(const QString &path)
{
    m_job.importFile(path);
}

LineFileJob::ExportOutcome TabSeparatedLog::exportOldLogThread(std::unique_ptr<QFileDevice> file, const QSOList &qsos)
{
    return m_job.runExport(std::move(file), qsos);
}

LineFileJob::ImportOutcome TabSeparatedLog::importOldLogThread(const QString &path)
{
    return m_job.runImport(path);
}

QByteArray TabSeparatedLog::headerLine()
{
    QByteArray line;
    for (const Column &column : columns()) {
        // An empty line marks the first column, so tabs stand between the names and none follows
        // the last, unlike in the contact lines.
        if (!line.isEmpty())
            line += '\t';
        line += column.header;
    }
    return line + '\n';
}

QByteArray TabSeparatedLog::exportQSOtoOldLog(const QSOObject &qso)
{
    QByteArray line;
    for (const Column &column : columns()) {
        switch (column.kind) {
        case ColumnKind::Text:
            // A tab or line end left in a text would shift the columns after it or split the
            // contact in two.
            line += ExchangeTextFile::withoutLineBreaks(qso.text(column.text)).toUtf8();
            break;
        case ColumnKind::Start:
            line += lineDateText(qso.qso_start());
            break;
        case ColumnKind::Done:
            line += lineDateText(qso.qso_done());
            break;
        case ColumnKind::Number:
            // Zero means "not set" and is left blank. Other values get six decimals, 14.285 as
            // "14.285000", with a point in every locale.
            if (const double value = (qso.*column.number)(); value != 0.0)
                line += QByteArray::number(value, 'f', 6);
            break;
        case ColumnKind::Integer:
            if (const qint32 value = (qso.*column.integer)(); value != 0)
                line += QByteArray::number(value);
            break;
        }
        // Written after blank fields as well, which keeps each later value in its column.
        line += '\t';
    }
    return line + '\n';
}

// "CALL-7" gives "CALL"; a text without a hyphen comes back whole, and one that begins with a
// hyphen comes back empty.
QString TabSeparatedLog::stripSuffix(const QString &text)
{
    const qsizetype hyphen = text.indexOf(QLatin1Char('-'));
    return hyphen < 0 ? text : text.left(hyphen);
}

QStringList TabSeparatedLog::splitLines(const QString &text) const
{
    const QStringList atReturns = text.split(QLatin1Char('\r'));
    const QStringList atFeeds = text.split(QLatin1Char('\n'));
    // Lines ended by returns alone give more pieces at the returns. Equal counts, as with CR LF,
    // go to the line feeds.
    const QStringList &pieces = atReturns.size() > atFeeds.size() ? atReturns : atFeeds;
    return pieces.size() < 2 ? QStringList() : pieces;
}

LineLogFormat::LineVerdict TabSeparatedLog::readLogString(const QString &line, QSOObject *qso) const
{
    if (!qso || line.isEmpty())
        return LineVerdict::rejected(QStringLiteral("empty line"));
    if (line.contains(QChar(u'\0')))
        return LineVerdict::rejected(QStringLiteral("holds NUL characters, so it is no line of text"));
    const QStringList fields = line.split(QLatin1Char('\t'));
    // Guards the direct access to the call's field here and below; at least three fields are
    // needed.
    if (fields.size() <= kCallColumn)
        return LineVerdict::rejected(QStringLiteral("too few fields (%1)").arg(fields.size()));
    // A header is skipped rather than counted as a bad line, wherever it stands. Two names are
    // compared, so a single matching field does not hide a contact.
    if (fields.at(0) == QLatin1String(columns()[0].header) && fields.at(kCallColumn) == QLatin1String("Call"))
        return LineVerdict::skipped();
    if (fields.at(kCallColumn).isEmpty())
        return LineVerdict::rejected(QStringLiteral("no call sign"));
    // A written contact line ends in a tab and so splits into 37 pieces; the last, empty one is
    // dropped here. A shorter line is accepted and leaves its missing columns unset.
    const qsizetype present = std::min<qsizetype>(fields.size(), columnCount);
    for (qsizetype index = 0; index < present; ++index) {
        const QString &value = fields.at(index);
        if (!value.isEmpty())
            readField(columns()[size_t(index)], value, qso);
    }
    // The loop stored the call with its suffix; this replaces it before the host completes the
    // contact and the call is checked.
    qso->setCall(stripSuffix(fields.at(kCallColumn)));
    // Must precede the host's completion, so that it works from the settled frequencies.
    settleFrequencies(qso);
    m_adifHost.fillInQSOBandAndFrequency(qso);
    m_adifHost.fillInMyStationDetails(qso);
    if (!CallSign::legalQBCallSignString(qso->call()))
        return LineVerdict::rejected(QStringLiteral("\"%1\" is no call sign").arg(qso->call().left(40)));
    // One valid time is enough here.
    if (!qso->qso_start().isValid() && !qso->qso_done().isValid())
        return LineVerdict::rejected(QStringLiteral("no valid QSO Start or QSO Done"));
    if (!qso->validQSORecord())
        return LineVerdict::rejected(QStringLiteral("not a usable QSO"));
    return LineVerdict::read();
}

bool TabSeparatedLog::importLogString(const QString &line, const QSORecord &qso, bool sortAndReload)
{
    // A null contact is turned away before its pointer is used, and a skipped header yields false
    // just like a rejected line.
    if (!qso || readLogString(line, qso.get()).kind != LineVerdict::Kind::Read)
        return false;
    return m_dataSource.addRecord(qso, sortAndReload);
}
