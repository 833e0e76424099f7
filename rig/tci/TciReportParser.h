#pragma once

#include <QString>
#include <functional>
#include <vector>

class SunSDRMessage;
struct RigReport;

// Applies the messages a TCI server pushed to the rig report, in arrival
// order, as the status poll takes them. Whatever a message asks beyond the
// report (a reply, the window, a look-up) goes through the hooks; the parser
// itself runs on the radio queue and touches nothing else.
class TciReportParser
{
public:
    struct Hooks
    {
        // Sends one message back to the server.
        std::function<void(const QString &name, const QString &args)> send;
        // The server has n transceivers.
        std::function<void(int transceivers)> transceiverCount;
        std::function<void(int wordsPerMinute)> cwSpeed;
        // The operator clicked a spot's call on the radio's panorama.
        std::function<void(const QString &call)> lookupCall;
        // The server speaks TCI 1.2 or later: spots may be cleared at once.
        std::function<void()> canClearSpots;
    };

    // What the poll knows when it applies the messages.
    struct Poll
    {
        int rx = 0; // the selected transceiver
        bool sMeterSupported = false;
    };

    explicit TciReportParser(Hooks hooks) : m_hooks(std::move(hooks)) {}

    // Answers the bytes of the messages taken.
    qint64 parseSunSDRReports(const std::vector<SunSDRMessage> &messages, RigReport &report, const Poll &poll) const;
    // Receive and transmit frequency from the channels (1.2 and later) or
    // from the DDS centre and the IF offsets.
    static void calculateSunSDRFrequencies(RigReport &report);

private:
    void apply(const SunSDRMessage &message, RigReport &report, const Poll &poll) const;
    void applyProtocol(const QStringList &args, RigReport &report) const;

    Hooks m_hooks;
};
