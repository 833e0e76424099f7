#pragma once

#include <QByteArray>
#include <QStringList>

// Cuts one client's byte stream into whole DXLab Commander commands. A read
// may end inside a command (TCP keeps no message bounds): the unfinished
// end is kept, up to maxPendingBytes, and finished by the next read. A
// command is whole when its name has the length its "<command:N>" gives and,
// when a "<parameters:M>" follows, those M characters have arrived too.
class DXLabCommandReader
{
public:
    static constexpr qsizetype maxPendingBytes = 1024;

    struct Result
    {
        // Each command as the text that follows "<command:", in order.
        QStringList commands;
        // The bytes were not UTF-8: they and any kept end were dropped.
        bool notUtf8 = false;
        // A kept end grew past the bound and was dropped.
        bool pendingDropped = false;
    };

    Result read(const QByteArray &bytes);
    const QByteArray &pending() const { return m_pending; }

    // Whether the text after "<command:" holds all of its command.
    static bool isWholeCommand(const QString &command);

private:
    QByteArray m_pending;
};
