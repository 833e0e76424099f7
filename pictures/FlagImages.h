#pragma once

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>

// The flag of a station's country and a drawn card with its call sign: what
// every view shows of a station that has no photograph or QSL picture. Flags
// come from the award list's own drawing when it has one, else from the
// shipped "flags" folder by the capitalised country name, else the shipped
// unknown flag; each country is looked up once and kept for the run.
// Main thread only: the flag cache has no lock.
class FlagImages
{
public:
    // The DXCC award list's image of a country (nothing when it has none).
    using FlagForISO = std::function<QImage(const QString &country)>;

    // shippedFolder holds "unknown_flag.png", "image_not_available.png"
    // and the "flags" folder.
    explicit FlagImages(QString shippedFolder, FlagForISO flagForISO = {});

    void setFlagForISO(FlagForISO flagForISO) { m_flagForISO = std::move(flagForISO); }
    const QString &shippedFolder() const { return m_shippedFolder; }

    // The call sign plays no part; an empty country gives the unknown flag.
    QImage flagImage(const QString &country, const QString &callSign);
    // A card of the rectangle's size: a yellow gradient, a grey outline and
    // the text centred in bold Helvetica of the size (last line truncated).
    // Null when the image cannot be made.
    static QImage textImage(const QString &text, const QRectF &bounds, double fontSize);

    QImage unknownFlag() const;
    QImage imageNotAvailable() const;
    // Each word upper-case first, the rest lower-case: "UNITED STATES" gives
    // "United States".
    static QString capitalizedString(const QString &text);
    qsizetype flagCacheCount() const { return m_flagCache.size(); }

private:
    QImage shippedImage(const QString &name) const;

    QString m_shippedFolder;
    FlagForISO m_flagForISO;
    QHash<QString, QImage> m_flagCache;
};
