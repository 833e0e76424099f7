// The delegate's flags, call-sign cards and station pictures, forwarded to
// the parts that make them.

#include "app/AppController.h"
#include "pictures/FlagImages.h"
#include "pictures/QSLPictures.h"

#include <QImage>
#include <QRectF>

// Dereferenced without a check, like the other uses of both pointers here, so the flag and picture
// parts must exist before any of these calls. This differs from picWindows(), which makes its
// object on first use.
FlagImages &AppController::flagImages() const { return *m_flagImages; }
QSLPictures &AppController::qslPictures() const { return *m_qslPictures; }
QImage AppController::flagImage(const QString &country, const QString &callSign) { return m_flagImages->flagImage(country, callSign); }
// Goes through the class, not m_flagImages, so drawing text does not need the flag object to
// exist.
QImage AppController::textImage(const QString &text, const QRectF &bounds, double fontSize) { return FlagImages::textImage(text, bounds, fontSize); }
QString AppController::fullPicPath(const QString &call) const { return m_qslPictures->fullPicPath(call); }
QString AppController::fullPicPathHEIC(const QString &call) const { return m_qslPictures->fullPicPathHEIC(call); }
QString AppController::fullThumbPath(const QString &call) const { return m_qslPictures->fullThumbPath(call); }
// Five of the seven arguments are neighbouring strings, so two swapped by a caller would still
// compile. Keep the order of base call, combined call, cache path, image address, caption and
// country the same here and in QSLPictures.
QImage AppController::decodeWebImageData(const QByteArray &data, const QString &baseCall, const QString &combinedCall,
                                         const QString &cachePath, const QString &imageUrl, const QString &caption,
                                         const QString &country)
{
    return m_qslPictures->decodeWebImageData(data, baseCall, combinedCall, cachePath, imageUrl, caption, country);
}
// The comment text comes first and the picture path second; both are strings, so the compiler will
// not catch a swap.
void AppController::setComment(const QString &comment, const QString &path) { m_qslPictures->setComment(comment, path); }
QImage AppController::currentCachedImageForCall(const QString &call, bool useOld) { return m_qslPictures->currentCachedImageForCall(call, useOld); }
QImage AppController::createThumbnailForCall(const QString &call, const QImage &image) { return m_qslPictures->createThumbnailForCall(call, image); }
QImage AppController::thumbnailImageForCall(const QString &call) { return m_qslPictures->thumbnailImageForCall(call); }
// Spots and QSOs have separate entry points for thumbnails and for full pictures, because the two
// record types are passed as different classes. A change to one of the four forwards usually has
// to be checked against its twin.
QImage AppController::thumbnailImageForSpot(const DXSpotObject &spot) { return m_qslPictures->thumbnailImageForSpot(spot); }
QImage AppController::thumbnailImageForQSO(const QSOObject &qso) { return m_qslPictures->thumbnailImageForQSO(qso); }
QImage AppController::fullImageForSpot(const DXSpotObject &spot) { return m_qslPictures->fullImageForSpot(spot); }
QImage AppController::fullImageForQSO(const QSOObject &qso) { return m_qslPictures->fullImageForQSO(qso); }
// The image comes before the key here, while createThumbnailForCall takes the call first.
void AppController::addThumbnail(const QImage &image, const QString &key) { m_qslPictures->addThumbnail(image, key); }
QImage AppController::cachedThumbnailForKey(const QString &key) { return m_qslPictures->cachedThumbnailForKey(key); }
// Takes a list, so a caller with several keys to drop makes one call; a single key goes in as a
// list of one.
void AppController::purgeCachedThumbnailsWithKeys(const QStringList &keys) { m_qslPictures->purgeCachedThumbnailsWithKeys(keys); }
bool AppController::thumbnailInUse(const QString &baseCall) { return m_qslPictures->thumbnailInUse(baseCall); }
void AppController::removeOldQSLPics() { m_qslPictures->removeOldQSLPics(); }
