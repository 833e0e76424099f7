/*
 * Works in two stages that both keep their unfinished part between calls. takeLines joins new
 * bytes to the waiting tail and cuts out complete lines; composeReports then runs those lines
 * through a two-state machine, outside or inside a block, and appends each block once its status
 * arrives. Lines must be passed on in the order they came, and clear() drops both remainders when
 * a new stream starts.
 */
#include "rig/hamlib/HamlibReplyStream.h"

namespace {

bool isStatusLine(const QString &line) { return line.startsWith(QLatin1String("RPRT"), Qt::CaseInsensitive); }

// rigctld answers "chk_vfo" with this line alone, in either form.
bool isCheckVfoAnswer(const QString &line) { return line.startsWith(QLatin1String("ChkVFO:")); }

void appendSplittingGluedStatus(QStringList &lines, const QString &line)
{
    // For "Split: 0RPRT 0" the index is 8, giving "Split: 0" and "RPRT 0". Index 0 is an ordinary
    // status line and -1 has no status; both stay whole.
    const qsizetype status = line.indexOf(QLatin1String("RPRT"));
    if (status > 0) {
        lines.append(line.left(status));
        lines.append(line.mid(status));
    } else {
        lines.append(line);
    }
}

} // namespace

QStringList HamlibReplyStream::takeLines(const QByteArray &data, QStringList *problems)
{
    m_partialLine += data;
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype end = m_partialLine.indexOf('\n'); end >= 0; end = m_partialLine.indexOf('\n', start)) {
        QByteArray line = m_partialLine.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > longestLine) {
            if (problems)
                problems->append(QStringLiteral("%1:dropped a line of %2 bytes").arg(m_daemon).arg(line.size()));
        } else {
            appendSplittingGluedStatus(lines, QString::fromUtf8(line));
        }
        start = end + 1;
    }
    // What follows the last LF stays as the start of the next read's first line; with no LF in the
    // data, start is 0 and nothing is removed.
    m_partialLine.remove(0, start);
    if (m_partialLine.size() > longestLine) {
        if (problems)
            problems->append(
                QStringLiteral("%1:dropped %2 bytes without a line end").arg(m_daemon).arg(m_partialLine.size()));
        m_partialLine.clear();
    }
    return lines;
}

int HamlibReplyStream::composeReports(const QStringList &lines, QList<HamlibReport> &reports, QStringList *problems)
{
    // Counts the blocks finished in this call alone; reports may already hold earlier ones.
    int appended = 0;
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        if (!m_collecting) {
            if (isStatusLine(line))
                continue;
            // Outside a block, the first line that is neither empty nor a status is taken as the
            // command's echo and opens a block.
            m_current = HamlibReport();
            if (isCheckVfoAnswer(line)) {
                m_current.command = QStringLiteral("chk_vfo:");
                m_current.responses.append(line);
                reports.append(m_current);
                m_current = HamlibReport();
                ++appended;
                continue;
            }
            m_current.command = line;
            m_collecting = true;
        } else if (isStatusLine(line)) {
            m_current.status = line;
            // With 130 data lines the first 128 are kept and 2 counted as dropped. They are named
            // only here, once per block, and the count starts again at 0 for the next one.
            if (m_droppedLines > 0 && problems)
                problems->append(QStringLiteral("%1:cut the reply to [%2] at %3 lines, dropped %4")
                                     .arg(m_daemon, m_current.command.left(80))
                                     .arg(mostDataLines)
                                     .arg(m_droppedLines));
            m_droppedLines = 0;
            reports.append(m_current);
            m_current = HamlibReport();
            m_collecting = false;
            ++appended;
        } else if (m_current.responses.size() < mostDataLines) {
            m_current.responses.append(line);
        } else {
            ++m_droppedLines;
        }
    }
    return appended;
}

void HamlibReplyStream::clear()
{
    // All four must go together: a leftover m_collecting would take the next stream's first echo
    // for a data line of the old block.
    m_partialLine.clear();
    m_current = HamlibReport();
    m_collecting = false;
    m_droppedLines = 0;
}
