// The notifications other programs post: what each hands to the delegate.

#include "integration/DistributedNotificationHost.h"
#include "integration/DistributedNotifications.h"
#include "tests/support/LogCapture.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Hands key-value maps straight to DistributedNotifications and checks what reaches the host
// behind it. The fake host turns calls into short text entries in one list, so a single comparison
// covers which calls came, in what order and with which arguments. The spot, line and merge
// entries carry no payload, so they prove only that the call was made. Outcomes that never reach
// the host are read from a LogCapture, which has to exist before the notification is handed over.
struct FakeNotificationHost : DistributedNotificationHost
{
    QStringList calls;
    // Picks the answer of importADIFRecordToLog: a filled record when true, a default-constructed
    // QSORecord when false, which the caller treats as a failed import.
    bool importAdds = true;
    void qbsdrRequestedUpdate() override { calls.append(QStringLiteral("qbsdr")); }
    void lookupThisCall(const QString &call) override { calls.append(QStringLiteral("lookup:") + call); }
    void setLogFrequency(const QString &megahertz) override { calls.append(QStringLiteral("frequency:") + megahertz); }
    void setLogMode(const QString &mode) override { calls.append(QStringLiteral("mode:") + mode); }
    void queueSplitkHz(double kilohertz) override { calls.append(QStringLiteral("split:%1").arg(kilohertz)); }
    void processExternalClusterSpot(const QVariantMap &) override { calls.append(QStringLiteral("spot")); }
    void processExternalClusterLine(const QVariantMap &) override { calls.append(QStringLiteral("line")); }
    QSORecord importADIFRecordToLog(const QString &record, bool sort, bool address) override
    {
        // The two flags print as 1 or 0, so import:...:1:1 means that both sort and address were
        // true.
        calls.append(QStringLiteral("import:%1:%2:%3").arg(record).arg(sort).arg(address));
        return importAdds ? makeQSORecord(QSOObject()) : QSORecord();
    }
    void processIncomingLoggedQSO(const QSORecord &) override { calls.append(QStringLiteral("merge")); }
};

TEST(DistributedNotifications, LookupRequestStepsRunForThePresentKeys)
{
    FakeNotificationHost host;
    DistributedNotifications notifications(host);
    notifications.distributedLookupCall({{QStringLiteral("megahertz"), 14.074}});
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("frequency:14.074")});

    host.calls.clear();
    // Text that is not a number drops only the frequency step; lookup, mode and split still run,
    // in that order.
    notifications.distributedLookupCall({{QStringLiteral("callsign"), QStringLiteral("K1ABC")},
                                         {QStringLiteral("mode"), QStringLiteral("CW")},
                                         {QStringLiteral("split"), 2},
                                         {QStringLiteral("megahertz"), QStringLiteral("fourteen")}});
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("lookup:K1ABC"), QStringLiteral("mode:CW"), QStringLiteral("split:2")}));

    host.calls.clear();
    notifications.distributedLookupCall({{QStringLiteral("callsign"), QString()}});
    EXPECT_TRUE(host.calls.isEmpty()) << "an empty call starts no lookup";
}

TEST(DistributedNotifications, SatelliteContactIsImportedThenMerged)
{
    FakeNotificationHost host;
    DistributedNotifications notifications(host);
    notifications.logExternalQSO({{QStringLiteral("call"), QStringLiteral("K1ABC")},
                                  {QStringLiteral("qso"), QStringLiteral("<call:5>K1ABC<eor>")}});
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("import:<call:5>K1ABC<eor>:1:1"), QStringLiteral("merge")}));

    host.calls.clear();
    host.importAdds = false;
    // Created after the successful import, so the count below covers just the two failures that
    // follow.
    LogCapture log;
    notifications.logExternalQSO({{QStringLiteral("call"), QStringLiteral("K1ABC")},
                                  {QStringLiteral("qso"), QStringLiteral("<call:5>K1ABC<eor>")}});
    // Without a qso entry there is nothing to import: the host gets no call, yet the same error is
    // logged. That makes one import entry but two log lines.
    notifications.logExternalQSO({{QStringLiteral("call"), QStringLiteral("W1AW")}});
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("import:<call:5>K1ABC<eor>:1:1")});
    EXPECT_EQ(log.count(QStringLiteral("logExternalQSO:error importing QSO with")), 2);
}

TEST(DistributedNotifications, SatelliteChangesAreLoggedOnlyWhenSwitchedOn)
{
    FakeNotificationHost host;
    const QVariantMap change{{QStringLiteral("sat"), QStringLiteral("AO-91")}, {QStringLiteral("channel"), QStringLiteral("FM")}};
    {
        // Never registered, so it still has its initial state, in which satellite messages are
        // off.
        DistributedNotifications off(host);
        LogCapture log;
        off.satChanged(change);
        EXPECT_FALSE(log.contains(QStringLiteral("Skyvane")));
    }
    DistributedNotifications on(host);
    // Registration reads the switch, even where no bus answers.
    EXPECT_FALSE(on.registerDistributedNotifications(QDBusConnection(QStringLiteral("not-connected")), true));
    // Registration failed for want of a bus, but the true passed as its second argument was kept
    // all the same.
    EXPECT_TRUE(on.satChangedMessages());
    LogCapture log;
    on.satChanged(change);
    EXPECT_TRUE(log.contains(QStringLiteral("Skyvane:satChanged:name:[AO-91] channel:[FM]")));
}

} // namespace
