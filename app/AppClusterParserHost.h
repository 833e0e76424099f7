#pragma once

#include "spots/intake/ClusterParserHost.h"

class AppController;

// The delegate's side of the cluster line parser: the operator's band plan
// (the lookup the entry panel installs), the rig's mode numbers, the IOTA,
// summit and park lists and the data folders. Every answer is safe on the
// parsing threads: the band plan publishes whole snapshots, the null rig
// answers a constant, the reference lists take their own locks.
class AppClusterParserHost : public ClusterParserHost
{
public:
    explicit AppClusterParserHost(AppController &app);

    void frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const override;
    void getBandLimits(const QString &band, double *lower, double *upper) const override;
    int modeStringToNum(const QString &mode) const override;

    std::optional<QString> getIota(const QString &reference) const override;
    SummitPtr getSummit(const QString &reference) const override;
    ParkPtr getPark(const QString &reference) const override;
    bool includeSigNames() const override;
    QString dataPath() const override;
    QString shippedDataFilesPath() const override;
    void showNotificationWithTitle(const QString &title, const QString &text) const override;

private:
    AppController &m_app;
};
