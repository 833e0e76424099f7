/*
 * Builds the 2D map page and keeps its controls and the stored preferences in step in both
 * directions. The constructor makes the view and the controls and hands the view its read-outs.
 * bindControls then fills each control from its setting and routes the operator's changes to the
 * slots, which write them to MapSettings; followSettings brings later changes of a setting back to
 * its control. The controls are therefore a mirror of the settings, and the shared slot
 * showLogPrefsChanged relies on that when it saves them as a group.
 */
#include "maps/Map2DPanel.h"

#include "maps/MapSettings.h"
#include "maps/MapViewController.h"
#include "maps/MapViewHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The box is a child of the panel from the start and is deleted with it; the layout it joins later
// only places it.
QCheckBox *checkBox(QWidget *parent, const char *name, const char *title)
{
    auto *box = new QCheckBox(QString::fromLatin1(title), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The panel owns the field and the field owns its validator, so neither needs deleting by hand.
QLineEdit *numberField(QWidget *parent, const char *name, const char *tip)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setToolTip(QString::fromLatin1(tip));
    field->setMaximumWidth(60);
    // Signs and out-of-range values are let through and held when editing ends.
    field->setValidator(new QIntValidator(-999999, 999999, field));
    return field;
}

QComboBox *popUp(QWidget *parent, const char *name, const QStringList &titles)
{
    auto *popup = new QComboBox(parent);
    popup->setObjectName(QString::fromLatin1(name));
    popup->addItems(titles);
    return popup;
}

QLabel *textField(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Holds the map's status line outside the panel's layouts. The line takes
// the room left in its row and cuts its text there. Under a busy node it
// describes a new spot several times a second; in a layout, each new text
// laid the whole window out again, and the tab view round the map repaints
// itself whole at each of those, the map and every control with it. Here a
// new text lays out only the line.
class StatusLineHolder : public QWidget
{
public:
    StatusLineHolder(QLabel *line, QWidget *parent)
        : QWidget(parent)
        , m_line(line)
    {
        // Ignored makes the layout disregard the width hint and give the holder whatever room is
        // left, so a long text can't widen the window.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->setParent(this);
        // The spot descriptions are set in 12 points.
        QFont described = line->font();
        described.setPointSize(12);
        // Settled once, as the taller of the line's present font and the 12-point one, so that
        // changing between the two needs no new row height.
        m_height = std::max(line->sizeHint().height(), QFontMetrics(described).height());
    }

    // Neither number depends on the text, so a new text never changes what the panel's layout is
    // told.
    QSize sizeHint() const override { return QSize(0, m_height); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The line is in no layout, so it has to be sized by hand whenever the holder is.
    void resizeEvent(QResizeEvent *) override { m_line->setGeometry(rect()); }

private:
    QLabel *m_line;
    int m_height = 0;
};

// Empty or unfinished text such as a lone minus sign counts as 0, which is what toInt returns when
// it fails.
int typedNumber(const QLineEdit *field)
{
    return field->text().trimmed().toInt();
}

} // namespace

Map2DPanel::Map2DPanel(MapViewHost &host, MapSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("map2DPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("mapScrollerView"));
    // The view keeps its own size instead of being stretched to the viewport; when it is smaller,
    // the alignment below centres it.
    scroller->setWidgetResizable(false);
    scroller->setAlignment(Qt::AlignCenter);
    m_view = new MapViewController(host, settings);
    // The view was made without a parent; setWidget makes the scroll area its owner, so m_view is
    // a plain pointer that must not be deleted here.
    scroller->setWidget(m_view);
    layout->addWidget(scroller, 1);

    // The widgets handed to the view, gathered apart from m_controls, which holds those bound to
    // preferences.
    MapViewController::Controls readOuts;
    readOuts.mapScrollerView = scroller;
    readOuts.scrollerHome = this;
    Controls &c = m_controls;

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
    // Takes up the spare width, so the boxes stay packed together at the left.
    switches->addStretch(1);
    layout->addLayout(switches);

    auto *fields = new QHBoxLayout;
    c.numberOfSpotsTextField = numberField(this, "numberOfSpotsTextField", "Spots shown (0 to 16384)");
    c.numberOfLogSpotsTextField = numberField(this, "numberOfLogSpotsTextField", "Contacts shown (0 to 16384)");
    c.mapResolution = popUp(this, "mapResolution", MapSettings::resolutionTitles());
    c.showPropagationPopup = popUp(this, "showPropagationPopup", MapSettings::propagationTitles());
    readOuts.spotTotalTextField = textField(this, "spotTotalTextField");
    readOuts.propagationDistanceTextField = textField(this, "propagationDistanceTextField");
    readOuts.mapStatusTextField = textField(this, "mapStatusTextField");
    fields->addWidget(new QLabel(QStringLiteral("Spots:"), this));
    fields->addWidget(c.numberOfSpotsTextField);
    fields->addWidget(new QLabel(QStringLiteral("Log:"), this));
    fields->addWidget(c.numberOfLogSpotsTextField);
    fields->addWidget(c.mapResolution);
    fields->addWidget(c.showPropagationPopup);
    fields->addWidget(readOuts.spotTotalTextField);
    fields->addWidget(readOuts.propagationDistanceTextField);
    // The holder is the one widget in this row with a stretch, so the spare width goes to it.
    fields->addWidget(new StatusLineHolder(readOuts.mapStatusTextField, this), 1);
    layout->addLayout(fields);

    // The widgets must all exist by now: setControls takes the filled struct, and the two calls
    // after it use the members of m_controls without a null check.
    m_view->setControls(readOuts);
    bindControls();
    followSettings();
}

Map2DPanel::~Map2DPanel() = default;

// Each control shows its preference; the operator's changes are saved.
void Map2DPanel::bindControls()
{
    const Controls &c = m_controls;
    // The value is shown before the signal is connected. It has to be clicked and not toggled:
    // setChecked also raises toggled, so a setting shown in its box would come back as if the
    // operator had changed it.
    const auto bindBox = [this](QCheckBox *box, const Setting<bool> &setting, void (Map2DPanel::*action)()) {
        box->setChecked(setting.value());
        connect(box, &QCheckBox::clicked, this, action);
    };
    bindBox(c.followSpotsCheckBox, m_settings.followSpots, &Map2DPanel::showLogPrefsChanged);
    bindBox(c.showLogCheckBox, m_settings.showLog, &Map2DPanel::showLogPrefsChanged);
    bindBox(c.showLogLabelsCheckBox, m_settings.showLogLabels, &Map2DPanel::showLogPrefsChanged);
    bindBox(c.showSpotsCheckBox, m_settings.showSpots, &Map2DPanel::showLogPrefsChanged);
    bindBox(c.showSpotLabelsCheckBox, m_settings.showSpotLabels, &Map2DPanel::showLogPrefsChanged);
    bindBox(c.showSkimmersCheckBox, m_settings.showSkimmers, &Map2DPanel::showLogPrefsChanged);
    bindBox(c.showSunCheckBox, m_settings.showSun, &Map2DPanel::showLogPrefsChanged);
    bindBox(c.gridSquareCheckBox, m_settings.gridSquares, &Map2DPanel::gridSquareCheckBoxChanged);
    bindBox(c.countryNameCheckBox, m_settings.countryNames, &Map2DPanel::countryNameCheckBoxChanged);
    for (auto [field, setting] : {std::pair{c.numberOfSpotsTextField.data(), &m_settings.numberOfSpots},
                                  std::pair{c.numberOfLogSpotsTextField.data(), &m_settings.numberOfLogSpots}}) {
        field->setText(QString::number(setting->value()));
        // Raised on Return or when the field loses focus, so the digits of a number still being
        // typed are not saved one by one.
        connect(field, &QLineEdit::editingFinished, this, &Map2DPanel::showLogPrefsChanged);
    }
    // The setting holds the row number itself, so the order of the titles is part of what is
    // stored. Moving a title would give an already saved number another meaning.
    c.mapResolution->setCurrentIndex(m_settings.mapResolution.value());
    // activated follows a choice by the operator, while currentIndexChanged would also answer
    // setCurrentIndex.
    connect(c.mapResolution, &QComboBox::activated, this, &Map2DPanel::mapResolutionChanged);
    c.showPropagationPopup->setCurrentIndex(m_settings.showPropagation.value());
    connect(c.showPropagationPopup, &QComboBox::activated, this, &Map2DPanel::showPropgationChanged);
}

// A preference changed elsewhere (the view's zoom picks the resolution) shows
// in its control. Setting a control raises none of the signals bound above.
void Map2DPanel::followSettings()
{
    const Controls &c = m_controls;
    for (auto [box, setting] : {std::pair{c.followSpotsCheckBox, &m_settings.followSpots},
                                std::pair{c.showLogCheckBox, &m_settings.showLog},
                                std::pair{c.showLogLabelsCheckBox, &m_settings.showLogLabels},
                                std::pair{c.showSpotsCheckBox, &m_settings.showSpots},
                                std::pair{c.showSpotLabelsCheckBox, &m_settings.showSpotLabels},
                                std::pair{c.showSkimmersCheckBox, &m_settings.showSkimmers},
                                std::pair{c.showSunCheckBox, &m_settings.showSun},
                                std::pair{c.gridSquareCheckBox, &m_settings.gridSquares},
                                std::pair{c.countryNameCheckBox, &m_settings.countryNames}}) {
        // The capture copies the guarded pointer, because the loop's own pair is gone by the time
        // the setting changes.
        setting->onChanged(box, [target = box](bool on) { target->setChecked(on); });
    }
    for (auto [field, setting] : {std::pair{c.numberOfSpotsTextField, &m_settings.numberOfSpots},
                                  std::pair{c.numberOfLogSpotsTextField, &m_settings.numberOfLogSpots}}) {
        // The operator's spelling of the number stays.
        setting->onChanged(field, [target = field](int count) {
            // Numbers are compared, not texts: a field reading 0050 is left alone when the setting
            // becomes 50, while one reading 60 is rewritten.
            if (typedNumber(target) != count)
                target->setText(QString::number(count));
        });
    }
    for (auto [popup, setting] : {std::pair{c.mapResolution, &m_settings.mapResolution},
                                  std::pair{c.showPropagationPopup, &m_settings.showPropagation}}) {
        setting->onChanged(popup, [target = popup](int index) { target->setCurrentIndex(index); });
    }
}

void Map2DPanel::showLogPrefsChanged()
{
    const Controls &c = m_controls;
    // Both fields are put right before anything is saved, because the saves below read the numbers
    // from the fields again. A typed 20000 becomes 16384 in the field, and that is what gets
    // stored.
    for (QLineEdit *field : {c.numberOfSpotsTextField.data(), c.numberOfLogSpotsTextField.data()}) {
        bool outOfRange = false;
        const int held = MapSettings::clampedSpotCount(typedNumber(field), &outOfRange);
        if (outOfRange) {
            field->setText(QString::number(held));
            m_host.beep();
        }
    }
    // The slot doesn't know which control called it, so it saves the whole group. The untouched
    // controls write back the value they show, which is harmless only while followSettings keeps
    // them current; a box left out there would overwrite its setting with an old state.
    m_settings.followSpots.set(c.followSpotsCheckBox->isChecked());
    m_settings.showLog.set(c.showLogCheckBox->isChecked());
    m_settings.showLogLabels.set(c.showLogLabelsCheckBox->isChecked());
    m_settings.showSpots.set(c.showSpotsCheckBox->isChecked());
    m_settings.showSpotLabels.set(c.showSpotLabelsCheckBox->isChecked());
    m_settings.showSkimmers.set(c.showSkimmersCheckBox->isChecked());
    m_settings.showSun.set(c.showSunCheckBox->isChecked());
    m_settings.numberOfSpots.set(typedNumber(c.numberOfSpotsTextField));
    m_settings.numberOfLogSpots.set(typedNumber(c.numberOfLogSpotsTextField));
}

// Saved apart from the traffic switches, so a click here neither checks the number fields nor
// writes the other settings.
void Map2DPanel::gridSquareCheckBoxChanged()
{
    m_settings.gridSquares.set(m_controls.gridSquareCheckBox->isChecked());
}

void Map2DPanel::countryNameCheckBoxChanged()
{
    m_settings.countryNames.set(m_controls.countryNameCheckBox->isChecked());
}

void Map2DPanel::showPropgationChanged()
{
    m_settings.showPropagation.set(m_controls.showPropagationPopup->currentIndex());
}

// If followSettings answers this write, the pop-up already has the index and setCurrentIndex
// changes nothing.
void Map2DPanel::mapResolutionChanged()
{
    m_settings.mapResolution.set(m_controls.mapResolution->currentIndex());
}
