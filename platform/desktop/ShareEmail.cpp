/*
 * Opens a new message in the desktop's mail program through xdg-email, filled in with recipients,
 * subject, body and attachments. The argument list is built first, and recipients that do not look
 * like plain addresses are logged and dropped on the way. The list then goes to a detached process
 * without a shell, so a true answer says that xdg-email was started, not that a message was sent.
 * A side query logs which mail program is the default and has no effect on the result.
 */
#include "platform/desktop/ShareEmail.h"

#include "platform/DebugLog.h"
#include "platform/desktop/OutsideProgram.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

bool isPlainAddress(const QString &address)
{
    // One @ with text on both sides and no blanks, quotes or angle brackets. The first character
    // may not be a dash, or xdg-email could read the address as an option: a@b passes, -a@b does
    // not.
    static const QRegularExpression plain(QStringLiteral("^[^\\s@<>\"'\\-][^\\s@<>\"']*@[^\\s@<>\"']+$"));
    return plain.match(address).hasMatch();
}

// The desktop's mail program, for the log only; asked without waiting.
void logDefaultMailApp(const QString &subject)
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) {
        debugLog(QStringLiteral("defaultMailApp:LaunchServices error %1").arg(QStringLiteral("no xdg-mime")));
        debugLog(QStringLiteral("shareEmailTo:defaultMailApp:[%1] %2").arg(QString(), subject));
        return;
    }
    // The callback may run after shareEmailTo has returned, so it captures subject by value.
    OutsideProgram::run(
        query, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")}, {},
        [subject](const OutsideProgram::Result &result) {
            QString application;
            if (result.succeeded())
                application = result.output;
            else
                debugLog(QStringLiteral("defaultMailApp:LaunchServices unknown error"));
            debugLog(QStringLiteral("shareEmailTo:defaultMailApp:[%1] %2").arg(application, subject));
        },
        std::chrono::seconds(2));
}

} // namespace

QStringList shareEmailArguments(const QStringList &recipients, const QString &subject, const QString &body,
                                const QStringList &attachmentPaths)
{
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"),
                          body};
    // Made absolute so that a relative path does not depend on the folder the mail program runs
    // in.
    for (const QString &path : attachmentPaths)
        arguments << QStringLiteral("--attach") << QFileInfo(path).absoluteFilePath();
    for (const QString &recipient : recipients) {
        const QString address = recipient.trimmed();
        if (isPlainAddress(address))
            arguments << address;
        else
            debugLog(QStringLiteral("shareEmailTo:not an e-mail address, left out: [%1]").arg(address));
    }
    return arguments;
}

bool startMailProgram(const QStringList &arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral("xdg-email"));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    debugLog(QStringLiteral("shareEmailTo:could not start xdg-email: %1").arg(process.errorString()));
    return false;
}

bool shareEmailTo(const QStringList &recipients, const QString &subject, const QString &body,
                  const QStringList &attachmentPaths)
{
    logDefaultMailApp(subject);
    return startMailProgram(shareEmailArguments(recipients, subject, body, attachmentPaths));
}
