#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QColor>
#include <QDateTime>
#include <QRectF>
#include <QString>
#include <optional>

// One entry of the spot list that a networked SDR radio draws on its
// panadapters and reports in its "spot" status lines. The radio connection
// fills a record completely before it enters the radio's list, and nothing
// changes it there; whoever hands one on beyond the list's lock copies it.
struct PanSpotObject
{
    // The radio's number for the spot (the word after "spot"); the radio
    // removes an entry by it. Neither archived nor copied.
    qint64 spotIndex = 0;
    // The spotted call; a new record has the empty text, an archive without
    // it gives none at all.
    std::optional<QString> combinedCallsign = QString();
    std::optional<QString> dxde;
    std::optional<QDateTime> timestamp;
    int callStatus = 0;
    bool workedThisBand = false;
    double megahertz = 0.0;
    double qsx_megahertz = 0.0;
    std::optional<QString> mode;
    double marker_x = 0.0;
    double marker_y = 0.0;
    QRectF label_rect;
    std::optional<QString> comments;
    std::optional<QString> trigger_action;
    // The label's background, from the colour name the radio reports.
    std::optional<QColor> background_color;

    // Two receive frequencies closer than this (MHz) are the same spot.
    static constexpr double similarTolerance = 0.0001;

    // The same call, exactly (case counts); an absent call is never the same.
    bool duplicatesCall(const PanSpotObject &other) const;
    // The same call and receive frequencies strictly closer than 100 Hz.
    bool similarSpot(const PanSpotObject &other) const;
    // -1 when this spot is higher than the other, +1 when lower, 0 otherwise
    // (a frequency that is not a number included): sorting by it runs from
    // the highest frequency down.
    int compareFrequency(const PanSpotObject &other) const;
    // Call, spotter, time, frequencies, mode and comment; nothing else (the
    // radio's spot number included).
    PanSpotObject copy() const;

    // The keyed-archive form: "pan_spot_combined", "pan_spot_dxde",
    // "time_stamp" (a date), "megahertz", "qsx_megahertz", "mode", "comments".
    // Reading checks each value's kind and refuses a wrong one.
    static QString archiveClassName();
    QCborMap toArchive() const;
    static std::optional<PanSpotObject> fromArchive(const QCborMap &archive, QString *error = nullptr);
    QByteArray archivedData() const;
    static std::optional<PanSpotObject> fromArchivedData(const QByteArray &bytes, QString *error = nullptr);
};
