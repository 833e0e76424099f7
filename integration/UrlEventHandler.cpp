#include "integration/UrlEventHandler.h"

#include "core/LenientNumber.h"
#include "integration/UrlEventHost.h"
#include "integration/UrlParameters.h"
#include "platform/DebugLog.h"

#include <QUrl>
#include <chrono>
#include <thread>

namespace {
double urlNumber(const QString &text) { return LenientNumber::leadingDouble(text.trimmed().toUtf8()); }
} // namespace

UrlEventHandler::UrlEventHandler(UrlEventHost &host, DispatchQueuePtr backgroundQueue)
    : m_host(host)
    , m_background(std::move(backgroundQueue))
    , m_pause([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); })
{
}

// Jobs hold their own reference to the flag, so they can still read it after this object is gone.
UrlEventHandler::~UrlEventHandler() { m_gone->store(true); }

void UrlEventHandler::setWaitPause(std::function<void()> pause) { m_pause = std::move(pause); }

void UrlEventHandler::onMainQueue(std::function<void()> job)
{
    // The job tests this copy and not the member, which may no longer exist by then. Destruction
    // and main queue jobs share the main thread, so the handler cannot vanish between the test and
    // the job.
    const std::shared_ptr<std::atomic_bool> gone = m_gone;
    DispatchQueue::main()->async([gone, job = std::move(job)] {
        if (!gone->load())
            job();
    });
}

void UrlEventHandler::handleURLEvent(const QString &urlString)
{
    if (urlString.isEmpty()) {
        debugLog(QStringLiteral("handleURLEvent:No urlString"));
        return;
    }
    debugLog(QStringLiteral("handleURLEvent:urlString:[%1]").arg(urlString));
    // Used for the checks only; the parameters and the prefix tests below work on the raw text.
    const QUrl url(urlString, QUrl::StrictMode);
    // A text without a scheme, such as "tune?freq=14", can be a valid relative URL, so the scheme
    // is tested separately.
    if (!url.isValid() || url.scheme().isEmpty()) {
        debugLog(QStringLiteral("handleURLEvent:malformed URL"));
        return;
    }
    const UrlParameters parameters(urlString);
    if (urlString.startsWith(QLatin1String("vlmr://tune"))) {
        handleTune(urlString, parameters[QStringLiteral("freq")], parameters[QStringLiteral("mode")],
                   parameters[QStringLiteral("power")], parameters[QStringLiteral("splitKhz")]);
    } else if (urlString.startsWith(QLatin1String("vlmr://lookup"))) {
        // An empty call is passed on here, while dxpedition drops it.
        m_host.lookupThisCall(parameters[QStringLiteral("call")]);
    } else if (urlString.startsWith(QLatin1String("vlmr://dxpedition"))) {
        const QString call = parameters[QStringLiteral("call")];
        if (!call.isEmpty())
            m_host.addCallToDxpedions(call);
    } else if (urlString.startsWith(QLatin1String("vlmr://ptt"))) {
        handlePtt(parameters[QStringLiteral("state")]);
    } else {
        debugLog(QStringLiteral("handleURLEvent:unknown scheme parameter"));
    }
}

void UrlEventHandler::handlePtt(const QString &state)
{
    if (!m_host.radioConnected() || state.isEmpty())
        return;
    // "on" and "On" both become "ON"; a word such as "toggle" is dropped without a log line.
    const QString word = state.toUpper();
    if (word != QLatin1String("ON") && word != QLatin1String("OFF"))
        return;
    // Any web page can open a link: keying the transmitter from one is
    // refused unless the operator allowed it.
    if (!m_host.urlPttAllowed()) {
        debugLog(QStringLiteral("handleURLEvent:ptt %1 refused: links may not key the transmitter").arg(word));
        return;
    }
    m_host.setPTT(word);
}

void UrlEventHandler::handleTune(const QString &urlString, const QString &frequency, const QString &mode,
                                 const QString &power, const QString &splitKhz)
{
    if (frequency.isEmpty())
        return;
    // Only a link without a mode takes it from the frequency. The given mode still travels along
    // for the log text in tuneJob.
    const QString tuneMode = mode.isEmpty() ? m_host.frequencyToMode(urlNumber(frequency)) : mode;
    const QString split = splitKhz.isNull() ? QStringLiteral("") : splitKhz;
    const std::shared_ptr<std::atomic_bool> gone = m_gone;
    // The texts are captured by value because the link's strings are gone when the job runs. A job
    // that starts after the handler's end returns without touching it.
    m_background->async([this, gone, urlString, frequency, mode, tuneMode, split, power] {
        if (!gone->load())
            tuneJob(urlString, frequency, mode, tuneMode, split, power);
    });
}

void UrlEventHandler::tuneJob(const QString &urlString, const QString &frequency, const QString &givenMode,
                              const QString &mode, const QString &split, const QString &power)
{
    bool logged = false;
    while (!m_host.readyForRadio()) {
        // Tested in each waiting round, so a closing program is not held up by a radio side that
        // never becomes ready.
        if (m_gone->load() || m_host.shuttingDown())
            return;
        // One line per link, however many rounds the wait takes.
        if (!logged) {
            debugLog(QStringLiteral("handleURLEvent:url:[%1] waiting for radio controller").arg(urlString));
            logged = true;
        }
        m_pause();
    }
    const double megahertz = urlNumber(frequency);
    // Asked only after the wait, since the answer decides between tuning the rig and filling the
    // entry panel.
    if (m_host.radioConnected()) {
        debugLog(QStringLiteral("handleURLEvent:url:[%1] queue frequency %2 and mode %3").arg(urlString, frequency, mode));
        // The split the rig reports before the queued tune has run.
        const double reportedSplit = m_host.getSplitKhz();
        m_host.queueFrequencyAndModeString(megahertz, mode);
        const double wantedSplit = urlNumber(split);
        // With a reported split of 0 and splitKhz=5, 5 is queued; if the rig already reports 5,
        // nothing is.
        if (wantedSplit != reportedSplit)
            m_host.queueSplitkHz(wantedSplit);
        // The host's display steps belong on the main thread, and this job runs on the background
        // queue.
        onMainQueue([this, frequency, mode, split] {
            m_host.setStatusText(QStringLiteral("vlmr://tune to %1 %2 %3").arg(frequency, mode, split));
        });
    } else {
        onMainQueue([this, urlString, frequency, givenMode, mode, megahertz] {
            debugLog(QStringLiteral("handleURLEvent:url:[%1] display frequency %2 and mode %3")
                         .arg(urlString, frequency, givenMode));
            m_host.displayFrequencyAndMode(megahertz, frequency, m_host.frequencyToBand(megahertz), mode);
        });
    }
    // Done with or without a radio; the link's power text goes to the display step unconverted.
    if (!power.isEmpty())
        onMainQueue([this, power] { m_host.displayPower(power); });
}
