#include "core/ModeAndBandTables.h"
#include "log/exchange/LoggedQSOIndex.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

QSORecord workedAt(qint64 startSecs, const char *band, const char *mode, const char *call = "W1AW")
{
    QSOObject qso;
    qso.setCall(QLatin1String(call));
    if (startSecs >= 0)
        qso.setQso_start(QDateTime::fromSecsSinceEpoch(startSecs, Qt::UTC));
    qso.setBand_tx(QLatin1String(band));
    qso.setMode(QLatin1String(mode));
    return makeQSORecord(std::move(qso));
}

// What the log's own look-up answers, read the slow way: the first contact in
// filing order of the call, band and mode class, less than the window apart.
QSORecord firstTwinInOrder(const QSOList &filed, const QSOObject &probe, double windowMinutes)
{
    for (const QSORecord &logged : filed) {
        if (logged->call().compare(probe.call(), Qt::CaseInsensitive) != 0
            || logged->band_tx().compare(probe.band_tx(), Qt::CaseInsensitive) != 0
            || mappedModeType(logged->mode()) != mappedModeType(probe.mode()))
            continue;
        const std::optional<qint64> start = probe.qso_startMSecs();
        const double apart = start ? std::fabs(double(*start - *logged->qso_startMSecs())) : 0.0;
        if (apart < windowMinutes * 60000.0)
            return logged;
    }
    return {};
}

// A call worked a few hundred times, filed out of order of time (all at
// once, or partly added after the index was built, one by one or in
// batches), with twins of the same start on several bands and modes: every
// look-up names the same twin (the first filed) as reading all of the call's
// contacts in filing order would, whichever list it was filed with.
TEST(LoggedQSOIndexTest, ManyContactsOfOneCallNameTheFirstFiledTwin)
{
    buildModeAndBandTables();
    const char *bands[] = {"20M", "40m", "20m"};
    const char *modes[] = {"FT8", "FT4", "CW", "SSB"};
    std::mt19937 random(7);
    QSOList log;
    for (int index = 0; index < 200; ++index) {
        // Starts a few seconds to minutes apart, many exactly equal.
        const qint64 start = 1700000000 + qint64(random() % 1500) * 5;
        log.append(workedAt(start, bands[random() % 3], modes[random() % 4]));
    }
    log.append(workedAt(1700000000, "20M", "FT8", "DL1ABC"));
    const LoggedQSOIndex wholeLog(log);
    LoggedQSOIndex withAdditions(log.mid(0, 120));
    for (const QSORecord &qso : log.mid(120))
        withAdditions.add(qso);
    LoggedQSOIndex withBatches(log.mid(0, 80));
    withBatches.add(log.mid(80, 60));
    withBatches.add(log.mid(140));
    LoggedQSOIndex mixed(log.mid(0, 50));
    for (const QSORecord &qso : log.mid(50, 50))
        mixed.add(qso);
    mixed.add(log.mid(100, 50));
    for (const QSORecord &qso : log.mid(150))
        mixed.add(qso);

    QSOList probes;
    for (const QSORecord &logged : std::as_const(log)) {
        const qint64 start = *logged->qso_startMSecs() / 1000;
        for (qint64 offset : {-61, -60, -59, -1, 0, 1, 59, 60, 61})
            probes.append(workedAt(start + offset, "20M", "FT8"));
        probes.append(workedAt(start, "40M", "CW", "w1aw"));
    }
    probes.append(workedAt(-1, "20M", "SSB")); // no start: any time matches
    probes.append(workedAt(1690000000, "20M", "FT8"));
    int matched = 0;
    for (const QSORecord &probe : std::as_const(probes)) {
        for (double window : {1.0, 0.01, 120.0, 0.0}) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3 window %4")
                             .arg(probe->call(), probe->qso_start().toString(Qt::ISODate), probe->mode())
                             .arg(window)
                             .toStdString());
            const QSORecord expected = firstTwinInOrder(log, *probe, window);
            ASSERT_EQ(wholeLog.findExactQSO(*probe, window), expected);
            ASSERT_EQ(withAdditions.findExactQSO(*probe, window), expected);
            ASSERT_EQ(withBatches.findExactQSO(*probe, window), expected);
            ASSERT_EQ(mixed.findExactQSO(*probe, window), expected);
            matched += expected ? 1 : 0;
        }
    }
    EXPECT_GT(matched, 500) << "the probes find twins";
}

// The contacts of a log or a file share one text per call they repeat, and
// a batch is filed by the place of those texts: several hundred calls, each
// text shared by contacts spread over the batches, some calls also in texts
// of their own or in lower case, must each be found under the call alone.
TEST(LoggedQSOIndexTest, ContactsSharingCallTextsAreFiledUnderTheirCall)
{
    buildModeAndBandTables();
    QStringList calls;
    for (int station = 0; station < 400; ++station)
        calls.append(QStringLiteral("K%1AB").arg(station));
    QSOList log;
    for (int index = 0; index < 4000; ++index) {
        const int station = (index * 7) % int(calls.size());
        QSOObject qso;
        if (index % 11 == 0)
            qso.setCall(calls.at(station).toLower());
        else if (index % 13 == 0)
            qso.setCall(QString(calls.at(station).constData(), calls.at(station).size()));
        else
            qso.setCall(calls.at(station));
        qso.setQso_start(QDateTime::fromSecsSinceEpoch(1700000000 + qint64(index) * 30, Qt::UTC));
        qso.setBand_tx(QLatin1String(index % 2 ? "20M" : "40M"));
        qso.setMode(QLatin1String("CW"));
        log.append(makeQSORecord(std::move(qso)));
    }
    LoggedQSOIndex inBatches(log.mid(0, 1500));
    inBatches.add(log.mid(1500, 1500));
    inBatches.add(log.mid(3000));

    for (int index = 0; index < log.size(); index += 7) {
        const QSOObject &logged = *log.at(index);
        for (qint64 offset : {0, 45, 3600}) {
            const QSORecord probe = workedAt(*logged.qso_startMSecs() / 1000 + offset, index % 2 ? "20m" : "40m",
                                             "CW", qPrintable(logged.call().toUpper()));
            SCOPED_TRACE(QStringLiteral("%1 +%2").arg(logged.call()).arg(offset).toStdString());
            ASSERT_EQ(inBatches.findExactQSO(*probe, 1.0), firstTwinInOrder(log, *probe, 1.0));
        }
    }
    EXPECT_TRUE(inBatches.containsCall(QStringLiteral("k399ab")));
    EXPECT_FALSE(inBatches.containsCall(QStringLiteral("K400AB")));
}

} // namespace
