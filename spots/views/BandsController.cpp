/*
 * Runs the band panel: a slider, two edge fields and a lamp for each band, with a bar of check
 * boxes below. The boxes are the working state for which bands show; preferences fill them at
 * construction and are written back from them. Slider geometry and range define the columns, which
 * the layout, the painter and the lamps all work from. A repaint takes a snapshot, lays out its
 * labels, draws and then sets the lamps, but nothing is drawn until startBandsController has run
 * and its delay has passed. Changes elsewhere just store state and ask for a repaint.
 */
#include "spots/views/BandsController.h"

#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "records/DXSpotObject.h"
#include "spots/views/BandMapLamps.h"
#include "spots/views/BandMapSettings.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The rows of the columns, in widget coordinates (y down from the top).
constexpr int sliderTop = 52;
constexpr int sliderWidth = 20;
constexpr int fieldWidth = 56;
constexpr int fieldHeight = 18;
constexpr int lampSize = 18;
constexpr int optionsHeight = 56;

// Sliders hold whole numbers, so frequencies are kept in hertz: 14.0745 becomes 14074500. An int
// ends near 2147 MHz, which bounds the bands this can carry.
int toHertz(double megahertz) { return int(std::llround(megahertz * 1e6)); }

QIcon lampIcon(const QColor &color)
{
    QPixmap pixmap(lampSize, lampSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bright point lies up and left of the centre, which makes the flat disc look like a lit
    // lamp.
    QRadialGradient shine(QPointF(lampSize * 0.35, lampSize * 0.35), lampSize * 0.6);
    shine.setColorAt(0, color.lighter(170));
    shine.setColorAt(1, color.darker(130));
    painter.setBrush(shine);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(1, 1, lampSize - 2, lampSize - 2));
    return QIcon(pixmap);
}

QString showText(const BandMapBand &band)
{
    // Chopping one letter turns 160M into 160, but would leave 70C here.
    if (QLatin1String(band.name) == QLatin1String("70CM"))
        return QStringLiteral("Show 70 Centimeters in Bands Panel");
    QString meters = QLatin1String(band.name);
    meters.chop(1);
    return QStringLiteral("Show %1 Meters in Bands Panel").arg(meters);
}

} // namespace

BandsController::BandsController(BandMapHost &host, BandMapSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("bandsView"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(400, 300);
    // The controls and boxes must exist before the preferences are read into them and before the
    // columns are laid out.
    createControls();
    createOptionsBar();
    m_bandLightsByCallButton->setChecked(m_settings.bandLightsByCall.value());
    readBandVisibilityPrefs();
    // A new button has no lamp property yet, so this first call sets an icon on each.
    for (int band = 0; band < BandMapBands::count; ++band)
        showLamp(band, Lamp::grey);
    adjustVisibleBands();
}

BandsController::~BandsController()
{
    // Empty unless a timer has been set, and an empty function must not be called.
    if (m_cancelScanTimer)
        m_cancelScanTimer();
}

void BandsController::createControls()
{
    for (int band = 0; band < BandMapBands::count; ++band) {
        const BandMapBand &info = BandMapBands::all()[band];
        auto *slider = new QSlider(Qt::Vertical, this);
        // The layout's own range serves until the band plan is loaded. Range and value are set
        // before the signal is connected, so that building the panel does not count as a move.
        slider->setRange(toHertz(info.layoutLower), toHertz(info.layoutUpper));
        slider->setValue((slider->minimum() + slider->maximum()) / 2);
        slider->setFocusPolicy(Qt::NoFocus);
        // valueChanged also comes from setValue in code, so places that move a knob themselves
        // block the slider's signals first.
        connect(slider, &QSlider::valueChanged, this,
                [this, band] { sliderHasChanged(band, QGuiApplication::keyboardModifiers()); });
        // Letting go finishes a move only if one is still pending for this band.
        connect(slider, &QSlider::sliderReleased, this, [this, band] {
            if (m_sliderMovePending[band])
                sliderDoneMoving(band);
        });
        m_sliders[band] = slider;
        // The fields only show text: without focus or editing, they leave the keyboard to the
        // panel.
        for (QLineEdit **field : {&m_topFields[band], &m_bottomFields[band]}) {
            *field = new QLineEdit(this);
            (*field)->setReadOnly(true);
            (*field)->setFocusPolicy(Qt::NoFocus);
            (*field)->setFrame(false);
            (*field)->setAlignment(Qt::AlignCenter);
            (*field)->setFont(m_styles.smallFont);
        }
        auto *lamp = new QToolButton(this);
        lamp->setAutoRaise(true);
        lamp->setProperty("tag", info.tag);
        lamp->setToolTip(QStringLiteral("Scan %1").arg(QLatin1String(info.name)));
        connect(lamp, &QToolButton::clicked, this, [this, tag = info.tag] { bandScanButtonPushed(tag); });
        m_lamps[band] = lamp;
    }
}

void BandsController::createOptionsBar()
{
    m_optionsBar = new QWidget(this);
    // The panel paints its gradient over its whole area, this strip included, so the bar needs a
    // background of its own.
    m_optionsBar->setAutoFillBackground(true);
    auto *rows = new QVBoxLayout(m_optionsBar);
    rows->setContentsMargins(6, 2, 6, 2);
    auto *boxes = new QHBoxLayout;
    for (int band = 0; band < BandMapBands::count; ++band) {
        auto *box = new QCheckBox(QLatin1String(BandMapBands::all()[band].name), m_optionsBar);
        box->setToolTip(showText(BandMapBands::all()[band]));
        // clicked, unlike toggled, is not sent by setChecked, so filling the boxes from the
        // preferences does not write them back.
        connect(box, &QCheckBox::clicked, this, &BandsController::includeBandButtonPushed);
        m_includeBoxes[band] = box;
        boxes->addWidget(box);
    }
    boxes->addStretch();
    auto *options = new QHBoxLayout;
    m_displayUnfilteredSpots = new QCheckBox(tr("Unfiltered Spots"), m_optionsBar);
    connect(m_displayUnfilteredSpots, &QCheckBox::clicked, this, [this] {
        setVisibleBandPrefs();
        update();
    });
    m_showSkimmersButton = new QCheckBox(tr("Skimmers"), m_optionsBar);
    connect(m_showSkimmersButton, &QCheckBox::clicked, this, [this] {
        setVisibleBandPrefs();
        update();
    });
    m_bandLightsByCallButton = new QCheckBox(tr("Band Lights by Call:"), m_optionsBar);
    connect(m_bandLightsByCallButton, &QCheckBox::clicked, this, &BandsController::byCallButtonPushed);
    m_totalsTextField = new QLabel(m_optionsBar);
    m_totalsTextField->setMinimumWidth(120);
    m_bandsStatusTextField = new QLabel(m_optionsBar);
    m_bandsStatusTextField->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_displayUnfilteredSpots, m_showSkimmersButton,
                                                            m_bandLightsByCallButton, m_totalsTextField})
        options->addWidget(widget);
    // The stretch gives this field the width the others leave, as its messages can list several
    // bands.
    options->addWidget(m_bandsStatusTextField, 1);
    rows->addLayout(boxes);
    rows->addLayout(options);
}

// ---- Start-up and preferences ----

void BandsController::startBandsController()
{
    // Colours and ranges come first, then the columns. The last step writes the boxes back to the
    // preferences and refreshes the skimmer flag that the layout uses.
    setUpGradient(m_host.darkWindows());
    loadBandSliders();
    adjustVisibleBands();
    setVisibleBandPrefs();
    // The panel may be gone when the two seconds are over, so the callback holds a guarded pointer
    // that turns null with it. Until the flag is set there, paintEvent draws nothing of the map.
    QPointer<BandsController> self(this);
    m_host.runOnMainAfter(std::chrono::seconds(2), [self] {
        if (!self)
            return;
        self->m_setupComplete = true;
        self->update();
    });
}

void BandsController::setUpGradient(bool dark)
{
    m_startingColor = dark ? QColor::fromRgbF(0.4f, 0.4f, 0.4f) : QColor::fromRgbF(0.95f, 0.95f, 1.0f);
    // The lower end is nearly black in both appearances; only the upper end changes.
    m_endingColor = QColor::fromRgbF(0.01f, 0.0f, 0.0f);
    m_styles.setDark(dark);
}

// A band the plan lacks keeps its column's own range.
void BandsController::loadBandSliders()
{
    for (int band = 0; band < BandMapBands::count; ++band) {
        const BandMapBand &info = BandMapBands::all()[band];
        const QString name = QLatin1String(info.name);
        const double upper = m_host.bandUpperLimit(name);
        const double lower = m_host.bandLowerLimit(name);
        // Skipping leaves the range and knob from createControls in place, and the edge fields as
        // they were.
        if (!planHasEdges(upper, lower))
            continue;
        auto edgeText = [&info](double edge) {
            // An edge of 7 MHz reads 7000 on a band with kilohertz edges; on the others 144 stays
            // 144, with at most 10 significant digits.
            return info.kilohertzEdges ? QString::number(qint64(edge * 1000)) : QString::number(edge, 'g', 10);
        };
        m_topFields[band]->setText(edgeText(upper));
        m_bottomFields[band]->setText(edgeText(lower));
        // Without the blocker, setting the range and the value would run sliderHasChanged as if
        // the operator had moved the knob.
        const QSignalBlocker blocker(m_sliders[band]);
        m_sliders[band]->setRange(toHertz(lower), toHertz(upper));
        m_sliders[band]->setValue(toHertz((lower + upper) / 2));
    }
    noteShownBandsWithoutEdges();
    // drawBands holds back the columns and labels until this is set.
    m_bandSlidersLoaded = true;
    update();
}

bool BandsController::planHasEdges(double upper, double lower)
{
    // A zero on either side, or edges the wrong way round, count as a missing band; such a pair
    // would give a slider no usable range.
    return upper != 0.0 && lower != 0.0 && upper > lower;
}

// Only the bands the operator shows: a plan without 4M is no news while 4M
// stays unchecked.
void BandsController::noteShownBandsWithoutEdges()
{
    QStringList missing;
    for (int band = 0; band < BandMapBands::count; ++band) {
        const QString name = QLatin1String(BandMapBands::all()[band].name);
        if (m_includeBoxes[band]->isChecked() && !planHasEdges(m_host.bandUpperLimit(name), m_host.bandLowerLimit(name)))
            missing << name;
    }
    if (!missing.isEmpty())
        m_bandsStatusTextField->setText(tr("The band plan has no edges for %1").arg(missing.join(QStringLiteral(", "))));
}

void BandsController::readBandVisibilityPrefs()
{
    // The settings array follows the band table's order, so one index finds both a band's box and
    // its setting.
    const auto visible = m_settings.bandVisible();
    for (int band = 0; band < BandMapBands::count; ++band)
        m_includeBoxes[band]->setChecked(visible[band]->value());
    m_displayUnfilteredSpots->setChecked(m_settings.displayUnfilteredSpots.value());
    m_showSkimmersButton->setChecked(m_settings.displaySkimmerSpots.value());
    // The layout reads this copy rather than the box, so whoever changes the box must refresh it,
    // as here and in setVisibleBandPrefs.
    m_showSkimmers = m_showSkimmersButton->isChecked();
}

void BandsController::setVisibleBandPrefs()
{
    // One write of the store for all bands, not one per band.
    Preferences store;
    const auto visible = m_settings.bandVisible();
    for (int band = 0; band < BandMapBands::count; ++band)
        visible[band]->set(m_includeBoxes[band]->isChecked(), store);
    m_settings.displayUnfilteredSpots.set(m_displayUnfilteredSpots->isChecked(), store);
    m_settings.displaySkimmerSpots.set(m_showSkimmersButton->isChecked(), store);
    m_showSkimmers = m_showSkimmersButton->isChecked();
}

void BandsController::includeBandButtonPushed()
{
    // The columns are rearranged first, from the boxes; the preferences only record the result.
    adjustVisibleBands();
    setVisibleBandPrefs();
    noteShownBandsWithoutEdges();
    update();
}

void BandsController::byCallButtonPushed()
{
    m_settings.bandLightsByCall.set(m_bandLightsByCallButton->isChecked());
    update();
}

// ---- Column layout ----

int BandsController::countVisibleSliders() const
{
    int count = 0;
    for (const QCheckBox *box : m_includeBoxes)
        count += box->isChecked() ? 1 : 0;
    return count;
}

void BandsController::adjustVisibleBands()
{
    // Without a width the distance between columns would be negative.
    if (width() == 0)
        return;
    int shown = 0;
    for (int band = 0; band < BandMapBands::count; ++band) {
        const bool visible = m_includeBoxes[band]->isChecked();
        for (QWidget *widget : std::initializer_list<QWidget *>{m_sliders[band], m_topFields[band],
                                                                m_bottomFields[band], m_lamps[band]})
            widget->setVisible(visible);
        shown += visible ? 1 : 0;
    }
    m_numVisibleBands = shown;
    // Stops before the division below. The widgets are hidden by now.
    if (shown == 0)
        return;
    // At a width of 1000 with 10 bands shown the distance is 98, so the sliders stand at 12, 110
    // and so on, the last at 894.
    m_distanceBetweenSliders = double(width()) / shown - 2;
    double x = 12;
    for (int band = 0; band < BandMapBands::count; ++band) {
        if (!m_includeBoxes[band]->isChecked())
            continue;
        // The running place stays a double and is cut to whole points just for each move, so the
        // fractions do not add up to a drift. The y is kept, since layOutRows owns it.
        m_sliders[band]->move(int(x), m_sliders[band]->y());
        m_topFields[band]->move(int(x) - 16, m_topFields[band]->y());
        m_bottomFields[band]->move(int(x) - 16, m_bottomFields[band]->y());
        m_lamps[band]->move(int(x) + 2, m_lamps[band]->y());
        x += m_distanceBetweenSliders;
    }
    update();
}

// The heights follow the view; the horizontal places are the column layout's.
void BandsController::layOutRows()
{
    const int drawingHeight = height() - optionsHeight;
    // The slider keeps at least 40 points in a low window. At a height of 400 the drawing area is
    // 344 and the slider runs from 52 to 300; the lower field starts at 302 and the lamp at 322,
    // ending at 344 where the options bar begins.
    const int sliderBottom = std::max(sliderTop + 40, drawingHeight - 44);
    for (int band = 0; band < BandMapBands::count; ++band) {
        m_sliders[band]->setGeometry(m_sliders[band]->x(), sliderTop, sliderWidth, sliderBottom - sliderTop);
        m_topFields[band]->setGeometry(m_topFields[band]->x(), sliderTop - fieldHeight - 2, fieldWidth, fieldHeight);
        m_bottomFields[band]->setGeometry(m_bottomFields[band]->x(), sliderBottom + 2, fieldWidth, fieldHeight);
        m_lamps[band]->setGeometry(m_lamps[band]->x(), sliderBottom + 4 + fieldHeight, lampSize + 4, lampSize + 4);
        m_lamps[band]->setIconSize(QSize(lampSize, lampSize));
    }
    m_optionsBar->setGeometry(0, height() - optionsHeight, width(), optionsHeight);
}

void BandsController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each of the two keeps what the other sets: the rows change heights and y and keep x, the
    // columns change x and keep y. Both are needed for a full layout.
    layOutRows();
    adjustVisibleBands();
}

bool BandsController::bandIsDisplayed(const QString &band) const
{
    // An unknown name gives a negative index, which must not reach the box array.
    const int index = BandMapBands::indexOfName(band);
    return !band.isEmpty() && index >= 0 && m_includeBoxes[index]->isChecked();
}

bool BandsController::bandIsDisplayedNumeric(int bandNumber) const
{
    const int index = BandMapBands::indexOfNumber(bandNumber);
    return index >= 0 && m_includeBoxes[index]->isChecked();
}

QSlider *BandsController::sliderForString(const QString &band) const
{
    const int index = BandMapBands::indexOfName(band);
    // Null for a band the table lacks, so callers have to check or know that the band exists.
    return index < 0 ? nullptr : m_sliders[index];
}

QSlider *BandsController::sliderForNum(int bandNumber) const
{
    const int index = BandMapBands::indexOfNumber(bandNumber);
    return index < 0 ? nullptr : m_sliders[index];
}

QPoint BandsController::widgetPoint(QPointF viewPoint) const
{
    // The same mirroring as in viewPoint, rounded to whole points: in a panel 400 high, 100 from
    // the bottom is 300 from the top.
    return QPoint(int(std::lround(viewPoint.x())), int(std::lround(height() - viewPoint.y())));
}

QPointF BandsController::viewPoint(QPointF widgetPoint) const
{
    return QPointF(widgetPoint.x(), height() - widgetPoint.y());
}

BandMapColumns BandsController::columns() const
{
    BandMapColumns columns;
    for (int band = 0; band < BandMapBands::count; ++band) {
        const QSlider *slider = m_sliders[band];
        const QRect geometry = slider->geometry();
        columns[band].shown = m_includeBoxes[band]->isChecked();
        // The frame's y is the slider's lower edge counted from the panel's bottom. In a panel 400
        // high, a slider from 52 with a height of 248 gives 400 - 52 - 248 = 100.
        columns[band].frame = QRectF(geometry.x(), height() - geometry.y() - geometry.height(), geometry.width(),
                                     geometry.height());
        // Taken from the slider, so the column matches the range the knob moves in, whether it
        // came from the band plan or the layout's own.
        columns[band].minimum = slider->minimum() / 1e6;
        columns[band].maximum = slider->maximum() / 1e6;
    }
    return columns;
}


// ---- BandsControl ----

void BandsController::handleDetachedBands(bool) {}
bool BandsController::detachedBandsActive() const { return m_host.detachedBandsActive(); }

void BandsController::calculateAllBandsWorkedMaps(const QString &caller)
{
    m_host.calculateAllBandsWorkedMaps(caller);
}

void BandsController::setNeedsDisplay() { update(); }

void BandsController::makeBandsFirstResponder()
{
    setFocus(Qt::OtherFocusReason);
    update();
}

void BandsController::darkWindowsChanged(bool dark)
{
    // Replaces the gradient and the scale's shades together; the repaint then uses both.
    setUpGradient(dark);
    update();
}

void BandsController::showBandSpot(const std::shared_ptr<DXSpotObject> &spot)
{
    // A spot on a hidden or unknown band leaves the current spot unchanged. Past this test the
    // band number is known, so the slider below is not null.
    if (!spot || !bandIsDisplayedNumeric(int(spot->band_numeric)))
        return;
    // paintEvent reads this spot for the lamps by call.
    m_currentSpot = spot;
    QSlider *slider = sliderForNum(int(spot->band_numeric));
    const QSignalBlocker blocker(slider);
    // The slider holds the value within its range, so a frequency outside the band puts the knob
    // at the nearer end.
    slider->setValue(toHertz(spot->megahertz));
    update();
}

// ---- Drawing ----

double BandsController::labelYclearance() const { return m_labelGeometry.clearance(); }

// Never waits for the store: while another queue holds its lock the last
// snapshot serves again.
void BandsController::takeSnapshot()
{
    SpotStoreControl &store = m_host.spotStore();
    // With the box unchecked the snapshot holds the qualified spots instead of the full set.
    std::optional<SpotsArray> snapshot = m_displayUnfilteredSpots->isChecked()
                                             ? store.tryGetFullSpotsArraySnapShot()
                                             : store.tryGetQualifiedSpotsArraySnapShot();
    if (snapshot)
        m_snapshot = std::move(*snapshot);
    // Laid out again even from an old snapshot, because the columns, the shown bands or the
    // skimmer choice may have changed since.
    m_labels = BandMapLabelLayout::layOut(m_snapshot, columns(), m_showSkimmers, labelYclearance());
}

void BandsController::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!isVisible() || !m_setupComplete)
        return;
    // Fetched at each repaint, so changed colours show without a separate notice.
    m_styles.age1 = m_host.spotAgeColor(0);
    m_styles.age5 = m_host.spotAgeColor(1);
    m_styles.age30 = m_host.spotAgeColor(2);
    m_numVisibleBands = countVisibleSliders();
    // With no band shown a fixed distance avoids dividing by zero. Otherwise it is the same
    // formula as in adjustVisibleBands, and the two must agree for labels to fit between the
    // sliders.
    m_distanceBetweenSliders = m_numVisibleBands == 0 ? 10.0 : double(width()) / m_numVisibleBands - 2;
    // Without a polled radio the last known frequency stays.
    if (m_host.radioConnected() && m_polling)
        m_vfoFrequency = m_host.getRxFrequency();
    // Has to precede the drawing and the lamps, since both read the labels it lays out.
    takeSnapshot();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    BandMapPainter(painter, height(), m_styles).drawBackground(rect(), m_startingColor, m_endingColor);
    drawBands(painter);
    const bool byCall = m_bandLightsByCallButton->isChecked();
    if (byCall) {
        m_lampMap = BandMapLamps::byCall(m_currentSpot.get());
        // For any other current spot the button keeps the text it had, while the lamps go out.
        if (BandMapLamps::showsCall(m_currentSpot.get()))
            m_bandLightsByCallButton->setText(tr("Band Lights by Call: %1").arg(m_currentSpot->combinedCallsign));
    } else {
        m_lampMap = BandMapLamps::byBandSpots(m_labels);
        m_bandLightsByCallButton->setText(tr("Band Lights by Band Spots"));
    }
    showBandsWorked(m_lampMap);
}

void BandsController::drawBands(QPainter &painter)
{
    // Before the band plan is loaded just the background is painted.
    if (!m_bandSlidersLoaded)
        return;
    BandMapPainter draw(painter, height(), m_styles);
    const BandMapColumns columns = this->columns();
    if (m_host.radioConnected()) {
        const VisualScanState scan = m_host.visualScan();
        // The first reading decides the band for the whole scan; with no readings there is no band
        // and no bars.
        const int band = scan.readings.isEmpty()
                             ? -1
                             : BandMapBands::indexOfName(m_host.frequencyToBand(scan.readings.first().cycles / 1e6));
        if (band >= 0 && columns[band].shown) {
            const QString name = QLatin1String(BandMapBands::all()[band].name);
            draw.drawVisualScan(scan, columns[band], m_distanceBetweenSliders, m_host.bandLowerLimit(name),
                                m_host.bandUpperLimit(name));
        }
        // Drawn before headers and labels, so that the texts lie over the line.
        const int radioBand = BandMapBands::indexOfName(m_host.frequencyToBand(m_vfoFrequency));
        if (radioBand >= 0 && columns[radioBand].shown)
            draw.drawRadioLine(columns[radioBand], m_distanceBetweenSliders, m_vfoFrequency);
    }
    // A scale mark gives way to a label drawn over it.
    const double room = BandMapLabelGeometry::labelRoom(m_distanceBetweenSliders);
    // The rectangles of all drawn labels are gathered first, because each header needs those of
    // its band to leave out covered scale marks, and the labels themselves are drawn later.
    std::array<QList<QRectF>, BandMapBands::count> labelBounds;
    for (const BandMapLabel &label : std::as_const(m_labels)) {
        if (label.drawn)
            labelBounds[BandMapBands::indexOfNumber(int(label.spot->band_numeric))].append(
                m_labelGeometry.place(label, room).bounds);
    }
    for (int band = 0; band < BandMapBands::count; ++band) {
        if (columns[band].shown)
            draw.drawColumnHeader(band, columns[band],
                                  m_host.subBandEdges(QLatin1String(BandMapBands::all()[band].name)),
                                  labelBounds[band]);
    }
    // One reading of the clock serves all labels, so two spots with equal stamps get the same age.
    const qint64 now = Clock::nowMSecsSinceEpoch();
    int drawn = 0;
    for (const BandMapLabel &label : std::as_const(m_labels)) {
        if (!label.drawn)
            continue;
        ++drawn;
        // The division keeps the fraction: 10400 milliseconds are 10.4 seconds, already past the
        // limit of the first colour.
        const double secondsOld = (now - label.spot->timestamp.toMSecsSinceEpoch()) / 1000.0;
        draw.drawLabel(label, room, secondsOld);
    }
    // Labels drawn, spots in the snapshot and spots in the full store, in this order; an empty
    // snapshot leaves the earlier totals standing.
    if (!m_snapshot.isEmpty())
        m_totalsTextField->setText(QStringLiteral("(%1/%2/%3)")
                                       .arg(drawn)
                                       .arg(m_snapshot.size())
                                       .arg(m_host.spotStore().getFullSpotsArrayCount()));
}

// A running scan keeps every lamp as it is, its own one red.
void BandsController::showBandsWorked(quint32 map)
{
    if (m_bandScanning)
        return;
    for (int band = 0; band < BandMapBands::count; ++band) {
        // Each lamp tests its own band's bit: with lampBit 3, a map of 8 lights it.
        showLamp(band, (map >> BandMapBands::all()[band].lampBit) & 1u ? Lamp::green : Lamp::grey);
    }
}

void BandsController::showLamp(int band, Lamp lamp)
{
    // Static, so the icons are painted once at the first call and shared by all lamps.
    static const QIcon grey = lampIcon(QColor(150, 150, 150));
    static const QIcon green = lampIcon(QColor(0, 200, 0));
    static const QIcon red = lampIcon(QColor(230, 0, 0));
    QToolButton *button = m_lamps[band];
    // Indexed by the value of Lamp, so the order here must match the enumeration.
    const char *names[] = {"gray", "green", "red"};
    // The property remembers the icon on show. As this runs at the end of each repaint, setting an
    // unchanged icon would cost needless work on the buttons.
    if (button->property("lamp").toString() == QLatin1String(names[int(lamp)]))
        return;
    button->setProperty("lamp", QLatin1String(names[int(lamp)]));
    button->setIcon(lamp == Lamp::green ? green : lamp == Lamp::red ? red : grey);
}
