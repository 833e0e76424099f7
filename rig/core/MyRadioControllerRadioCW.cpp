#include "rig/core/MyRadioController.h"

#include "platform/DebugLog.h"
#include "rig/core/RadioCWSender.h"

#include <QColor>
#include <QPalette>

// CW sent by the radio itself over CAT: each family's text, stop and speed
// commands, and the Elecraft buffer of decoded text. The exchanges run on
// the CW send queue, one after another, so a stop or a speed change never
// lands between a batch's text and the radio's answers to it.

std::shared_ptr<RadioCWSender> MyRadioController::makeRadioCWSender()
{
    RadioCWSender::Hooks hooks;
    hooks.commands = [this]() -> RadioCommandSet & { return commands(); };
    // Whatever else is queued for the radio waits until the exchange ends.
    hooks.holdingPort = [this](const std::function<void()> &exchange) {
        std::lock_guard lock(m_poll.pollLock);
        exchange();
    };
    hooks.radioType = [this] { return pollModel().radioType; };
    hooks.debug = [this] { return debug(); };
    hooks.typeAhead = [this] { return cwTypeAhead(); };
    hooks.speedWPM = [this] { return cwSpeedWPM(); };
    hooks.getVox = [this] { return getVox(); };
    hooks.setVox = [this](bool on) { setVox(on); };
    hooks.restoreVox = [this] { restoreVox(); };
    hooks.voxStatusDisplay = [this](bool on) { voxStatusDisplay(on); };
    hooks.voxDefault = [this] { return m_connection.vox_default_state.load(); };
    hooks.setVoxDefault = [this](bool on) { m_connection.vox_default_state = on; };
    hooks.showSent = [this](const QString &text) { appendStatusString(text, QColor(), true); };
    hooks.showDecoded = [this](const QString &text) {
        onMain([this, text] {
            const QColor colour = m_keyerHooks.radioCWLinksColor ? m_keyerHooks.radioCWLinksColor() : QPalette().color(QPalette::Link);
            appendStatusString(text, colour, true);
        });
    };
    hooks.pause = [this](double seconds) { pause(seconds); };
    return std::make_shared<RadioCWSender>(std::move(hooks));
}

void MyRadioController::onCWSendQueue(std::function<void()> job)
{
    if (m_queues.sendCW->isCurrent()) {
        job();
        return;
    }
    std::weak_ptr<int> alive = m_lifetime;
    m_queues.sendCW->async([alive, job = std::move(job)] {
        if (alive.lock())
            job();
    });
}

// The keyer calls from its send queue; any other caller's batch is queued
// there, so the batches keep their order and never block a window.
void MyRadioController::sendRadioCW(const QString &text)
{
    const quint64 handedOver = m_radioCW->cancelCount();
    onCWSendQueue([this, text, handedOver] { sendRadioCWBatch(text, handedOver); });
}

void MyRadioController::sendRadioCWBatch(const QString &text, quint64 handedOver)
{
    if (!portIsOpen()) {
        debugLog(QStringLiteral("sendRadioCW:the radio's port is not open, %1 characters not sent").arg(text.size()));
        return;
    }
    m_radioCW->send(text, handedOver);
}

// The batch under way ends at its next command or wait on the radio; the
// stop command follows it on the send queue.
void MyRadioController::cancelRadioCW()
{
    m_radioCW->markCancelled();
    onCWSendQueue([this] {
        if (portIsOpen())
            m_radioCW->sendStop();
        cwSending(false);
    });
}

void MyRadioController::sendRadioCWSpeed(int wordsPerMinute)
{
    if (!radioKeying() || !portIsOpen())
        return;
    onCWSendQueue([this, wordsPerMinute] { m_radioCW->sendSpeed(wordsPerMinute); });
}

std::optional<RadioCommandSet::CWSpeedRange> MyRadioController::radioCWSpeedRange()
{
    return m_radioCW->speedRange();
}

void MyRadioController::checkK3Buffer() { m_radioCW->checkDecodedText(); }
