#pragma once

#include <QImage>
#include <QString>
#include <memory>

class DXSpotObject;

// What the spot table's double click and context menu ask of the delegate
// beyond the cells' host: the WSJT-X reply, the log's views of a call or
// entity, the callbook's web page, pictures, notes, alarms, the clipboard.
// The application answers it (AppSpotTable); tests hand a fake. Main thread.
class SpotTableActionHost
{
public:
    virtual ~SpotTableActionHost() = default;

    virtual void beep() = 0;
    virtual void wsjtxReply(const std::shared_ptr<DXSpotObject> &spot) = 0;
    virtual void callProfile(const QString &call) = 0;
    virtual void dxccProfile(int dxcc) = 0;
    virtual void lookupWWW(const QString &call) = 0;
    // The primary callbook service's name, "" when none.
    virtual QString primaryLookupServiceName() const = 0;
    virtual QImage fullImageForSpot(const DXSpotObject &spot) = 0;
    // A picture window the delegate keeps open; false when none could be made.
    virtual bool openPictureWindow(const QImage &image, const QString &title) = 0;
    // The call's note file, made a safe file name by the delegate.
    virtual void openNoteForCallSign(const QString &baseCall, const QString &note) = 0;
    virtual void countAlarms() = 0;
    virtual int modeStringToNum(const QString &mode) const = 0;
    virtual void copyToClipboard(const QString &text) = 0;
};
