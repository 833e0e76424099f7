/*
 * Turns the filter array into a string list in the preferences and back, with the position in the
 * list as the native mode number. Loading copes with a missing key and with a list of another
 * length. Saving replaces the whole list, so a caller passes the complete array, not one changed
 * mode.
 */
#include "rig/serial/IcomFilterWidths.h"

#include "platform/DebugLog.h"
#include "platform/Preferences.h"

#include <QStringList>

namespace IcomFilterWidths {

namespace {

QString joined(const QStringList &entries) { return entries.join(QLatin1Char(',')); }

} // namespace

IcomFrames::FilterNumbers readIcomFilterWidths(bool debug)
{
    IcomFrames::FilterNumbers filters{};
    const Preferences prefs;
    const QString key = QString::fromLatin1(preferenceKey);
    if (!prefs.contains(key)) {
        debugLog(QStringLiteral("readIcomFilterWidths:icom_filter_width_array not found"));
        for (int mode = 0; mode < IcomFrames::modeSlots; ++mode)
            filters[std::size_t(mode)] = defaultFilter;
        return filters;
    }
    const QStringList entries = prefs.stringListValue(key);
    // Bounds the loop by both sides: 56 stored entries fill slots 0 to 55, while a list of 70
    // stops at slot 63.
    const int count = std::min<int>(int(entries.size()), IcomFrames::filterSlots);
    for (int i = 0; i < count; ++i)
        filters[std::size_t(i)] = std::uint8_t(entries.at(i).trimmed().toInt());
    if (debug)
        debugLog(QStringLiteral("readIcomFilterWidths:icom_filter_widths: %1 [%2]").arg(count).arg(joined(entries.mid(0, count))));
    return filters;
}

void saveIcomFilterWidths(const IcomFrames::FilterNumbers &filters, bool debug)
{
    QStringList entries;
    // Slots 56 to 63 stand for no mode and are left out; filter 2 is written as 02.
    for (int mode = 0; mode < IcomFrames::modeSlots; ++mode)
        entries << QString::asprintf("%02d", int(filters[std::size_t(mode)]));
    Preferences prefs;
    prefs.setStringList(QString::fromLatin1(preferenceKey), entries);
    if (debug)
        debugLog(QStringLiteral("saveIcomFilterWidths:icom_filter_widths: %1 [%2]").arg(entries.size()).arg(joined(entries)));
}

} // namespace IcomFilterWidths
