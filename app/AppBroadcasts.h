#pragma once

#include "integration/broadcast/BroadcastReports.h"
#include "log/entry/LogReportBroadcaster.h"

#include <QObject>

class AppController;
struct NetInterfaceAddresses;

// The delegate's side of the two UDP broadcasts: owns the reports, keeps
// their switches, ports and destination in step with the preferences and the
// chosen interface, and takes the entry panel's log and lookup reports.
class AppBroadcasts : public QObject, public LogReportBroadcaster
{
    Q_OBJECT

public:
    explicit AppBroadcasts(AppController &app);

    BroadcastReports &reports() { return m_reports; }

    // LogReportBroadcaster
    void udpLogReport(const QSOObject &qso) override;
    void udpLookupReport(const DXSpotObject &spot);

    // The interface choice found a broadcast address (at start, at a network
    // change or when a switch goes on).
    void interfaceChosen(const NetInterfaceAddresses &addresses);
    // The switches and ports as stored, at start.
    void loadSwitches();
    // The preferences' check boxes.
    void udpVlmrCheckboxChanged(bool on);
    void udpN1mmCheckboxChanged(bool on);

private:
    quint16 textPort() const;
    quint16 xmlPort() const;

    AppController &m_app;
    BroadcastReports m_reports;
};
