// The entry panel's frequency fields: the band follows every change of the
// MHz field, whoever made it, and the panel remembers whether the operator
// typed the frequency it shows; and the grid square that is only a guess.

#include "log/entry/LookupController.h"

#include "bandplan/BandPlanController.h"
#include "core/BandPlanLookup.h"
#include "core/Bands.h"
#include "core/QBMegahertzFormatter.h"
#include "log/entry/LookupControllerHost.h"
#include "log/entry/LookupControllerResources.h"

using Field = EntryField;

namespace {

bool isMegahertzField(EntryField field)
{
    return field == Field::megahertzTextField || field == Field::contestMegahertzTextField;
}

} // namespace

double LookupController::megahertzOf(const QString &text)
{
    // The fields show the grouped form ("14.074.00") and the operator types a
    // plain number ("14.07400"); the frequency formatter reads both, where a
    // plain number reading would stop at the second dot.
    static const QBMegahertzFormatter reader;
    return reader.doubleValueForString(text.trimmed());
}

bool LookupController::bandPlanRefuses(double megahertz) const
{
    if (!BandPlanLookup::installed())
        return false;
    if (m_services.bandPlan && m_services.bandPlan->bandPlanArray().isEmpty())
        return false;
    return megahertz <= 0.0 || frequencyToBand(megahertz) == QLatin1String("???");
}

QString LookupController::megahertzText(double megahertz) const
{
    if (m_resources)
        return m_resources->megahertzFormatter().stringForMegahertz(megahertz).value_or(QString());
    return QString::number(megahertz, 'f', 5);
}

void LookupController::bandFollowsMegahertz()
{
    const QString shown = text(Field::megahertzTextField);
    const double megahertz = megahertzOf(shown);
    if (megahertz > 0.0)
        setBothTabs(Field::bandTextField, Field::contestBandTextField, frequencyToBand(megahertz));
    else if (shown.trimmed().isEmpty())
        setBothTabs(Field::bandTextField, Field::contestBandTextField, QString());
}

void LookupController::megahertzEdited(EntryField field, const QString &typed)
{
    // Typed or pasted: both tabs show the one frequency, and its band.
    setText(field == Field::megahertzTextField ? Field::contestMegahertzTextField : Field::megahertzTextField, typed);
    bandFollowsMegahertz();
    m_frequencyTyped = !typed.trimmed().isEmpty();
}

void LookupController::megahertzEditingEnded(EntryField field)
{
    const QString typed = text(field).trimmed();
    if (typed.isEmpty())
        return;
    const double megahertz = megahertzOf(typed);
    if (!bandPlanRefuses(megahertz))
        return;
    m_services.host->beep();
    setMainStatus(QStringLiteral("%1 MHz is outside every band of the band plan").arg(typed));
}

void LookupController::showRadioFrequency(double megahertz, const QString &band, const QString &power)
{
    setBothTabs(Field::megahertzTextField, Field::contestMegahertzTextField, megahertzText(megahertz));
    setBothTabs(Field::bandTextField, Field::contestBandTextField, band);
    if (!power.isEmpty())
        setBothTabs(Field::powTextField, Field::contestPowTextField, power);
    m_frequencyTyped = false;
}

void LookupController::showRadioMode(const QString &mode)
{
    if (!mode.isEmpty())
        setBothTabs(Field::modeTextField, Field::contestModeTextField, mode);
    modeHasChanged(mode);
}

bool LookupController::guessedPositionSource(int locator)
{
    // "Country", "Call.ex", "Call.bm" and "Call.be": the centre of the
    // entity or of the call's prefix area, not where the station is.
    return locator >= 2 && locator <= 5;
}

QString LookupController::gridToLog(EntryField gridField) const
{
    const QString grid = text(gridField);
    if (!m_guessedGrid.isEmpty() && grid.trimmed().compare(m_guessedGrid.trimmed(), Qt::CaseInsensitive) == 0)
        return QString(QLatin1String(""));
    return grid;
}

void LookupController::noteMegahertzSet(EntryField field, bool typed)
{
    if (isMegahertzField(field))
        m_frequencyTyped = typed && !text(field).trimmed().isEmpty();
}
