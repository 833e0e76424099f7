/*
 * Ties the globe panel's life to the maps controller's pointer to its view. The constructor makes
 * the panel and hands over the view, addToMainWindow places it, and the destructor withdraws the
 * view before deleting the panel.
 */
#include "app/AppGlobe.h"

#include "app/AppController.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "maps/MapsController.h"
#include "maps/globe/Globe3DPanel.h"
#include "maps/globe/GlobeSettings.h"
#include "maps/globe/Quesa3DView.h"

#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

AppGlobe::AppGlobe(AppController &app, MapViewHost &mapHost, MapsController &maps)
    : m_app(app)
    , m_maps(maps)
    , m_settings(std::make_unique<GlobeSettings>())
{
    // Leaves m_panel null, which addToMainWindow tests before it uses the panel.
    if (!Quesa3DView::openGLAvailable())
        return;
    m_panel = new Globe3DPanel(mapHost, *this, *m_settings, maps.settings());
    m_maps.setGlobe(&m_panel->view());
}

AppGlobe::~AppGlobe()
{
    // The globe calls both hosts: it goes first, wherever it was placed.
    m_maps.setGlobe(nullptr);
    // The page's layout makes the panel a child of the page, which may delete it first; the
    // QPointer is then null and deleting null does nothing.
    delete m_panel.data();
}

void AppGlobe::addToMainWindow(MainTabs &tabs, MainWindow &window)
{
    QWidget *page = tabs.TwoDThreeDTabView()->widget(MainTabs::ThreeDMap);
    if (page) {
        // An existing layout is kept, since a widget can hold only one.
        if (!page->layout()) {
            auto *layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        if (m_panel) {
            page->layout()->addWidget(m_panel);
        } else {
            auto *absent = new QLabel(QStringLiteral("The 3D globe needs OpenGL, which this display does not offer."));
            absent->setObjectName(QStringLiteral("globeUnavailableLabel"));
            absent->setAlignment(Qt::AlignCenter);
            page->layout()->addWidget(absent);
        }
    }
    if (QMenu *menu = window.mapMenu(); menu && m_panel)
        menu->addAction(m_panel->view().snapshot3DAction());
}

double AppGlobe::map3DWindowBackingScaleFactor() const
{
    return m_app.map3DWindowBackingScaleFactor();
}
