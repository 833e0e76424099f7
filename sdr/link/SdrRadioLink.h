#pragma once

#include "platform/DispatchQueue.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// What the radio's sub-objects (slices, panadapters, streams, meters) hold in
// place of their element of the slice table: the table only needs to keep
// them alive and hand them back.
class RadioLinkSlice
{
public:
    virtual ~RadioLinkSlice() = default;
};

// The firmware facts of the connected radio that sub-objects choose their
// commands and frame layouts by; copied from its discovered-radio record.
struct RadioLinkCapabilities
{
    double fversion = 0.0;
    double pversion = 0.0;
    bool supportsMultiFlex = false;
    bool supportsV3_API = false;
    bool supportsNewPan = false;
};

// The connected radio as its sub-objects see it. The radio connection
// implements it; the sub-objects' own library depends on this interface only,
// never on the connection, so the two can grow apart and sub-objects are
// tested against a recording fake.
//
// Every call may come from any thread.
class SdrRadioLink
{
public:
    using ReplyHandler = std::function<void(std::uint32_t sequence, const QString &replyLine)>;
    static constexpr int sliceSlotCount = 8;
    static constexpr std::uint32_t refusedCommand = 0xFFFFFFFFu;

    virtual ~SdrRadioLink() = default;

    // Sends one command; no reply is tracked.
    virtual void commandToRadio(const QString &command) = 0;
    // Sends one command and hands its whole reply line to the handler on the
    // radio queue. Answers the command's sequence number, or refusedCommand
    // when the text was not sent (it would have broken the line framing).
    virtual std::uint32_t commandToRadio(const QString &command, ReplyHandler onReply) = 0;

    virtual RadioLinkCapabilities radioLinkCapabilities() const = 0;
    // This client's handle as the radio writes it ("0x…"), empty until known.
    virtual QString clientHandle() const = 0;
    virtual int debugLogLevel() const = 0;
    // The serial queue that the radio's lines are parsed on.
    virtual DispatchQueuePtr radioRunQueue() const = 0;

    // The slice table: slot n holds the slice numbered n, or nothing.
    // Numbers outside 0..7 hold nothing and take nothing.
    virtual std::shared_ptr<RadioLinkSlice> sliceAt(int number) const = 0;
    virtual void setSliceAt(int number, std::shared_ptr<RadioLinkSlice> slice) = 0;

    // Sends one encoded VITA-49 datagram to the radio's stream port; false
    // when it did not go out (no stream path yet, or the send failed).
    virtual bool txStreamPacket(const QByteArray &datagram) = 0;
};
