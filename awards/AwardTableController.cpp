/*
 * Runs the counting pass shared by the award tables and brings its outcome to the main thread.
 * fillInAwardStats() goes through the refusals, claims the idle flag, counts a log snapshot on the
 * calling thread, then queues showPass() on the main queue, where the model takes over the new
 * rows and the totals go out by signal. Search fields and option changes store their new state
 * first and then ask for a pass, so a request that meets a running pass still leaves its state for
 * the next one. The idle flag is atomic and the search has its own mutex, because passes and list
 * loads may run off the main thread.
 */
#include "awards/AwardTableController.h"

#include "awards/AwardTableModel.h"
#include "awards/AwardsHost.h"
#include "awards/ListLoadGate.h"
#include "core/widgets/WindowHelpers.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "platform/PreferencesBatch.h"

#include <QMetaObject>
#include <QPointer>

AwardTableController::AwardTableController(AwardsHost &host, Names names, AwardWords words, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_names(std::move(names))
    , m_gains(std::move(words), [this](const QString &title, const QString &text) {
        m_host.showNotificationWithTitle(title, text);
    })
    , m_listLoads(std::make_shared<ListLoadGate>())
{
}

AwardTableController::~AwardTableController() = default;

// Calls columns(), which is pure virtual here, so it has to run from the award's own constructor:
// in the base constructor the award's override could not be reached yet. The model is a child of
// the controller and goes with it.
void AwardTableController::createModel() { m_model = new AwardTableModel(*this, columns(), this); }

void AwardTableController::loadOnWorker(std::function<void()> load)
{
    // The task holds its own share of the gate, so it can still ask the gate after the controller
    // is gone. The load, which may use the controller, runs only once enter() has agreed.
    DispatchQueue::global()->async([gate = m_listLoads, load = std::move(load)] {
        if (!gate->enter())
            return;
        load();
        gate->leave();
    });
}

void AwardTableController::endListLoads() { m_listLoads->close(); }

void AwardTableController::reloadData() { m_model->reload(); }

bool AwardTableController::claimIdle()
{
    // The test and the set are one step: two threads asking at once cannot
    // both start a pass.
    bool expected = true;
    return m_idle.compare_exchange_strong(expected, false);
}

void AwardTableController::logLine(const QString &what) const
{
    debugLog(QStringLiteral("%1:%2:%3").arg(m_names.className, m_names.passName, what));
}

bool AwardTableController::passCutShort() const { return m_host.dataBaseBusy() || m_host.shuttingDown(); }

void AwardTableController::fillInAwardStats(QObject *sender)
{
    // An early look that spares the other tests. It claims nothing: another thread can still take
    // the pass before claimIdle() below, which decides.
    if (!idle()) {
        logLine(m_names.busyRefusal);
        return;
    }
    if (m_host.dataBaseBusy()) {
        logLine(QStringLiteral("db Busy"));
        return;
    }
    if (!m_host.dataBaseOpen()) {
        logLine(QStringLiteral("db Not Open"));
        return;
    }
    // The award's refusal comes before the claim, so none of these returns has an idle flag to put
    // back.
    if (refusePass())
        return;
    if (!claimIdle()) {
        logLine(m_names.busyRefusal);
        return;
    }
    // One copy serves the whole pass. Text typed while it counts changes neither the count nor the
    // gains decision below.
    const AwardSearch searchNow = search();
    // Through the main queue, whose hand-over the thread checker sees.
    QPointer<AwardTableController> self(this);
    DispatchQueue::main()->async([self, placeholder = m_gains.words().summaryPlaceholder] {
        if (!self)
            return;
        emit self->passBegan();
        self->m_host.setAwardSummary(self->m_names.awardIndex, placeholder);
    });
    const std::optional<PassResult> result = countLog(m_host.getFullLogSnapShot(), searchNow);
    // Released before the result is tested, so a pass that yields nothing also leaves the table
    // free for the next one.
    setIdle(true);
    if (!result)
        return;
    // Totals from a search, a pass cut short or a log without contacts do not speak for the whole
    // log, so they must not reach the gains check.
    const bool gainsAllowed = result->gainsAllowed && result->hadQsos && !result->cutShort && searchNow.isEmpty();
    // The control may be destroyed before the main queue gets to the result. The pointer is then
    // null and showPass() gives no focus back.
    QPointer<QObject> asker(sender);
    DispatchQueue::main()->async([self, shown = *result, gainsAllowed, asker] {
        if (self)
            self->showPass(shown, gainsAllowed, asker.data());
    });
    DispatchQueue::main()->async([self] {
        if (self)
            self->afterPassShown();
    });
}

void AwardTableController::showPass(const PassResult &result, bool gainsAllowed, QObject *sender)
{
    // The rows are adopted first, so whoever hears passShown finds the model already holding the
    // rows these totals belong to.
    m_model->reload();
    m_totalsText = result.totalsText;
    m_host.setAwardSummary(m_names.awardIndex, result.summaryText);
    emit passShown(result.totalsText);
    if (gainsAllowed && m_host.checkAwardGains()) {
        Preferences prefs;
        m_gains.check(prefs, result.totals);
    }
    if (sender)
        emit focusBack(sender);
}

void AwardTableController::searchCriteriaChanged(const QString &bandText, const QString &modeText, QObject *sender)
{
    {
        // The inner block frees the mutex before fillInAwardStats(), which locks it again in
        // search(). Held across that call, this non-recursive mutex would deadlock.
        std::lock_guard<std::mutex> guard(m_searchMutex);
        m_search.bandText = bandText;
        m_search.modeText = modeText;
    }
    if (!idle()) {
        debugLog(QStringLiteral("searchCriteriaChanged:busy"));
        return;
    }
    fillInAwardStats(sender);
}

void AwardTableController::setSearchBandCategory(unsigned tag)
{
    std::lock_guard<std::mutex> guard(m_searchMutex);
    m_search.searchBandCategory = tag;
    // Text typed for the former category means nothing in the new one, so both change under one
    // lock and no pass sees them mixed.
    m_search.bandText.clear();
}

void AwardTableController::setSearchModeCategory(unsigned tag)
{
    std::lock_guard<std::mutex> guard(m_searchMutex);
    m_search.searchModeCategory = tag;
    m_search.modeText.clear();
}

AwardSearch AwardTableController::search() const
{
    std::lock_guard<std::mutex> guard(m_searchMutex);
    AwardSearch copy = m_search;
    // Asked of the host at each call and put in the copy only, so a changed setting counts from
    // the next pass.
    copy.fuzzyModes = m_host.useFuzzyModes();
    return copy;
}

QList<std::pair<QString, unsigned>> AwardTableController::searchMenuItems(bool bandField) const
{
    QList<std::pair<QString, unsigned>> items{{bandField ? QStringLiteral("Band") : QStringLiteral("Mode"),
                                               AwardSearch::BandOrMode},
                                              {QStringLiteral("QSL Received"), AwardSearch::QslReceived}};
    // The award at place 4 gets five menu items, the others four.
    if (m_names.awardIndex == 4)
        items.append({QStringLiteral("DXCC ID"), AwardSearch::DxccId});
    items.append({QStringLiteral("My Call"), AwardSearch::MyCall});
    items.append({QStringLiteral("My Grid"), AwardSearch::MyGrid});
    return items;
}

bool AwardTableController::optionValue(const Option &option) const
{
    // The tables and their panels are made while the program builds its
    // parts: the batch open then saves a store per option.
    if (const Preferences *batch = PreferencesBatch::current())
        return batch->boolValue(option.key, option.defaultValue);
    return Preferences().boolValue(option.key, option.defaultValue);
}

void AwardTableController::optionChanged(const Option &option, bool on)
{
    // Saved and applied even during a pass; only the recount is left out then.
    Preferences().setBool(option.key, on);
    applyOption(option, on);
    if (!idle()) {
        if (!option.busyLine.isEmpty())
            debugLog(option.busyLine);
        return;
    }
    fillInAwardStats(nullptr);
}

bool AwardTableController::selectInLogEnabled(int selectedRow) const
{
    return selectedRow >= 0 && selectedRow < shownRowCount() && !callsOfShownRow(selectedRow).isEmpty();
}

bool AwardTableController::selectInLog(const QList<int> &selectedRows)
{
    if (selectedRows.isEmpty())
        return false;
    // The rows below add to the log's selection, so the old one is dropped first. With no row
    // given it is left as it was.
    m_host.deselectAllQSOs();
    QList<int> rows = selectedRows;
    // Sorted so that the calls reach the log from the top row down, whatever order the rows were
    // selected in.
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
        if (row >= 0 && row < shownRowCount())
            m_host.selectConfirmedCallsInLog(callsOfShownRow(row));
    }
    // The labels tab, where labels for the selected contacts are printed.
    m_host.setMainTab(9);
    return true;
}

QVariant AwardTableController::imageValue(const QString &, int) const { return {}; }

QColor AwardTableController::textColor(const QString &identifier, int row, bool selected) const
{
    if (row < 0 || row >= shownRowCount() || !keyColumns().contains(identifier))
        return {};
    const auto [received, sent] = receivedAndSentOfShownRow(row);
    return keyColour(received, sent, selected);
}

QColor AwardTableController::keyColour(int received, int sent, bool selected) const
{
    // A received confirmation outweighs what was sent: received 1 and sent 3 gives the confirmed
    // colour, 0 and 3 the unconfirmed one, 0 and 0 the table's default.
    if (received >= 1)
        return confirmedColour(selected);
    if (sent > 0)
        return unconfirmedColour(selected);
    return m_host.defaultTableTextColor();
}

QColor AwardTableController::confirmedColour(bool selected) const
{
    const QColor colour = m_host.confirmedColor();
    return selected ? brighterColor(colour, 0.25) : colour;
}

QColor AwardTableController::unconfirmedColour(bool selected) const
{
    const QColor colour = m_host.unConfirmedColor();
    return selected ? brighterColor(colour, 0.25) : colour;
}
