#pragma once

#include "spots/cluster/ClusterConsole.h"
#include "spots/cluster/ClusterPrompts.h"

#include <QString>
#include <QStringList>
#include <functional>

class ClusterLineHandler;

// Hands each line of a read on, in order, on the telnet buffer queue: long
// lines to the status line, "DX de " lines to the spot intake, every line to
// the window, lines that were no spot to the WWV panel, and every line and
// the unfinished tail to the prompt tests. What happens on the main thread
// goes through Outputs, which post it there.
class ClusterLineRouter
{
public:
    static constexpr qsizetype shortestStatusLine = 75;
    static constexpr qsizetype shortestSpotLine = 75;
    static constexpr qsizetype shortestWWVLine = 31;

    struct Outputs
    {
        std::function<void(const QString &line)> showStatus;
        std::function<void(const ClusterDisplayLine &line)> append;
        std::function<void(const QString &line)> parseWWVForecastLine;
        std::function<void()> clearWWVForecast;
        std::function<void(ClusterPrompts::Reply reply)> reply;
    };

    ClusterLineRouter(ClusterPrompts &prompts, Outputs outputs);

    // Set before the session starts; null hands spots to nobody.
    void setLineHandler(ClusterLineHandler *handler) { m_handler = handler; }

    // One read's complete lines and its unfinished tail.
    void processInputStream(const QStringList &lines, const QString &partial);

private:
    void processLine(const QString &line);
    void testPrompts(const QString &text);

    ClusterPrompts &m_prompts;
    Outputs m_outputs;
    ClusterLineHandler *m_handler = nullptr;
};
