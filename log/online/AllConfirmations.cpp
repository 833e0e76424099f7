/*
 * Runs the services as a chain of main-queue callbacks: allConfirmations picks them, runStep
 * starts one, wait polls until it is done or out of time and then calls runStep for the next, and
 * finish closes the run. The step passed along is a position in m_taking, which in turn holds
 * positions in m_services. m_running stays true until finish, even while just a timer is pending.
 * Each callback holds a weak pointer to m_alive and does nothing once the object is gone.
 */
#include "log/online/AllConfirmations.h"

#include "log/online/OnlineLogbookHost.h"
#include "log/online/OnlineLogbooks.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

namespace {

const QString allConfirmationsDashes = QStringLiteral("--------------------------------------------------------");

} // namespace

AllConfirmations::AllConfirmations(OnlineLogbooks &logbooks, std::vector<Service> services, Waits waits)
    : m_logbooks(logbooks)
    , m_services(std::move(services))
    , m_waits(waits)
{
}

AllConfirmations::AllConfirmations(OnlineLogbooks &logbooks, std::vector<Service> services)
    : AllConfirmations(logbooks, std::move(services), Waits())
{
}

AllConfirmations::~AllConfirmations() = default;

void AllConfirmations::allConfirmations()
{
    QSODataSource &log = m_logbooks.dataSource();
    // A second run would share the running marks with the first: refused.
    if (m_running) {
        debugLog(QStringLiteral("allConfirmations:already running"));
        log.showStatusText(QStringLiteral("All Logbook Confirmations are already running"));
        return;
    }
    for (const Service &service : m_services)
        *service.running = false;
    debugLog(QStringLiteral("allConfirmations:start %1").arg(allConfirmationsDashes));
    // takesPart is asked once per run, here, so a setting changed later does not alter the list.
    // With three services and the middle one out, m_taking is {0, 2}.
    m_taking.clear();
    for (size_t index = 0; index < m_services.size(); ++index)
        if (m_services[index].takesPart())
            m_taking.push_back(index);
    m_running = true;
    log.showStatusText(QStringLiteral("Requesting all Logbook Confirmations"));
    m_logbooks.host().prepareConfirmationDownload();
    DispatchQueue::main()->after(m_waits.beforeFirst, [this, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.lock())
            runStep(0);
    });
}

void AllConfirmations::runStep(size_t step)
{
    // A run in which no service takes part comes straight here at step 0 and still ends in finish.
    if (step >= m_taking.size()) {
        DispatchQueue::main()->after(m_waits.beforeDone, [this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock())
                finish();
        });
        return;
    }
    // The mark must be true before download() starts, or the first wait could take the service for
    // done. This class does not clear it during the run, so the download has to, or the wait lasts
    // until the limit.
    Service &service = m_services[m_taking[step]];
    debugLog(QStringLiteral("allConfirmations:%1 start").arg(service.downloadName));
    *service.running = true;
    const auto started = std::chrono::steady_clock::now();
    DispatchQueue::main()->async([this, step, started, alive = std::weak_ptr<int>(m_alive)] {
        if (!alive.lock())
            return;
        m_logbooks.host().prepareConfirmationDownload();
        m_services[m_taking[step]].download();
        wait(step, started);
    });
}

bool AllConfirmations::serviceDone(const Service &service) const
{
    return !*service.running && !m_logbooks.host().confirmWithAdifRunning()
        && !m_logbooks.dataSource().dataBaseBusy() && !m_logbooks.host().bandMapCalculationRunning();
}

// A service whose limit ran out is not stopped: its answer may still arrive
// and be applied later.
void AllConfirmations::wait(size_t step, std::chrono::steady_clock::time_point started)
{
    const Service &service = m_services[m_taking[step]];
    // By default the limit is 30000 ms and the poll 200 ms, so about 150 polls pass before a
    // silent service is left behind.
    const bool limitPassed = std::chrono::steady_clock::now() - started > m_waits.serviceLimit;
    if (!serviceDone(service) && !limitPassed) {
        DispatchQueue::main()->after(m_waits.pollStep, [this, step, started, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock())
                wait(step, started);
        });
        return;
    }
    debugLog(QStringLiteral("allConfirmations:%1 done").arg(service.downloadName));
    const auto pause = service.pauseAfter ? m_waits.afterService : std::chrono::milliseconds(0);
    DispatchQueue::main()->after(pause, [this, step, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.lock())
            runStep(step + 1);
    });
}

void AllConfirmations::finish()
{
    m_running = false;
    m_logbooks.host().prepareConfirmationDownload();
    m_logbooks.dataSource().showStatusText(QStringLiteral("All Logbook Confirmations complete"));
    debugLog(QStringLiteral("allConfirmations:done %1").arg(allConfirmationsDashes));
}
