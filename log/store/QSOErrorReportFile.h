#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <memory>

// The numbered report files the confirmation imports write their errors to:
// "<base>-001.txt", "<base>-002.txt" … up to 999, never overwriting an older one.
class QSOErrorReportFile
{
public:
    static constexpr int maximumNumber = 999;

    // The first free numbered file, open for writing; none when all numbers
    // are taken or the file cannot be made. *chosenPath gets the last name tried.
    static std::unique_ptr<QFile> create(const QString &basePath, QString *chosenPath);

    static QString numberedPath(const QString &basePath, int number);

    // What to tell the operator when create() made no file: every number
    // taken, or the named file could not be made.
    static QString cannotCreateText(const QString &basePath, const QString &chosenPath);

    // One line of a report or of the confirmations log; nothing without a file.
    static void writeLine(QFile *file, const QString &line);
    // The head every confirmation report opens with, between rules of the
    // given width: the title, the log, the two files and the date line.
    static void writeHeader(QFile *file, int ruleWidth, const QString &title, const QString &database,
                            const QString &confirmationFile, const QString &errorFile,
                            const QString &confirmationDate);

    // The platform's standard description of a date: UTC, to the second,
    // with its offset; empty for an invalid date.
    static QString dateDescription(const QDateTime &date);
    // "yyyy-MM-dd HH:mm" of a UTC time, without the cost of a date format.
    static QString minuteText(const QDateTime &utc);
};
