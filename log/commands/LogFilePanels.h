#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

// The panels of the log commands: choosing a log to open or to merge, naming
// a new log, confirming a deletion. The program shows QFileDialog panels;
// tests answer them without a screen. Every call runs on the main thread and
// answers an empty path when the user cancels.
class LogFilePanels
{
public:
    struct MergeChoice
    {
        QString path;
        bool selectDupes = false;
    };

    virtual ~LogFilePanels() = default;

    // One log file ("sql"), no folders.
    virtual QString chooseLogFileToOpen(const QString &folder) = 0;
    // The path of a new log: prompt "New", name label "Create File:", the
    // message given, the suggested name in the folder.
    virtual QString chooseNewLogFile(const QString &folder, const QString &suggestedName, const QString &message) = 0;
    // One log file to merge, with the select-duplicates check box set as
    // given; answers the box's state with the path.
    virtual MergeChoice chooseLogFileToMerge(const QString &folder, bool selectDupes) = 0;
    virtual bool confirmDeletion(qsizetype count) = 0;
};

// The panels as QFileDialog windows over the given parent.
class DialogLogFilePanels : public LogFilePanels
{
public:
    explicit DialogLogFilePanels(QWidget *parent)
        : m_parent(parent)
    {
    }

    QString chooseLogFileToOpen(const QString &folder) override;
    QString chooseNewLogFile(const QString &folder, const QString &suggestedName, const QString &message) override;
    MergeChoice chooseLogFileToMerge(const QString &folder, bool selectDupes) override;
    bool confirmDeletion(qsizetype count) override;

private:
    QWidget *m_parent;
};
