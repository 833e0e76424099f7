#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

#include <type_traits>

// Records every emission of one signal, its arguments as variants, in order.
class SignalRecorder : public QList<QVariantList>
{
public:
    template <typename Sender, typename... Args>
    SignalRecorder(Sender *sender, void (Sender::*signal)(Args...))
    {
        QObject::connect(sender, signal, &m_context, [this](Args... arguments) {
            append(QVariantList{QVariant::fromValue(std::decay_t<Args>(arguments))...});
        });
    }

private:
    QObject m_context;
};
