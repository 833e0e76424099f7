#pragma once

#include "log/entry/ReferencePlace.h"

#include <QColor>
#include <QString>
#include <optional>

class RecordCompletionHost;
class QSOObject;

// What the entry panel needs of the application delegate: the radio's mode,
// sounds, notifications, the log folder and the mode mapping. The delegate implements it; tests hand over a fake.
// Every call is made on the main thread, except adifHost(), whose writer the
// after-log script uses on its own queue.
class LookupControllerHost
{
public:
    virtual ~LookupControllerHost() = default;

    // The log changed; the delegate recalculates awards and band maps.
    virtual void databaseChanged(const QString &caller) = 0;

    // The radio's mode while a radio is connected, else the panel's own.
    virtual QString currentRadioMode() const = 0;
    // From now on the radio mode is logged as the given mode.
    virtual void setModeMappingCommand(const QString &radioMode, const QString &loggedMode) = 0;

    virtual void beep() = 0;
    // The panel's own logging and lookup sounds.
    virtual void playLogSound() = 0;
    virtual void playLookupSound() = 0;
    // The delegate's sound list: the index of a title (-1 when absent) and
    // playing an entry (a beep for an index out of range).
    virtual int systemSoundIndex(const QString &title) const = 0;
    virtual void playSystemSound(int index) = 0;

    // The picture file of the contact's station for notifications, or "".
    virtual QString thumbnailImageForQSO(const QSOObject &qso) = 0;
    virtual void showNotificationWithTitle(const QString &title, const QString &informativeText,
                                           const QString &imagePath) = 0;

    // What the panel takes from the delegate at its start: the windows'
    // appearance, the station's call and the colour of links.
    virtual bool darkWindows() const = 0;
    virtual QString stationCallSign() const = 0;
    virtual QColor linksColor() const = 0;
    // The main window's title names the callbooks in use.
    virtual void updateMainWindowTitle() = 0;
    // The desktop opens a web address in the default browser (the lookup
    // pages have checked it is one).
    virtual void openUrlWithString(const QString &address) { Q_UNUSED(address); }

    // The folder of the open log.
    virtual QString logPath() const = 0;
    // The folder of the program's data files (updated copies) and of the
    // shipped ones; empty while not known.
    virtual QString dataPath() const { return QString(); }
    virtual QString shippedDataFilesPath() const { return QString(); }
    // A contest list was refused as damaged and the next one is used: told
    // where the operator sees it, as for the other data files.
    virtual void contestListRefused(const QString &path, const QString &reason)
    {
        Q_UNUSED(path);
        Q_UNUSED(reason);
    }
    // The folder of the call list shipped with the system (MASTER.SCP), used
    // when the data folder has none.
    virtual QString shippedCallListFolder() const { return QStringLiteral("/usr/share/hamradio-files"); }
    // Status colours of the panel's texts, adapted to dark windows.
    virtual QColor tableRed() const { return QColor(Qt::red); }
    virtual QColor tableBlack() const { return darkWindows() ? QColor(Qt::white) : QColor(Qt::black); }
    // The log tab shows the earlier contacts of the call.
    virtual void showPreviousContacts(const QString &call) { Q_UNUSED(call); }
    // The panel's look-up button: the call is looked up as if the operator had typed it.
    virtual void lookUpPanelCall(const QString &call) { Q_UNUSED(call); }
    // The show-previous button: the active call looked up, then its earlier contacts.
    virtual void lookUpPrevious() {}
    // A click on the spotter (DX-de) field: the call it shows is looked up.
    virtual void lookupDXde() {}
    // The beam buttons: the rotor turns toward the station being logged, by
    // the short path or the long one.
    // Distances in kilometres (else miles), as the delegate shows them.
    virtual bool kmDistance() const { return true; }
    virtual void goToBeam() {}
    virtual void goToReverse() {}
    // The island name of an IOTA reference from the IOTA list; empty when absent.
    virtual QString iotaName(const QString &reference) const
    {
        Q_UNUSED(reference);
        return QString();
    }

    // The park or summit of a reference typed into the panel; nothing when
    // the reference lists lack it.
    virtual std::optional<ReferencePlace> parkPlace(const QString &reference)
    {
        Q_UNUSED(reference);
        return std::nullopt;
    }
    virtual std::optional<ReferencePlace> summitPlace(const QString &code)
    {
        Q_UNUSED(code);
        return std::nullopt;
    }

    // Completing records: the DXCC look-ups of the quick-entry window and
    // the after-log script's record writer.
    virtual RecordCompletionHost *adifHost() = 0;
};
