#pragma once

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
};
