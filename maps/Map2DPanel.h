#pragma once

#include <QWidget>

class MapSettings;
class MapViewController;
class MapViewHost;

// The 2D sub-tab of the map page: the map in its scroll view above a row of
// switches (follow, log, spots, labels, skimmers, sun, grid squares, country
// names), the two number fields, the resolution and propagation pop-ups,
// and the status, spot-total and propagation-distance fields.
class Map2DPanel : public QWidget
{
    Q_OBJECT

public:
    Map2DPanel(MapViewHost &host, MapSettings &settings, QWidget *parent = nullptr);
    ~Map2DPanel() override;

    MapViewController &view() const { return *m_view; }

private:
    MapViewController *m_view = nullptr;
};
