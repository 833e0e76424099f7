/*
 * Joins the watched-call tracker, its table model and its window, so that none of the three has to
 * know the controller. User actions in the window go to the tracker. The tracker answers with
 * watchedCallsChanged, which makes the controller hand the current list to the model, and a model
 * reset then re-evaluates the delete button. Calls from the delegate are either passed on to the
 * tracker or applied to the window. The stored settings are put into the controls before the
 * signals are connected.
 */
#include "spots/views/WatchedCallsController.h"

#include "core/widgets/WindowHelpers.h"
#include "spots/intake/SpotSettings.h"
#include "spots/views/WatchedCallTableModel.h"
#include "spots/views/WatchedCallTracker.h"
#include "spots/views/WatchedCallsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

// The members are built in the order the header declares them. The window takes the model's
// pointer, so the model has to come before it; destruction runs backwards and takes the window
// away before the model it shows.
WatchedCallsController::WatchedCallsController(SpotSettings &settings, WatchedCallsHost &host,
                                               std::function<QColor()> defaultTableTextColor, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_tracker(std::make_unique<WatchedCallTracker>(settings, host))
    , m_model(std::make_unique<WatchedCallTableModel>(std::move(defaultTableTextColor)))
    , m_window(std::make_unique<WatchedCallsWindow>(m_model.get(), WatchedCallTracker::timeIntervalTitles()))
{
    // The tracker and the pop-up each read the stored title. For an unknown title the tracker
    // keeps its default of 2592000 seconds and the pop-up falls back to "1 month", so the two
    // agree.
    m_tracker->setDXpeditionTimeInterval();
    showSettingsInControls();
    connectControls();
    // The delete button has no text, so it would be blank without this first icon. The light image
    // stands until the delegate reports the appearance.
    darkWindowsChanged(false);
}

// Defined here because the header only forward-declares the tracker, model and window, and
// unique_ptr needs the complete types to delete them.
WatchedCallsController::~WatchedCallsController() = default;

// The controls show the stored choices; the window floats as it did.
void WatchedCallsController::showSettingsInControls()
{
    const WatchedCallsWindow::Controls &c = m_window->controls();
    const QString title = m_settings.watchedTimeInterval.value();
    // indexOf gives -1 for a title that is not in the list, and an index of -1 would leave the
    // pop-up showing no choice.
    const int index = WatchedCallTracker::timeIntervalTitles().indexOf(title);
    c.trackCallTimePopup->setCurrentIndex(index >= 0 ? index
                                                     : WatchedCallTracker::timeIntervalTitles().indexOf(
                                                           QStringLiteral("1 month")));
    // setChecked does not emit clicked, so restoring a stored choice never runs the tracker's
    // check-box actions. For the same reason the window's floating state has to be set separately
    // below.
    c.trackCallAlarmCheckBox->setChecked(m_settings.watchedAlarm.value());
    c.trackFloatingButton->setChecked(m_settings.watchedFloating.value());
    m_window->setFloating(m_settings.watchedFloating.value());
}

// The controls are connected through clicked, activated and returnPressed, which come from the
// user and not from setChecked or setCurrentIndex. Changing these to toggled or
// currentIndexChanged would send program-made changes back to the tracker.
void WatchedCallsController::connectControls()
{
    const WatchedCallsWindow::Controls &c = m_window->controls();
    WatchedCallTracker *tracker = m_tracker.get();
    connect(tracker, &WatchedCallTracker::watchedCallsChanged, this,
            [this] { m_model->setWatchedCalls(m_tracker->watchedCalls()); });
    connect(tracker, &WatchedCallTracker::floatingChanged, m_window.get(), &WatchedCallsWindow::setFloating);
    connect(c.trackCallAddButton, &QPushButton::clicked, this, &WatchedCallsController::addTypedCall);
    connect(c.trackCallTextField, &QLineEdit::returnPressed, this, &WatchedCallsController::addTypedCall);
    connect(c.trackCallDeleteButton, &QPushButton::clicked, this, &WatchedCallsController::removeSelectedCalls);
    connect(c.trackCallTimePopup, &QComboBox::activated, this,
            [this, popup = c.trackCallTimePopup] { m_tracker->trackCallTimePopupChanged(popup->currentText()); });
    connect(c.trackCallAlarmCheckBox, &QCheckBox::clicked, tracker, &WatchedCallTracker::trackCallAlarmCheckBoxChanged);
    connect(c.trackFloatingButton, &QCheckBox::clicked, tracker, &WatchedCallTracker::trackFloatingButtonChanged);
    QTableView *table = c.dxpeditionTrackerTable;
    // The selection model exists because the window's constructor has already set the table's
    // model. Setting another model on the table later would replace it and lose this connection.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WatchedCallsController::updateDeleteButton);
    // A reset empties the selection without emitting selectionChanged, so without this connection
    // the button could stay enabled with nothing selected.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, &WatchedCallsController::updateDeleteButton);
    connect(table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { doubleClicked(index.row()); });
}

// The delete button answers only with a selected row.
void WatchedCallsController::updateDeleteButton()
{
    m_window->controls().trackCallDeleteButton->setEnabled(!m_window->selectedRows().isEmpty());
}

void WatchedCallsController::addTypedCall()
{
    // Blanks around the text are cut because a text with blanks is no call: " 3Y0J " arrives as
    // "3Y0J". Blanks inside the text remain for the tracker to judge.
    m_tracker->addCallToWatch(m_window->controls().trackCallTextField->text().trimmed());
}

void WatchedCallsController::removeSelectedCalls()
{
    // The rows are read first because clearing the selection empties them. The selection is
    // cleared before the removal so that it cannot carry over to rows that move up.
    const QList<int> rows = m_window->selectedRows();
    m_window->controls().dxpeditionTrackerTable->clearSelection();
    m_tracker->removeSelectedCalls(rows);
}

// The double-clicked row when it is selected, else the first selected one.
void WatchedCallsController::doubleClicked(int row)
{
    // With rows 1 and 4 selected, a double click on 4 acts on 4 and one on 2 acts on 1. Without a
    // selection nothing reaches the tracker.
    const QList<int> rows = m_window->selectedRows();
    if (rows.isEmpty())
        return;
    m_tracker->trackTableDoubleClickAction(rows.contains(row) ? row : rows.first());
}

void WatchedCallsController::showWindow()
{
    // show does nothing for a window that is already open, so raise and activateWindow bring it to
    // the front in that case.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool WatchedCallsController::windowVisible() const { return m_window->isVisible(); }

void WatchedCallsController::setWindowFloating(bool floating)
{
    // Ticking the box from code emits no clicked, so the tracker is not told and the window must
    // be set directly.
    m_window->controls().trackFloatingButton->setChecked(floating);
    m_window->setFloating(floating);
}

void WatchedCallsController::setDXpeditionTimeInterval() { m_tracker->setDXpeditionTimeInterval(); }
// Changes to the list come back through watchedCallsChanged, so these forwarding calls need not
// touch the model.
void WatchedCallsController::refreshWatchedCalls() { m_tracker->refreshWatchedCalls(); }
void WatchedCallsController::addCallToDxpedions(const QString &call) { m_tracker->addCallToDxpedions(call); }
void WatchedCallsController::loadTrackList() { m_tracker->loadTrackList(); }
void WatchedCallsController::spotStored(const std::shared_ptr<DXSpotObject> &spot) { m_tracker->spotStored(spot); }

void WatchedCallsController::darkWindowsChanged(bool dark)
{
    m_window->controls().trackCallDeleteButton->setIcon(deleteButtonImageForAppearance(dark));
}
