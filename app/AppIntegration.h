/*
 * Ties four handlers for outside requests to the one application controller. A request comes in
 * through a handler, reached by the accessors, and the handler turns back to this object through
 * its own host interface for what it needs done or wants to know. The object holds no more than
 * the controller reference and the four handlers, so the overrides have no other state here to
 * keep in step.
 */
#pragma once

#include "integration/DistributedNotificationHost.h"
#include "integration/OpenedDocumentHost.h"
#include "integration/ScriptingCommandHost.h"
#include "integration/UrlEventHost.h"

#include <memory>

// Forward declarations are enough because the class holds only a reference and unique_ptrs to
// these types; code that calls into a handler has to include that handler's own header.
class AppController;
class DistributedNotifications;
class OpenedDocuments;
class ScriptingCommands;
class UrlEventHandler;

// The delegate's side of the ways other programs drive it: the scripting
// commands, vlmr:// links, documents opened with the program and the
// notifications other programs post. Owns the handlers and answers their
// hosts from the delegate's control operations.
class AppIntegration : public ScriptingCommandHost,
                       public UrlEventHost,
                       public OpenedDocumentHost,
                       public DistributedNotificationHost
{
public:
    explicit AppIntegration(AppController &app);
    // Has to be defined where the four handler classes are complete, since destroying a unique_ptr
    // to an incomplete type does not compile.
    ~AppIntegration() override;

    // The accessors dereference without a check, so they may be used only while the handlers
    // exist, and the references must not be kept beyond this object's life.
    ScriptingCommands &scripting() const { return *m_scripting; }
    UrlEventHandler &urls() const { return *m_urls; }
    OpenedDocuments &documents() const { return *m_documents; }
    DistributedNotifications &notifications() const { return *m_notifications; }

    // Observes the other programs' notifications on the session bus, once.
    void registerDistributedNotifications();
    // A start argument (or one forwarded by a second start): a vlmr:// link,
    // a file URL or a path.
    void openArgument(const QString &argument);

    // ScriptingCommandHost
    bool logQSO() override;
    bool reloadLog() override;
    bool lookupQSO(const QString &call) override;
    void setModeMappingCommand(const QString &radioMode, const QString &logMode) override;
    bool ExportADIFCommand(const QString &path, const QDateTime &startDate, const QDateTime &endDate,
                           bool stampQSLSent, QString *refusal) override;
    bool confirmAdif(const QString &path, QString *refusal) override;
    // Frequencies are passed in megahertz but the split in kilohertz: 14.2 MHz with a split of 5
    // kHz is 14.2 here and 5.0 in the next call, not 0.005.
    void queueFrequencyAndModeString(double megahertz, const QString &mode) override;
    void queueSplitkHz(double kilohertz) override;
    void setLogTimeOn(const QDateTime &date) override;
    void setLogTimeOff(const QDateTime &date) override;
    void SetVFOLoggingOffsetCommand(const QString &offset) override;
    void setPTTQueued(const QString &state) override;
    void sendCWMacro(const QString &macro) override;
    void setRadioVolume(double volume) override;
    void setRstSent(const QString &text) override;
    void setRstReceived(const QString &text) override;
    void setRCVD(const QString &text) override;
    void setGRID(const QString &text) override;
    void setNOTE(const QString &text) override;
    void setPOWER(const QString &text) override;
    void setLogFrequency(const QString &megahertz) override;
    void setLogMode(const QString &mode) override;
    void processExternalClusterLine(const QVariantMap &line) override;
    bool logString(const QString &line) override;
    bool importOneADIFRecord(const QString &record, bool sortAndReload, bool withAddress) override;
    void lotwConfirmations() override;
    void eqslConfirmations() override;

    // UrlEventHost
    void lookupThisCall(const QString &call) override;
    void addCallToDxpedions(const QString &call) override;
    bool radioConnected() const override;
    bool urlPttAllowed() const override;
    void setPTT(const QString &state) override;
    QString frequencyToMode(double megahertz) const override;
    QString frequencyToBand(double megahertz) const override;
    bool readyForRadio() const override;
    bool shuttingDown() const override;
    double getSplitKhz() const override;
    void setStatusText(const QString &text) override;
    void displayFrequencyAndMode(double megahertz, const QString &frequencyText, const QString &band,
                                 const QString &mode) override;
    void displayPower(const QString &power) override;

    // OpenedDocumentHost
    void importADIFFromFinder(const QString &path) override;
    bool validLogFile(const QString &path) override;
    void alertLogFileError(const QString &text) override;
    bool logWindowDetached() const override;
    void setMainTab(int index) override;
    void openDB(const QString &path) override;

    // DistributedNotificationHost
    void qbsdrRequestedUpdate() override;
    void processExternalClusterSpot(const QVariantMap &spot) override;
    QSORecord importADIFRecordToLog(const QString &record, bool sortAndReload, bool withAddress) override;
    void processIncomingLoggedQSO(const QSORecord &qso) override;

private:
    // Not owned: the controller has to outlive this object.
    AppController &m_app;
    // Members are destroyed in reverse order of declaration, the notifications handler first and
    // this one last. The host bases go only after them, so they are still there while the handlers
    // are destroyed.
    std::unique_ptr<ScriptingCommands> m_scripting;
    std::unique_ptr<UrlEventHandler> m_urls;
    std::unique_ptr<OpenedDocuments> m_documents;
    std::unique_ptr<DistributedNotifications> m_notifications;
};
