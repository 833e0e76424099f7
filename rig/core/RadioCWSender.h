#pragma once

#include "rig/core/RadioCommandSet.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

// CW keyed by the radio itself: the keyer's batches go to the selected
// model's family as that family's CW commands, with the Kenwood group's VOX
// around them and the keyer status view's echo after; the operator's cancel
// and a deadline end every wait on the radio; the speed control's command
// and range; the Elecraft radios' decoded text into the status view. What
// belongs to the keyer and the PTT code comes in through the hooks, so the
// sender runs against fakes of both.
class RadioCWSender
{
public:
    enum class Group { None, Kenwood, Icom, TenTec, Yaesu, Flex, Tci, Rigctld };

    struct Hooks
    {
        std::function<RadioCommandSet &()> commands;
        // Runs an exchange with the radio with its port held from the poll
        // and the tune requests; none: runs it as it is.
        std::function<void(const std::function<void()> &exchange)> holdingPort;
        // The identified model as the radio queue sees it.
        std::function<int()> radioType;
        std::function<bool()> debug;
        // The keyer's type-ahead switch and speed.
        std::function<bool()> typeAhead;
        std::function<int()> speedWPM;
        // The radio's VOX switch (the Kenwood group) and its state kept
        // before a send changes it.
        std::function<bool()> getVox;
        std::function<void(bool on)> setVox;
        std::function<void()> restoreVox;
        std::function<void(bool on)> voxStatusDisplay;
        std::function<bool()> voxDefault;
        std::function<void(bool on)> setVoxDefault;
        // The keyer status view: sent text in the text colour, decoded text
        // in the link colour.
        std::function<void(const QString &text)> showSent;
        std::function<void(const QString &text)> showDecoded;
        // The short waits between commands; tests record them.
        std::function<void(double seconds)> pause;
        std::function<std::chrono::steady_clock::time_point()> now;
    };

    explicit RadioCWSender(Hooks hooks);

    static Group groupOf(int radioType);
    // The Elecraft radios whose poll reads their decoded text.
    static bool readsDecodedText(int radioType);
    // How long the radio may take to key that many characters at the
    // speed: the longest character (a figure of five dashes and the gap
    // after it, 22 dits) for each, a full Kenwood buffer still being keyed
    // from the batch before, and a few seconds for VOX to drop.
    static double secondsToKey(int characters, int wordsPerMinute);
    // What is sent: upper case, printable ASCII only (anything else could
    // be read by a radio as a command byte).
    static QByteArray cwBytes(const QString &text);

    // Incremented by every cancel; a batch handed over before a cancel and
    // still waiting to start sends nothing.
    quint64 cancelCount() const { return m_cancels.load(); }
    // One batch, on the caller's thread (the CW send queue). handedOver is
    // the cancel count when the keyer handed the batch over.
    void send(const QString &text, quint64 handedOver);
    // Ends the batch under way at its next command or wait.
    void markCancelled() { ++m_cancels; }
    // The family's stop command (and the Kenwood group's VOX restored).
    void sendStop();
    void sendSpeed(int wordsPerMinute);
    std::optional<RadioCommandSet::CWSpeedRange> speedRange();
    void checkDecodedText();

private:
    bool debug() const { return m_hooks.debug && m_hooks.debug(); }
    void pause(double seconds) const;
    std::chrono::steady_clock::time_point now() const;
    void turnVoxOn();
    void holdingPort(const std::function<void()> &exchange) const;

    Hooks m_hooks;
    std::atomic<quint64> m_cancels{0};
};
