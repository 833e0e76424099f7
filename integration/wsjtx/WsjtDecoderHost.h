#pragma once

// What the WSJT-X listener asks of the rest of the program.
class WsjtDecoderHost
{
public:
    virtual ~WsjtDecoderHost() = default;

    // A Heartbeat came (the WSJT-X light flashes). Called on the listener's
    // queue.
    virtual void wsjtxHeartbeat() = 0;
};
