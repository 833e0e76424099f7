#pragma once

#include "spots/intake/ClusterParserHost.h"

class AppController;

// The delegate's side of the cluster line parser: the operator's band plan
// (the lookup the entry panel installs) and the rig's mode numbers. Every
// answer is safe on the parsing threads: the band plan publishes whole
// snapshots and the null rig answers a constant.
class AppClusterParserHost : public ClusterParserHost
{
public:
    explicit AppClusterParserHost(const AppController &app);

    void frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const override;
    void getBandLimits(const QString &band, double *lower, double *upper) const override;
    int modeStringToNum(const QString &mode) const override;

private:
    const AppController &m_app;
};
