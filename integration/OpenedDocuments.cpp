/*
 * Sorts an opened file by its extension and passes it to the host, either as a delayed ADIF import
 * or at once as the log. Refusals of an unreadable or invalid log also raise an alert; other
 * refusals are silent.
 */
#include "integration/OpenedDocuments.h"

#include "integration/OpenedDocumentHost.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QFileInfo>

OpenedDocuments::OpenedDocuments(OpenedDocumentHost &host) : m_host(host) {}

OpenedDocuments::~OpenedDocuments() { m_gone->store(true); }

// Matches these exact spellings, so "Adi" is refused.
bool OpenedDocuments::isAdifExtension(const QString &suffix)
{
    static const QStringList forms = {QStringLiteral("adi"), QStringLiteral("adif"), QStringLiteral("ADI"),
                                      QStringLiteral("ADIF")};
    return forms.contains(suffix);
}

bool OpenedDocuments::openFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    debugLog(QStringLiteral("application:openFile:[%1]").arg(path));
    const QFileInfo file(path);
    const QString suffix = file.suffix();
    if (isAdifExtension(suffix)) {
        // The delayed step may run after this object is destroyed, so it captures the shared flag
        // and the host pointer instead of this. The destructor sets the flag, which cancels the
        // import.
        const std::shared_ptr<std::atomic_bool> gone = m_gone;
        OpenedDocumentHost *host = &m_host;
        DispatchQueue::main()->after(m_importDelay, [gone, host, path] {
            if (!gone->load())
                host->importADIFFromFinder(path);
        });
        // Accepted means scheduled: the file itself has not been looked at yet.
        return true;
    }
    if (suffix.compare(QLatin1String("sql"), Qt::CaseInsensitive) != 0)
        return false;
    if (!file.isFile() || !file.isReadable()) {
        debugLog(QStringLiteral("Log file is not readable: %1").arg(path));
        m_host.alertLogFileError(QStringLiteral("Log file is not readable"));
        return false;
    }
    if (!m_host.validLogFile(path)) {
        debugLog(QStringLiteral("Log file is not valid: %1").arg(path));
        m_host.alertLogFileError(QStringLiteral("Log file is not valid"));
        return false;
    }
    if (!m_host.logWindowDetached())
        m_host.setMainTab(0);
    m_host.openDB(path);
    return true;
}
