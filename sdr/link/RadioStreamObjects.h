#pragma once

#include <QString>
#include <QStringView>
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

    // What the radio's "display" status lines need of a panadapter or
    // waterfall; an object that has no status keeps the defaults.
    // The keys behind the line's stream identifier and its space. Immediate
    // (the object's first line): the values are stored before the call returns.
    virtual void statusParser(QStringView status, bool immediate) { Q_UNUSED(status) Q_UNUSED(immediate) }
    // The GUI client the object belongs to ("0x…"), empty until reported.
    virtual QString clientHandle() const { return {}; }
    // The partner's identifier as the object's own status names it (a
    // panadapter's waterfall), empty until reported.
    virtual QString partnerStreamId() const { return {}; }
    // The radio is dropping the object: it lets go of whoever it reports to.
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
