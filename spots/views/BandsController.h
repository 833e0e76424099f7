#pragma once

#include "spots/views/BandMapBands.h"
#include "spots/views/BandMapHost.h"
#include "spots/views/BandMapLabelLayout.h"
#include "spots/views/BandMapPainter.h"
#include "spots/views/BandsControl.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class BandMapSettings;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

// The band map: the bands side by side as columns, each spot's call beside
// its band at its frequency, the radio's frequency as a red line, a lamp per
// band. Pointing at a call shows its spot, clicking it looks it up and tunes
// to it, the sliders tune across a band and a lamp scans its band.
// Everything runs on the main thread; labels are laid out from a snapshot
// taken without waiting into the band map's own table.
class BandsController : public QWidget, public BandsControl
{
    Q_OBJECT

public:
    BandsController(BandMapHost &host, BandMapSettings &settings, QWidget *parent = nullptr);
    ~BandsController() override;

    // ---- BandsControl ----
    void startBandsController() override;
    void handleDetachedBands(bool detached) override;
    bool detachedBandsActive() const override;
    void calculateAllBandsWorkedMaps(const QString &caller) override;
    void setNeedsDisplay() override;
    void makeBandsFirstResponder() override;
    void darkWindowsChanged(bool dark) override;
    void showBandSpot(const std::shared_ptr<DXSpotObject> &spot) override;
    bool showSkimmers() const override { return m_showSkimmers; }

    // ---- State the interaction and the tests look at ----
    bool setupComplete() const { return m_setupComplete; }
    bool bandIsDisplayed(const QString &band) const;
    bool bandIsDisplayedNumeric(int bandNumber) const;
    QSlider *sliderForString(const QString &band) const;
    QSlider *sliderForNum(int bandNumber) const;
    QSlider *slider(int band) const { return m_sliders[band]; }
    QToolButton *lampButton(int band) const { return m_lamps[band]; }
    QCheckBox *includeButton(int band) const { return m_includeBoxes[band]; }
    QCheckBox *displayUnfilteredSpotsButton() const { return m_displayUnfilteredSpots; }
    QCheckBox *showSkimmersButton() const { return m_showSkimmersButton; }
    QCheckBox *bandLightsByCallButton() const { return m_bandLightsByCallButton; }
    QLabel *bandsStatusTextField() const { return m_bandsStatusTextField; }
    QLabel *totalsTextField() const { return m_totalsTextField; }
    QLineEdit *topTextField(int band) const { return m_topFields[band]; }
    QLineEdit *bottomTextField(int band) const { return m_bottomFields[band]; }
    int numVisibleBands() const { return m_numVisibleBands; }
    double distanceBetweenSliders() const { return m_distanceBetweenSliders; }
    double labelYclearance() const;
    const QList<BandMapLabel> &labels() const { return m_labels; }
    std::shared_ptr<DXSpotObject> currentSpot() const { return m_currentSpot; }
    double vfoFrequency() const { return m_vfoFrequency; }
    bool polling() const { return m_polling; }
    bool bandScanning() const { return m_bandScanning; }
    QString scanningBand() const { return m_scanningBand; }
    quint32 lampMap() const { return m_lampMap; }
    // A point of the band map's own coordinates (growing upward) in the
    // widget's, and back.
    QPoint widgetPoint(QPointF viewPoint) const;
    QPointF viewPoint(QPointF widgetPoint) const;

    // ---- Interaction (also the controls' actions) ----
    void sliderHasChanged(int band, Qt::KeyboardModifiers modifiers);
    void sliderDoneMoving(int band);
    void bandScanButtonPushed(int tag);
    void bandScanTimer();
    int findHitSpot(QPointF viewPoint) const;
    void displaySpotText(const DXSpotObject &spot);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    enum class Lamp { grey, green, red };

    void createControls();
    void createOptionsBar();
    void setUpGradient(bool dark);
    void loadBandSliders();
    static bool planHasEdges(double upper, double lower);
    void noteShownBandsWithoutEdges();
    void adjustVisibleBands();
    void layOutRows();
    void readBandVisibilityPrefs();
    void setVisibleBandPrefs();
    void includeBandButtonPushed();
    void byCallButtonPushed();
    int countVisibleSliders() const;
    BandMapColumns columns() const;
    void takeSnapshot();
    void drawBands(QPainter &painter);
    void showBandsWorked(quint32 map);
    void showLamp(int band, Lamp lamp);
    void stopPolling();
    void startPolling();
    void emptyReadingsOffBand(double megahertz);
    QString setMainStatus(const QString &text);

    BandMapHost &m_host;
    BandMapSettings &m_settings;
    BandMapTextStyles m_styles;
    BandMapLabelGeometry m_labelGeometry{m_styles.labelFont, m_styles.smallFont};
    QColor m_startingColor, m_endingColor;

    std::array<QSlider *, BandMapBands::count> m_sliders{};
    std::array<QLineEdit *, BandMapBands::count> m_topFields{}, m_bottomFields{};
    std::array<QToolButton *, BandMapBands::count> m_lamps{};
    std::array<QCheckBox *, BandMapBands::count> m_includeBoxes{};
    QWidget *m_optionsBar = nullptr;
    QCheckBox *m_displayUnfilteredSpots = nullptr;
    QCheckBox *m_showSkimmersButton = nullptr;
    QCheckBox *m_bandLightsByCallButton = nullptr;
    QLabel *m_totalsTextField = nullptr;
    QLabel *m_bandsStatusTextField = nullptr;

    bool m_setupComplete = false;
    bool m_bandSlidersLoaded = false;
    int m_numVisibleBands = 0;
    double m_distanceBetweenSliders = 10.0;
    SpotsArray m_snapshot;
    QList<BandMapLabel> m_labels;
    std::shared_ptr<DXSpotObject> m_currentSpot;
    bool m_showSkimmers = true;
    quint32 m_lampMap = 0;

    double m_vfoFrequency = 0.0;
    double m_lastVFOFrequency = 0.0;
    bool m_polling = true;
    bool m_mouseIsOverSliders = false;
    // Slider moves whose end is still to come, by band.
    std::array<bool, BandMapBands::count> m_sliderMovePending{};

    bool m_bandScanning = false;
    std::function<void()> m_cancelScanTimer;
    QString m_scanningBand;
    int m_scanningButtonTag = 0;
    double m_currentScanMHz = 0.0, m_scanStartMHz = 0.0, m_scanEndMHz = 0.0;
    double m_lowerScanBoundaryMHz = 0.0, m_upperScanBoundaryMHz = 0.0;
};
