#pragma once

#include <QString>

// What identification and standby ask of the network radio connections
// (the SDR client, the TCI WebSocket, the rigctld socket), which live with
// the network rigs. NullRadioConnectionChecks answers until they arrive.
class RadioConnectionChecks
{
public:
    virtual ~RadioConnectionChecks() = default;
    // The SDR client's connection state, as it names its states.
    virtual int flexConnectionState() const = 0;
    virtual bool flexConnected() const = 0;
    virtual bool tciConnected() const = 0;
    virtual bool rigctldConnected() const = 0;
    // One TCI text message: name, colon, arguments, semicolon.
    virtual void sendWebSocketMessage(const QString &name, const QString &arguments) = 0;
    // The rigctld start-up probe.
    virtual void startRigctldCommands() = 0;
    // One rigctld command, on the main queue.
    virtual void sendRigctlSocketMessage(const QString &command, bool extended) = 0;
};

class NullRadioConnectionChecks : public RadioConnectionChecks
{
public:
    int flexConnectionState() const override { return 0; }
    bool flexConnected() const override { return false; }
    bool tciConnected() const override { return false; }
    bool rigctldConnected() const override { return false; }
    void sendWebSocketMessage(const QString &, const QString &) override {}
    void startRigctldCommands() override {}
    void sendRigctlSocketMessage(const QString &, bool) override {}
};
