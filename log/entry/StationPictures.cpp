/*
 * Picks a picture for the current station and keeps what the three wells show. showQslPicForCall
 * tries the cache, the callbook file and then a download; when none of them gives a picture,
 * showFallbacks takes an old cached picture, a flag or a text card. Whatever is found goes through
 * displayQSLImage, which first pushes the wells on if the caption belongs to another station. The
 * download works on its own queue and posts its answer to the main thread, where
 * m_displayGeneration decides whether it may still be shown.
 */
#include "log/entry/StationPictures.h"

#include "core/SecretRedaction.h"
#include "core/ThreadChecks.h"
#include "log/entry/StationPicturesHost.h"
#include "platform/DebugLog.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace {

// Both sides of a callbook picture must be longer than this: 6 by 6 passes, 5 by 400 does not.
constexpr int kPictureLeastSide = 5;
// A picture this wide is drawn at its own size when it moves on (a flag's width).
constexpr int kUnscaledWidth = 48;

QString withoutDots(QString text)
{
    return text.remove(QLatin1Char('.'));
}

} // namespace

StationPictures::StationPictures(StationPicturesHost *host, DispatchQueuePtr downloadQueue,
                                 PictureDownload::Fetch fetch, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_downloadQueue(std::move(downloadQueue))
    , m_fetch(std::move(fetch))
{
}

// A download under way finishes before the panel goes; what it would show is dropped.
StationPictures::~StationPictures()
{
    // The token goes before the drain: downloads still waiting in the queue find it expired and
    // return, so only work already started holds up the close.
    m_alive.reset();
    if (m_downloadQueue)
        m_downloadQueue->drain(std::chrono::seconds(60));
}

void StationPictures::setSpinning(bool spinning)
{
    if (m_spinning == spinning)
        return;
    m_spinning = spinning;
    emit spinningChanged(spinning);
}

// The index is not checked and must be 0 to 2. The well is updated before the signal, so a slot
// that reads well(index) finds the new picture.
void StationPictures::setWellImage(int index, const QImage &image, bool scaled)
{
    Well &well = m_wells[size_t(index)];
    well.image = image;
    well.scaled = scaled;
    emit wellChanged(index);
}

void StationPictures::setCaption(int index, const QString &caption)
{
    m_wells[size_t(index)].caption = caption;
    emit captionChanged(index, caption);
}

void StationPictures::showQslPicForCall(const QString &baseCall, const QString &combinedCall, const QString &caption,
                                        const QString &imageUrl, const QString &country, bool allowCache)
{
    const QString cachePath = m_host->fullPicPath(baseCall);
    threadCheckWarning();
    setSpinning(false);
    // A download still under way for an earlier station is now stale.
    const quint64 generation = ++m_displayGeneration;

    if (allowCache) {
        const QImage cached = m_host->currentCachedImageForCall(baseCall, false);
        if (!cached.isNull()) {
            displayQSLImage(cached, caption, false, true);
            ++cachedLookups;
            return;
        }
    } else {
        // A clicked cluster line tries a failed address once more.
        m_badImageUrlSet.remove(imageUrl);
    }

    if (!m_qrzCdImagePath.isEmpty() && showCDImageWithCaption(caption, baseCall, cachePath))
        return;

    // An address known to give nothing is not asked again, but the station
    // still takes the first well, so the last station's picture does not
    // stand for it.
    const bool noPictureThere =
        imageUrl.isEmpty() || m_badImageUrlSet.contains(imageUrl) || imageUrl.contains(QLatin1String("None"));
    if (!noPictureThere) {
        ++internetLookups;
        setSpinning(true);
        // Everything the job needs is copied in, as the caller's strings may be gone when it runs.
        // The token is tested before this object is touched.
        m_downloadQueue->async([this, alive = std::weak_ptr<int>(m_alive), baseCall, combinedCall, caption, imageUrl,
                                cachePath, country, generation] {
            if (alive.expired())
                return;
            download(baseCall, combinedCall, caption, imageUrl, cachePath, country, generation);
        });
        return;
    }
    showFallbacks(baseCall, combinedCall, caption, country, "showQslPicForCall:Missing Country Flag 2:[%1]");
}

// On the picture download queue.
void StationPictures::download(const QString &baseCall, const QString &combinedCall, const QString &caption,
                               const QString &imageUrl, const QString &cachePath, const QString &country,
                               quint64 generation)
{
    // Only the request, the decoding and the host's cache work are done on this queue. The wells
    // and m_badImageUrlSet belong to the main thread and are touched in the job posted at the end.
    // An error, an empty reply and undecodable data all leave image null.
    QImage image;
    const QUrl url(imageUrl);
    PictureDownload::Reply reply;
    if (!PictureDownload::fetchable(url))
        reply.error = QStringLiteral("not an http or https address");
    else if (!m_fetch)
        reply.error = QStringLiteral("no network session");
    else
        reply = m_fetch(url);
    if (!reply.error.isEmpty()) {
        debugLog(QStringLiteral("showQslPicForCall:%1 error:[%2] imageUrl:[%3] ").arg(baseCall, reply.error, SecretRedaction::withoutSecrets(imageUrl)));
    } else if (reply.data.isEmpty()) {
        debugLog(QStringLiteral("showQslPicForCall:%1 error:[No Data] imageUrl:[%2] ").arg(baseCall, SecretRedaction::withoutSecrets(imageUrl)));
    } else {
        image = m_host->decodeWebImageData(reply.data, baseCall, combinedCall, cachePath, imageUrl, caption, country);
        if (!image.isNull())
            m_host->createThumbnailForCall(baseCall, image);
    }
    QPointer<StationPictures> self(this);
    DispatchQueue::main()->async([self, image, baseCall, combinedCall, caption, imageUrl, country, generation] {
        if (!self)
            return;
        // A later station is shown by now: its answer stays in the cache
        // (written above) and the bad-address set, off the screen.
        if (generation != self->m_displayGeneration) {
            // With A asked for as generation 4 and B as 5, A's answer finds 4 against 5 and ends
            // in this branch.
            if (image.isNull())
                self->m_badImageUrlSet.insert(imageUrl);
            // The indicator is left as it is, since it may be turning for the later station's
            // download. False is reported even if a picture came, because none was shown.
            ++self->staleAnswers;
            emit self->downloadFinished(false);
            return;
        }
        self->setSpinning(false);
        if (!image.isNull()) {
            self->displayQSLImage(image, caption, false, false);
        } else {
            // Later requests do not download from this address again until the set is cleared or
            // one comes with allowCache false.
            self->m_badImageUrlSet.insert(imageUrl);
            self->showFallbacks(baseCall, combinedCall, caption, country,
                                "showQslPicForCall:Missing Country Flag 1:[%1]");
        }
        emit self->downloadFinished(!image.isNull());
    });
}

void StationPictures::showFallbacks(const QString &baseCall, const QString &combinedCall, const QString &caption,
                                    const QString &country, const char *missingFlagLine)
{
    const QImage old = m_host->currentCachedImageForCall(baseCall, true);
    if (!old.isNull()) {
        displayQSLImage(old, caption, false, true);
        return;
    }
    const QImage flag = m_host->flagImage(country, combinedCall);
    if (!flag.isNull()) {
        displayQSLImage(flag, caption, true, false);
        return;
    }
    debugLog(QString::fromLatin1(missingFlagLine).arg(country + QStringLiteral(".png")));
    // The font size is a twelfth of the well's width: 468 / 12 = 39 for the default bounds.
    const QImage card = m_host->textImage(combinedCall, m_firstWellBounds, m_firstWellBounds.width() / 12.0);
    if (!card.isNull())
        displayQSLImage(card, caption, false, false);
}

// True means the picture has been shown; each false lets showQslPicForCall go on to the download.
// A failed copy into the cache counts as false too, even though the picture could be read.
bool StationPictures::showCDImageWithCaption(const QString &caption, const QString &baseCall, const QString &cachePath)
{
    const QFileInfo info(m_qrzCdImagePath);
    if (!info.isReadable())
        return false;
    QFile file(m_qrzCdImagePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.read(16 * 1024 * 1024);
    if (data.isEmpty())
        return false;
    const QImage image = QImage::fromData(data);
    if (image.isNull())
        return false;
    if (image.width() <= kPictureLeastSide || image.height() <= kPictureLeastSide)
        return false;
    // The file's own bytes are cached, not a re-encoded image, and a failed write leaves an
    // earlier cached file as it was.
    QSaveFile copy(cachePath);
    if (cachePath.isEmpty() || !copy.open(QIODevice::WriteOnly) || copy.write(data) != data.size() || !copy.commit()) {
        const QString error = copy.errorString();
        if (error.isEmpty())
            debugLog(QStringLiteral("showQslPicForCall:writeToFile:path:[%1] error").arg(cachePath));
        else
            debugLog(QStringLiteral("showQslPicForCall:writeToFile:path:[%1] error:[%2]").arg(cachePath, error));
        return false;
    }
    m_host->createThumbnailForCall(baseCall, image);
    displayQSLImage(image, caption, false, false);
    return true;
}

void StationPictures::displayQSLImage(const QImage &image, const QString &caption, bool isFlag, bool isCached)
{
    threadCheckWarning();
    // This refers into the well itself, so it must be compared before setCaption replaces it. A
    // cached "ABC." matches a downloaded "ABC" and is replaced in place, while "XYZ" moves the
    // wells on.
    const QString &first = m_wells[0].caption;
    if (first.isEmpty() || caption != withoutDots(first))
        movePicsOver();
    setSpinning(false);
    setWellImage(0, image, !isFlag);
    setCaption(0, isCached ? caption + QLatin1Char('.') : caption);
}

// The third well is filled before the second; the other way round the first picture would land in
// both. Wells showing A, B, C become A, A, B, and the caller then puts the new picture in the
// first. An empty picture or caption is not moved, so the well after it keeps its own.
void StationPictures::movePicsOver()
{
    if (!m_wells[1].image.isNull())
        setWellImage(2, m_wells[1].image, m_wells[1].image.width() != kUnscaledWidth);
    if (!m_wells[1].caption.isEmpty())
        setCaption(2, m_wells[1].caption);
    if (!m_wells[0].image.isNull())
        setWellImage(1, m_wells[0].image, m_wells[0].image.width() != kUnscaledWidth);
    if (!m_wells[0].caption.isEmpty())
        setCaption(1, m_wells[0].caption);
}

// A well is hidden when the window shows less than about two thirds of it. At x 300 and width 90
// the limit is 300 + 60 = 360: at exactly 360 the second well is shown and the third hidden.
void StationPictures::checkQSLImageButtonVisibility(double windowWidth, const QRectF &secondWell,
                                                    const QRectF &thirdWell)
{
    const bool hideSecond = windowWidth < secondWell.x() + 2 * secondWell.width() / 3;
    const bool hideThird = windowWidth <= thirdWell.x() + 2 * thirdWell.width() / 3;
    for (auto [index, hide] : {std::pair{1, hideSecond}, std::pair{2, hideThird}}) {
        Well &well = m_wells[size_t(index)];
        if (well.hidden == hide)
            continue;
        well.hidden = hide;
        emit wellVisibilityChanged(index, !hide);
    }
}
