/*
 * Shows the spot table's filters as check boxes and text fields and passes the operator's changes
 * to the ClusterSpotsDataSource, whose filter state is the one the panel displays. Clicks and
 * edits go to the source through the handlers here or straight to its slots, and its
 * filtersChanged signal brings the panel back to showFilters, which sets the controls from the
 * state. The source is held by reference and must outlive the panel. The controls have to be built
 * before the menu, the connections and the first showFilters, which all use them.
 */
#include "spots/views/SpotFilterPanel.h"

#include "spots/views/ClusterSpotsDataSource.h"
#include "spots/views/SpotFilter.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parent owns the box, so the pointers kept in the panel need no deleting.
QCheckBox *filterBox(QWidget *parent, const QString &title, const QString &name)
{
    auto *box = new QCheckBox(title, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

SpotFilterPanel::SpotFilterPanel(ClusterSpotsDataSource &source, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
{
    setObjectName(QStringLiteral("spotFilterPanel"));
    buildControls();
    addSearchCategory();
    connectControls();
    showFilters();
}

void SpotFilterPanel::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *bands = new QGridLayout;
    for (int band = 0; band < SpotFilterSettings::bandCount; ++band) {
        const QString title = QString::fromLatin1(SpotFilterSettings::bandTitles[band]);
        m_bands[band] = filterBox(this, title, QStringLiteral("spots_band_%1_button").arg(title));
        // Seven bands to a row: index 9 goes to row 1, column 2. Column 7 stays free for the
        // Follow Radio and Only CQ boxes.
        bands->addWidget(m_bands[band], band / 7, band % 7);
    }
    m_followBand = filterBox(this, QStringLiteral("Follow Radio"), QStringLiteral("spots_follow_band_button"));
    bands->addWidget(m_followBand, 0, 7);
    m_onlyCq = filterBox(this, QStringLiteral("Only CQ"), QStringLiteral("spots_only_cq_button"));
    m_onlyCq->setToolTip(QStringLiteral("Show WSJT-X spots only when they call CQ, DXS, QRZ or DE"));
    bands->addWidget(m_onlyCq, 1, 7);
    layout->addLayout(bands);

    auto *modes = new QHBoxLayout;
    m_phone = filterBox(this, QStringLiteral("Phone"), QStringLiteral("spots_mode_phone_button"));
    m_cw = filterBox(this, QStringLiteral("CW"), QStringLiteral("spots_mode_cw_button"));
    m_data = filterBox(this, QStringLiteral("Data"), QStringLiteral("spots_mode_data_button"));
    m_local = filterBox(this, QStringLiteral("Local"), QStringLiteral("spots_mode_local_button"));
    m_localDistanceField = new QLineEdit(this);
    m_localDistanceField->setObjectName(QStringLiteral("local_distance_value"));
    m_localDistanceField->setMaximumWidth(80);
    m_unitLabel = new QLabel(this);
    m_unitLabel->setObjectName(QStringLiteral("local_distance_unit"));
    m_worked = filterBox(this, QStringLiteral("Worked"), QStringLiteral("spots_worked_button"));
    m_confirmed = filterBox(this, QStringLiteral("Confirmed"), QStringLiteral("spots_confirmed_button"));
    m_ignoreBand = filterBox(this, QStringLiteral("Any Band"), QStringLiteral("spots_ignore_band_button"));
    m_ignoreBand->setToolTip(QStringLiteral("Worked and confirmed status of the entity on any band"));
    for (QWidget *widget : std::initializer_list<QWidget *>{m_phone, m_cw, m_data, m_local, m_localDistanceField,
                                                            m_unitLabel, m_worked, m_confirmed, m_ignoreBand})
        modes->addWidget(widget);
    modes->addStretch();
    layout->addLayout(modes);

    auto *calls = new QHBoxLayout;
    m_rejectCalls = filterBox(this, QStringLiteral("Reject"), QStringLiteral("rejected_calls_button"));
    m_rejectedCallsField = new QLineEdit(this);
    m_rejectedCallsField->setObjectName(QStringLiteral("rejected_calls_text"));
    m_rejectedCallsField->setPlaceholderText(QStringLiteral("Calls, spotters, countries or frequencies, comma separated"));
    m_workedToday = filterBox(this, QStringLiteral("Worked Today"), QStringLiteral("reject_calls_on_band_today_button"));
    m_workedToday->setToolTip(QStringLiteral("Hide calls worked today on the spot's band"));
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("spots_search_field"));
    m_searchField->setClearButtonEnabled(true);
    m_searchMenuButton = new QToolButton(this);
    m_searchMenuButton->setObjectName(QStringLiteral("spots_search_menu_button"));
    // The menu opens on a press of the button, which has no action of its own.
    m_searchMenuButton->setPopupMode(QToolButton::InstantPopup);
    m_searchMenuButton->setText(QStringLiteral("Search"));
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("spots_filter_progress"));
    // An empty range makes the bar a moving busy indicator without a percentage. It stays hidden
    // until the source reports filterBusy.
    m_busy->setRange(0, 0);
    m_busy->setMaximumWidth(60);
    m_busy->setTextVisible(false);
    m_busy->hide();
    calls->addWidget(m_rejectCalls);
    calls->addWidget(m_rejectedCallsField, 2);
    calls->addWidget(m_workedToday);
    calls->addWidget(m_searchMenuButton);
    calls->addWidget(m_searchField, 1);
    calls->addWidget(m_busy);
    layout->addLayout(calls);
}

// The search field's menu of categories, in tag order; the category starts
// at "Call Sign" with an empty search.
void SpotFilterPanel::addSearchCategory()
{
    // setMenu does not take ownership, so the button is made the menu's parent and deletes it.
    auto *menu = new QMenu(QStringLiteral("Search Menu"), m_searchMenuButton);
    for (int category = 1; category <= SpotFilter::searchCategoryCount; ++category) {
        QAction *item = menu->addAction(SpotFilter::searchCategoryTitle(category));
        item->setData(category);
        connect(item, &QAction::triggered, this, [this, category] {
            // Clearing from code does not emit textEdited, so searchEdited does not run and the
            // source hears only of the new category.
            m_searchField->clear();
            m_source.setSearchCallCategory(category);
        });
    }
    m_searchMenuButton->setMenu(menu);
}

void SpotFilterPanel::connectControls()
{
    // These boxes share one handler because the source receives them as a complete set; the
    // captured pointer tells it which one was clicked.
    QList<QCheckBox *> filterBoxes(m_bands.cbegin(), m_bands.cend());
    filterBoxes << m_phone << m_cw << m_data << m_local << m_worked << m_confirmed << m_ignoreBand;
    for (QCheckBox *box : filterBoxes)
        connect(box, &QCheckBox::clicked, this, [this, box] { boxClicked(box); });
    // These two switches stand alone and go directly to the source, without the full set of boxes.
    connect(m_followBand, &QCheckBox::clicked, &m_source, &ClusterSpotsDataSource::followBandButtonChanged);
    connect(m_onlyCq, &QCheckBox::clicked, &m_source, &ClusterSpotsDataSource::onlyCQSpotsButtonChanged);
    // The two boxes and the list are reported together, so a change to any of the three sends the
    // current value of all of them.
    connect(m_rejectCalls, &QCheckBox::clicked, this, &SpotFilterPanel::rejectedCallsEdited);
    connect(m_workedToday, &QCheckBox::clicked, this, &SpotFilterPanel::rejectedCallsEdited);
    // Sent when editing ends, by Return or loss of focus, so a half-typed call or frequency is not
    // applied. The search field below reports each edit instead.
    connect(m_rejectedCallsField, &QLineEdit::editingFinished, this, &SpotFilterPanel::rejectedCallsEdited);
    connect(m_localDistanceField, &QLineEdit::editingFinished, this, &SpotFilterPanel::localDistanceEdited);
    connect(m_searchField, &QLineEdit::textEdited, this, &SpotFilterPanel::searchEdited);
    connect(&m_source, &ClusterSpotsDataSource::filtersChanged, this, &SpotFilterPanel::showFilters);
    connect(&m_source, &ClusterSpotsDataSource::filterBusy, m_busy, &QWidget::setVisible);
    connect(&m_source, &ClusterSpotsDataSource::filterButtonsEnabled, this, &SpotFilterPanel::enableBoxes);
}

// Sets the controls from the source's state. It can run in answer to a change made here without
// starting another one, because setChecked does not emit clicked and setText emits neither
// textEdited nor editingFinished.
void SpotFilterPanel::showFilters()
{
    const SpotFilterState &state = m_source.filterState();
    for (int band = 0; band < SpotFilterSettings::bandCount; ++band)
        m_bands[band]->setChecked(state.bands[band]);
    m_phone->setChecked(state.phone);
    m_cw->setChecked(state.cw);
    m_data->setChecked(state.data);
    m_local->setChecked(state.local);
    m_worked->setChecked(state.worked);
    m_confirmed->setChecked(state.confirmed);
    m_ignoreBand->setChecked(state.ignoreBand);
    // Two conditions must hold: the state allows the box, and the filter boxes are not switched
    // off by enableBoxes. The phone box stands for the second, as enableBoxes sets it along with
    // the others.
    m_ignoreBand->setEnabled(state.ignoreBandEnabled() && m_phone->isEnabled());
    m_followBand->setChecked(state.clusterBandFiltersFollowRadio);
    m_onlyCq->setChecked(state.onlyCq);
    m_rejectCalls->setChecked(state.rejectCalls);
    m_workedToday->setChecked(state.rejectCallsOnBandToday);
    // While the operator is in the field its text is left alone, so a refresh does not overwrite a
    // list being typed.
    if (!m_rejectedCallsField->hasFocus())
        m_rejectedCallsField->setText(state.rejectedCallsString);
    // What the text was read as, so a long list or a mistyped piece shows.
    m_rejectedCallsField->setToolTip(state.rejectCalls
                                         ? QStringLiteral("Rejected: %1 calls, spotters or countries; %2 frequencies")
                                               .arg(state.rejectedCalls.size())
                                               .arg(state.rejectedFreqs.size())
                                         : QStringLiteral("Rejected calls are off"));
    m_localDistanceField->setText(m_source.localDistanceText());
    m_unitLabel->setText(m_source.unitLabel());
    m_local->setToolTip(m_source.localButtonToolTip());
    const QString category = SpotFilter::searchCategoryTitle(state.searchCallCategory);
    m_searchField->setPlaceholderText(category);
    m_searchField->setToolTip(QStringLiteral("Search Spots by %1").arg(category));
    // Setting the text moves the cursor to the end, so it is done only when the text differs;
    // otherwise a refresh during typing would disturb an edit in the middle.
    if (m_searchField->text() != state.callSearchString)
        m_searchField->setText(state.callSearchString);
}

// Sends the state of all the boxes, read after Qt has already toggled the clicked one. clickedBand
// stays empty when the box is not a band, which lets the source tell a band click from a mode or
// worked click.
void SpotFilterPanel::boxClicked(QCheckBox *box)
{
    ClusterSpotsDataSource::FilterButtons boxes;
    std::optional<int> clickedBand;
    for (int band = 0; band < SpotFilterSettings::bandCount; ++band) {
        boxes.bands[band] = m_bands[band]->isChecked();
        if (m_bands[band] == box)
            clickedBand = band;
    }
    boxes.phone = m_phone->isChecked();
    boxes.cw = m_cw->isChecked();
    boxes.data = m_data->isChecked();
    boxes.local = m_local->isChecked();
    boxes.worked = m_worked->isChecked();
    boxes.confirmed = m_confirmed->isChecked();
    boxes.ignoreBand = m_ignoreBand->isChecked();
    // The desktop's Command key is Control here.
    const bool commandHeld = QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    m_source.bandButtonsChanged(boxes, clickedBand, commandHeld);
}

void SpotFilterPanel::rejectedCallsEdited()
{
    m_source.rejectCallsChanged(m_rejectCalls->isChecked(), m_rejectedCallsField->text(), m_workedToday->isChecked());
}

// Anything but a number is refused with a beep and the distance in force
// shown again.
void SpotFilterPanel::localDistanceEdited()
{
    bool isNumber = false;
    const double distance = m_localDistanceField->text().trimmed().toDouble(&isNumber);
    if (!isNumber) {
        QApplication::beep();
        m_localDistanceField->setText(m_source.localDistanceText());
        return;
    }
    m_source.localDistanceChanged(distance);
}

// Runs for the operator's own edits only. An emptied field is reported to the source like any
// other text before the focus is dealt with.
void SpotFilterPanel::searchEdited(const QString &text)
{
    m_source.callSearchChanged(text);
    if (!text.isEmpty())
        return;
    // The text is checked again when the delay ends, as the operator may have typed on meanwhile.
    // With the panel as its context the call is dropped if the panel is destroyed first.
    QTimer::singleShot(restoreFocusDelayMs, this, [this] {
        if (m_searchField->text().isEmpty())
            m_searchField->setFocus();
    });
}

// Switches the filter boxes on or off together. The reject, worked-today, distance and search
// controls are not touched and stay usable.
void SpotFilterPanel::enableBoxes(bool enabled)
{
    QList<QWidget *> controls(m_bands.cbegin(), m_bands.cend());
    controls << m_phone << m_cw << m_data << m_local << m_worked << m_confirmed << m_followBand << m_onlyCq;
    for (QWidget *control : controls)
        control->setEnabled(enabled);
    // Being enabled is not enough for this box: the state must allow it as well, the same rule
    // showFilters applies.
    m_ignoreBand->setEnabled(enabled && m_source.filterState().ignoreBandEnabled());
}
