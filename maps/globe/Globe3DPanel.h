#pragma once

#include <QPointer>
#include <QWidget>

class GlobeHost;
class GlobeSettings;
class MapSettings;
class MapViewHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QSlider;
class Quesa3DView;

// The 3D sub-tab of the map page: the globe above a row of its controls
// (follow spots, texture resolution, font scaling, camera distance, mip
// maps, country boundaries, night light, font size) and the spot-total and
// propagation-distance read-outs; the globe's context menu holds a second
// distance slider. The controls show the preferences and
// hand what the operator changes to the view, which saves it.
class Globe3DPanel : public QWidget
{
    Q_OBJECT

public:
    struct Controls
    {
        QPointer<QCheckBox> followSpotsButton;
        QPointer<QComboBox> mapResolution;
        QPointer<QComboBox> fontScaling;
        QPointer<QSlider> zSlider;
        QPointer<QMenu> map3DContextMenu;   // the globe's context menu: its zoom item holds menuZSlider
        QPointer<QSlider> menuZSlider;
        QPointer<QCheckBox> wantMipMapsCheckBox;
        QPointer<QCheckBox> countryBoundariesCheckBox;
        QPointer<QSlider> ambientSlider;
        QPointer<QSlider> fontSizeSlider;
        QPointer<QLabel> spotTotalTextField;
        QPointer<QLabel> propagationDistanceTextField;
    };

    // Slider steps: the distance and the night light in hundredths.
    static constexpr int sliderScale = 100;

    Globe3DPanel(MapViewHost &host, GlobeHost &globeHost, GlobeSettings &settings, MapSettings &mapSettings,
                 QWidget *parent = nullptr);
    ~Globe3DPanel() override;

    Quesa3DView &view() const { return *m_view; }
    const Controls &controls() const { return m_controls; }

private:
    void buildControls();
    void buildContextMenu();
    void showPreferences();
    void connectControls();
    void prefsChanged();

    GlobeSettings &m_settings;
    MapSettings &m_mapSettings;
    Controls m_controls;
    Quesa3DView *m_view = nullptr;
};
