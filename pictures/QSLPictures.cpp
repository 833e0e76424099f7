/*
 * Keeps station pictures and their thumbnails on disk and answers image requests from them.
 * Downloaded bytes are decoded as a check, stored unchanged and tagged with their address; a
 * thumbnail is drawn from the stored picture when one is needed. Thumbnail requests go through
 * memory and then disk, while full-size requests read the file, and a shared fallback chain turns
 * a missing picture into a flag or a card. The memory cache is shared between threads and reached
 * between takeLock and unlock; a GUI request that finds it locked gives up and queues one redraw
 * signal.
 */
#include "pictures/QSLPictures.h"

#include "core/SecretRedaction.h"
#include "core/AppFolderPaths.h"
#include "core/CacheFiles.h"
#include "core/CachePurger.h"
#include "pictures/FlagImages.h"
#include "pictures/PictureOrigin.h"
#include "core/CallSign.h"
#include "core/UserAlert.h"
#include "records/QSOObject.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>

namespace {

// Age limit in days for a cached file to count as fresh. An older thumbnail is still used when no
// new one can be made.
constexpr double kPictureFreshDays = 180.0;
// 365 days of 86400 seconds.
constexpr double kPictureOldSeconds = 31536000.0;
// Both sides must be greater than this: 6 x 6 passes, 5 x 200 does not.
constexpr int kPictureLeastSide = 5;
constexpr int kPictureThumbnailHeight = 64;
constexpr int kPictureThumbnailQuality = 75;
constexpr int kPictureSmallCard = 64;
constexpr int kPictureLargeCard = 128;

QString pictureNumber(double value)
{
    return QString::asprintf("%g", value);
}

// A null image measures 0 x 0 and fails here too, so callers need no separate null test.
bool pictureBigEnough(const QImage &image)
{
    return image.width() > kPictureLeastSide && image.height() > kPictureLeastSide;
}

// Writes the bytes beside the file and renames them over it, so a reader never
// sees half a picture.
bool writePictureAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // A short write counts as a failure. The rename happens in commit, so leaving before it keeps
    // a file already at the path as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// Without the start marker the result is empty; without the end marker it is the rest of the text.
// "<Message>Denied</Message>" gives "Denied".
QString pictureTextBetween(const QString &text, const QString &start, const QString &end)
{
    const qsizetype from = text.indexOf(start);
    if (from < 0)
        return QString();
    const qsizetype begin = from + start.size();
    const qsizetype to = text.indexOf(end, begin);
    return to < 0 ? text.mid(begin) : text.mid(begin, to - begin);
}

} // namespace

// The folders and flags are held by reference and must outlive this object. The lock is shared, so
// a background job can still hold it after this object is gone.
QSLPictures::QSLPictures(const AppFolderPaths &paths, FlagImages &flags, QObject *parent)
    : QObject(parent)
    , m_paths(paths)
    , m_lock(std::make_shared<NamedLock>(QStringLiteral("com.quenbrysoftware.vlmr_thumbnailCacheLock")))
    , m_flags(flags)
{
}

QSLPictures::~QSLPictures() = default;

// ---- File names ----

QString QSLPictures::fullPicPath(const QString &call) const
{
    if (call.isEmpty())
        return QString();
    // The folder may be set with or without a trailing slash; exactly one is added when it is
    // missing.
    QString folder = m_paths.picPath;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + CacheFiles::cacheFileName(call) + QStringLiteral(".jpg");
}

QString QSLPictures::fullPicPathHEIC(const QString &call) const
{
    if (call.isEmpty())
        return QString();
    QString folder = m_paths.picPath;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + CacheFiles::cacheFileName(call) + QStringLiteral(".heic");
}

QString QSLPictures::fullThumbPath(const QString &call) const
{
    if (call.isEmpty())
        return QString();
    return m_paths.thumbPath + QLatin1Char('/') + CacheFiles::cacheFileName(call) + QStringLiteral(".jpg");
}

// ---- Decoding and storing ----

QImage QSLPictures::decodeBounded(const QByteArray &data, bool *tooLarge, bool *cutShort) const
{
    // The decoder is built for each call, so new limits from setLimits apply to the next picture.
    return BoundedImageDecoder(m_limits).decode(data, tooLarge, cutShort);
}

// An image is returned only when its bytes were also stored. Every other outcome is logged and
// gives a null image, and nothing is written before the size and validity checks have passed.
QImage QSLPictures::decodeWebImageData(const QByteArray &data, const QString &baseCall, const QString &,
                                       const QString &cachePath, const QString &imageUrl, const QString &,
                                       const QString &)
{
    if (data.isEmpty()) {
        debugLog(QStringLiteral("decodeWebImageData:%1 no image data imageUrl:[%2] ").arg(baseCall, SecretRedaction::withoutSecrets(imageUrl)));
        return QImage();
    }
    bool tooLarge = false;
    bool cutShort = false;
    const QImage image = decodeBounded(data, &tooLarge, &cutShort);
    // Asked before the null test below, so that the log gives the real reason instead of "no
    // image".
    if (tooLarge) {
        debugLog(QStringLiteral("decodeWebImageData:%1 file not written: image too large (%2 bytes) imageUrl:[%3]")
                     .arg(baseCall)
                     .arg(data.size())
                     .arg(SecretRedaction::withoutSecrets(imageUrl)));
        return QImage();
    }
    if (cutShort) {
        debugLog(QStringLiteral("decodeWebImageData:%1 file not written: image not valid").arg(baseCall));
        return QImage();
    }
    if (!image.isNull()) {
        if (!pictureBigEnough(image)) {
            debugLog(QStringLiteral("decodeWebImageData:%1 file not written: imageSize:w:%2, h:%3")
                         .arg(baseCall, pictureNumber(image.width()), pictureNumber(image.height())));
            return QImage();
        }
        QString error;
        // An empty path skips the write and leaves the error text empty, which selects the first
        // of the two messages. The original bytes are written, not the decoded image, so nothing
        // is lost to a second compression.
        if (cachePath.isEmpty() || !writePictureAtomically(cachePath, data, &error)) {
            if (error.isEmpty())
                debugLog(QStringLiteral("decodeWebImageData:%1 writeToFile:error path:[%2]").arg(baseCall, cachePath));
            else
                debugLog(QStringLiteral("decodeWebImageData:%1 writeToFile:error:[%2] path:[%3]")
                             .arg(baseCall, error, cachePath));
            return QImage();
        }
        // Must follow the write: the address is an attribute of the file itself, PictureOrigin
        // refuses a missing file, and the rename would replace a file tagged earlier.
        setComment(imageUrl, cachePath);
        return image;
    }
    // The bytes are no image, but may be a server's XML error answer. Latin-1 maps each byte to a
    // character, so the search works on whatever arrived.
    const QString text = QString::fromLatin1(data);
    if (text.contains(QLatin1String("<Error>")))
        debugLog(QStringLiteral("decodeWebImageData:%1 no image, error:[%2] imageUrl:[%3]")
                     .arg(baseCall, pictureTextBetween(text, QStringLiteral("<Message>"), QStringLiteral("</Message>")),
                          SecretRedaction::withoutSecrets(imageUrl)));
    else
        debugLog(QStringLiteral("decodeWebImageData:%1 [no image] imageUrl:[%2] ").arg(baseCall, SecretRedaction::withoutSecrets(imageUrl)));
    return QImage();
}

void QSLPictures::setComment(const QString &comment, const QString &path)
{
    PictureOrigin::setComment(comment, path);
}

void QSLPictures::xattr_setComment(const QString &comment, const QString &path)
{
    PictureOrigin::xattr_setComment(comment, path);
}

QString QSLPictures::fileComment(const QString &path)
{
    return PictureOrigin::fileComment(path);
}

// ---- Reading ----

QImage QSLPictures::currentCachedImageForCall(const QString &call, bool useOld)
{
    if (call.isEmpty()) {
        debugLog(QStringLiteral("currentCachedImageForCall:Error:No Call sign"));
        return QImage();
    }
    const QString path = fullPicPath(call);
    if (!QFileInfo::exists(path))
        return QImage();
    // With useOld the age does not matter; otherwise a picture past the limit counts as missing
    // although its file stays on disk.
    if (!useOld && CacheFiles::cacheFileMissingOrOld(path, kPictureFreshDays))
        return QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("currentCachedImageForCall:dataWithContentsOfFile:Error:%1").arg(file.errorString()));
        return QImage();
    }
    // Reading one byte past the limit bounds the memory used, while a file that is too large still
    // arrives longer than the limit instead of being cut to an allowed length.
    const QByteArray data = file.read(m_limits.maxPictureBytes + 1);
    const QImage image = decodeBounded(data);
    // Also catches bytes that did not decode, which are then logged as 0 x 0.
    if (!pictureBigEnough(image)) {
        debugLog(QStringLiteral("currentCachedImageForCall:%1 initWithData:Error:ImageSize:w:%2, h:%3")
                     .arg(call, pictureNumber(image.width()), pictureNumber(image.height())));
        return QImage();
    }
    return image;
}

// An empty call is logged but does not stop the work: the thumbnail is drawn and returned, without
// being written or cached, because the path and the key are empty. A picture that is null or too
// small gives a null image.
QImage QSLPictures::createThumbnailForCall(const QString &call, const QImage &image)
{
    if (call.isEmpty())
        debugLog(QStringLiteral("createThumbnailForCall:No call sign"));
    if (image.isNull())
        debugLog(QStringLiteral("createThumbnailForCall:No source image"));
    if (!pictureBigEnough(image)) {
        debugLog(QStringLiteral("createThumbnailForCall:Source image for %1 too small w:%2, h:%3")
                     .arg(call, QString::asprintf("%f", double(image.width())),
                          QString::asprintf("%f", double(image.height()))));
        return QImage();
    }
    // Keeps the proportions at a fixed height: 640 x 480 gives 64 * 640 / 480 = 85.3, so 85 wide.
    // A 6 x 1000 strip would round to 0, hence the minimum of 1. The size check above rules out a
    // division by zero.
    const int width = std::max(1, qRound(kPictureThumbnailHeight * double(image.width()) / image.height()));
    QImage thumbnail(width, kPictureThumbnailHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and a picture with transparency would let them show
    // through.
    thumbnail.fill(Qt::transparent);
    {
        // The inner block ends the painter before the thumbnail is converted, saved and shared.
        QPainter painter(&thumbnail);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRect(0, 0, width, kPictureThumbnailHeight), image);
    }
    const QString path = fullThumbPath(call);
    if (!path.isEmpty()) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // JPEG has no alpha channel, so the file gets an opaque copy while memory keeps the drawn
        // one.
        if (thumbnail.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", kPictureThumbnailQuality)) {
            QString error;
            writePictureAtomically(path, jpeg, &error); // a thumbnail not written is made again later
        }
    }
    // Cached even if the file could not be written, so the picture is not scaled again while the
    // entry stays in memory.
    addThumbnail(thumbnail, call);
    return thumbnail;
}

QImage QSLPictures::readThumbnailFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return decodeBounded(file.read(m_limits.maxPictureBytes + 1));
}

// Sources are tried from cheapest to last resort: memory, a fresh thumbnail file, a new thumbnail
// from the full picture, then a thumbnail file of any age. Whatever comes from disk is offered to
// the memory cache for the next request. The key is the call exactly as given, so purging must use
// the same spelling.
QImage QSLPictures::thumbnailImageForCall(const QString &call)
{
    if (call.isEmpty()) {
        debugLog(QStringLiteral("thumbnailImageForCall:Error:No Call sign"));
        return QImage();
    }
    const QString &key = call;
    QImage image;
    switch (lookUpCache(key, &image)) {
    case CacheAnswer::Hit: return image;
    // The GUI thread does not wait: the next fall-back shows until the redraw.
    case CacheAnswer::Busy: return QImage();
    case CacheAnswer::Miss: break;
    }
    const QString thumbPath = fullThumbPath(call);
    if (!CacheFiles::cacheFileMissingOrOld(thumbPath, kPictureFreshDays)) {
        image = readThumbnailFile(thumbPath);
        if (!image.isNull()) {
            addThumbnail(image, key);
            return image;
        }
    }
    // The age of the full picture is ignored here: an old picture still gives a better thumbnail
    // than none.
    const QImage picture = currentCachedImageForCall(call, true);
    if (!picture.isNull()) {
        image = createThumbnailForCall(call, picture);
        if (!image.isNull())
            return image;
    }
    // Reached when no usable full picture exists, so an outdated thumbnail is better than the flag
    // or card that would follow.
    if (QFileInfo::exists(thumbPath)) {
        image = readThumbnailFile(thumbPath);
        if (!image.isNull()) {
            addThumbnail(image, key);
            return image;
        }
    }
    return QImage();
}

// Returns the first image that is not null, in the order picture, flag, card, shipped image. With
// testEmptyCountry an empty country skips the flag step; without it the flag is asked for even
// then.
QImage QSLPictures::fallbackChain(const QImage &picture, const QString &country, bool testEmptyCountry,
                                  const QString &cardText, int cardSize)
{
    if (!picture.isNull())
        return picture;
    if (!testEmptyCountry || !country.isEmpty()) {
        const QImage flag = m_flags.flagImage(country, cardText);
        if (!flag.isNull())
            return flag;
    }
    // The last argument follows the card size: about 10.7 for a 64 card and 21.3 for a 128 card.
    const QImage card = FlagImages::textImage(cardText, QRectF(0, 0, cardSize, cardSize), cardSize / 6.0);
    if (!card.isNull())
        return card;
    return m_flags.imageNotAvailable();
}

QImage QSLPictures::thumbnailImageForSpot(const DXSpotObject &spot)
{
    if (spot.baseCall.isEmpty()) {
        debugLog(QStringLiteral("thumbnailImageForSpot:Error:No Call sign"));
        return QImage();
    }
    // The picture is looked up by base call, but the card shows the combined call sign.
    return fallbackChain(thumbnailImageForCall(spot.baseCall), spot.dxcc_country, false, spot.combinedCallsign,
                         kPictureSmallCard);
}

QImage QSLPictures::thumbnailImageForQSO(const QSOObject &qso)
{
    if (qso.call().isEmpty()) {
        debugLog(QStringLiteral("thumbnailImageForQSO:Error:No Call sign"));
        return QImage();
    }
    // Pictures are filed by base call, so the logged call is reduced for the lookup, while the
    // card shows it in full.
    return fallbackChain(thumbnailImageForCall(CallSign::getBaseCall(qso.call())), qso.dxcc_country(), true,
                         qso.call(), kPictureSmallCard);
}

QImage QSLPictures::fullImageForSpot(const DXSpotObject &spot)
{
    if (spot.baseCall.isEmpty()) {
        debugLog(QStringLiteral("fullImageForSpot:Error:No Call sign"));
        return QImage();
    }
    // Full pictures are not kept in memory, so each call reads and decodes the file; its age does
    // not matter.
    return fallbackChain(currentCachedImageForCall(spot.baseCall, true), spot.dxcc_country, false,
                         spot.combinedCallsign, kPictureLargeCard);
}

QImage QSLPictures::fullImageForQSO(const QSOObject &qso)
{
    if (qso.call().isEmpty()) {
        debugLog(QStringLiteral("fullImageForQSO:Error:No Call sign"));
        return QImage();
    }
    return fallbackChain(currentCachedImageForCall(CallSign::getBaseCall(qso.call()), true), qso.dxcc_country(),
                         false, qso.call(), kPictureLargeCard);
}

// ---- The memory cache ----

bool QSLPictures::takeLock(const char *method)
{
    // The main thread tries once and, on failure, queues a redraw; other threads wait, and that
    // wait can fail as well. After true the caller must unlock, after false it must not touch the
    // cache.
    if (DispatchQueue::isMainThread()) {
        if (m_lock->tryLock())
            return true;
        redrawWhenFree();
        return false;
    }
    return m_lock->lock(method);
}

void QSLPictures::redrawWhenFree()
{
    // The flag stays set until the signal is about to go out, so many thumbnails refused during
    // one redraw lead to a single job.
    if (m_redrawQueued.exchange(true))
        return;
    // Waits for the lock off the GUI thread, then tells the views once.
    std::weak_ptr<int> alive = m_alive;
    // The job holds its own share of the lock and can wait on it even if this object is destroyed
    // meanwhile.
    std::shared_ptr<NamedLock> lock = m_lock;
    QPointer<QSLPictures> self(this);
    DispatchQueue::global(DispatchQueue::Priority::Background)->async([alive, lock, self] {
        if (alive.expired())
            return;
        // The lock is taken just to learn that it is free and is given back at once. If the wait
        // fails, the redraw is still announced.
        if (lock->lock("thumbnailsChanged"))
            lock->unlock();
        // The object is looked at and the signal emitted on the main thread, not on the queue's
        // thread where the wait took place.
        DispatchQueue::main()->async([self] {
            if (!self)
                return;
            // Cleared before the signal: a view that redraws at once and finds the lock taken
            // again can then queue another round.
            self->m_redrawQueued = false;
            emit self->thumbnailsChanged();
        });
    });
}

// Busy is kept apart from Miss so that a GUI request for a locked cache ends there instead of
// going on to read files and scale pictures.
QSLPictures::CacheAnswer QSLPictures::lookUpCache(const QString &key, QImage *image)
{
    if (key.isEmpty())
        return CacheAnswer::Miss;
    if (!takeLock("cachedThumbnailForKey")) {
        // On the main thread a refused try is ordinary and stays out of the log; elsewhere it
        // means the wait ran out.
        if (!DispatchQueue::isMainThread())
            debugLog(QStringLiteral("cachedThumbnailForKey:timed out waiting for thumbnailCacheLock"));
        return CacheAnswer::Busy;
    }
    const auto found = m_thumbnailCache.constFind(key);
    const bool hit = found != m_thumbnailCache.constEnd();
    // Copied while the lock is held, since another thread may change the table once it is
    // released. QImage shares its pixels, so the copy is cheap.
    if (hit)
        *image = *found;
    m_lock->unlock();
    return hit ? CacheAnswer::Hit : CacheAnswer::Miss;
}

// Replaces an entry already under the key. If the lock is not obtained the image is just not
// cached, and the caller still has its own copy.
void QSLPictures::addThumbnail(const QImage &image, const QString &key)
{
    if (image.isNull() || key.isEmpty())
        return;
    if (!takeLock("addThumbnail")) {
        if (!DispatchQueue::isMainThread())
            debugLog(QStringLiteral("addThumbnailToCacheWithKey:timed out waiting for thumbnailCacheLock"));
        return;
    }
    m_thumbnailCache.insert(key, image);
    m_lock->unlock();
}

// A null result covers both a missing entry and a locked cache.
QImage QSLPictures::cachedThumbnailForKey(const QString &key)
{
    QImage image;
    lookUpCache(key, &image);
    return image;
}

void QSLPictures::purgeCachedThumbnailsWithKeys(const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    // Without the lock nothing is removed, and the caller is not told.
    if (!takeLock("purgeCachedThumbnailsWithKeys")) {
        if (!DispatchQueue::isMainThread())
            debugLog(QStringLiteral("purgeCachedThumbnailsWithKeys:timed out waiting for thumbnailCacheLock"));
        return;
    }
    for (const QString &key : keys)
        if (!key.isEmpty())
            m_thumbnailCache.remove(key);
    m_lock->unlock();
}

bool QSLPictures::thumbnailInUse(const QString &baseCall)
{
    if (baseCall.isEmpty())
        return false;
    // A test that was never set counts as "not in use". The log is asked only when no spot has the
    // call.
    if (m_spotHasBaseCall && m_spotHasBaseCall(baseCall))
        return true;
    return m_logHasBaseCall && m_logHasBaseCall(baseCall);
}

// ---- Old pictures ----

void QSLPictures::removeOldQSLPics()
{
    debugLog(QStringLiteral("removeOldQSLPics:start"));
    UserAlert alert;
    alert.message = QStringLiteral("Are you sure you want to delete old QSL images ?");
    alert.informativeText = QStringLiteral("All QSL images older than one year will be deleted - This action cannot be undone.");
    alert.buttons = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
    alert.style = UserAlert::Style::Warning;
    alert.origin = QStringLiteral("removeOldQSLPics");
    // The paths are copied here because the answer and the purge come later, when this object may
    // be gone.
    const QString thumbPath = m_paths.thumbPath;
    const QString picPath = m_paths.picPath;
    QPointer<QSLPictures> self(this);
    alert.onDismiss = [thumbPath, picPath, self](int button) {
        // Buttons count from 0 in the order listed above, so only "Delete" goes on.
        if (button != 0) {
            debugLog(QStringLiteral("removeOldQSLPics:cancelled by user"));
            return;
        }
        // Once started, the purge runs to its end even if this object is destroyed; only the
        // closing signal depends on it.
        DispatchQueue::global(DispatchQueue::Priority::Background)->async([thumbPath, picPath, self] {
            debugLog(QStringLiteral("removeOldQSLPics:thumbnails"));
            // An empty path is skipped instead of being handed on as a folder to purge.
            if (!thumbPath.isEmpty())
                CachePurger::purgeFilesAtPath(thumbPath, kPictureOldSeconds, QStringLiteral("png"));
            debugLog(QStringLiteral("removeOldQSLPics:qsl images"));
            if (!picPath.isEmpty())
                CachePurger::purgeFilesAtPath(picPath, kPictureOldSeconds, QStringLiteral("jpg"));
            debugLog(QStringLiteral("removeOldQSLPics:done"));
            DispatchQueue::main()->async([self] {
                if (self)
                    emit self->oldPicturesRemoved();
            });
        });
    };
    UserAlertPresenter::present(alert);
}
