#pragma once

#include "log/entry/PictureDownload.h"
#include "platform/DispatchQueue.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QString>
#include <array>
#include <atomic>
#include <memory>

class StationPicturesHost;

// The entry panel's three picture wells: the station's picture (from the
// cache, the disc callbook or a download), else its flag, else a card with its
// call. A new picture enters the first well and pushes the others on; a picture
// of the station already shown replaces it in place. It holds what each well
// shows; the wells on screen (StationPictureWells) follow its signals. Main
// thread, except the download, which runs on the picture download queue.
class StationPictures : public QObject
{
    Q_OBJECT

public:
    static constexpr int wellCount = 3;
    struct Well
    {
        QImage image;
        bool scaled = true; // scaled to fit, else drawn at its own size
        QString caption;
        bool hidden = false;
    };

    // queue: "com.quenbrysoftware.vlmr_lookup_qsl_image_download_queue";
    // fetch: the request on the panel's medium-time-out session
    // (PictureDownload::sessionFetch); without one nothing is downloaded.
    StationPictures(StationPicturesHost *host, DispatchQueuePtr downloadQueue, PictureDownload::Fetch fetch = {},
                    QObject *parent = nullptr);
    ~StationPictures() override;

    const Well &well(int index) const { return m_wells[size_t(index)]; }
    // The first well's bounds; a call-sign card fills them.
    void setFirstWellBounds(const QRectF &bounds) { m_firstWellBounds = bounds; }
    QRectF firstWellBounds() const { return m_firstWellBounds; }
    const DispatchQueuePtr &downloadQueue() const { return m_downloadQueue; }
    void setFetch(PictureDownload::Fetch fetch) { m_fetch = std::move(fetch); }

    bool lookupImages() const { return m_lookupImages; }
    void setLookupImages(bool on) { m_lookupImages = on; }
    QString qrz_cd_image_path() const { return m_qrzCdImagePath; }
    void setQrz_cd_image_path(const QString &path) { m_qrzCdImagePath = path; }
    const QSet<QString> &badImageUrlSet() const { return m_badImageUrlSet; }
    void clearBadImageUrlSet() { m_badImageUrlSet.clear(); }
    bool downloading() const { return m_spinning; }
    // Shared with the callbook lookups, which count from other queues.
    std::atomic<quint32> internetLookups{0};
    std::atomic<quint32> cachedLookups{0};
    // Answers that came back after a later station was shown (cached only).
    quint32 staleAnswers = 0;

    void showQslPicForCall(const QString &baseCall, const QString &combinedCall, const QString &caption,
                           const QString &imageUrl, const QString &country, bool allowCache);
    void displayQSLImage(const QImage &image, const QString &caption, bool isFlag, bool isCached);
    bool showCDImageWithCaption(const QString &caption, const QString &baseCall, const QString &cachePath);
    void movePicsOver();
    // windowWidth: the main window's frame; the frames of the second and
    // third wells in the window.
    void checkQSLImageButtonVisibility(double windowWidth, const QRectF &secondWell, const QRectF &thirdWell);

signals:
    // The well's picture changed and fades in.
    void wellChanged(int index);
    void captionChanged(int index, const QString &caption);
    void wellVisibilityChanged(int index, bool visible);
    void spinningChanged(bool spinning);
    // A download ended: shown, or the fall-backs ran.
    void downloadFinished(bool gotPicture);

private:
    void setSpinning(bool spinning);
    void setWellImage(int index, const QImage &image, bool scaled);
    void setCaption(int index, const QString &caption);
    void download(const QString &baseCall, const QString &combinedCall, const QString &caption,
                  const QString &imageUrl, const QString &cachePath, const QString &country, quint64 generation);
    void showFallbacks(const QString &baseCall, const QString &combinedCall, const QString &caption,
                       const QString &country, const char *missingFlagLine);

    StationPicturesHost *m_host;
    DispatchQueuePtr m_downloadQueue;
    PictureDownload::Fetch m_fetch;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::array<Well, wellCount> m_wells;
    QRectF m_firstWellBounds{0, 0, 468, 274};
    QSet<QString> m_badImageUrlSet;
    QString m_qrzCdImagePath;
    bool m_lookupImages = true;
    bool m_spinning = false;
    // Counts the stations asked to be shown; a download answers for the
    // station of its generation only.
    quint64 m_displayGeneration = 0;
};
