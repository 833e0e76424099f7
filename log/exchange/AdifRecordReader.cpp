#include "log/exchange/AdifRecordReader.h"

#include "core/GridSquare.h"
#include "log/exchange/AdifDayLength.h"
#include "log/exchange/AdifReadPass.h"
#include "log/exchange/AdifRecordMapper.h"
#include "log/exchange/RecordCompletionHost.h"
#include "records/QSOObject.h"
#include "platform/DebugLog.h"

#include <QDateTime>

#include <limits>
#include <optional>

namespace {

using Field = QSOObject::TextField;

const QByteArrayView noonTime = "1200";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int digitsValue(QByteArrayView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!isDigit(text[i]))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The calendar QDate uses, for the four-digit years of ADIF dates: checked
// and counted here by arithmetic, which every record's two dates need and
// which costs a fraction of the calendar's general path.
bool isGregorianDate(int year, int month, int day)
{
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    return day <= monthDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

// Days from 1970-01-01 to a valid date of a year from 1 on: the years are
// counted from March, so that the leap day falls at the end of each.
qint64 daysSinceUnixEpoch(int year, int month, int day)
{
    const int marchYear = month <= 2 ? year - 1 : year;
    const int era = marchYear / 400;
    const int yearOfEra = marchYear - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * 146097 + dayOfEra - 719468;
}

// "yyyyMMdd" with "HHmmss" or "HHmm", UTC: milliseconds since the epoch, or
// nothing for a text that is not such a date and time.
std::optional<qint64> adifInstant(QByteArrayView date, QByteArrayView time)
{
    if (date.size() != 8 || (time.size() != 6 && time.size() != 4))
        return std::nullopt;
    const int year = digitsValue(date, 0, 4);
    const int month = digitsValue(date, 4, 2);
    const int day = digitsValue(date, 6, 2);
    const int hour = digitsValue(time, 0, 2);
    const int minute = digitsValue(time, 2, 2);
    const int second = time.size() == 6 ? digitsValue(time, 4, 2) : 0;
    if (year < 1 || !isGregorianDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59)
        return std::nullopt;
    return daysSinceUnixEpoch(year, month, day) * millisecondsPerDay
           + ((hour * 60 + minute) * 60 + second) * qint64(1000);
}

bool isTimeText(QByteArrayView time)
{
    return time.size() == 6 || time.size() == 4;
}

QDateTime utcDate(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

// Start and end of the contact from the dates and times of the record.
void applyTimes(const ADIFTimeObject &scratch, QSOObject *qso)
{
    QByteArrayView dateOn = scratch.adifDateOn;
    QByteArrayView dateOff = scratch.adifDateOff;
    QByteArrayView timeOn = scratch.adifTimeOn;
    QByteArrayView timeOff = scratch.adifTimeOff;
    bool endDateCopied = false;
    if (dateOn.size() == 8 && dateOff.isEmpty()) {
        dateOff = dateOn;
        endDateCopied = true;
    }

    std::optional<qint64> start;
    std::optional<qint64> done;
    if (dateOn.size() == 8) {
        if (isTimeText(timeOn)) {
            start = adifInstant(dateOn, timeOn);
        } else if (timeOn.isEmpty() && timeOff.isEmpty()) {
            // A date alone stands for the middle of that day.
            timeOn = noonTime;
            start = adifInstant(dateOn, timeOn);
        }
    }
    if (dateOff.size() == 8) {
        if (isTimeText(timeOff)) {
            done = adifInstant(dateOff, timeOff);
        } else if (timeOn.isEmpty() && timeOff.isEmpty()) {
            timeOff = noonTime;
            start = adifInstant(dateOff, timeOff);
        }
    }
    if (!start && done)
        start = done;
    if (!done && start)
        done = start;
    // A contact that ran past midnight, written without its end date.
    if (endDateCopied && done && *done < *start)
        *done += millisecondsPerDay;
    if (start)
        qso->setQso_start(utcDate(*start));
    if (done)
        qso->setQso_done(utcDate(*done));
}

void applyPosition(QSOObject *qso, bool gridChecked)
{
    const QString &grid = qso->textView(Field::grid);
    if (!grid.isEmpty()) {
        if (qso->latitude() == 0.0 && qso->longitude() == 0.0 && (gridChecked || GridSquare::validGrids(grid))) {
            double longitude = 0.0;
            double latitude = 0.0;
            if (Grid2LatLon(grid.toUpper(), &longitude, &latitude)) {
                qso->setLatitude(latitude);
                qso->setLongitude(longitude);
            }
        }
    } else if (qso->latitude() != 0.0 || qso->longitude() != 0.0) {
        qso->setGrid(LatLon2Grid(qso->latitude(), qso->longitude()));
    }
}

struct ProgrammeFields
{
    Field pota;
    Field sota;
    Field wwff;
};

std::optional<Field> referenceFieldOf(const QString &programme, const ProgrammeFields &fields)
{
    if (programme.compare(u"POTA", Qt::CaseInsensitive) == 0)
        return fields.pota;
    if (programme.compare(u"SOTA", Qt::CaseInsensitive) == 0)
        return fields.sota;
    if (programme.compare(u"WWFF", Qt::CaseInsensitive) == 0)
        return fields.wwff;
    return std::nullopt;
}

void copyReference(QSOObject *qso, const QString &programme, const QString &reference,
                   const ProgrammeFields &fields)
{
    const std::optional<Field> target = referenceFieldOf(programme, fields);
    if (target && qso->text(*target).isEmpty())
        qso->setText(*target, reference);
}

// The reference of a SIG pair also fills the programme's own field; a
// reference without a programme is taken for a park.
void applyProgrammeReferences(QSOObject *qso)
{
    if (!qso->sig_info().isEmpty()) {
        if (qso->sig().isEmpty())
            qso->setSig(QStringLiteral("POTA"));
        copyReference(qso, qso->sig(), qso->sig_info(), {Field::pota, Field::sota, Field::wwff});
    }
    if (!qso->my_sig().isEmpty() && !qso->my_sig_info().isEmpty())
        copyReference(qso, qso->my_sig(), qso->my_sig_info(), {Field::my_pota, Field::my_sota, Field::my_wwff});
}

} // namespace

AdifRecordReader::AdifRecordReader(RecordCompletionHost *host)
    : m_host(host)
{
}

bool AdifRecordReader::importAdifRecord(const QString &record, QSOObject *qso, bool withAddress,
                                        AdifReadPass &pass) const
{
    const QByteArray utf8 = record.toUtf8();
    return importAdifRecord(QByteArrayView(utf8), qso, withAddress, pass);
}

bool AdifRecordReader::importAdifRecord(QByteArrayView record, QSOObject *qso, bool withAddress,
                                        AdifReadPass &pass) const
{
    if (!qso)
        return false;
    // -1 until a DXCC field or a lookup names the entity.
    qso->setDxcc_id(-1);

    AdifRecordMapper mapper(qso, withAddress, pass);
    if (!mapper.mapRecord(record))
        return false;

    const ADIFTimeObject &scratch = mapper.times();
    if (!scratch.adifCreator.isEmpty())
        pass.setAdifCreator(QString::fromUtf8(scratch.adifCreator));
    pass.raiseAdifLastLogid(scratch.adifLogid);

    if (mapper.current(Field::call).isEmpty()) {
        mapper.storeTexts();
        return false;
    }

    completeEntity(mapper, qso);
    mapper.storeTexts();
    applyPosition(qso, mapper.gridChecked());
    m_host->fillInQSOBandAndFrequency(qso);
    m_host->fillInMyStationDetails(qso);
    applyTimes(scratch, qso);
    applyProgrammeReferences(qso);
    return qso->validQSORecord();
}

// Runs before the record's texts are stored, so the entity's name joins
// them in the entry's one allocation instead of reallocating it.
void AdifRecordReader::completeEntity(AdifRecordMapper &mapper, QSOObject *qso) const
{
    const QString country = mapper.current(Field::dxcc_country);
    if (qso->dxcc_id() == -1 && !country.isEmpty()) {
        const qsizetype number = m_host->getDXCCByName(country);
        if (number >= 0 && number <= std::numeric_limits<qint32>::max())
            qso->setDxcc_id(qint32(number));
    }
    if (qso->dxcc_id() == -1) {
        // The whole-call resolution, so an imported record gets the entity
        // the entry panel shows for the same call.
        if (const DxccPtr entity = m_host->getDXCCFromCombinedCall(mapper.current(Field::call)))
            qso->setDxcc_id(entity->dxcc_numeric);
    }
    if (country.isEmpty() && qso->dxcc_id() != -1) {
        // A number that names no entity leaves the country as the record had it.
        QString name = m_host->getDXCCName(qso->dxcc_id());
        if (!name.isEmpty() && name != RecordCompletionHost::unknownDxccName)
            mapper.setText(Field::dxcc_country, std::move(name));
    }
    // The postal state from the state, as QSOObject::updatePostalState does.
    if (mapper.current(Field::ext_val_3).isEmpty() && !mapper.current(Field::state).isEmpty())
        mapper.copyText(Field::ext_val_3, Field::state);
    if (qso->dxcc_id() == -1) {
        qso->setDxcc_id(0);
        debugLog(QStringLiteral("QSODataSource:importAdifRecord: could not determine a DXCC ID for call:[%1] "
                                "dxcc country:[%2]")
                     .arg(mapper.current(Field::call), country));
    }
}
