/*
 * Builds FFT and tile packets for the display tests and records what the display objects make of
 * them. FftPacket and TilePacket write a big-endian payload in the old or new header layout and
 * can wrap it as a decoded VITA packet stamped with a firmware version. A panadapter or waterfall
 * turns such packets into records, which FrameSink and TileSink keep under a lock, as delivery may
 * come from another thread. DisplayAnnouncements logs property changes in order, and binsOf and
 * valuesOf turn records into plain vectors for comparison.
 */
#pragma once

#include "platform/DispatchQueue.h"
#include "sdr/display/DisplayDataSinks.h"
#include "sdr/display/PanafallFFTFrame.h"
#include "sdr/display/WaterfallTile.h"
#include "sdr/link/VITA.h"
#include "tests/sdr/radio/VitaTestPackets.h"

#include <QObject>
#include <QStringList>
#include <QtEndian>
#include <mutex>
#include <vector>

// An FFT payload: the header of the firmware's layout, then numBins bins
// counting up from firstBin (bigger payloads for the oversize cases come
// from extraBytes, which may be negative).
struct FftPacket
{
    std::uint16_t startBin = 0;
    std::uint16_t numBins = 4;
    // Goes into the header alone: the payload writes two-byte bins whatever is set here, so a test
    // can announce bins bigger than the data holds.
    std::uint16_t binSize = 2;
    std::uint16_t totalBins = 4;
    std::uint32_t frameIndex = 0;
    std::uint16_t firstBin = 100;
    // Added to numBins × 2. With 1024 bins and -48 the bin data is 2000 bytes long while the
    // header still announces 1024 bins.
    int extraBytes = 0;

    QByteArray payload(bool newLayout) const
    {
        // The new header takes 12 bytes and the old one 16. Zero filling gives the fields that are
        // not written a known value.
        QByteArray bytes(newLayout ? 12 : 16, '\0');
        char *header = bytes.data();
        qToBigEndian<quint16>(startBin, header);
        if (newLayout) {
            qToBigEndian<quint16>(numBins, header + 2);
            qToBigEndian<quint16>(binSize, header + 4);
            qToBigEndian<quint16>(totalBins, header + 6);
            qToBigEndian<quint32>(frameIndex, header + 8);
        } else {
            // The old layout has no place for totalBins, which is ignored here. Bytes 2 to 5 and 8
            // to 9 stay zero.
            qToBigEndian<quint16>(numBins, header + 6);
            qToBigEndian<quint16>(binSize, header + 10);
            qToBigEndian<quint32>(frameIndex, header + 12);
        }
        // A strongly negative extraBytes ends in an empty bin area instead of a negative size.
        const qsizetype binBytes = qMax<qsizetype>(0, qsizetype(numBins) * 2 + extraBytes);
        QByteArray bins(binBytes, '\0');
        // Counts in bytes, two for each bin, so byte offset 4 holds firstBin + 2. With an odd
        // length the last byte stays zero.
        for (qsizetype bin = 0; bin + 1 < binBytes; bin += 2)
            qToBigEndian<quint16>(quint16(firstBin + bin / 2), bins.data() + bin);
        return bytes + bins;
    }
    // A decoded packet of the panadapter stream as the endpoint stamps it.
    VITA packet(double fversion = 3.3, std::uint32_t streamId = 0x40000000) const
    {
        // The version decides the header layout and is also stamped on the packet, so that sender
        // and reader agree: 3.3 and later use the new one.
        VITA decoded(radioPacket(3, 0x8003, streamId, payload(fversion >= 3.3)));
        decoded.fversion = fversion;
        return decoded;
    }
};

// A tile payload; the data counts up from firstValue.
struct TilePacket
{
    quint64 firstPixel = 0;
    quint64 binBandwidth = 0;
    std::uint32_t lineDuration = 100;
    std::uint16_t width = 2;
    std::uint16_t height = 2;
    std::uint32_t timecode = 0;
    std::uint32_t autoBlack = 7;
    std::uint16_t totalBins = 0;
    std::uint16_t firstBinIndex = 0;
    qsizetype dataBytes = -1; // -1: exactly width × height × 2
    std::uint16_t firstValue = 1;

    QByteArray payload(bool newLayout) const
    {
        QByteArray bytes(newLayout ? 36 : 32, '\0');
        char *header = bytes.data();
        qToBigEndian<quint64>(firstPixel, header);
        qToBigEndian<quint64>(binBandwidth, header + 8);
        qToBigEndian<quint32>(lineDuration, header + 16);
        qToBigEndian<quint16>(width, header + 20);
        qToBigEndian<quint16>(height, header + 22);
        qToBigEndian<quint32>(timecode, header + 24);
        qToBigEndian<quint32>(autoBlack, header + 28);
        // The two bin fields follow the 32 bytes both layouts share, so an old packet silently
        // leaves them out.
        if (newLayout) {
            qToBigEndian<quint16>(totalBins, header + 32);
            qToBigEndian<quint16>(firstBinIndex, header + 34);
        }
        // A dataBytes of 0 or more overrides the size, so the data can disagree with width and
        // height. Otherwise 2 × 2 values give 8 bytes.
        const qsizetype size = dataBytes >= 0 ? dataBytes : qsizetype(width) * height * 2;
        QByteArray data(size, '\0');
        for (qsizetype at = 0; at + 1 < size; at += 2)
            qToBigEndian<quint16>(quint16(firstValue + at / 2), data.data() + at);
        return bytes + data;
    }
    VITA packet(double fversion = 3.3, std::uint32_t streamId = 0x42000000) const
    {
        VITA decoded(radioPacket(3, 0x8004, streamId, payload(fversion >= 3.3)));
        decoded.fversion = fversion;
        return decoded;
    }
};

// A sink that keeps every record it is handed, and on which thread.
template <typename Record>
class RecordingSink
{
public:
    // Hands out a copy, so a test can go through the records while more are still being delivered.
    std::vector<std::shared_ptr<const Record>> records() const
    {
        std::lock_guard lock(m_mutex);
        return m_records;
    }
    // Turns true with the first record that arrives on the main thread and stays true.
    bool allOnMainThread() const { return m_onMain.load(); }

protected:
    void keep(const std::shared_ptr<const Record> &record)
    {
        if (DispatchQueue::isMainThread())
            m_onMain.store(true);
        std::lock_guard lock(m_mutex);
        m_records.push_back(record);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<const Record>> m_records;
    std::atomic<bool> m_onMain{false};
};

class FrameSink : public PanafallData, public RecordingSink<PanafallFFTFrame>
{
public:
    void fftFrame(const std::shared_ptr<const PanafallFFTFrame> &frame) override { keep(frame); }
};

class TileSink : public WaterfallData, public RecordingSink<WaterfallTile>
{
public:
    void waterfallTile(const std::shared_ptr<const WaterfallTile> &tile) override { keep(tile); }
};

// The change announcements of a display object, as "will:name" and "did:name".
class DisplayAnnouncements
{
public:
    template <typename Object>
    explicit DisplayAnnouncements(Object *object)
    {
        // With m_context as receiver the connections end when this object does. A signal from the
        // context's own thread is logged at once, while one from another thread waits for the
        // context's event loop.
        QObject::connect(object, &Object::propertyWillChange, &m_context,
                         [this](const QString &name) { events.append(QStringLiteral("will:") + name); });
        QObject::connect(object, &Object::propertyDidChange, &m_context,
                         [this](const QString &name) { events.append(QStringLiteral("did:") + name); });
    }
    QStringList events;

private:
    // Declared after events and so destroyed before it: no connection is left that could append to
    // a list already gone.
    QObject m_context;
};

// The bins of a frame record as numbers.
inline std::vector<std::uint16_t> binsOf(const PanafallFFTFrame &frame)
{
    return std::vector<std::uint16_t>(frame.bins, frame.bins + frame.numBins);
}

// The values of a tile as numbers.
inline std::vector<std::uint16_t> valuesOf(const WaterfallTile &tile)
{
    // The data size is in bytes, two for each value. Copying with memcpy avoids reading 16-bit
    // values from an address that may not be aligned.
    std::vector<std::uint16_t> values(std::size_t(tile.waterFallBinData.size() / 2));
    std::memcpy(values.data(), tile.waterFallBinData.constData(), values.size() * 2);
    return values;
}
