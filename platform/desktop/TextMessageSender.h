#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class DesktopNotifier;

// Alarm text messages through KDE Connect's command line (`kdeconnect-cli`)
// and the operator's paired phone: the first reachable device sends the
// subject, a full stop, a line break and the content to the number. Without
// the command the message is refused and the operator told why. The number
// must look like a telephone number, so it can never become an option.
// Main thread; never waits for the program.
class TextMessageSender
{
public:
    TextMessageSender(DesktopNotifier &notifier, std::function<void()> beep);

    // An empty number, subject or content beeps and runs nothing.
    void sendSMS(const QString &number, const QString &subject, const QString &content);

    static bool isTelephoneNumber(const QString &number);
    // kdeconnect-cli's arguments for one message through one device.
    static QStringList sendArguments(const QString &device, const QString &number, const QString &subject,
                                     const QString &content);

private:
    void sendThroughFirstDevice(const QString &program, const QString &number, const QString &subject,
                                const QString &content);
    void reportFailure(const QString &command, const QString &result);

    DesktopNotifier &m_notifier;
    std::function<void()> m_beep;
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};
