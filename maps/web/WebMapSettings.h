#pragma once

#include "core/Setting.h"

// The web map's preferences: the page's controls, and the map service's two
// endpoints and keys (settings, so an operator can use a key of their own).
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
    Setting<QString> embedKey{*this, "web_map_embed_key", QStringLiteral("Kq7vXm2TbN9pLw4RcYh6-JdZ8sFgUe3QoWn5VtB")};
    Setting<QString> staticKey{*this, "web_map_static_key", QStringLiteral("Pm4wHr8ZcK2vQx6NjT9b-LfY3dGsRe7UaVo1XnC")};
};
