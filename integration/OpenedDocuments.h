#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>

class OpenedDocumentHost;

// A file opened with the program (from the desktop, the command line or a
// second start): its extension decides. "adi", "adif", "ADI" and "ADIF" are
// offered for import a second later; "sql" in any case is opened as the log
// once it is readable and a valid log; anything else is refused. Main thread.
class OpenedDocuments
{
public:
    explicit OpenedDocuments(OpenedDocumentHost &host);
    ~OpenedDocuments();
    OpenedDocuments(const OpenedDocuments &) = delete;
    OpenedDocuments &operator=(const OpenedDocuments &) = delete;

    // True when the file was accepted.
    bool openFile(const QString &path);
    // Tests: how long an ADIF file waits before it is offered.
    void setImportDelay(std::chrono::milliseconds delay) { m_importDelay = delay; }

    static bool isAdifExtension(const QString &suffix);

private:
    OpenedDocumentHost &m_host;
    std::chrono::milliseconds m_importDelay{1000};
    std::shared_ptr<std::atomic_bool> m_gone = std::make_shared<std::atomic_bool>(false);
};
