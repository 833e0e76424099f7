/*
 * Composes the text reports as "Name:value" lists and wraps them for sending. Each report method
 * returns only the message; envelope() then puts the packet number and computer name before it and
 * turns the whole into UTF-8 bytes. Numbers go through CLocaleNumbers, so the decimal point is the
 * same on every system, and texts go through shown(), so a missing one stays visible in its place.
 * The labels and their order are the format listeners see, which makes a change to either a change
 * of protocol.
 */
#include "integration/broadcast/UdpTextMessages.h"

#include "integration/broadcast/CLocaleNumbers.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

#include <QDateTime>

namespace {

// A text as a "%@" prints it: a missing one as "(null)".
QString shown(const QString &text)
{
    // Only a null text counts as missing; one that is empty but not null prints as nothing after
    // its label.
    return text.isNull() ? QStringLiteral("(null)") : text;
}

QString fivePlaces(double megahertz)
{
    return CLocaleNumbers::fixed(megahertz, 5);
}

} // namespace

QString UdpTextMessages::radioReport(double rxMHz, double txMHz, const QString &band, const QString &mode,
                                     double power, bool oneHertzDigit)
{
    // Six places of a MHz value reach down to 1 Hz, five to 10 Hz: 7.5 is written as 7.500000 or
    // 7.50000.
    const int places = oneHertzDigit ? 6 : 5;
    // All values go into a single arg() call, which fills the places in one pass, so a "%1" inside
    // a band or mode text is not taken for a place. The other reports with several values do the
    // same.
    return QStringLiteral("Radio Report:RxMHz:%1, TxMHz:%2, Band:%3, Mode:%4, Power:%5")
        .arg(CLocaleNumbers::fixed(rxMHz, places), CLocaleNumbers::fixed(txMHz, places), shown(band), shown(mode),
             CLocaleNumbers::shortest(power));
}

QString UdpTextMessages::spotTune(const DXSpotObject &spot)
{
    // The transmit frequency falls back to the spot's own when qsx_megahertz is 0.
    const double tx = spot.qsx_megahertz != 0.0 ? spot.qsx_megahertz : spot.megahertz;
    return QStringLiteral("SpotTune:RxMHz:%1, TxMHz:%2, Band:%3, Mode:%4")
        .arg(fivePlaces(spot.megahertz), fivePlaces(tx), shown(spot.band), shown(spot.mode));
}

QString UdpTextMessages::spotReport(double rxMHz, double txMHz, const QString &band, const QString &mode,
                                    const QString &call, const QString &spotter, const QString &dxccName,
                                    const QString &comment)
{
    return QStringLiteral("Spot Report:RxMHz:%1, TxMHz:%2, Band:%3, Mode:%4, Call:%5, dxcc_string:%6, Spotter:%7, "
                          "Comment:%8")
        .arg(fivePlaces(rxMHz), fivePlaces(txMHz), shown(band), shown(mode), shown(call), shown(dxccName),
             shown(spotter), shown(comment));
}

QString UdpTextMessages::logReport(const QSOObject &qso)
{
    // Built as two templates that are each filled before they are joined, so the numbering starts
    // again at %1 in the second. The trailing ", " of the first is the separator between the
    // halves.
    return QStringLiteral("Log Report:Call:%1, RxMHz:%2, TxMHz:%3, Band:%4, TxBand:%5, Mode:%6, Power:%7, Grid:%8, "
                          "Sat:%9, ")
               .arg(shown(qso.call()), fivePlaces(qso.rx_frequency()), fivePlaces(qso.tx_frequency()),
                    shown(qso.band_rx()), shown(qso.band_tx()), shown(qso.mode()), CLocaleNumbers::fixed(qso.power(), 3),
                    shown(qso.grid()), shown(qso.satellite()))
           + QStringLiteral("dxcc_num:%1, logged_time:%2, dxcc_string:%3, city:%4, state:%5, first_name:%6, "
                            "last_name:%7")
                 .arg(QString::number(qso.dxcc_id()), dateDescription(qso.qso_done()), shown(qso.dxcc_country()),
                      shown(qso.city()), shown(qso.state()), shown(qso.first_name()), shown(qso.last_name()));
}

QString UdpTextMessages::rotorStatusReport(const QString &status)
{
    return QStringLiteral("Rotor Report:Status:%1").arg(shown(status));
}

QString UdpTextMessages::rotorReport(double bearing, bool longPath, double distance)
{
    // The flag is sent as a digit, 1 for the long path and 0 otherwise.
    return QStringLiteral("Rotor Report:Bearing:%1, LongPath:%2, Distance:%3")
        .arg(CLocaleNumbers::fixed(bearing, 1), longPath ? QStringLiteral("1") : QStringLiteral("0"),
             CLocaleNumbers::fixed(distance, 1));
}

QString UdpTextMessages::azElRotorReport(double azimuth, double elevation)
{
    return QStringLiteral("AzEl Rotor Report:Azimuth:%1, Elevation:%2")
        .arg(CLocaleNumbers::fixed(azimuth, 2), CLocaleNumbers::fixed(elevation, 2));
}

QString UdpTextMessages::lookupReport(const DXSpotObject &spot)
{
    // A spot may have no contact attached. The four fields taken from it then use the null text
    // below, which shown() prints as "(null)", so the report keeps all its labels.
    const QSOObject *qso = spot.spot_qso.get();
    const QString missing;
    return QStringLiteral("Lookup Report:Call:%1, RxMHz:%2, Band:%3, Mode:%4, dxcc_num:%5, dxcc_string:%6, "
                          "Bearing:%7, ")
               .arg(shown(spot.combinedCallsign), fivePlaces(spot.megahertz), shown(spot.band), shown(spot.mode),
                    QString::number(spot.dxcc_id), shown(spot.dxcc_country),
                    CLocaleNumbers::fixed(spot.spotBearing, 1))
           + QStringLiteral("city:%1, state:%2, first_name:%3, last_name:%4")
                 .arg(shown(qso ? qso->city() : missing), shown(qso ? qso->state() : missing),
                      shown(qso ? qso->first_name() : missing), shown(qso ? qso->last_name() : missing));
}

QByteArray UdpTextMessages::envelope(qint64 packetNumber, const QString &computerName, const QString &message)
{
    // Packet 7 from "shack" with message "M" gives "00000007 shack [M]". Eight digits are a
    // minimum width, so a larger number makes the field longer and is not cut.
    return QString::asprintf("%08lld", static_cast<long long>(packetNumber)).toUtf8() + ' '
           + shown(computerName).toUtf8() + " [" + message.toUtf8() + ']';
}

QString UdpTextMessages::dateDescription(const QDateTime &date)
{
    if (!date.isValid())
        return QStringLiteral("(null)");
    // The fixed "+0000" is true only because the time is converted to UTC first.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}
