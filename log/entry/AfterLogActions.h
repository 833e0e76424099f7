#pragma once

#include "log/entry/AfterLogScript.h"
#include "records/QSOList.h"

#include <chrono>
#include <memory>

class EntryPanelSettings;
class LogReportBroadcaster;
class LookupControllerHost;
class OnlineLogbookUploads;

// What follows a contact that has just been written to the log, in this order:
// the logging sound, the real-time uploads that are switched on, the "Logged"
// notification (and the "Uploaded" one a second later when an upload
// started), the network broadcast, and the operator's after-log script.
// Main thread; the script runs on its own queue.
class AfterLogActions
{
public:
    struct Services
    {
        LookupControllerHost *host = nullptr;
        EntryPanelSettings *settings = nullptr;
        // Either may be absent: no uploads, no broadcast.
        OnlineLogbookUploads *uploads = nullptr;
        LogReportBroadcaster *broadcaster = nullptr;
    };

    explicit AfterLogActions(const Services &services);
    ~AfterLogActions();
    AfterLogActions(const AfterLogActions &) = delete;
    AfterLogActions &operator=(const AfterLogActions &) = delete;

    void afterLogActions(const QSORecord &qso);

    // Names of the services an upload started for, joined by ", "; "" when none.
    QString startRealTimeUploads(const QSORecord &qso);

    void setUploadedNotificationDelay(std::chrono::milliseconds delay) { m_uploadedDelay = delay; }
    AfterLogScript &script() { return m_script; }

private:
    void playLoggedSound();
    void showLoggedNotification(const QSOObject &qso, const QString &image);
    void queueUploadedNotification(const QSOObject &qso, const QString &services, const QString &image);

    Services m_services;
    AfterLogScript m_script;
    std::chrono::milliseconds m_uploadedDelay{1000};
    // Delayed main-queue jobs check it, so none runs after the panel is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
