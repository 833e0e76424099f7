#pragma once

#include <QString>

// What a document opened from the desktop asks of the delegate. Main thread.
class OpenedDocumentHost
{
public:
    virtual ~OpenedDocumentHost() = default;

    // Asks the operator, then imports the ADIF file on the log's queue.
    virtual void importADIFFromFinder(const QString &path) = 0;
    // The file holds a log of this program (may show its own alert).
    virtual bool validLogFile(const QString &path) = 0;
    // The modal "Log File Error" alert with the text and an "OK" button.
    virtual void alertLogFileError(const QString &text) = 0;
    virtual bool logWindowDetached() const = 0;
    virtual void setMainTab(int index) = 0;
    // Opens the file as the log, replacing the open one.
    virtual void openDB(const QString &path) = 0;
};
