#pragma once

#include <QByteArray>
#include <QColor>
#include <optional>

// Colours as the preference store keeps them: keyed-archive bytes of one
// "Color" object (red, green, blue and alpha from 0 to 1). Decoding allows
// that class only.
class ColorArchive
{
public:
    static constexpr const char *className = "Color";

    static QByteArray encode(const QColor &color);
    // Nothing for bytes that are not an archived colour.
    static std::optional<QColor> decode(const QByteArray &bytes);
};
