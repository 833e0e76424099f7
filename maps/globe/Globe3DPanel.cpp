/*
 * Builds the globe view with its row of controls and carries values between the stored settings,
 * the widgets and the view. Settings flow into the widgets once, during construction; after that,
 * changes flow from the widgets to the view through signals. The camera distance has two sliders,
 * and the one in the row is the master that reports to the view. Fractions are held in the sliders
 * as hundredths, multiplied by sliderScale on the way in and divided by it on the way out.
 */
#include "maps/globe/Globe3DPanel.h"

#include "maps/MapSettings.h"
#include "maps/globe/GlobeSettings.h"
#include "maps/globe/Quesa3DView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <cmath>

namespace {

QSlider *newSlider(const QString &name, int minimum, int maximum)
{
    // Made without a parent: the row's sliders get one when the row joins the panel's layout, and
    // the menu's slider passes to its widget action.
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name);
    slider->setRange(minimum, maximum);
    slider->setMaximumWidth(120);
    return slider;
}

} // namespace

// The order of the steps matters. The view must exist before the menu and the signals are attached
// to it, and the row's sliders before the menu copies their range. The preferences are shown
// before anything is connected, so filling in the widgets does not send the stored values back to
// the view as if the operator had changed them.
Globe3DPanel::Globe3DPanel(MapViewHost &host, GlobeHost &globeHost, GlobeSettings &settings, MapSettings &mapSettings,
                           QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_mapSettings(mapSettings)
{
    setObjectName(QStringLiteral("globe3DPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new Quesa3DView(host, globeHost, settings, mapSettings, this);
    // The stretch of 1 gives spare height to the globe; the row added later has none and keeps its
    // natural height.
    layout->addWidget(m_view, 1);
    buildControls();
    buildContextMenu();
    showPreferences();
    connectControls();
    m_view->setControls({m_controls.spotTotalTextField, m_controls.propagationDistanceTextField, this});
}

Globe3DPanel::~Globe3DPanel() = default;

void Globe3DPanel::buildControls()
{
    auto *row = new QHBoxLayout;
    m_controls.followSpotsButton = new QCheckBox(QStringLiteral("Follow Spots"));
    m_controls.followSpotsButton->setObjectName(QStringLiteral("followSpotsButton"));
    m_controls.mapResolution = new QComboBox;
    m_controls.mapResolution->setObjectName(QStringLiteral("mapResolution"));
    m_controls.mapResolution->addItems(GlobeSettings::resolutionTitles());
    m_controls.fontScaling = new QComboBox;
    m_controls.fontScaling->setObjectName(QStringLiteral("fontScaling"));
    m_controls.fontScaling->addItems(GlobeSettings::fontScalingTitles());
    // In hundredths, so the camera distance runs from 1.10 to 10.00.
    m_controls.zSlider = newSlider(QStringLiteral("zSlider"), 110, 1000);
    m_controls.wantMipMapsCheckBox = new QCheckBox(QStringLiteral("Mip Maps"));
    m_controls.wantMipMapsCheckBox->setObjectName(QStringLiteral("wantMipMapsCheckBox"));
    m_controls.countryBoundariesCheckBox = new QCheckBox(QStringLiteral("Boundaries"));
    m_controls.countryBoundariesCheckBox->setObjectName(QStringLiteral("countryBoundariesCheckBox"));
    // Also in hundredths: 0.00 to 1.00.
    m_controls.ambientSlider = newSlider(QStringLiteral("ambientSlider"), 0, 100);
    // Not scaled: a step is one whole unit of font size, and prefsChanged passes the value on
    // undivided.
    m_controls.fontSizeSlider = newSlider(QStringLiteral("fontSizeSlider"), 6, 24);
    m_controls.spotTotalTextField = new QLabel;
    m_controls.spotTotalTextField->setObjectName(QStringLiteral("spotTotalTextField"));
    m_controls.propagationDistanceTextField = new QLabel;
    m_controls.propagationDistanceTextField->setObjectName(QStringLiteral("propagationDistanceTextField"));
    row->addWidget(m_controls.followSpotsButton);
    row->addWidget(new QLabel(QStringLiteral("Texture:")));
    row->addWidget(m_controls.mapResolution);
    row->addWidget(m_controls.wantMipMapsCheckBox);
    row->addWidget(m_controls.countryBoundariesCheckBox);
    row->addWidget(new QLabel(QStringLiteral("Zoom:")));
    row->addWidget(m_controls.zSlider);
    row->addWidget(new QLabel(QStringLiteral("Night:")));
    row->addWidget(m_controls.ambientSlider);
    row->addWidget(new QLabel(QStringLiteral("Font:")));
    row->addWidget(m_controls.fontSizeSlider);
    row->addWidget(m_controls.fontScaling);
    row->addStretch(1);
    row->addWidget(m_controls.propagationDistanceTextField);
    row->addWidget(m_controls.spotTotalTextField);
    // The cast relies on the constructor having installed a QVBoxLayout; change the two together.
    // Adding the row here also makes the panel the parent of the widgets in it.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

void Globe3DPanel::buildContextMenu()
{
    m_controls.map3DContextMenu = new QMenu(this);
    m_controls.map3DContextMenu->setObjectName(QStringLiteral("map3DContextMenu"));
    // The range is copied from the row's slider so that a value handed from one to the other is
    // never clamped.
    m_controls.menuZSlider = newSlider(QStringLiteral("menuZSlider"), m_controls.zSlider->minimum(),
                                       m_controls.zSlider->maximum());
    auto *zoomItem = new QWidgetAction(m_controls.map3DContextMenu);
    zoomItem->setObjectName(QStringLiteral("map3DContextZoomItem"));
    zoomItem->setDefaultWidget(m_controls.menuZSlider);
    m_controls.map3DContextMenu->addAction(zoomItem);
    // With this policy the view emits customContextMenuRequested instead of handling the event
    // itself, and the menu opens from the lambda below.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in the view's coordinates, whereas popup wants screen coordinates.
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &point) { m_controls.map3DContextMenu->popup(m_view->mapToGlobal(point)); });
}

// A stored resolution outside the pop-up leaves it as it was; a stored
// font scaling that is no item selects "Default".
void Globe3DPanel::showPreferences()
{
    m_controls.followSpotsButton->setChecked(m_mapSettings.followSpots.value());
    m_controls.mapResolution->setCurrentIndex(m_view->selectedResolution());
    const int scaling = m_controls.fontScaling->findText(m_settings.fontScaling.value());
    m_controls.fontScaling->setCurrentIndex(std::max(0, scaling));
    // Rounded, not truncated: 1.15 times 100 comes out just under 115 in a double, and a plain
    // cast would show 114. A stored distance outside the slider's range is shown at the nearest
    // end, so 12.5 stands at 1000.
    m_controls.zSlider->setValue(int(std::lround(m_settings.cameraDistance.value() * sliderScale)));
    // Taken from the row's slider and not from the setting, so both show the value after any
    // clamping.
    m_controls.menuZSlider->setValue(m_controls.zSlider->value());
    m_controls.wantMipMapsCheckBox->setChecked(m_settings.wantMipMaps.value());
    m_controls.countryBoundariesCheckBox->setChecked(m_settings.countryBoundaries.value());
    m_controls.ambientSlider->setValue(int(std::lround(m_settings.ambientLight.value() * sliderScale)));
    // A fractional size is shown as the nearest whole one, and prefsChanged later reads that whole
    // number from the slider.
    m_controls.fontSizeSlider->setValue(int(std::lround(m_settings.fontSize.value())));
}

void Globe3DPanel::connectControls()
{
    // These four controls report straight to the view, each with its own new value, and do not
    // pass through prefsChanged.
    connect(m_controls.mapResolution, &QComboBox::currentIndexChanged, m_view, &Quesa3DView::mapChanged);
    connect(m_controls.fontScaling, &QComboBox::currentTextChanged, m_view, &Quesa3DView::font3DChanged);
    connect(m_controls.wantMipMapsCheckBox, &QCheckBox::toggled, m_view, &Quesa3DView::wantMipMapsCheckBoxChanged);
    connect(m_controls.countryBoundariesCheckBox, &QCheckBox::toggled, m_view,
            &Quesa3DView::countryBoundariesCheckBoxChanged);
    // The two distance sliders show one value: the menu's moves the page's,
    // which moves the camera.
    connect(m_controls.zSlider, &QSlider::valueChanged, this, [this](int value) {
        // Keeps the menu's slider from signalling back while it follows the row's slider.
        const QSignalBlocker quiet(m_controls.menuZSlider);
        m_controls.menuZSlider->setValue(value);
        m_view->menuCameraDistanceSliderChanged(double(value) / sliderScale);
    });
    // The menu's slider has no link of its own to the view. Dragged to 250, it sets the row's
    // slider to 250, whose handler above then gives the view 2.5.
    connect(m_controls.menuZSlider, &QSlider::valueChanged, m_controls.zSlider, &QSlider::setValue);
    // The signals carry a value that prefsChanged does not take; Qt drops the extra argument, and
    // the slot reads the widgets itself.
    for (QSlider *slider : {m_controls.ambientSlider.data(), m_controls.fontSizeSlider.data()})
        connect(slider, &QSlider::valueChanged, this, &Globe3DPanel::prefsChanged);
    connect(m_controls.followSpotsButton, &QCheckBox::toggled, this, &Globe3DPanel::prefsChanged);
}

// Hands over all four values whichever control moved, so the view also receives the present camera
// distance when only the font size or the night light changed. The values come from the widgets,
// not the settings, and so carry the sliders' rounding and limits.
void Globe3DPanel::prefsChanged()
{
    m_view->prefsChanged(m_controls.followSpotsButton->isChecked(), double(m_controls.zSlider->value()) / sliderScale,
                         double(m_controls.ambientSlider->value()) / sliderScale,
                         double(m_controls.fontSizeSlider->value()));
}
