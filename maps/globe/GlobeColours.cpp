/*
 * Builds the attribute sets that carry the globe's colours and picks one by a spot's age or a
 * path's bearing. Both colourSet overloads end in a newly allocated set, so a recolouring swaps
 * pointers and leaves sets already handed out as they were. The pickers read the members at each
 * call, so they return the new colours once setTrackColors has run.
 */
#include "maps/globe/GlobeColours.h"

namespace {
SceneAttributeSetPtr colourSet(float red, float green, float blue)
{
    auto set = std::make_shared<SceneAttributeSet>();
    set->diffuseColour = QVector3D(red, green, blue);
    return set;
}

SceneAttributeSetPtr colourSet(const QColor &colour)
{
    // Converted once, so a colour held as HSV also yields its RGB channels; alpha is dropped.
    const QColor rgb = colour.toRgb();
    return colourSet(float(rgb.redF()), float(rgb.greenF()), float(rgb.blueF()));
}
} // namespace

GlobeColours::GlobeColours()
    : attributeSetRed(colourSet(1.0f, 0.0f, 0.0f))
    , attributeSetGreen(colourSet(0.1f, 1.0f, 0.1f))
    , attributeSetDarkGreen(colourSet(0.0f, 0.5f, 0.0f))
    , attributeSetBlue(colourSet(0.0f, 0.0f, 1.0f))
    , attributeSetLogSpot(colourSet(0.0f, 0.0f, 1.0f))
    , attributeSetDarkBlue(colourSet(0.0f, 0.0f, 0.5f))
    , attributeSetYellow(colourSet(0.9f, 0.7f, 0.2f))
    , attributeSetOrange(colourSet(1.0f, 0.5f, 0.2f))
    , attributeSetGrey(colourSet(0.25f, 0.25f, 0.4f))
    , attributeSetGreyLine(colourSet(0.35f, 0.25f, 0.4f))
    , attributeSetCorridor(colourSet(0.2f, 0.1f, 0.25f))
    , attributeSetPurple(colourSet(0.6f, 0.1f, 0.5f))
    , attributeSetSatColour(colourSet(1.0f, 1.0f, 0.0f))
    , attributeSetEclipsedSatColour(colourSet(0.4f, 0.4f, 0.4f))
    , attributeSetSquintColour(colourSet(0.6f, 0.1f, 0.0f))
    , attributeSetBrown(colourSet(0.5f, 0.25f, 0.1f))
    , attributeSetPropagationGrey(colourSet(0.21f, 0.21f, 0.35f))
{
    // Built by hand because colourSet fills only the diffuse colour.
    auto transparency = std::make_shared<SceneAttributeSet>();
    transparency->transparencyColour = QVector3D(0.9f, 0.9f, 0.9f);
    attributeSetSquTransparency = transparency;
}

void GlobeColours::setTrackColors(const QColor &age1, const QColor &age5, const QColor &age30, const QColor &log)
{
    // forStationBearing shares this member, so age1 also recolours the station path up to 180
    // degrees.
    attributeSetPurple = colourSet(age1);
    attributeSetRed = colourSet(age5);
    attributeSetYellow = colourSet(age30);
    attributeSetLogSpot = colourSet(log);
}

SceneAttributeSetPtr GlobeColours::forAge(int age) const
{
    switch (age) {
    case ageFresh:
        return attributeSetRed;
    case ageRecent:
        return attributeSetYellow;
    case ageOld:
        return attributeSetPropagationGrey;
    default:
        // ageSlotZero ends here too, so callers must expect null.
        return nullptr;
    }
}

SceneAttributeSetPtr GlobeColours::forStationBearing(double degrees) const
{
    return degrees <= 180.0 ? attributeSetPurple : attributeSetBlue;
}
