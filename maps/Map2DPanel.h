#pragma once

#include <QPointer>
#include <QWidget>

class MapSettings;
class MapViewController;
class MapViewHost;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The 2D sub-tab of the map page: the map in its scroll view above a row of
// switches (follow, log, spots, labels, skimmers, sun, grid squares, country
// names), the two number fields, the resolution and propagation pop-ups,
// and the status, spot-total and propagation-distance fields.
//
// The switches, fields and pop-ups show the map's preferences and save what
// the operator changes; the view draws from the preferences and follows
// their changes, so it never reads a control.
class Map2DPanel : public QWidget
{
    Q_OBJECT

public:
    // The controls bound to the map's preferences.
    struct Controls
    {
        QPointer<QCheckBox> followSpotsCheckBox;
        QPointer<QCheckBox> showSpotsCheckBox;
        QPointer<QCheckBox> showSpotLabelsCheckBox;
        QPointer<QCheckBox> showSkimmersCheckBox;
        QPointer<QCheckBox> showLogCheckBox;
        QPointer<QCheckBox> showLogLabelsCheckBox;
        QPointer<QCheckBox> showSunCheckBox;
        QPointer<QCheckBox> gridSquareCheckBox;
        QPointer<QCheckBox> countryNameCheckBox;
        QPointer<QLineEdit> numberOfSpotsTextField;
        QPointer<QLineEdit> numberOfLogSpotsTextField;
        QPointer<QComboBox> mapResolution;
        QPointer<QComboBox> showPropagationPopup;
    };

    Map2DPanel(MapViewHost &host, MapSettings &settings, QWidget *parent = nullptr);
    ~Map2DPanel() override;

    MapViewController &view() const { return *m_view; }
    const Controls &controls() const { return m_controls; }

    // A switch of the traffic or a number field changed: the number fields
    // are held to 0...16384 with a beep each, then every switch of the
    // traffic and both numbers are saved together.
    void showLogPrefsChanged();

private:
    void bindControls();
    void followSettings();
    void gridSquareCheckBoxChanged();
    void countryNameCheckBoxChanged();
    void showPropgationChanged();
    void mapResolutionChanged();

    MapViewHost &m_host;
    MapSettings &m_settings;
    Controls m_controls;
    MapViewController *m_view = nullptr;
};
