#pragma once

#include "core/Setting.h"

// The web map's preferences: the page's controls and the map service's two
// endpoints. Its keys are secrets, kept in the keychain (WebMapKeys).
class WebMapSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    Setting<double> zoomLevel{*this, "web_map_zoom_level", 4.0};
    Setting<int> style{*this, "web_map_style", 0};
    Setting<bool> showMarker{*this, "web_map_show_marker", true};
    Setting<bool> staticMaps{*this, "web_map_static_maps", true};
    Setting<int> gotoUrlPopup{*this, "goto_url_popup", 0};

    Setting<QString> embedEndpoint{*this, "web_map_embed_endpoint", QStringLiteral("https://www.google.com/maps/embed/v1/")};
    Setting<QString> staticEndpoint{*this, "web_map_static_endpoint",
                                    QStringLiteral("https://maps.googleapis.com/maps/api/staticmap")};
};
