/*
 * Sends each non-empty line through status, spot handling, display and WWV parsing, and ends with
 * the prompt test. The line handler's answer steers the later steps: it may change the display
 * line, and a line it took or dropped is kept from the WWV parser. The unfinished tail gets the
 * prompt test alone, since a prompt may arrive without a line end.
 */
#include "spots/cluster/ClusterLineRouter.h"

#include "spots/cluster/ClusterLineHandler.h"

ClusterLineRouter::ClusterLineRouter(ClusterPrompts &prompts, Outputs outputs)
    : m_prompts(prompts)
    , m_outputs(std::move(outputs))
{
}

void ClusterLineRouter::processInputStream(const QStringList &lines, const QString &partial)
{
    for (const QString &line : lines)
        if (!line.isEmpty())
            processLine(line);
    if (!partial.isEmpty())
        testPrompts(partial);
}

void ClusterLineRouter::processLine(const QString &line)
{
    ClusterDisplayLine display{QLatin1Char('\n') + line, ClusterDisplayLine::Kind::received, QString()};
    bool taken = false;
    bool dropped = false;
    if (line.size() >= shortestStatusLine) {
        m_outputs.showStatus(line);
        if (line.size() >= shortestSpotLine && line.startsWith(QLatin1String("DX de "), Qt::CaseInsensitive)) {
            m_outputs.clearWWVForecast();
            if (m_handler)
                taken = m_handler->handleSpotString(line, display, dropped);
        }
    }
    // Appended only after the handler has run, because the handler may set the line's colour.
    m_outputs.append(display);
    if (!taken && !dropped && line.size() >= shortestWWVLine)
        m_outputs.parseWWVForecastLine(line);
    testPrompts(line);
}

void ClusterLineRouter::testPrompts(const QString &text)
{
    const ClusterPrompts::Reply reply = m_prompts.test(text);
    if (reply != ClusterPrompts::Reply::none)
        m_outputs.reply(reply);
}
