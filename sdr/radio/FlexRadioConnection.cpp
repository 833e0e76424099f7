/*
 * Holds one open radio and passes its connection states on to a handler. Opening swaps the new
 * radio in and closes the one it replaces; closing takes the radio out first and then shuts it
 * down. The mutex covers the radio pointer and the handler, while the state is atomic and can be
 * read without it. Radios are closed and the handler is called with the mutex released.
 */
#include "sdr/radio/FlexRadioConnection.h"

#include "platform/DebugLog.h"
#include "sdr/radio/Radio.h"

// The constructor is private, so std::make_shared cannot be used. The object must be owned by a
// shared_ptr for weak_from_this to give the radio a usable delegate.
std::shared_ptr<FlexRadioConnection> FlexRadioConnection::create()
{
    return std::shared_ptr<FlexRadioConnection>(new FlexRadioConnection);
}

bool FlexRadioConnection::openFlexRadioInstance(const std::shared_ptr<RadioInstance> &radioInstance, bool rigDebug)
{
    // Without a record the current radio is left alone, and the answer tells whether there is one.
    if (!radioInstance) {
        debugLog(QStringLiteral("openFlexRadioInstance:No Radio Instance"));
        return openRadio() != nullptr;
    }
    debugLog(QStringLiteral("openFlexRadioInstance:radioInstance.name:%1").arg(radioInstance->name.value_or(QString())));
    std::shared_ptr<Radio> radio = Radio::create(radioInstance, radioInstance->ipAddress.value_or(QString()),
                                                 quint16(radioInstance->port.value_or(0)), weak_from_this(),
                                                 QString::fromLatin1(programName), rigDebug ? 2 : 1);
    // A new radio starts unconnected: a state left by the last one must not
    // let the open path's wait for "connected" end early.
    m_radioConnectionState.store(0);
    // Declared outside the lock's scope so that close() runs unlocked; a state change reported
    // from within it would lock the same mutex again.
    std::shared_ptr<Radio> replaced;
    {
        std::lock_guard lock(m_mutex);
        replaced = std::exchange(m_openRadio, radio);
    }
    // One connection per process: the new radio has taken over the state,
    // and the old one must not keep its socket and keep-alive.
    if (replaced)
        replaced->close();
    return radio != nullptr;
}

void FlexRadioConnection::closeFlexRadio(bool rigDebug)
{
    std::shared_ptr<Radio> radio;
    {
        std::lock_guard lock(m_mutex);
        // The move empties the member, so a second call finds no radio and returns.
        radio = std::move(m_openRadio);
    }
    if (!radio) {
        debugLog(QStringLiteral("closeFlexRadio:radio already closed"));
        return;
    }
    if (rigDebug)
        debugLog(QStringLiteral("closeFlexRadio:close selected radio"));
    radio->close();
}

std::shared_ptr<Radio> FlexRadioConnection::openRadio() const
{
    std::lock_guard lock(m_mutex);
    return m_openRadio;
}

void FlexRadioConnection::setStateHandler(StateHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_stateHandler = std::move(handler);
}

// States 0 and 6 share a name; 3 has none and gives "unknown".
QString FlexRadioConnection::connectionStateName(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("disconnected");
    case 1:
        return QStringLiteral("connecting");
    case 2:
        return QStringLiteral("connected");
    case 4:
        return QStringLiteral("connected as gui");
    case 5:
        return QStringLiteral("disconnecting");
    case 6:
        return QStringLiteral("disconnected");
    case 7:
        return QStringLiteral("timed out");
    case 8:
        return QStringLiteral("too many gui clients");
    default:
        return QStringLiteral("unknown");
    }
}

void FlexRadioConnection::radioConnectionStateChange(Radio &radio, int state)
{
    const std::shared_ptr<RadioInstance> record = radio.radioInstance();
    debugLog(QStringLiteral("radioConnectionStateChange:[%1] state:[%2 - %3]")
                 .arg(record ? record->name.value_or(QString()) : QString())
                 .arg(unsigned(state))
                 .arg(connectionStateName(state)));
    // Copied under the lock and called after it, so the handler may call openRadio or
    // setStateHandler without a deadlock.
    StateHandler handler;
    {
        std::lock_guard lock(m_mutex);
        // A radio closed and replaced may still have a state change on its way.
        if (m_openRadio.get() != &radio)
            return;
        handler = m_stateHandler;
    }
    // Stored first, so a handler that asks for the state finds the new one.
    m_radioConnectionState.store(state);
    if (handler)
        handler(state);
}
