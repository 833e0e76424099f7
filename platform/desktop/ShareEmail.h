#pragma once

#include <QString>
#include <QStringList>

// Hands an e-mail to the operator's own mail program (xdg-email) to look
// over and send; the program is told nothing back. Recipients that are not
// plain addresses are left out and logged, so outside text can never become
// one of xdg-email's options. Attachments are files, given by path.
// Answers whether the mail program could be started.
bool shareEmailTo(const QStringList &recipients, const QString &subject, const QString &body,
                  const QStringList &attachmentPaths);

// The xdg-email arguments for such a mail.
QStringList shareEmailArguments(const QStringList &recipients, const QString &subject, const QString &body,
                                const QStringList &attachmentPaths);

// Starts the operator's mail program (xdg-email) with those arguments and
// leaves it running; every hand-over of a mail to the operator goes here.
bool startMailProgram(const QStringList &arguments);
