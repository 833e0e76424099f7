#pragma once

#include <QString>

class QImage;

// What the entry panel's picture wells, captions and address fields ask of
// the delegate. Main thread.
class PictureCaptionHost
{
public:
    virtual ~PictureCaptionHost() = default;

    virtual void beep() = 0;
    // Selects the station's row in the spot table.
    virtual void selectSpotByCall(const QString &call) = 0;
    // Seconds since the program last became the active application (0.0
    // while it has no such moment).
    virtual double applicationHasBeenActive() const = 0;
    // Opens a window showing the picture under the title and keeps it
    // until it is closed; false when the picture cannot be shown.
    virtual bool openPictureWindow(const QImage &picture, const QString &title) = 0;
    // Looks the call up as if the operator had typed it.
    virtual void lookupThisCall(const QString &call) = 0;
    // Opens the address with the desktop's default application.
    virtual void openUrlWithString(const QString &address) = 0;
    // The operator is told why an address is not opened.
    virtual void tellUser(const QString &message) = 0;
    // The maker's web site with the path appended.
    virtual QString makerSiteUrl(const QString &relativePath) const = 0;
};
