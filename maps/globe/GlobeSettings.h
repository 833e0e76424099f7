#pragma once

#include "core/Setting.h"

#include <QStringList>

// The globe's preferences, one per control of the 3D sub-tab, and the spin
// kept across runs. The follow-spots switch is the 2D map's (MapSettings),
// which the globe's box writes too.
class GlobeSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    // The resolution pop-up's titles by index: the texture widths.
    static const QStringList &resolutionTitles();
    // The font-scaling pop-up: "Default" (the screen's own factor), then
    // scale numbers.
    static const QStringList &fontScalingTitles();

    // The stored resolution when it names an item of the pop-up, else the
    // pop-up's current selection.
    int resolutionSelection(int current) const;

    Setting<int> resolution{*this, "map_3D_resolution", 0};
    Setting<double> cameraDistance{*this, "qcameraDistance", 2.2};
    Setting<double> ambientLight{*this, "ambient_light", 0.1};
    Setting<double> fontSize{*this, "font_size_3dmap", 10.0};
    Setting<QString> fontScaling{*this, "font_scaling", QStringLiteral("Default")};
    Setting<bool> wantMipMaps{*this, "want_mip_maps", false};
    Setting<bool> countryBoundaries{*this, "country_boundaries", false};
    Setting<double> mouseDeltaX{*this, "mouseDelta_x", 0.0};
    Setting<double> mouseDeltaY{*this, "mouseDelta_y", 0.0};
};
