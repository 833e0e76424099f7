#pragma once

#include "maps/globe/GlobeHost.h"

#include <QPointer>
#include <memory>

class AppController;
class Globe3DPanel;
class GlobeSettings;
class MainTabs;
class MainWindow;
class MapViewHost;
class MapsController;

// The delegate's side of the 3D globe: makes its page with the globe's
// preferences, places it on the map page's 3D sub-tab and its snapshot item
// in the Map menu, hands the globe to the maps controller, and answers what
// the globe asks beyond the 2D map's host. Without OpenGL on the display
// there is no globe: the sub-tab says so and the maps answer for it as an
// absent part.
class AppGlobe : public GlobeHost
{
public:
    AppGlobe(AppController &app, MapViewHost &mapHost, MapsController &maps);
    ~AppGlobe() override;

    void addToMainWindow(MainTabs &tabs, MainWindow &window);

    double map3DWindowBackingScaleFactor() const override;

private:
    AppController &m_app;
    MapsController &m_maps;
    std::unique_ptr<GlobeSettings> m_settings;
    QPointer<Globe3DPanel> m_panel;
};
