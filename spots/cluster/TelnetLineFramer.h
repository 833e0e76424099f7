#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Cuts the node's byte stream into text lines. A line or a UTF-8 character
// that a read cuts in two is carried into the next read, so every line is
// whole when it is shown and parsed; the carried tail is bounded, and a tail
// that outgrows the bound is handed on as a line of its own rather than kept
// growing. A tail that a spot line follows is a prompt, and ends there.
// Telnet pads CR with NUL, so NUL bytes are dropped; CR and BEL are
// removed from the text.
class TelnetLineFramer
{
public:
    static constexpr qsizetype maximumTail = 16383;

    struct Frame
    {
        // The lines this read completed, in order (empty lines included).
        QStringList lines;
        // The text still waiting for its line end. Prompts come without one,
        // so the prompt tests look at it at once.
        QString partial;
    };

    Frame frame(const QByteArray &read);
    // What is still carried, as a last line (the session ended mid-line).
    QString flush();

    static QString decodeLine(const QByteArray &bytes);

private:
    QByteArray m_tail;
};
