#include "app/AppGlobe.h"

#include "app/AppController.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "maps/MapsController.h"
#include "maps/globe/Globe3DPanel.h"
#include "maps/globe/GlobeSettings.h"
#include "maps/globe/Quesa3DView.h"

#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

AppGlobe::AppGlobe(AppController &app, MapViewHost &mapHost, MapsController &maps)
    : m_app(app)
    , m_maps(maps)
    , m_settings(std::make_unique<GlobeSettings>())
    , m_panel(new Globe3DPanel(mapHost, *this, *m_settings, maps.settings()))
{
    m_maps.setGlobe(&m_panel->view());
}

AppGlobe::~AppGlobe()
{
    // The globe calls both hosts: it goes first, wherever it was placed.
    m_maps.setGlobe(nullptr);
    delete m_panel.data();
}

void AppGlobe::addToMainWindow(MainTabs &tabs, MainWindow &window)
{
    QWidget *page = tabs.TwoDThreeDTabView()->widget(MainTabs::ThreeDMap);
    if (page && m_panel) {
        if (!page->layout()) {
            auto *layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        page->layout()->addWidget(m_panel);
    }
    if (QMenu *menu = window.mapMenu(); menu && m_panel)
        menu->addAction(m_panel->view().snapshot3DAction());
}

double AppGlobe::map3DWindowBackingScaleFactor() const
{
    return m_app.map3DWindowBackingScaleFactor();
}
