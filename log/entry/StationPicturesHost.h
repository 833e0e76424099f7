#pragma once

#include <QByteArray>
#include <QString>

class QImage;
class QRectF;

// What the entry panel's picture wells need of the application delegate: the
// picture cache, thumbnails, flags and call-sign cards. The cache calls
// (fullPicPath, decodeWebImageData, createThumbnailForCall) are also made on
// the picture download queue; the others on the main thread.
class StationPicturesHost
{
public:
    virtual ~StationPicturesHost() = default;

    virtual QString fullPicPath(const QString &call) const = 0;
    virtual QImage currentCachedImageForCall(const QString &call, bool useOld) = 0;
    virtual QImage createThumbnailForCall(const QString &call, const QImage &image) = 0;
    virtual QImage decodeWebImageData(const QByteArray &data, const QString &baseCall, const QString &combinedCall,
                                      const QString &cachePath, const QString &imageUrl, const QString &caption,
                                      const QString &country) = 0;
    virtual QImage flagImage(const QString &country, const QString &callSign) = 0;
    virtual QImage textImage(const QString &text, const QRectF &bounds, double fontSize) = 0;
};
