/*
 * Moves the text elements of one ADX record into a log entry, converting numbers, times, positions
 * and the address on the way. The order of the steps matters: bands and frequencies are stored
 * before the host completes them, and where two elements share one entry field the later one wins.
 * Most empty elements leave the entry as it was, but bands, frequencies, mode and country are set
 * regardless. Text without a field of its own is gathered in one local comment and stored at the
 * end. The host may be null; the entry is then filled from the record alone.
 */
#include "log/exchange/AdxRecordTransfer.h"

#include "core/LenientNumber.h"
#include "core/StringToolkit.h"
#include "log/exchange/ADX_Record.h"
#include "log/exchange/AdifAddress.h"
#include "log/exchange/RecordCompletionHost.h"
#include "log/exchange/AdifLocation.h"
#include "records/QSOObject.h"

#include <QTimeZone>

#include <limits>

namespace {

double adxNumber(const QString &text)
{
    return LenientNumber::leadingDouble(text.toUtf8());
}

qint32 adxInteger(const QString &text)
{
    return qint32(LenientNumber::leadingInteger(text.toUtf8()));
}

// "yyyyMMdd" with "HHmmss" or "HHmm", in UTC; absent for anything else.
QDateTime adxInstant(const QString &date, const QString &time)
{
    // The length and digit tests come first, so a date written with separators is refused here and
    // not parsed.
    if (date.size() != 8 || !StringToolkit::isAllDigits(date) || !StringToolkit::isAllDigits(time))
        return {};
    const QDate day = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    // Starts out invalid, so a time of any other length, an empty one included, fails the validity
    // test below. "1830" gives 18:30:00, while "1260" has no valid minute and is refused.
    QTime clock;
    if (time.size() == 6)
        clock = QTime::fromString(time, QStringLiteral("HHmmss"));
    else if (time.size() == 4)
        clock = QTime::fromString(time, QStringLiteral("HHmm"));
    if (!day.isValid() || !clock.isValid())
        return {};
    return QDateTime(day, clock, QTimeZone::utc());
}

// An empty text leaves the entry's value alone. Two calls in a row with the same setter therefore
// mean that the second element wins when it is present.
void setIfPresent(const QString &text, QSOObject *qso, void (QSOObject::*setter)(QString))
{
    if (!text.isEmpty())
        (qso->*setter)(text);
}

} // namespace

AdxRecordTransfer::AdxRecordTransfer(RecordCompletionHost *host)
    : m_host(host)
{
}

void AdxRecordTransfer::transferTimes(const ADX_Record &record, QSOObject *qso) const
{
    const QString &startDate = record.qsoDate;
    QString endDate = record.qsoDateOff;
    // With no eight-character date on either side the entry's times stay untouched.
    if (startDate.size() != 8 && endDate.size() != 8)
        return;
    // A record that gives only its start date is taken to end on that date.
    if (endDate.size() != 8)
        endDate = startDate;
    const QDateTime start = adxInstant(startDate, record.timeOn);
    if (start.isValid())
        qso->setQso_start(start);
    const QString &endTime = record.timeOff;
    // The length decides which branch runs: an end time of usable length that still does not parse
    // leaves the entry's end unset here and does not fall back to the start.
    if (endTime.size() == 6 || endTime.size() == 4) {
        if (const QDateTime done = adxInstant(endDate, endTime); done.isValid())
            qso->setQso_done(done);
    } else if (start.isValid()) {
        // Without an end time the contact ends when it began.
        qso->setQso_done(start);
    }
}

void AdxRecordTransfer::transferEntity(const ADX_Record &record, QSOObject *qso) const
{
    if (!record.dxcc_numeric.isEmpty())
        qso->setDxcc_id(adxInteger(record.dxcc_numeric));
    // Only an entity number may stand in for the DXCC element: a prefix text
    // would wipe the entity out.
    const QString prefix = record.dxcc_pref.trimmed();
    // Runs after dxcc_numeric, so a numeric prefix element replaces that number when both are
    // given.
    if (!prefix.isEmpty() && StringToolkit::isAllDigits(prefix))
        qso->setDxcc_id(adxInteger(prefix));
    // Set even when empty, which clears a country already in the entry; the host may then supply
    // the name from the number.
    qso->setDxcc_country(record.dxcc_country);
    if (!m_host)
        return;
    // The number and the name complete each other: whichever is missing is looked up from the
    // other. If both are present they are kept as given, even if they disagree.
    if (qso->dxcc_country().isEmpty() && qso->dxcc_id() != 0) {
        qso->setDxcc_country(m_host->getDXCCName(qso->dxcc_id()));
    } else if (qso->dxcc_id() == 0 && !qso->dxcc_country().isEmpty()) {
        const qsizetype number = m_host->getDXCCByName(qso->dxcc_country());
        // The lookup answers in a wider type, so the range is checked before narrowing; a negative
        // answer leaves the entity at 0.
        if (number >= 0 && number <= std::numeric_limits<qint32>::max())
            qso->setDxcc_id(qint32(number));
    }
}

void AdxRecordTransfer::transfer(const ADX_Record &record, QSOObject *qso, bool withAddress) const
{
    transferTimes(record, qso);
    if (!record.call.isEmpty())
        qso->setCall(StringToolkit::stripLeadingAndTrailingBlanks(record.call));
    if (!record.name.isEmpty()) {
        // Split at the first blank only: "A B C" gives first name "A" and last name "B C". A
        // single word leaves the last name as it was.
        const qsizetype blank = record.name.indexOf(u' ');
        qso->setFirst_name(blank < 0 ? record.name : record.name.first(blank));
        if (blank >= 0)
            qso->setLast_name(record.name.sliced(blank + 1));
    }

    // The items without a field of their own and the three comment elements
    // all go into the comment, none replacing another.
    QString comment;
    // The label goes in front of the value, so an age of 42 is kept as "AGE:42". An empty value
    // adds nothing, not even its label.
    const auto addToComment = [&comment](const QString &label, const QString &value) {
        if (!value.isEmpty())
            comment = StringToolkit::addWithOptionalComma(comment, label + value);
    };
    addToComment(QStringLiteral("AGE:"), record.age);

    // In the band plan's spelling, as the ADIF reader stores them.
    qso->setBand_tx(record.band.trimmed().toUpper());
    qso->setBand_rx(record.band_rx.trimmed().toUpper());
    qso->setTx_frequency(adxNumber(record.freq));
    qso->setRx_frequency(adxNumber(record.freq_rx));
    // Must follow the band and frequency setters, as the host works on what the entry holds. It
    // also comes before the record's own-station elements further down, so those win where both
    // fill a field.
    if (m_host) {
        m_host->fillInQSOBandAndFrequency(qso);
        m_host->fillInMyStationDetails(qso);
    }
    // The submode is the more exact name: mode "MFSK" with submode "FT4" is stored as "FT4".
    qso->setMode(record.submode.isEmpty() ? record.mode : record.submode);
    if (!record.tx_pwr.isEmpty())
        qso->setPower(adxNumber(record.tx_pwr));
    transferEntity(record, qso);
    if (withAddress && !record.address.isEmpty())
        AdifAddress::decodeAdifAddress(record.address, qso);

    setIfPresent(record.state, qso, &QSOObject::setState);
    // Shares the state field with the line above; a province replaces a state when the record has
    // both.
    setIfPresent(record.ve_prov, qso, &QSOObject::setState);
    // A county is taken only along with a state or province. The state in front is cut off, so
    // "XX,Yyy" is stored as "Yyy"; AdifRecordWriter puts it back on export.
    if (!record.cnty.isEmpty() && (!record.state.isEmpty() || !record.ve_prov.isEmpty())) {
        const qsizetype comma = record.cnty.indexOf(u',');
        qso->setCounty(comma < 0 ? record.cnty : record.cnty.sliced(comma + 1));
    }
    setIfPresent(record.qsl_via, qso, &QSOObject::setQsl_via);
    setIfPresent(record.qth, qso, &QSOObject::setCity);
    setIfPresent(record.sat_name, qso, &QSOObject::setSatellite);
    // The satellite's mode is no mode of the contact: it is kept in the
    // comment, as the ADIF reader keeps it.
    addToComment(QStringLiteral("SAT_MODE:"), record.sat_mode);
    setIfPresent(record.gridsquare, qso, &QSOObject::setGrid);
    // The grid list replaces the single grid. The writer's lists repeat the first grid, so nothing
    // is lost by that.
    setIfPresent(record.vucc_grids, qso, &QSOObject::setGrid);
    // Tested before decoding, so that a missing element does not overwrite a position already in
    // the entry.
    if (!record.lat.isEmpty())
        qso->setLatitude(AdifLocation::decodeAdifLocation(record.lat));
    if (!record.lon.isEmpty())
        qso->setLongitude(AdifLocation::decodeAdifLocation(record.lon));
    if (!record.distance.isEmpty())
        qso->setDistance(adxNumber(record.distance));
    if (!record.ant_az.isEmpty())
        qso->setAzimuth(adxNumber(record.ant_az));
    if (!record.ant_el.isEmpty())
        qso->setElevation(adxNumber(record.ant_el));

    setIfPresent(record.rst_sent, qso, &QSOObject::setRst_sent);
    setIfPresent(record.rst_rcvd, qso, &QSOObject::setRst_received);
    setIfPresent(record.qsl_sent, qso, &QSOObject::setQsl_sent);
    setIfPresent(record.qsl_rcvd, qso, &QSOObject::setQsl_received);
    // The two dates use the same fields as the statuses above, so a date replaces the status when
    // both are present.
    setIfPresent(record.qslsdate, qso, &QSOObject::setQsl_sent);
    setIfPresent(record.qslrdate, qso, &QSOObject::setQsl_received);

    setIfPresent(record.contest_id, qso, &QSOObject::setContest_id);
    setIfPresent(record.srx_string, qso, &QSOObject::setSrx);
    setIfPresent(record.stx_string, qso, &QSOObject::setStx);
    if (!record.srx.isEmpty())
        qso->setSrx_numeric(adxInteger(record.srx));
    if (!record.stx.isEmpty())
        qso->setStx_numeric(adxInteger(record.stx));

    setIfPresent(record.iota, qso, &QSOObject::setIota);
    setIfPresent(record.sota, qso, &QSOObject::setSota);
    setIfPresent(record.my_sota, qso, &QSOObject::setMy_sota);
    setIfPresent(record.pota, qso, &QSOObject::setPota);
    setIfPresent(record.my_pota, qso, &QSOObject::setMy_pota);
    setIfPresent(record.wwff, qso, &QSOObject::setWwff);
    setIfPresent(record.my_wwff, qso, &QSOObject::setMy_wwff);
    setIfPresent(record.skcc, qso, &QSOObject::setSkcc);
    setIfPresent(record.ituz, qso, &QSOObject::setItu);
    setIfPresent(record.cqz, qso, &QSOObject::setCq_zone);
    setIfPresent(record.ten_ten, qso, &QSOObject::setTen_ten);

    // No label here: these three texts go in as they stand, after the items gathered so far.
    addToComment(QString(), record.comment);
    addToComment(QString(), record.qsl_comment);
    addToComment(QString(), record.notes);

    setIfPresent(record.station_callsign, qso, &QSOObject::setMy_call);
    // The operator's call replaces the station call set just above when the record gives both.
    setIfPresent(record.operator_me, qso, &QSOObject::setMy_call);
    setIfPresent(record.my_rig, qso, &QSOObject::setMy_rig);
    setIfPresent(record.my_gridsquare, qso, &QSOObject::setMy_grid);
    // The own county and state live in the entry's two extra values, where AdifRecordWriter looks
    // for them.
    setIfPresent(record.my_cnty, qso, &QSOObject::setExt_val_1);
    setIfPresent(record.my_state, qso, &QSOObject::setExt_val_2);
    addToComment(QStringLiteral("My Antenna:"), record.my_antenna);
    // Comes after the last addToComment call, or later items would be lost. Gathered text replaces
    // the entry's comment; with nothing gathered the old one stays.
    if (!comment.isEmpty())
        qso->setComments(comment);

    setIfPresent(record.email, qso, &QSOObject::setEmail);
    setIfPresent(record.web, qso, &QSOObject::setUrl);
}
