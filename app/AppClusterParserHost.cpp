/*
 * Supplies the cluster line parser with band plan, reference list and folder answers, and shows
 * its notifications. Band questions go to the installed BandPlanLookup; the others go through the
 * application controller, except the shipped files' folder, which AppFolders gives directly. Only
 * a reference to the controller is stored, so it must outlive this object.
 */
#include "app/AppClusterParserHost.h"

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppFolders.h"
#include "core/BandPlanLookup.h"
#include "log/entry/EntryPanelSettings.h"

AppClusterParserHost::AppClusterParserHost(AppController &app) : m_app(app) {}

void AppClusterParserHost::frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const
{
    *band = *mode = QStringLiteral("???");
    if (const BandPlanLookup *plan = BandPlanLookup::installed())
        plan->frequencyToBandAndMode(megahertz, band, mode);
}

void AppClusterParserHost::getBandLimits(const QString &band, double *lower, double *upper) const
{
    *lower = *upper = 0.0;
    // Without a plan the limits stay 0.0 and 0.0, so callers must not take them for a real band's
    // range.
    if (const BandPlanLookup *plan = BandPlanLookup::installed())
        plan->getBandLimits(band, lower, upper);
}

int AppClusterParserHost::modeStringToNum(const QString &mode) const { return m_app.modeStringToNum(mode); }

// The IOTA award's list; its null stand-in knows no island yet.
std::optional<QString> AppClusterParserHost::getIota(const QString &reference) const
{
    const std::optional<IotaAward> island = m_app.getIota(reference);
    return island ? std::optional<QString>(island->iota_name) : std::nullopt;
}

SummitPtr AppClusterParserHost::getSummit(const QString &reference) const { return m_app.getSummit(reference); }

ParkPtr AppClusterParserHost::getPark(const QString &reference) const { return m_app.getPark(reference); }

bool AppClusterParserHost::includeSigNames() const
{
    // The panel may not exist yet; the names are then left out.
    const AppEntryPanel *panel = m_app.entryPanel();
    return panel && panel->settings().isOn(EntryPanelSettings::Switch::includeSigNamesButton);
}

QString AppClusterParserHost::dataPath() const { return m_app.paths().dataPath; }

QString AppClusterParserHost::shippedDataFilesPath() const { return AppFolders::shippedDataFilesPath(); }

void AppClusterParserHost::showNotificationWithTitle(const QString &title, const QString &text) const
{
    m_app.showNotificationWithTitle(title, text);
}
