#include "app/AppClusterParserHost.h"

#include "app/AppController.h"
#include "core/BandPlanLookup.h"

AppClusterParserHost::AppClusterParserHost(const AppController &app) : m_app(app) {}

void AppClusterParserHost::frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const
{
    *band = *mode = QStringLiteral("???");
    if (const BandPlanLookup *plan = BandPlanLookup::installed())
        plan->frequencyToBandAndMode(megahertz, band, mode);
}

void AppClusterParserHost::getBandLimits(const QString &band, double *lower, double *upper) const
{
    *lower = *upper = 0.0;
    if (const BandPlanLookup *plan = BandPlanLookup::installed())
        plan->getBandLimits(band, lower, upper);
}

int AppClusterParserHost::modeStringToNum(const QString &mode) const { return m_app.modeStringToNum(mode); }
