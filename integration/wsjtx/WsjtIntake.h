#pragma once

#include "integration/wsjtx/WsjtContacts.h"
#include "integration/wsjtx/WsjtMessageSink.h"
#include "integration/wsjtx/WsjtSpots.h"

class WsjtDecoder;
class WsjtIntakeHost;

// The listener's receiver in the running program: decodes and changed DX
// calls become spots, logged contacts go to the log, and the call-to-grid
// cache is loaded at each start, saved at each stop and cut and saved at
// each maintenance. Every call but the construction comes on the listener's
// queue.
class WsjtIntake : public WsjtMessageSink
{
public:
    // Becomes the decoder's message sink; outlived by the decoder.
    WsjtIntake(WsjtDecoder &decoder, WsjtIntakeHost &host);
    ~WsjtIntake() override;

    WsjtSpots &spots() { return m_spots; }
    WsjtContacts &contacts() { return m_contacts; }
    // The cache file in the data cache folder; empty without a folder.
    QString cachePath() const;

    void decode(const WsjtInstanceState &instance, const WsjtDecode &decode, const QByteArray &datagram) override;
    void dxCallChanged(const WsjtInstanceState &instance, const WsjtStatus &status) override;
    void qsoLogged(const QString &id, const QByteArray &data) override;
    void loggedAdif(const QString &id, const QByteArray &data) override;
    void js8CallMessage(const QString &adifRecord) override;
    void closed() override;
    void listeningStarted() override;
    void listeningStopped() override;
    void maintainCalls() override;

private:
    WsjtSpots::Switches switches() const;

    WsjtDecoder &m_decoder;
    WsjtIntakeHost &m_host;
    WsjtSpots m_spots;
    WsjtContacts m_contacts;
};
