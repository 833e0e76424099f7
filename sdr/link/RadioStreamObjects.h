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
};

// One of the radio's meters as the stream endpoint feeds it: the raw value
// of each meter packet entry, on the main queue.
class RadioMeter
{
public:
    virtual ~RadioMeter() = default;
    virtual void updateMeter(qint64 rawValue) = 0;
};
