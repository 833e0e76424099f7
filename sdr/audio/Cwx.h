#pragma once

#include "platform/DispatchQueue.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

class CWXCharSentEventHandler;
class CWXEraseSentEventHandler;
class CWXMessageEventHandler;
class SdrRadioLink;

// The connected radio's own CW keyer: its speed, break-in delay, QSK switch
// and twelve stored macros as the radio reports them, the keyer operations
// as "cwx" commands, and the radio's keying events (character sent,
// characters erased, macro queued) to weakly held targets.
//
// Text goes to the radio between double quotes; a '"', CR, LF, NUL or any
// other control character in it would end the quoted text or the command
// early, so those are dropped (and logged) before it is stored or sent.
//
// Threads: status lines and replies arrive on the radio's queue; speed,
// delay and QSK changes from status are stored and announced on the main
// queue, a macro slot at once. The setters store on the caller's thread and
// send from the keyer's own serial queue in call order; the other commands
// leave on the caller's thread.
class Cwx : public QObject, public std::enable_shared_from_this<Cwx>
{
    Q_OBJECT

public:
    enum Token { BreakInDelay = 1, Erase, Macro, Sent, Wpm, QskEnabled };
    static constexpr int macroCount = 12;
    static constexpr int lowestSpeed = 5;
    static constexpr int highestSpeed = 100;
    static constexpr int longestDelay = 2000;

    static std::shared_ptr<Cwx> create(std::weak_ptr<SdrRadioLink> radio);

    bool qsk_enabled() const { return m_qskEnabled.load(); }
    int delay() const { return m_delay.load(); }
    int speed() const { return m_speed.load(); }
    QStringList macros() const;
    std::shared_ptr<SdrRadioLink> radio() const { return m_radio.lock(); }
    DispatchQueuePtr cwxRunQueue() const { return m_cwxRunQueue; }

    // Limited to 0 … 2000, stored, then "cwx delay".
    void setDelay(int delay);
    // Limited to 5 … 100 words per minute, stored, then "cwx wpm".
    void setSpeed(int speed);
    // Stores only.
    void setQsk_enabled(bool enabled);
    // Position 0 … 11 is the radio's slot 1 … 12; false (nothing changed or
    // sent) outside.
    bool setMacro(int position, const QString &macro);
    bool getMacro(int position, QString &macro) const;
    // The command's sequence number, 0 outside 0 … 11 or without a radio;
    // the reply reaches messageQueued of the message target.
    qint32 sendMacro(int position);
    void clearBuffer();
    void erase(int count);
    void send(const QString &text);
    void send(const QString &text, int block);

    void setMessageQueuedEventDelegate(std::weak_ptr<CWXMessageEventHandler> target);
    void setCharSentEventDelegate(std::weak_ptr<CWXCharSentEventHandler> target);
    void setEraseSentEventDelegate(std::weak_ptr<CWXEraseSentEventHandler> target);

    // One "cwx" status line: the text behind the object word.
    void statusParser(const QString &rest, bool selfStatus);
    // The radio's reply to a macro send ("R<seq>|<code>|<index>,<sequence>").
    void radioCommandResponse(std::uint32_t sequence, const QString &response);

    static const QHash<QString, int> &cwxTokens();
    // The text with '"' and control characters dropped, between double quotes.
    static QString quotedText(const QString &text);

signals:
    void propertyWillChange(const QString &name);
    void propertyDidChange(const QString &name);

private:
    explicit Cwx(std::weak_ptr<SdrRadioLink> radio);
    void queueCommand(const QString &command);
    void sendNow(const QString &command);
    void publishOnMain(const QString &name, std::function<void()> store);
    void announce(const QString &name, const std::function<void()> &store);
    void applyMacroToken(const QString &key, const QString &value);
    // False when the rest of the line must not be read.
    bool applyToken(const QString &key, const QString &value);

    const std::weak_ptr<SdrRadioLink> m_radio;
    const DispatchQueuePtr m_cwxRunQueue;
    std::atomic<bool> m_qskEnabled{false};
    std::atomic<int> m_delay{0};
    std::atomic<int> m_speed{0};
    mutable std::mutex m_mutex; // guards the macros and the event targets
    QStringList m_macros;
    std::weak_ptr<CWXMessageEventHandler> m_messageQueuedEventDelegate;
    std::weak_ptr<CWXCharSentEventHandler> m_charSentEventDelegate;
    std::weak_ptr<CWXEraseSentEventHandler> m_eraseSentEventDelegate;
};
