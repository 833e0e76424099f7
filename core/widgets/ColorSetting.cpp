/*
 * Passes colours through ColorArchive on their way to and from the stored bytes, decoding them
 * again at each read.
 */
#include "core/widgets/ColorSetting.h"

#include "core/widgets/ColorArchive.h"

std::optional<QColor> ColorSetting::value() const
{
    if (!m_archive.isStored())
        return std::nullopt;
    return ColorArchive::decode(m_archive.value());
}

void ColorSetting::set(const QColor &color)
{
    m_archive.set(ColorArchive::encode(color));
}
