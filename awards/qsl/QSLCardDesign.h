#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

// Everything one card shows: the switches and colours of the settings, the
// station and the contact's texts. Filled by QSLController at each drawing.
struct QSLCardDesign
{
    bool includeCall = true;
    bool includeGrid = true;
    bool callAtBottom = false;
    bool darkText = false;
    bool darkCall = false;
    QColor boxColor = Qt::white;
    QString fontFamily = QStringLiteral("Helvetica");

    QString stationCall;
    QString stationGrid;
    // Street, city, state, country and ZIP joined with ", ".
    QString address;
    QString remarks;

    QString call;
    QString timeOn;
    QString megahertz;
    QString rst;
    QString mode;
};

// The application's font service: family, trait mask, weight on the 0 to 15
// scale, size in points; the system font of that size when there is no such
// font.
using QSLFontService = std::function<QFont(const QString &family, quint32 traits, int weight, double size)>;

namespace QSLFontTraits {
inline constexpr quint32 bold = 0x00000002;
inline constexpr quint32 condensed = 0x00000040;
} // namespace QSLFontTraits
