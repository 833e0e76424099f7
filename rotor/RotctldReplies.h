#pragma once

#include "rig/hamlib/HamlibReplyStream.h"
#include "rig/hamlib/HamlibReport.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <mutex>
#include <optional>

// rotctld's azimuth limits and offset. The start-up exchange resets them and
// the model name may change them (read-back queue) while gotos read them (goto
// queue), hence the lock.
class RotctldLimits
{
public:
    void reset();
    // A model whose name begins with "Dummy" turns -180..180 around south.
    void applyModelName(const QString &name);
    // What "set_pos" is sent for a compass azimuth: offset added, clamped.
    double gotoAzimuth(double azimuth) const;
    // The compass azimuth for a reported one.
    double compassAzimuth(double reported) const;
    double offset() const;
    // What get_info last named, for the log lines of a failed goto.
    QString modelName() const;

private:
    mutable std::mutex m_mutex;
    QString rotctld_name;
    double rot_min_az = 0.0;
    double rot_max_az = 360.0;
    double rot_offset_az = 0.0;
    double rot_min_el = 0.0;
    double rot_max_el = 180.0;
    double rot_offset_el = 0.0;
};

// What one pass over the collected reply blocks found.
struct RotctldOutcome
{
    std::optional<QString> modelName;
    // The last position read, raw and corrected by the offset.
    std::optional<double> reportedAzimuth;
    std::optional<double> azimuth;
    int readBackFailures = 0;
    // Always logged: a failed "set_pos" and unreadable input.
    QStringList problems;
    // Logged with the rotor's debug switch on.
    QStringList debugLines;
};

// Turns rotctld's byte stream into reply blocks (the stream shared with the
// rig's rigctld client). Fed on the main thread only.
class RotctldReplies
{
public:
    // Lines completed by this data, without their LF; the tail waits.
    QStringList takeLines(const QByteArray &data, QStringList *problems = nullptr);
    // Groups lines into blocks; finished blocks are appended to reports.
    // Returns how many were appended.
    int composeRotReports(const QStringList &lines, QList<HamlibReport> &reports);
    void clear();

    static RotctldOutcome parseRotctlReports(const QList<HamlibReport> &reports, RotctldLimits &limits,
                                             const QString &rotorName);

    // A line longer than this without its LF is garbage, not a reply.
    static constexpr int longestLine = HamlibReplyStream::longestLine;

private:
    HamlibReplyStream m_stream{QStringLiteral("rotctld")};
};
