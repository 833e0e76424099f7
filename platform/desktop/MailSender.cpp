/*
 * Sends a mail through sendmail or hands it to the operator's mail program. sendEmailNow checks
 * the fields and the address, then either calls shareEmailTo or pipes the text built by
 * composeMessage into sendmail. Apart from an empty field, which only beeps, failures end in
 * reportFailure, which logs them and shows a notification.
 */
#include "platform/desktop/MailSender.h"

#include "platform/DebugLog.h"
#include "platform/desktop/DesktopNotifier.h"
#include "platform/desktop/OutsideProgram.h"
#include "platform/desktop/ShareEmail.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

bool isPlainAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// An encoded word where the text is not plain ASCII, so every mail
// transfer agent reads it the same.
QByteArray encodedHeaderText(const QString &text)
{
    if (isPlainAscii(text))
        return text.toLatin1();
    // For example, "é" is C3 A9 in UTF-8 and becomes =?UTF-8?B?w6k=?=.
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QByteArray recipientHeader(const QString &name, const QString &address)
{
    const QString cleanName = MailSender::headerValue(name);
    // An encoded word must stand outside quotation marks, where mail readers would not decode it;
    // a plain name is quoted instead.
    if (!isPlainAscii(cleanName))
        return encodedHeaderText(cleanName) + " <" + address.toLatin1() + '>';
    QString quoted = cleanName;
    // Backslashes first: the other way round, those added before the quotation marks would be
    // doubled too.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return '"' + quoted.toLatin1() + "\" <" + address.toLatin1() + '>';
}

} // namespace

MailSender::MailSender(DesktopNotifier &notifier, std::function<void()> beep)
    : m_notifier(notifier)
    , m_beep(std::move(beep))
{
}

// Keeps a value on one header line: a line break inside it would otherwise begin a further header.
// Each character is replaced singly, so CR LF in the middle leaves two spaces.
QString MailSender::headerValue(const QString &text)
{
    QString value = text;
    for (QChar &c : value)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            c = QLatin1Char(' ');
    return value.trimmed();
}

// Accepts a single bare address. Spaces, commas and angle brackets don't match, and the domain
// needs a dot and a last part of two or more letters, so root@localhost is refused. A leading
// hyphen is refused separately, as a program could take such an address for an option.
bool MailSender::isPlainAddress(const QString &address)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._%+=~!#$&'*/?^`{|}-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"));
    return !address.startsWith(QLatin1Char('-')) && plain.match(address).hasMatch();
}

// Expects an address that isPlainAddress has accepted, since it goes into the header as it is.
QByteArray MailSender::composeMessage(const QString &name, const QString &address, const QString &subject,
                                      const QString &content)
{
    QString body = content;
    body.remove(QChar(0));
    // CR LF goes first, or each pair would become two line feeds: "a\r\nb\rc" turns into
    // "a\nb\nc".
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QByteArray message;
    message += "To: " + recipientHeader(name, address) + '\n';
    message += "Subject: " + encodedHeaderText(headerValue(subject)) + '\n';
    message += "MIME-Version: 1.0\n";
    message += "Content-Type: text/plain; charset=UTF-8\n";
    message += "Content-Transfer-Encoding: 8bit\n";
    // The empty line ends the headers; what follows is the body.
    message += '\n';
    message += body.toUtf8();
    if (!message.endsWith('\n'))
        message += '\n';
    return message;
}

void MailSender::sendEmailNow(bool sendNow, const QString &name, const QString &address, const QString &subject,
                              const QString &content)
{
    if (name.isEmpty() || address.isEmpty() || subject.isEmpty() || content.isEmpty()) {
        if (m_beep)
            m_beep();
        return;
    }
    // Trimmed only after the check for empty fields, so an address of blanks is reported as
    // invalid rather than answered with a beep.
    const QString to = address.trimmed();
    if (!isPlainAddress(to)) {
        reportFailure(QStringLiteral("sendmail"), QStringLiteral("\"%1\" is not an e-mail address").arg(headerValue(to)));
        return;
    }
    if (!sendNow) {
        if (!shareEmailTo({to}, headerValue(subject), content, {}))
            reportFailure(QStringLiteral("xdg-email"), QStringLiteral("the mail program could not be started (xdg-email)"));
        return;
    }
    const QString sendmail = OutsideProgram::find(QStringLiteral("sendmail"));
    if (sendmail.isEmpty()) {
        reportFailure(QStringLiteral("sendmail"),
                      QStringLiteral("No sendmail command is installed: install and set up a mail transfer agent "
                                     "(for example the package msmtp-mta)"));
        return;
    }
    // With -t sendmail takes the recipient from the To header, so the address is not on the
    // command line; -oi keeps a line with a single dot from ending the message.
    const QStringList arguments{QStringLiteral("-t"), QStringLiteral("-oi")};
    const QString command = sendmail + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    OutsideProgram::run(sendmail, arguments, composeMessage(name, to, subject, content),
                        [this, alive = std::weak_ptr<int>(m_alive), command](const OutsideProgram::Result &result) {
                            // The sender may be gone when the result comes; then the failure is
                            // dropped, as reportFailure needs its notifier.
                            if (result.succeeded() || !alive.lock())
                                return;
                            QString text = result.output;
                            // A time-out replaces whatever the program printed; without a time-out
                            // its output is shown, or the exit status when it printed nothing.
                            if (result.timedOut)
                                text = QStringLiteral("sendmail did not finish within 10 seconds");
                            else if (text.isEmpty())
                                text = QStringLiteral("sendmail ended with status %1").arg(result.exitCode);
                            reportFailure(command, text);
                        });
}

void MailSender::reportFailure(const QString &command, const QString &result)
{
    debugLog(QStringLiteral("sendEmailNow:script:[%1]").arg(command));
    debugLog(QStringLiteral("sendEmailNow:result:[%1]").arg(result));
    m_notifier.showNotificationWithTitle(QStringLiteral("sendEmailNow Error"), result, QString());
}
