#pragma once

#include "rig/hamlib/HamlibReport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Turns a Hamlib daemon's byte stream (rigctld or rotctld, extended replies)
// into reply blocks. TCP chops the stream wherever it likes, so a line cut by
// the end of a read and a block cut between two reads both wait for the
// rest: composing each read on its own would drop them. Fed by one thread.
class HamlibReplyStream
{
public:
    // daemon names the stream in its messages ("rigctld", "rotctld").
    explicit HamlibReplyStream(QString daemon) : m_daemon(std::move(daemon)) {}

    // Lines completed by this data, without their LF (and CR); the tail
    // waits. A data line with the status glued to its end ("Split: 0RPRT 0")
    // comes out as the two lines it stands for.
    QStringList takeLines(const QByteArray &data, QStringList *problems = nullptr);
    // Groups lines into blocks: the echo of the command, the data lines, the
    // "RPRT n" status. Status lines outside a block (the answers of plain
    // setting commands) are dropped; rigctld's "ChkVFO: n" answer, which has
    // neither echo nor status, is a block of its own. Finished blocks are
    // appended to reports; returns how many. A block keeps its first
    // mostDataLines data lines; the rest are dropped and named in problems
    // once the block ends.
    int composeReports(const QStringList &lines, QList<HamlibReport> &reports, QStringList *problems = nullptr);
    void clear();

    // A line longer than this without its LF is garbage, not a reply.
    static constexpr int longestLine = 4096;
    // No answer the clients ask for runs to more than a few dozen lines.
    static constexpr int mostDataLines = 128;

private:
    QString m_daemon;
    QByteArray m_partialLine;
    HamlibReport m_current;
    bool m_collecting = false;
    qsizetype m_droppedLines = 0;
};
