#pragma once

#include <QString>

// Counts the lines a loader refuses as damaged (too long, unbalanced quotes)
// and reports them in one log line per load, so a broken download shows up in
// the debug log without a line per bad record.
class SkippedLineCounter
{
public:
    explicit SkippedLineCounter(const char *method);

    // True, and counted, when the line is longer than any line of a list.
    bool isTooLong(const QString &line);
    // True, and counted, when the line holds an odd number of double quotes,
    // so its columns cannot be told apart.
    bool hasUnbalancedQuotes(const QString &line);

    int tooLong() const { return m_tooLong; }
    int unbalancedQuotes() const { return m_unbalancedQuotes; }

    // One line per kind of damage met; nothing when the file was clean.
    void log() const;

private:
    const char *m_method;
    int m_tooLong = 0;
    int m_unbalancedQuotes = 0;
};
