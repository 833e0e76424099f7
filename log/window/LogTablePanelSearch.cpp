// The log window's search fields, their category menus, the confirmation
// pop-up, the fuzzy-mode box, the date range and show-selected; and the
// cells' edits.

#include "log/window/LogTablePanel.h"

#include "log/window/DateRangeWindowController.h"
#include "log/window/LogCellEditor.h"
#include "log/window/LogSearchFields.h"
#include "log/window/LogTableModel.h"
#include "log/window/LogWindowSettings.h"
#include "core/widgets/WindowHelpers.h"
#include "log/store/QSODataSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {
// Wait before a search that met a busy store is tried again; the event loop runs meanwhile, so the
// window keeps answering.
constexpr int searchRetryMilliseconds = 20;
constexpr int refocusAfterCancelMilliseconds = 3000;
} // namespace

// Each signal connected here leads to findCallInLog, directly or through its slot. Call this once:
// a second call would double the connections and run every search twice.
void LogTablePanel::connectSearchFields()
{
    connect(m_searchFields, &LogSearchFields::searchRequested, this, [this](QLineEdit *sender) { findCallInLog(sender); });
    connect(m_searchFields, &LogSearchFields::searchFieldCancelled, this, &LogTablePanel::searchFieldCancel);
    connect(m_searchFields, &LogSearchFields::callCategoryChosen, this, &LogTablePanel::setSearchCallCategoryFrom);
    connect(m_searchFields, &LogSearchFields::countryCategoryChosen, this,
            &LogTablePanel::setSearchCountryCategoryFrom);
    connect(m_searchFields, &LogSearchFields::fuzzyModeClicked, this, &LogTablePanel::fuzzy_mode_switch_click);
    // No field is passed, so a change of the confirmation filter never moves the keyboard focus.
    connect(this, &LogTablePanel::confirmationFilterChanged, this, [this] { findCallInLog(); });
}

void LogTablePanel::setUndoManager(LogUndoStack *undo)
{
    m_cellEditor->setUndoManager(undo);
}

// ---- Cell edits ----

void LogTablePanel::setObjectValue(qsizetype row, const QString &identifier, const QString &text)
{
    // An edit that arrives while the editor is still busy with another, for instance from a
    // handler the first one sets off, is dropped rather than nested.
    if (m_editing)
        return;
    m_editing = true;
    const QSOList &shown = m_model->records();
    // A row outside the shown list gives an empty text here, and the editor is still called with
    // that row.
    const QString shownText =
        row >= 0 && row < shown.size() ? m_model->cellText(*shown.at(row), identifier) : QString();
    // The editor works on the rows the operator saw.
    const std::shared_ptr<const QSOList> keep = m_model->snapshot();
    // The shared pointer keeps this list alive until the editor returns, even if the model is
    // given a new snapshot during the edit.
    m_cellEditor->setObjectValue(*keep, row, identifier, text, shownText);
    m_editing = false;
}

// ---- Search ----

LogSearchCriteria LogTablePanel::searchCriteria() const
{
    // Everything is read afresh at each call, so a delayed retry searches for what the fields hold
    // by then, not for what they held at first.
    LogSearchCriteria criteria;
    criteria.callText = m_searchFields->callSearchField()->text();
    criteria.callCategory = m_searchFields->searchCallCategory();
    criteria.exactCallSearch = m_searchFields->exactCallSearch();
    criteria.bandText = m_searchFields->bandSearchField()->text();
    criteria.modeText = m_searchFields->modeSearchField()->text();
    criteria.countryText = m_searchFields->countrySearchField()->text();
    criteria.countryCategory = m_searchFields->searchCountryCategory();
    // The filter travels as the visible text of the pop-up's entry, so rewording an entry changes
    // what the search receives.
    criteria.confirmationFilter = m_unconfirmedSearchButton->currentText();
    criteria.fuzzyModes = m_dataSource.useFuzzyModes();
    if (m_dateRange) {
        criteria.rangeStart = m_dateRange->rangeStart();
        criteria.rangeFinish = m_dateRange->rangeFinish();
    }
    if (m_services.registeredUsers)
        criteria.registeredUsers = m_services.registeredUsers();
    return criteria;
}

void LogTablePanel::findCallInLog(QLineEdit *sender)
{
    // Taken before the search, because showing the outcome replaces the list and clears the
    // selection.
    const QSOList selected = selectedQSOs();
    const LogSearch::Outcome outcome = m_search->findCallInLog(searchCriteria());
    if (outcome.kind == LogSearch::Outcome::TryAgain) {
        // Another queue holds a list: the screen does not wait for it.
        if (!m_searchRetryPending) {
            // One timer serves all searches that meet a busy store. If "K" and then "K1" are typed
            // within the 20 milliseconds, the second adds no timer, and the single retry reads
            // "K1". The field handed on is the one from the first search.
            m_searchRetryPending = true;
            // The field may be destroyed before the timer fires; the retry then runs with a null
            // sender.
            QPointer<QLineEdit> field(sender);
            QTimer::singleShot(searchRetryMilliseconds, this, [this, field] {
                // Cleared before the search, so that a store that is still busy can arm the next
                // timer. Left set, it would end the retries.
                m_searchRetryPending = false;
                findCallInLog(field.data());
            });
        }
        return;
    }
    showSearchOutcome(outcome, selected, sender);
}

void LogTablePanel::showSearchOutcome(const LogSearch::Outcome &outcome, const QSOList &selected, QLineEdit *sender)
{
    // Set for every outcome, so that a search that is not refused also wipes the problem text of
    // an earlier refusal.
    if (m_dateRange)
        m_dateRange->setProblemText(outcome.kind == LogSearch::Outcome::Refused ? outcome.statusText : QString());
    if (outcome.kind == LogSearch::Outcome::Refused) {
        if (m_services.beep)
            m_services.beep();
        setLogStatusText(outcome.statusText);
        return;
    }
    // Any other kind leaves the table, the selection and the status line as they were.
    if (outcome.kind != LogSearch::Outcome::Shown)
        return;
    // The order matters: the new list goes in first, then the old selection is dropped, and only
    // then are the records selected before looked up again. They are kept as records because their
    // row numbers may differ in the new list.
    m_model->setSnapshot(m_dataSource.shownLogSnapshot());
    deselectAllRows();
    reselect(selected);
    publishSelection();
    enableSelectionButtons();
    enableLogMenuItems();
    setLogStatusText(outcome.statusText);
    emit selectionChanged();
    // Only a field that has been emptied gets its focus back here.
    if (sender && sender->text().isEmpty())
        restoreFocus(sender);
}

void LogTablePanel::cancelAnySearch()
{
    m_searchFields->resetFields();
    m_unconfirmedSearchButton->setCurrentIndex(0);
    if (m_dateRange && m_dateRange->isVisible())
        m_dateRange->hide();
    if (m_showSelectedButton->isChecked())
        m_showSelectedButton->setChecked(false);
    // Comes after the controls, so that the finds of a search run during their reset are emptied
    // as well.
    m_dataSource.clearFindArray();
}

void LogTablePanel::searchFieldCancel(QLineEdit *field)
{
    findCallInLog();
    QPointer<QLineEdit> refocus(field);
    // The guarded pointer covers a field destroyed during the three seconds, and the timer is
    // dropped if the panel goes first.
    QTimer::singleShot(refocusAfterCancelMilliseconds, this, [refocus] {
        if (refocus)
            refocus->setFocus();
    });
}

void LogTablePanel::setSearchCallCategoryFrom(int tag)
{
    m_searchFields->setSearchCallCategory(tag);
    QLineEdit *field = m_searchFields->callSearchField();
    // Text typed for the previous category has no meaning under the new one, so it goes before the
    // search at the end.
    field->clear();
    field->setPlaceholderText(LogSearchFields::callCategoryTitle(tag));
    // This category starts with a value filled in, so the search below already has something to
    // work with.
    if (tag == LogSearchFilter::RagChew) {
        field->setText(QStringLiteral("20"));
    } else if (tag == LogSearchFilter::DateRange) {
        // Usually made hidden at start by the driver; this covers a choice made before that.
        if (!m_dateRange)
            createDateRangeWindow(true);
        if (m_services.windowsMenu)
            m_dateRange->listInWindowsMenu(m_services.windowsMenu);
        m_dateRange->show();
        m_dateRange->raise();
        m_dateRange->activateWindow();
        field->clear();
    } else if (m_dateRange) {
        // The window is hidden but kept, so choosing the category again shows the same one.
        m_dateRange->hide();
    }
    findCallInLog();
}

void LogTablePanel::setSearchCountryCategoryFrom(int tag)
{
    m_searchFields->setSearchCountryCategory(tag);
    QLineEdit *field = m_searchFields->countrySearchField();
    field->clear();
    field->setPlaceholderText(LogSearchFields::countryCategoryTitle(tag));
    findCallInLog();
}

void LogTablePanel::fuzzy_mode_switch_click(bool on)
{
    // Must precede the search: searchCriteria asks the data source for the fuzzy setting, not the
    // check box.
    m_dataSource.setUseFuzzyModes(on);
    if (m_services.fuzzyModeSwitched)
        m_services.fuzzyModeSwitched(on);
    findCallInLog();
    if (m_services.databaseChanged)
        m_services.databaseChanged(QStringLiteral("fuzzy_mode_switch_click"));
}

void LogTablePanel::findAction()
{
    window()->raise();
    m_searchFields->callSearchField()->setFocus();
    // With the old text selected, typing replaces it.
    m_searchFields->callSearchField()->selectAll();
}

void LogTablePanel::pickerChanged()
{
    findCallInLog();
}

void LogTablePanel::createDateRangeWindow(bool visible)
{
    // A second call changes nothing, not even the visibility, so a window made hidden has to be
    // shown by its category.
    if (m_dateRange)
        return;
    m_dateRange = new DateRangeWindowController(visible, &m_settings.dateRange, this);
    if (visible && m_services.windowsMenu)
        m_dateRange->listInWindowsMenu(m_services.windowsMenu);
    // Delivered before the window stores the days: the search reads the new ones.
    connect(m_dateRange, &DateRangeWindowController::VLMR_LogPanelDateRangeChanged, this, &LogTablePanel::pickerChanged);
    connect(m_dateRange, &DateRangeWindowController::closed, this, &LogTablePanel::dateRangeWindowClosed);
}

void LogTablePanel::closeDateRangeWindow()
{
    if (m_dateRange && m_dateRange->isVisible())
        m_dateRange->hide();
}

// Closing the window ends the date filter: back to the call category.
void LogTablePanel::dateRangeWindowClosed()
{
    // Set before the search, so that the criteria no longer carry the date category.
    m_searchFields->setSearchCallCategory(LogSearchFilter::CallSign);
    findCallInLog();
    // Queued, so the field is emptied only once the handlers of the closing have returned to the
    // event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_searchFields->callSearchField()->clear();
            m_searchFields->callSearchField()->setPlaceholderText(QStringLiteral("Call Sign"));
        },
        Qt::QueuedConnection);
}
