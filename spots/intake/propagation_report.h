#pragma once

#include <QDateTime>
#include <QString>

// What the cluster's band-opening alarm has counted for one pair of
// entities: the bands the opening was heard on and how many reports (and of
// those, skimmer reports) said so.
struct propagation_report
{
    QString band; // comma list, e.g. "20M, 17M"
    QDateTime timestamp;
    qint32 spot_dxcc_numeric = 0;
    qint32 reporter_dxcc_numeric = 0;
    qint32 reports = 0;
    qint32 skimmer_reports = 0;

    // Adds a band unless it is listed already. Whole items are compared, so
    // "60M" still joins "160M" and "2M" joins "12M".
    void addBand(const QString &bandText);
};
