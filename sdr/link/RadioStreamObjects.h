#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class SdrRadioLink;
class VITA;

// An object of the radio's that owns one of its UDP streams: a panadapter,
// a waterfall or an audio stream. The stream endpoint finds it by its
// canonical stream identifier ("0x%08X") and hands it every packet of the
// stream, on the endpoint's queue.
class RadioStreamObject
{
public:
    virtual ~RadioStreamObject() = default;

    // Joins the object to its radio under its canonical identifier.
    virtual void attachedRadio(std::weak_ptr<SdrRadioLink> radio, const QString &streamId) = 0;
    virtual QString streamId() const = 0;
    // A panadapter and its waterfall know each other; each keeps the other
    // weakly, so the pair never keeps itself alive.
    virtual void linkPartner(const std::shared_ptr<RadioStreamObject> &partner) = 0;
    // One decoded packet of the stream; the payload is only valid during the call.
    virtual void streamHandler(const VITA &packet) = 0;

    // The packet handed over whole, its buffer no longer held by the
    // endpoint: an object may keep the datagram and write into it (the
    // panadapter turns its bins to host order in place and shares them with
    // its frame records). Objects that only read take streamHandler.
    virtual void takeStreamPacket(VITA &&packet) { streamHandler(packet); }

    // The display objects' (panadapter, waterfall) own status lines: the
    // text behind the line's stream identifier. immediate is true only for
    // the first line of an object just created: its values are stored before
    // the call returns. Other objects ignore it.
    virtual void statusParser(const QString &status, bool immediate)
    {
        Q_UNUSED(status);
        Q_UNUSED(immediate);
    }
    // The partner's identifier as the object's own status names it (a
    // panadapter's "waterfall", a waterfall's "panadaptor"); empty when none.
    // The radio links a new waterfall to the panadapters that name it.
    virtual QString partnerStreamId() const { return {}; }
    // The handle of the client that owns the object as its status names it
    // (a panadapter's "client_handle"); empty when none.
    virtual QString ownerClientHandle() const { return {}; }
    // Called just before the radio drops the object: it lets go of its data sink.
    virtual void willRemoveStreamProcessor() {}
};

// One of the radio's meters as the stream endpoint feeds it: the raw value
// of each meter packet entry, on the main queue.
class RadioMeter
{
public:
    virtual ~RadioMeter() = default;
    virtual void updateMeter(qint64 rawValue) = 0;
};
