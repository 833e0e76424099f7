#pragma once

#include "lookup/QRZHost.h"

#include <QObject>
#include <atomic>

class AppController;
class EntryPanelSettings;
class LookupController;
class LookupDispatcher;
class LookupResults;
class QRZXMLClient;

// The QRZ XML callbook in the running program: makes its client for the
// dispatcher and answers what it asks of the program (the run's session key,
// the lookup page's status fields and account test, the hosts). Main thread,
// except the reads QRZHost marks as any thread.
class AppQRZLookup : public QObject, public QRZHost
{
public:
    AppQRZLookup(AppController &app, LookupController &controller, EntryPanelSettings &settings);
    ~AppQRZLookup() override;

    // Registers the client with the dispatcher, which owns it from then on.
    void addClientTo(LookupDispatcher &dispatcher, LookupResults &results);

    // QRZHost
    QString sessionKey() const override;
    void setSessionKey(const QString &key) override;
    bool includeComments() const override { return m_includeComments; }
    QString agentString() const override;
    QString xmlServiceBase() const override;
    QString webSiteBase() const override;
    QString makerSiteUrl(const QString &relativePath) const override;
    void showField(Field field, const QString &text) override;
    void openUrlWithString(const QString &address) override;

private:
    AppController &m_app;
    LookupController &m_controller;
    EntryPanelSettings &m_settings;
    QRZXMLClient *m_client = nullptr;
    std::atomic<bool> m_includeComments{false};
};
