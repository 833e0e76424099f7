/*
 * Turns rotctld's replies into positions, names and errors, and converts between compass azimuths
 * and the rotor's own range. Bytes become lines and lines become reports in the shared stream;
 * parseRotctlReports() then walks the reports in order and gathers a RotctldOutcome for the caller
 * to display. A model name found on the way changes the RotctldLimits at once, so positions later
 * in the same batch are already converted with the new offset.
 */
#include "rotor/RotctldReplies.h"

#include "platform/DebugLog.h"

#include <algorithm>

namespace {

// "Azimuth: 123.5" gives "123.5". Without a colon indexOf is -1, so the whole line comes back
// trimmed.
QString afterFirstColon(const QString &line) { return line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed(); }

// Each error code leaves a debug line. Beyond that, a failed get_pos is counted for the read-back
// display and a failed set_pos is logged as a problem. A status without a code is a problem too,
// but not a counted failure.
void applyStatus(const HamlibReport &report, const QString &rotorName, RotctldOutcome &outcome)
{
    bool valid = true;
    const int code = report.resultCode(&valid);
    if (!valid) {
        outcome.problems.append(QStringLiteral("parseRotctlReports:command:[%1] status without a code:[%2]")
                                    .arg(report.command, report.status));
        return;
    }
    if (code == 0)
        return;
    outcome.debugLines.append(QStringLiteral("parseRotctlReports:command:[%1] hamLibError: %2 %3")
                                  .arg(report.command)
                                  .arg(code)
                                  .arg(hamlibErrorText(code)));
    if (report.command.contains(QLatin1String("get_pos")))
        ++outcome.readBackFailures;
    else if (report.command.contains(QLatin1String("set_pos")))
        outcome.problems.append(QStringLiteral("parseRotctlReports:rotor_name:[%1] command:[%2] hamLibError: %3 %4")
                                    .arg(rotorName, report.command)
                                    .arg(code)
                                    .arg(hamlibErrorText(code)));
}

void applyInfo(const HamlibReport &report, RotctldLimits &limits, RotctldOutcome &outcome)
{
    for (const QString &line : report.responses) {
        if (!line.contains(QLatin1String("Info:")))
            continue;
        const QString name = afterFirstColon(line);
        outcome.modelName = name;
        limits.applyModelName(name);
        outcome.debugLines.append(QStringLiteral("parseRotctlReports: get_info: %1").arg(name));
    }
}

// With several positions in a batch the last readable one wins. Elevation lines are recognised and
// passed over, so they don't fill the debug log.
void applyPosition(const HamlibReport &report, RotctldLimits &limits, RotctldOutcome &outcome)
{
    for (const QString &line : report.responses) {
        if (line.contains(QLatin1String("Azimuth:"))) {
            bool ok = false;
            const double reported = afterFirstColon(line).toDouble(&ok);
            if (!ok) {
                // A position nobody can read counts like a failed request.
                outcome.problems.append(QStringLiteral("parseRotctlReports:unreadable azimuth:[%1]").arg(line));
                ++outcome.readBackFailures;
                continue;
            }
            outcome.reportedAzimuth = reported;
            outcome.azimuth = limits.compassAzimuth(reported);
        } else if (!line.contains(QLatin1String("Elevation:"))) {
            outcome.debugLines.append(
                QStringLiteral("parseRotctlReports:unrecognized response:%1 from command:%2").arg(line, report.command));
        }
    }
}

} // namespace

// Restores the numbers only; the model name stays.
void RotctldLimits::reset()
{
    std::lock_guard lock(m_mutex);
    rot_min_az = 0.0;
    rot_max_az = 360.0;
    rot_offset_az = 0.0;
    rot_min_el = 0.0;
    rot_max_el = 180.0;
    rot_offset_el = 0.0;
}

void RotctldLimits::applyModelName(const QString &name)
{
    std::lock_guard lock(m_mutex);
    rotctld_name = name;
    // Other names leave the limits as they are, so going from a "Dummy" model to another needs
    // reset() first.
    if (!name.startsWith(QLatin1String("Dummy"), Qt::CaseInsensitive))
        return;
    rot_min_az = -180.0;
    rot_max_az = 180.0;
    rot_offset_az = -180.0;
    rot_max_el = 90.0;
}

double RotctldLimits::gotoAzimuth(double azimuth) const
{
    std::lock_guard lock(m_mutex);
    // With the "Dummy" offset, 270 is sent as 90 and 0 as -180; with the default limits 370
    // becomes 360. std::clamp needs the minimum not above the maximum, which both sets of limits
    // keep.
    return std::clamp(azimuth + rot_offset_az, rot_min_az, rot_max_az);
}

double RotctldLimits::compassAzimuth(double reported) const
{
    std::lock_guard lock(m_mutex);
    // The inverse of the offset in gotoAzimuth(), without a clamp: a "Dummy" reading of 90 gives
    // 270, and -180 gives 0.
    return reported - rot_offset_az;
}

QString RotctldLimits::modelName() const
{
    std::lock_guard lock(m_mutex);
    return rotctld_name;
}

double RotctldLimits::offset() const
{
    std::lock_guard lock(m_mutex);
    return rot_offset_az;
}

QStringList RotctldReplies::takeLines(const QByteArray &data, QStringList *problems)
{
    return m_stream.takeLines(data, problems);
}

int RotctldReplies::composeRotReports(const QStringList &lines, QList<HamlibReport> &reports)
{
    QStringList problems;
    const int count = m_stream.composeReports(lines, reports, &problems);
    for (const QString &problem : std::as_const(problems))
        debugLog(problem);
    return count;
}

void RotctldReplies::clear() { m_stream.clear(); }

// The status is applied first, then the response lines, whatever the status was. Reports of other
// commands contribute only their status.
RotctldOutcome RotctldReplies::parseRotctlReports(const QList<HamlibReport> &reports, RotctldLimits &limits,
                                                  const QString &rotorName)
{
    RotctldOutcome outcome;
    for (const HamlibReport &report : reports) {
        applyStatus(report, rotorName, outcome);
        if (report.command.contains(QLatin1String("get_info")))
            applyInfo(report, limits, outcome);
        else if (report.command.contains(QLatin1String("get_pos")))
            applyPosition(report, limits, outcome);
    }
    return outcome;
}
