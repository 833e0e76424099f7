#pragma once

#include "sdr/link/RadioStreamObjects.h"

#include <functional>
#include <mutex>
#include <memory>

// How the radio makes the stream objects that its replies create: the
// panadapter and waterfall of "display panafall create", the DAX audio
// stream of "stream create", and the audio streams its status reports. The objects' own folder sets these at start-up;
// until it does, plain objects keep the identifiers and ignore the packets.
struct RadioStreamFactories
{
    using Make = std::function<std::shared_ptr<RadioStreamObject>()>;
    Make makePanafall;
    Make makeWaterfall;
    Make makeDaxAudio;
    // The streams that the radio's "opus_stream" and "stream" status lines
    // report: an Opus stream, and a remote audio stream given the line's
    // type ("remote_audio_rx" or "remote_audio_tx"), address and compression
    // before it is attached.
    using MakeRemote =
        std::function<std::shared_ptr<RadioStreamObject>(const QString &streamType, const QString &ip,
                                                         const QString &compression)>;
    Make makeOpusAudio;
    MakeRemote makeRemoteAudio;

    // The factories in use; any left empty makes a plain object.
    static RadioStreamFactories current();
    static void install(RadioStreamFactories factories);
};

// A stream object that only remembers its radio, identifier and partner,
// reads the owner and partner keys of its status ("client_handle",
// "waterfall" or "panadaptor") and counts the packets it is handed.
class PlainStreamObject : public RadioStreamObject
{
public:
    void attachedRadio(std::weak_ptr<SdrRadioLink> radio, const QString &streamId) override;
    QString streamId() const override;
    void linkPartner(const std::shared_ptr<RadioStreamObject> &partner) override;
    void streamHandler(const VITA &packet) override;
    void statusParser(const QString &status, bool immediate) override;
    QString ownerClientHandle() const override;
    QString partnerStreamId() const override;

    std::shared_ptr<RadioStreamObject> partner() const;
    long long packetsHandled() const;

private:
    mutable std::mutex m_mutex; // guards everything below
    std::weak_ptr<SdrRadioLink> m_radio;
    QString m_streamId;
    std::weak_ptr<RadioStreamObject> m_partner;
    QString m_clientHandle;
    QString m_partnerStreamId;
    long long m_packets = 0;
};
