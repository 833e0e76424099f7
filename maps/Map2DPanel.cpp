#include "maps/Map2DPanel.h"

#include "maps/MapViewController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QCheckBox *checkBox(QWidget *parent, const char *name, const char *title)
{
    auto *box = new QCheckBox(QString::fromLatin1(title), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLineEdit *numberField(QWidget *parent, const char *name, const char *tip)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setToolTip(QString::fromLatin1(tip));
    field->setMaximumWidth(60);
    // Signs and out-of-range values are let through and held by the view.
    field->setValidator(new QIntValidator(-999999, 999999, field));
    return field;
}

QLabel *textField(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

Map2DPanel::Map2DPanel(MapViewHost &host, MapSettings &settings, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("map2DPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("mapScrollerView"));
    scroller->setWidgetResizable(false);
    scroller->setAlignment(Qt::AlignCenter);
    m_view = new MapViewController(host, settings);
    scroller->setWidget(m_view);
    layout->addWidget(scroller, 1);

    MapViewController::Controls c;
    c.mapScrollerView = scroller;
    c.scrollerHome = this;

    auto *switches = new QHBoxLayout;
    c.followSpotsCheckBox = checkBox(this, "followSpotsCheckBox", "Follow");
    c.showSpotsCheckBox = checkBox(this, "showSpotsCheckBox", "Spots");
    c.showSpotLabelsCheckBox = checkBox(this, "showSpotLabelsCheckBox", "Spot Labels");
    c.showSkimmersCheckBox = checkBox(this, "showSkimmersCheckBox", "Skimmers");
    c.showLogCheckBox = checkBox(this, "showLogCheckBox", "Log");
    c.showLogLabelsCheckBox = checkBox(this, "showLogLabelsCheckBox", "Log Labels");
    c.showSunCheckBox = checkBox(this, "showSunCheckBox", "Sun");
    c.gridSquareCheckBox = checkBox(this, "gridSquareCheckBox", "Grid Squares");
    c.countryNameCheckBox = checkBox(this, "countryNameCheckBox", "Countries");
    for (QCheckBox *box : {c.followSpotsCheckBox.data(), c.showSpotsCheckBox.data(), c.showSpotLabelsCheckBox.data(),
                           c.showSkimmersCheckBox.data(), c.showLogCheckBox.data(), c.showLogLabelsCheckBox.data(),
                           c.showSunCheckBox.data(), c.gridSquareCheckBox.data(), c.countryNameCheckBox.data()})
        switches->addWidget(box);
    switches->addStretch(1);
    layout->addLayout(switches);

    auto *fields = new QHBoxLayout;
    c.numberOfSpotsTextField = numberField(this, "numberOfSpotsTextField", "Spots shown (0 to 16384)");
    c.numberOfLogSpotsTextField = numberField(this, "numberOfLogSpotsTextField", "Contacts shown (0 to 16384)");
    c.mapResolution = new QComboBox(this);
    c.mapResolution->setObjectName(QStringLiteral("mapResolution"));
    c.mapResolution->addItems({QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096"),
                               QStringLiteral("8192")});
    c.showPropagationPopup = new QComboBox(this);
    c.showPropagationPopup->setObjectName(QStringLiteral("showPropagationPopup"));
    c.showPropagationPopup->addItems({QStringLiteral("Propagation Off"), QStringLiteral("All Bands"),
                                      QStringLiteral("Current Band"), QStringLiteral("160M"), QStringLiteral("80M"),
                                      QStringLiteral("60M"), QStringLiteral("40M"), QStringLiteral("30M"),
                                      QStringLiteral("20M"), QStringLiteral("17M"), QStringLiteral("15M"),
                                      QStringLiteral("12M"), QStringLiteral("10M"), QStringLiteral("6M")});
    c.spotTotalTextField = textField(this, "spotTotalTextField");
    c.propagationDistanceTextField = textField(this, "propagationDistanceTextField");
    c.mapStatusTextField = textField(this, "mapStatusTextField");
    c.mapStatusTextField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    fields->addWidget(new QLabel(QStringLiteral("Spots:"), this));
    fields->addWidget(c.numberOfSpotsTextField);
    fields->addWidget(new QLabel(QStringLiteral("Log:"), this));
    fields->addWidget(c.numberOfLogSpotsTextField);
    fields->addWidget(c.mapResolution);
    fields->addWidget(c.showPropagationPopup);
    fields->addWidget(c.spotTotalTextField);
    fields->addWidget(c.propagationDistanceTextField);
    fields->addWidget(c.mapStatusTextField, 1);
    layout->addLayout(fields);

    m_view->setControls(c);
}

Map2DPanel::~Map2DPanel() = default;
