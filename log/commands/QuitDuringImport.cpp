#include "log/commands/QuitDuringImport.h"

#include "core/ThreadChecks.h"
#include "platform/DebugLog.h"

QuitDuringImport::QuitDuringImport(DispatchQueuePtr importQueue, AskUser askUser, Quit quit)
    : m_importQueue(std::move(importQueue))
    , m_askUser(std::move(askUser))
    , m_quit(std::move(quit))
{
}

QuitDuringImport::~QuitDuringImport() = default;

UserAlert QuitDuringImport::alert()
{
    UserAlert alert;
    alert.message = QStringLiteral("An import is running");
    alert.informativeText = QStringLiteral(
        "Stop the import and quit: none of the QSOs it is adding are kept, the log stays as it was before the "
        "import.\n\nQuit when the import ends: Vellumar quits as soon as the import is done.");
    alert.buttons = {QStringLiteral("Stop Import and Quit"), QStringLiteral("Quit When Import Ends"),
                     QStringLiteral("Cancel")};
    alert.style = UserAlert::Style::Warning;
    alert.origin = QStringLiteral("QuitDuringImport");
    return alert;
}

bool QuitDuringImport::importRunning() const
{
    return m_importQueue && m_importQueue->pendingJobs() > 0;
}

bool QuitDuringImport::quitMayProceed()
{
    threadCheckWarning();
    if (!importRunning())
        return true;
    // Without anyone to ask, a quit goes on as a signal's would.
    const int answer = m_askUser ? m_askUser(alert()) : StopImportAndQuit;
    // The import may have ended while the question was open.
    if (!importRunning())
        return answer != KeepImporting;
    switch (answer) {
    case StopImportAndQuit:
        debugLog(QStringLiteral("QuitDuringImport:stop the import and quit"));
        return true;
    case QuitWhenImportEnds:
        quitWhenImportEnds();
        return false;
    default:
        debugLog(QStringLiteral("QuitDuringImport:the import goes on"));
        return false;
    }
}

void QuitDuringImport::quitWhenImportEnds()
{
    if (m_quitPending)
        return;
    debugLog(QStringLiteral("QuitDuringImport:quit when the import ends"));
    m_quitPending = true;
    // Behind every import queued so far: it runs once they have ended, and
    // the quit follows their last words on the main queue.
    m_importQueue->async([alive = std::weak_ptr<int>(m_alive), this] {
        DispatchQueue::main()->async([alive, this] {
            if (!alive.lock())
                return;
            m_quitPending = false;
            debugLog(QStringLiteral("QuitDuringImport:the import ended, quitting"));
            if (m_quit)
                m_quit();
        });
    });
}
