#pragma once

#include "records/QSOList.h"

#include <QString>

// What the labels ask of the rest of the program.
class LabelsHost
{
public:
    virtual ~LabelsHost() = default;

    // The log window's selected contacts in row order. Main thread.
    virtual QSOList selectedLogQSOs() const = 0;
    // The log's busy mark, which keeps label jobs and other exporters apart.
    // Any thread.
    virtual bool lockDatabase() = 0;
    virtual void unlockDatabase() = 0;
    // Whether the operator pressed Escape; shows the message when so. Any thread.
    virtual bool checkForCancelAlert(const QString &message) = 0;
    // The stamping of the log window's selection (field code 4: QSL sent).
    // Main thread.
    virtual void tagQSLSentReceived(int field, const QString &stamp) = 0;
    // The folder the label pages are written to.
    virtual QString qslPath() const = 0;
    // Main thread.
    virtual void beep() = 0;
    virtual void showCriticalAlert(const QString &message, const QString &informativeText) = 0;
};
