#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The contest list "contest_id.dat" that feeds the contest-name choices: one
// contest a line, its name before the first TAB (the whole line without
// one). The list in the log folder hides the data folder's, which hides the
// shipped one.
class ContestList
{
public:
    static QString fileName() { return QStringLiteral("contest_id.dat"); }
    // Longest name kept and largest file read; longer ones are cut (and logged).
    static constexpr int maxNameLength = 256;
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

    // The names of a list's text, in file order. Carriage returns are dropped,
    // leading control characters skipped, any other control character (a NUL)
    // removed; a line left without text adds nothing.
    static QStringList parse(const QByteArray &text);
    // Why a list's text is no contest list (NUL bytes, not UTF-8, no name);
    // empty when it is one.
    static QString refusedText(const QByteArray &text);
    // The names of the first readable list of the folders, in order, that
    // is a contest list (an empty folder is passed over, a refused list is
    // logged and, when refused is given, handed to it with its reason); none
    // when no list is.
    static QStringList load(const QStringList &folders, QString *usedPath = nullptr,
                            const std::function<void(const QString &path, const QString &reason)> &refused = {});
};
