#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class DesktopNotifier;

// Alarm e-mail: sent at once through the system's mail transfer agent
// (`sendmail -t`, the message on its standard input), or opened in the
// operator's mail program (xdg-email) to look over and send. The message is
// built here, so no outside text reaches a command line or a header unchecked:
// the address must be a plain address and header values lose CR, LF and NUL.
// Main thread; never waits for the mail program.
class MailSender
{
public:
    // beep is the desktop's beep; failures are told through the notifier.
    MailSender(DesktopNotifier &notifier, std::function<void()> beep);

    // An empty name, address, subject or content beeps and sends nothing.
    void sendEmailNow(bool sendNow, const QString &name, const QString &address, const QString &subject,
                      const QString &content);

    // The message as sendmail -t reads it.
    static QByteArray composeMessage(const QString &name, const QString &address, const QString &subject,
                                     const QString &content);
    // A header value on one line: CR, LF and NUL become blanks.
    static QString headerValue(const QString &text);
    static bool isPlainAddress(const QString &address);

private:
    void reportFailure(const QString &command, const QString &result);

    DesktopNotifier &m_notifier;
    std::function<void()> m_beep;
    // A run that ends after this sender is gone reports nothing.
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};
