/*
 * Builds synthetic amateur radio contacts from a seeded random engine, one per call of contact().
 * Each call first draws a station number below 30000, and the call, entity, grid and zones are
 * worked out from it, so a station met again shows the same ones. First name, city, band and mode
 * are drawn afresh, while the times come from the index. Because each draw moves the engine on, a
 * contact depends on the calls made before it.
 */
#pragma once

#include "records/QSOObject.h"

#include <QDateTime>
#include <QStringList>

#include <random>
#include <utility>
#include <vector>

// A log as an operator of some years has it: a few thousand distinct calls
// worked again and again, names and places filled by the callbook for most
// of them, the own station's fields the same on every contact, a handful of
// modes and bands, confirmations for about half.
class LogGenerator
{
public:
    // The index does not steer the random draws, which follow the order of calls. To get contact
    // 500 as a full run has it, call this for 0 to 499 first, even if the results are dropped;
    // some draws are conditional, so their number per contact varies.
    QSOObject contact(int index)
    {
        QSOObject qso;
        const int station = int(pick(30000));
        qso.setCall(callOf(station));
        qso.setMy_call(QStringLiteral("W1XYZ"));
        qso.setMy_grid(QStringLiteral("FN31pr"));
        qso.setMy_rig(QStringLiteral("IC-7610"));
        qso.setFirst_name(pickOf(firstNames));
        qso.setLast_name(pickOf(lastNames) + QString::number(station % 97));
        qso.setCity(pickOf(cities));
        // The station number's last digit picks one of ten: 12345 gives index 5, entity 281. The
        // call's prefix goes by station % 9, so the two are not matched.
        const int entity = entities[station % entities.size()];
        qso.setDxcc_id(entity);
        qso.setDxcc_country(QStringLiteral("Entity %1").arg(entity));
        if (entity == 291 || entity == 1) {
            qso.setState(pickOf(states));
            qso.setExt_val_3(qso.state());
        }
        // Station 12345 gives P and B (15 and 1), digits 5 and 4, then j and k (9 and 10): PB54jk.
        qso.setGrid(QStringLiteral("%1%2%3%4%5%6")
                        .arg(QChar(u'A' + station % 18))
                        .arg(QChar(u'A' + (station / 18) % 18))
                        .arg(station % 10)
                        .arg((station / 10) % 10)
                        .arg(QChar(u'a' + station % 24))
                        .arg(QChar(u'a' + (station / 24) % 24)));
        qso.setCq_zone(QString::number(1 + station % 40));
        qso.setItu(QString::number(1 + station % 90));
        const int band = int(pick(bands.size()));
        qso.setBand_rx(bands[band].first);
        qso.setBand_tx(bands[band].first);
        qso.setRx_frequency(bands[band].second + double(pick(100000)) / 1.0e6);
        qso.setTx_frequency(qso.rx_frequency());
        qso.setMode(pickOf(modes));
        qso.setRst_sent(QStringLiteral("59"));
        qso.setRst_received(QStringLiteral("57"));
        qso.setQsl_sent(QStringLiteral("Y"));
        qso.setQsl_received(pick(2) ? QStringLiteral("Y") : QStringLiteral("N"));
        qso.setQsl_via(pick(10) == 0 ? QStringLiteral("LoTW") : QString(QLatin1String("")));
        if (pick(5) == 0)
            qso.setComments(QStringLiteral("Nice signal on the long path, QSB at the end of contact %1").arg(index));
        if (pick(20) == 0)
            qso.setContest_id(QStringLiteral("CQ-WW-CW"));
        // Starts lie 4000 seconds apart and a contact lasts 120, so different indexes neither
        // share a start nor overlap. The product needs 64 bits once the index passes 536870.
        const qint64 start = 1262304000LL + qint64(index) * 4000LL; // 2010 onwards
        qso.setQso_start(QDateTime::fromSecsSinceEpoch(start, Qt::UTC));
        qso.setQso_done(QDateTime::fromSecsSinceEpoch(start + 120, Qt::UTC));
        qso.setPower(100);
        qso.setLatitude(double(pick(180000)) / 1000.0 - 90.0);
        qso.setLongitude(double(pick(360000)) / 1000.0 - 180.0);
        qso.setDistance(double(pick(200000)) / 10.0 + 1.0);
        qso.setAzimuth(double(pick(360)));
        qso.setSrx_numeric(int(pick(2000)));
        qso.setStx_numeric(index);
        return qso;
    }

private:
    // Gives 0 to bound - 1. The bound must not be zero, so pickOf needs a list with entries.
    quint32 pick(qsizetype bound) { return quint32(m_random() % quint32(bound)); }
    QString pickOf(const QStringList &list) { return list.at(pick(list.size())); }
    static QString callOf(int station)
    {
        static const QStringList prefixes{QStringLiteral("W"), QStringLiteral("K"), QStringLiteral("N"),
                                          QStringLiteral("DL"), QStringLiteral("G"), QStringLiteral("JA"),
                                          QStringLiteral("VE"), QStringLiteral("EA"), QStringLiteral("I")};
        // Digit and letters spell the station number in mixed base, so numbers below 175760 (10 *
        // 26 * 26 * 26) get different calls. Station 12345 gives VE (remainder 6), 5, M (12), V
        // (21), B (1): VE5MVB.
        return prefixes.at(station % prefixes.size()) + QString::number(station % 10)
               + QChar(u'A' + (station / 10) % 26) + QChar(u'A' + (station / 260) % 26)
               + QChar(u'A' + (station / 6760) % 26);
    }

    // The fixed seed lets a second generator repeat the contacts of the first.
    std::mt19937 m_random{20240601};
    const QStringList firstNames{QStringLiteral("John"), QStringLiteral("Hans"), QStringLiteral("Maria"),
                                 QStringLiteral("Yuki"), QStringLiteral("Pierre"), QStringLiteral("Bob"),
                                 QStringLiteral("Ana"), QStringLiteral("Giuseppe")};
    const QStringList lastNames{QStringLiteral("Smith"), QStringLiteral("Müller"), QStringLiteral("Rossi"),
                                QStringLiteral("Tanaka"), QStringLiteral("Dupont")};
    const QStringList cities{QStringLiteral("Springfield"), QStringLiteral("München"), QStringLiteral("Osaka"),
                             QStringLiteral("Toronto"), QStringLiteral("Madrid"), QStringLiteral("Lyon")};
    const QStringList states{QStringLiteral("CT"), QStringLiteral("MA"), QStringLiteral("ON"), QStringLiteral("TX")};
    const QStringList modes{QStringLiteral("CW"), QStringLiteral("SSB"), QStringLiteral("FT8"), QStringLiteral("FT4"),
                            QStringLiteral("RTTY")};
    const std::vector<int> entities{291, 230, 223, 339, 1, 281, 248, 227, 110, 6};
    const std::vector<std::pair<QString, double>> bands{
        {QStringLiteral("160M"), 1.8}, {QStringLiteral("80M"), 3.5},  {QStringLiteral("40M"), 7.0},
        {QStringLiteral("30M"), 10.1}, {QStringLiteral("20M"), 14.0}, {QStringLiteral("17M"), 18.068},
        {QStringLiteral("15M"), 21.0}, {QStringLiteral("12M"), 24.89}, {QStringLiteral("10M"), 28.0},
        {QStringLiteral("6M"), 50.0}};
};
