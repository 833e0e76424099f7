#pragma once

#include "maps/globe/SceneTypes.h"

#include <QColor>

// The globe's attribute sets, one diffuse colour each, as set at waking.
// Four follow the operator's spot colours (setTrackColors); the rest keep
// their colour. Spots of age 9 (the shown spot's slot) have none: they
// take the scene's default colour.
class GlobeColours
{
public:
    // A spot slot's age code: 9 slot 0, 6 up to 5 min, 7 up to 30, 8 older.
    static constexpr int ageSlotZero = 9;
    static constexpr int ageFresh = 6;
    static constexpr int ageRecent = 7;
    static constexpr int ageOld = 8;

    GlobeColours();

    void setTrackColors(const QColor &age1, const QColor &age5, const QColor &age30, const QColor &log);
    // The set a spot of that age and its path are drawn in; none for 9.
    SceneAttributeSetPtr forAge(int age) const;
    // The station path: purple up to a bearing of 180 degrees, blue beyond.
    SceneAttributeSetPtr forStationBearing(double degrees) const;

    SceneAttributeSetPtr attributeSetRed;
    SceneAttributeSetPtr attributeSetGreen;
    SceneAttributeSetPtr attributeSetDarkGreen;
    SceneAttributeSetPtr attributeSetBlue;
    SceneAttributeSetPtr attributeSetLogSpot;
    SceneAttributeSetPtr attributeSetDarkBlue;
    SceneAttributeSetPtr attributeSetYellow;
    SceneAttributeSetPtr attributeSetOrange;
    SceneAttributeSetPtr attributeSetGrey;
    SceneAttributeSetPtr attributeSetGreyLine;
    SceneAttributeSetPtr attributeSetCorridor;
    SceneAttributeSetPtr attributeSetPurple;
    SceneAttributeSetPtr attributeSetSatColour;
    SceneAttributeSetPtr attributeSetEclipsedSatColour;
    SceneAttributeSetPtr attributeSetSquintColour;
    SceneAttributeSetPtr attributeSetSquTransparency;
    SceneAttributeSetPtr attributeSetBrown;
    SceneAttributeSetPtr attributeSetPropagationGrey;
};
