#pragma once

#include "pictures/BoundedImageDecoder.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

struct AppFolderPaths;
class DXSpotObject;
class FlagImages;
class NamedLock;
class QSOObject;

// The stations' pictures on disk: one downloaded picture per base call in the
// picture folder, its JPEG thumbnail (64 high) in the thumbnail folder, and a
// memory cache of thumbnails under thumbnailCacheLock. Every view asks it for
// a station's image by call, spot or log entry and gets the picture, else the
// country's flag, else a drawn call-sign card, else the shipped
// "image_not_available.png".
//
// Calls are outside data: a file is named after the call reduced to a safe
// file name. Downloaded bytes are decoded within a size limit before anything
// is written, and files are written to a temporary file and renamed.
//
// The GUI thread never waits for the cache lock: when another thread holds it
// a thumbnail asked for on the GUI thread counts as missing (the next fall-back
// is shown), and thumbnailsChanged() follows once the lock is free, so the
// views redraw.
class QSLPictures : public QObject
{
    Q_OBJECT

public:
    using Limits = BoundedImageDecoder::Limits;
    // Whether a spot of the master spot array has the base call. Its caller
    // (the spot ageing) holds the spot array's lock.
    using SpotArrayHasBaseCall = std::function<bool(const QString &baseCall)>;
    // Whether the shown log has a contact with the base call.
    using LogHasBaseCall = std::function<bool(const QString &baseCall)>;

    // paths: the delegate's folders (picPath, thumbPath), read when used.
    QSLPictures(const AppFolderPaths &paths, FlagImages &flags, QObject *parent = nullptr);
    ~QSLPictures() override;

    void setLogHasBaseCall(LogHasBaseCall test) { m_logHasBaseCall = std::move(test); }
    void setSpotArrayHasBaseCall(SpotArrayHasBaseCall test) { m_spotHasBaseCall = std::move(test); }
    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }
    // "com.quenbrysoftware.vlmr_thumbnailCacheLock".
    NamedLock &thumbnailCacheLock() const { return *m_lock; }

    // ---- File names ("" for an empty call) ----
    QString fullPicPath(const QString &call) const;
    QString fullPicPathHEIC(const QString &call) const;
    QString fullThumbPath(const QString &call) const;

    // ---- Storing a downloaded picture ----
    // Decodes the bytes and, for a picture wider and taller than 5, stores
    // them unchanged at cachePath with the address as the file's origin.
    QImage decodeWebImageData(const QByteArray &data, const QString &baseCall, const QString &combinedCall,
                              const QString &cachePath, const QString &imageUrl, const QString &caption,
                              const QString &country);
    // The address a file came from (PictureOrigin).
    void setComment(const QString &comment, const QString &path);
    void xattr_setComment(const QString &comment, const QString &path);
    static QString fileComment(const QString &path);

    // ---- Reading ----
    QImage currentCachedImageForCall(const QString &call, bool useOld);
    QImage createThumbnailForCall(const QString &call, const QImage &image);
    QImage thumbnailImageForCall(const QString &call);
    QImage thumbnailImageForSpot(const DXSpotObject &spot);
    QImage thumbnailImageForQSO(const QSOObject &qso);
    QImage fullImageForSpot(const DXSpotObject &spot);
    QImage fullImageForQSO(const QSOObject &qso);

    // ---- The memory cache ----
    void addThumbnail(const QImage &image, const QString &key);
    QImage cachedThumbnailForKey(const QString &key);
    void purgeCachedThumbnailsWithKeys(const QStringList &keys);
    bool thumbnailInUse(const QString &baseCall);

    // ---- Old pictures ----
    // Asks, then deletes year-old ".png" thumbnails and ".jpg" pictures on a
    // background queue; finished() is emitted when the purge is done.
    void removeOldQSLPics();

    // Decodes picture bytes within the limits; null when they are not an
    // image, too large, or a JPEG cut short. tooLarge tells why.
    QImage decodeBounded(const QByteArray &data, bool *tooLarge = nullptr, bool *cutShort = nullptr) const;

signals:
    // A thumbnail could not be given to the GUI thread while the cache was
    // locked; the lock is free now.
    void thumbnailsChanged();
    void oldPicturesRemoved();

private:
    enum class CacheAnswer { Hit, Miss, Busy };
    CacheAnswer lookUpCache(const QString &key, QImage *image);
    // Takes the lock: with a try on the GUI thread, else with the deadline.
    bool takeLock(const char *method);
    void redrawWhenFree();
    QImage readThumbnailFile(const QString &path);
    QImage fallbackChain(const QImage &picture, const QString &country, bool testEmptyCountry,
                         const QString &cardText, int cardSize);

    const AppFolderPaths &m_paths;
    std::shared_ptr<NamedLock> m_lock;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    FlagImages &m_flags;
    LogHasBaseCall m_logHasBaseCall;
    SpotArrayHasBaseCall m_spotHasBaseCall;
    Limits m_limits;
    QHash<QString, QImage> m_thumbnailCache;
    std::atomic<bool> m_redrawQueued{false};
};
