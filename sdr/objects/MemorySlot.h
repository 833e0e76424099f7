#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <optional>

// One memory channel of the radio: every field but the drawing positions is
// text as the radio sent it, absent until reported.
struct MemorySlot
{
    std::optional<QString> number, owner, group, freq, name, mode, step, offset_direction, repeater_offset,
        tone_mode, tone_value, rf_power, rx_filter_low, rx_filter_high, highlight, highlight_color, squelch,
        squelch_level, rtty_mark, rtty_shift, digl_offset, digu_offset;
    // Drawing positions for a memory display; no status sets them.
    double marker_x = 0.0;
    double marker_y = 0.0;
    QRectF label_rect;

    // "<number> owner=… freq=… repeater=… …" ("repeater" fills offset_direction).
    static MemorySlot fromStatus(QStringView status);

    // The keyed-archive form: the 21 text fields from "owner" to
    // "digu_offset"; the number and the drawing positions are not kept.
    // Reading refuses a non-text value under a known key.
    static QString archiveClassName();
    QCborMap toArchive() const;
    static std::optional<MemorySlot> fromArchive(const QCborMap &archive, QString *error = nullptr);
    QByteArray archivedData() const;
    static std::optional<MemorySlot> fromArchivedData(const QByteArray &bytes, QString *error = nullptr);
};
