#pragma once

#include <QString>
#include <QStringList>

// The rig controller's TCI WebSocket, as far as the spot feed uses it.
class TciSpotLink
{
public:
    virtual ~TciSpotLink() = default;
    virtual bool webSocketConnected() const = 0;
    // The server speaks TCI 1.2 or later, which has "spot_clear".
    virtual bool sunCanClear() const = 0;
    // Writes command ":" args ";"; logs its own error when not connected.
    virtual void sendWebSocketMessage(const QString &command, const QStringList &args) = 0;
};

// The connected FlexRadio, as far as the spot feed uses it.
class SpotCommandRadio
{
public:
    virtual ~SpotCommandRadio() = default;
    // Sends "spot " + command on the radio's command channel.
    virtual void spotCommand(const QString &command) = 0;
    // The firmware version number of the radio's discovery record (2.3 for
    // "2.3.9").
    virtual double fversion() const = 0;
};
