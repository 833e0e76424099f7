#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

// What the band plan needs of the application: where the plans are, the
// log's folder for an edited plan, the beep, and for its table the radio's
// modes and the tables' text colour. Main thread.
class BandPlanHost
{
public:
    virtual ~BandPlanHost() = default;
    // The band-plan folder (its sub-folders are searched too).
    virtual QString bandPlansPath() const = 0;
    // The program's own data_files folder, where a plan missing from the
    // band-plan folder is read instead.
    virtual QString shippedDataFilesPath() const = 0;
    // The folder of the open log.
    virtual QString logPath() const = 0;
    virtual void beep() = 0;
    // The connected radio offers the mode (its table draws it bold); none
    // without a radio.
    virtual bool radioHasModeString(const QString &mode) const
    {
        Q_UNUSED(mode);
        return false;
    }
    // The plan's file was refused and the program's own copy is used: told
    // where the operator keeps seeing it (the status line).
    virtual void shippedPlanInUse(const QString &fileName, const QString &reason)
    {
        Q_UNUSED(fileName);
        Q_UNUSED(reason);
    }
    // The text colour of the application's tables.
    virtual QColor defaultTableTextColor() const { return QPalette().color(QPalette::Text); }
};
