/*
 * Checks a text message, then runs kdeconnect-cli twice without waiting: once to list the
 * reachable devices and, from that run's callback, once to send through the first of them. A
 * refusal or failure on the way ends in reportFailure(), which logs it and notifies the operator.
 * The callbacks can arrive after the sender is gone, so they test m_alive before they touch a
 * member.
 */
#include "platform/desktop/TextMessageSender.h"

#include "platform/DebugLog.h"
#include "platform/desktop/DesktopNotifier.h"
#include "platform/desktop/OutsideProgram.h"

#include <QRegularExpression>

namespace {

QString failureText(const OutsideProgram::Result &result, const QString &what)
{
    // The time limit is tested first, because output and exit code of an unfinished run do not
    // explain the failure. The program's own words come next, and the status only when it printed
    // nothing.
    if (result.timedOut)
        return QStringLiteral("kdeconnect-cli did not finish within 10 seconds");
    if (!result.output.isEmpty())
        return result.output;
    return QStringLiteral("kdeconnect-cli could not %1 (status %2)").arg(what).arg(result.exitCode);
}

} // namespace

TextMessageSender::TextMessageSender(DesktopNotifier &notifier, std::function<void()> beep)
    : m_notifier(notifier)
    , m_beep(std::move(beep))
{
}

bool TextMessageSender::isTelephoneNumber(const QString &number)
{
    // The first character after an optional plus must be a digit, and 2 to 30 digits or separators
    // follow: "+1 555-0100" passes, while "-5550100" and "12" do not.
    static const QRegularExpression telephone(QStringLiteral("^\\+?[0-9][0-9 ()./-]{2,30}$"));
    return telephone.match(number).hasMatch();
}

QStringList TextMessageSender::sendArguments(const QString &device, const QString &number, const QString &subject,
                                             const QString &content)
{
    QString text = subject + QStringLiteral(".\n") + content;
    // A program argument ends at its first zero character, so one inside the text would cut the
    // message short.
    text.remove(QChar(0));
    return {QStringLiteral("--device"), device, QStringLiteral("--destination"), number, QStringLiteral("--send-sms"),
            text};
}

void TextMessageSender::sendSMS(const QString &number, const QString &subject, const QString &content)
{
    if (number.isEmpty() || subject.isEmpty() || content.isEmpty()) {
        if (m_beep)
            m_beep();
        return;
    }
    debugLog(QStringLiteral("sendSMS:sendtoNumber:[%1] subject:[%2] content:[%3]").arg(number, subject, content));
    const QString trimmed = number.trimmed();
    if (!isTelephoneNumber(trimmed)) {
        reportFailure(QStringLiteral("kdeconnect-cli"), QStringLiteral("\"%1\" is not a telephone number").arg(trimmed));
        return;
    }
    const QString program = OutsideProgram::find(QStringLiteral("kdeconnect-cli"));
    if (program.isEmpty()) {
        reportFailure(QStringLiteral("kdeconnect-cli"),
                      QStringLiteral("Text messages need KDE Connect (the package kdeconnect) and a paired phone: "
                                     "kdeconnect-cli is not installed"));
        return;
    }
    sendThroughFirstDevice(program, trimmed, subject, content);
}

// The message goes through the first paired phone that is reachable now.
void TextMessageSender::sendThroughFirstDevice(const QString &program, const QString &number, const QString &subject,
                                               const QString &content)
{
    const QStringList listArguments{QStringLiteral("--list-available"), QStringLiteral("--id-only")};
    // The weak pointer expires with the sender, which lets a late callback notice that its
    // captured this is no longer valid.
    auto alive = std::weak_ptr<int>(m_alive);
    OutsideProgram::run(program, listArguments, {}, [=, this](const OutsideProgram::Result &listed) {
        if (!alive.lock())
            return;
        const QString listCommand = program + QLatin1Char(' ') + listArguments.join(QLatin1Char(' '));
        if (!listed.succeeded()) {
            reportFailure(listCommand, failureText(listed, QStringLiteral("list the paired devices")));
            return;
        }
        // One id is expected per line, so an output of "a1\nb2" gives the device "a1".
        const QString device = listed.output.section(QLatin1Char('\n'), 0, 0).trimmed();
        // An id with a leading dash would be read by the command as an option, so it is treated
        // like no device.
        if (device.isEmpty() || device.startsWith(QLatin1Char('-'))) {
            reportFailure(listCommand, QStringLiteral("No paired phone is reachable through KDE Connect"));
            return;
        }
        OutsideProgram::run(program, sendArguments(device, number, subject, content), {},
                            [=, this](const OutsideProgram::Result &sent) {
                                if (!sent.succeeded() && alive.lock())
                                    reportFailure(program + QStringLiteral(" --send-sms"),
                                                  failureText(sent, QStringLiteral("send the message")));
                            });
    });
}

void TextMessageSender::reportFailure(const QString &command, const QString &result)
{
    debugLog(QStringLiteral("sendSMS:script:[%1]").arg(command));
    debugLog(QStringLiteral("sendSMS:result:[%1]").arg(result));
    m_notifier.showNotificationWithTitle(QStringLiteral("sendSMS Error"), result, QString());
}
