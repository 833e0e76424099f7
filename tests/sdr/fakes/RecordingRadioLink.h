/*
 * Takes the radio's place in tests by keeping commands, packets and slices in containers behind
 * one mutex. The getters return copies, so a test can read while other threads send. A command
 * sent with a reply handler leaves it under its sequence number until reply() takes it out and
 * runs it on the link's own queue. The public fields are not covered by the mutex, so set them
 * while no other thread reads them.
 */
#pragma once

#include "sdr/link/SdrRadioLink.h"

#include <QByteArrayList>
#include <QStringList>
#include <array>
#include <map>
#include <mutex>

// A SdrRadioLink that records what the radio's sub-objects send and answers
// what a test set: commands, their reply handlers by sequence number, stream
// packets and the slice table. Sequence numbers count from 0 as a new
// connection's do.
class RecordingRadioLink : public SdrRadioLink
{
public:
    void commandToRadio(const QString &command) override
    {
        std::lock_guard lock(m_mutex);
        m_commands.append(command);
        // A command without a handler uses up a number too. If one is sent first, the next command
        // gets number 1.
        ++m_nextSequence;
    }
    std::uint32_t commandToRadio(const QString &command, ReplyHandler onReply) override
    {
        std::lock_guard lock(m_mutex);
        m_commands.append(command);
        m_replyHandlers[m_nextSequence] = std::move(onReply);
        // The number returned is the one the handler was just stored under; the increment comes
        // after.
        return m_nextSequence++;
    }
    RadioLinkCapabilities radioLinkCapabilities() const override { return capabilities; }
    QString clientHandle() const override { return handle; }
    int debugLogLevel() const override { return logLevel; }
    DispatchQueuePtr radioRunQueue() const override { return m_queue; }
    std::shared_ptr<RadioLinkSlice> sliceAt(int number) const override
    {
        std::lock_guard lock(m_mutex);
        // A number outside the table gives null here and is ignored by setSliceAt.
        return number >= 0 && number < sliceSlotCount ? m_slices[std::size_t(number)] : nullptr;
    }
    void setSliceAt(int number, std::shared_ptr<RadioLinkSlice> slice) override
    {
        std::lock_guard lock(m_mutex);
        if (number >= 0 && number < sliceSlotCount)
            m_slices[std::size_t(number)] = std::move(slice);
    }
    bool txStreamPacket(const QByteArray &datagram) override
    {
        std::lock_guard lock(m_mutex);
        m_packets.append(datagram);
        return true;
    }

    QStringList commands() const
    {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }
    QByteArrayList packets() const
    {
        std::lock_guard lock(m_mutex);
        return m_packets;
    }
    // Answers the command numbered sequence as the radio would, on the radio queue.
    bool reply(std::uint32_t sequence, const QString &replyLine)
    {
        // The handler is moved out under the lock but called later without it, so it may send
        // another command, which locks the same mutex.
        ReplyHandler handler;
        {
            std::lock_guard lock(m_mutex);
            auto found = m_replyHandlers.find(sequence);
            if (found == m_replyHandlers.end())
                return false;
            handler = std::move(found->second);
            // Once erased, a second reply to the same sequence returns false.
            m_replyHandlers.erase(found);
        }
        m_queue->async([handler, sequence, replyLine] { handler(sequence, replyLine); });
        // True means that the handler was queued, not that it has run.
        return true;
    }

    RadioLinkCapabilities capabilities;
    QString handle;
    int logLevel = 0;

private:
    mutable std::mutex m_mutex;
    QStringList m_commands;
    QByteArrayList m_packets;
    std::map<std::uint32_t, ReplyHandler> m_replyHandlers;
    std::uint32_t m_nextSequence = 0;
    std::array<std::shared_ptr<RadioLinkSlice>, sliceSlotCount> m_slices;
    DispatchQueuePtr m_queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.qbsdr.RadioQueue"));
};
