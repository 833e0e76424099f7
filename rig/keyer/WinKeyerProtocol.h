#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The part of the K1EL WinKeyer host protocol the keyer uses, as bytes only:
// the commands the host writes, the text encoding with merged prosigns, and
// the decoding of what the keyer sends back. No ports: the WinKeyer on the
// PTT/keyer port and the port router's WinKey channel both build on it.
class WinKeyerProtocol
{
public:
    // Three null commands resynchronise the keyer's command parser.
    static QByteArray resync() { return QByteArray("\x13\x13\x13", 3); }
    // Admin echo test with the byte 55 ("U"); the keyer answers 55.
    static QByteArray echoTest() { return QByteArray("\x00\x04\x55", 3); }
    static constexpr std::uint8_t echoTestByte = 0x55;
    // Admin host open: the keyer answers with its version byte.
    static QByteArray hostOpen() { return QByteArray("\x00\x02", 2); }
    static QByteArray hostClose() { return QByteArray("\x00\x03", 2); }
    // WinKeyer mode: paddle and serial echo-back on, every other bit off.
    static QByteArray setMode() { return QByteArray("\x0E\x44", 2); }
    // Speed pot: 5 WPM at its bottom, a range of 45 (5 to 50 WPM).
    static QByteArray speedPotSetup() { return QByteArray("\x05\x05\x2D\xFF", 4); }
    static constexpr int speedPotMinimum = 5;
    static constexpr int speedPotRange = 45;
    static QByteArray getSpeedPot() { return QByteArray("\x07", 1); }
    static QByteArray clearBuffer() { return QByteArray("\x0A", 1); }
    // A buffered speed change, sent in order with the text around it.
    static QByteArray bufferedSpeed(int wordsPerMinute);

    // The longest text one write may carry: more would overrun the keyer's
    // input buffer.
    static constexpr qsizetype maxTextLength = 512;
    enum class TextError { None, Empty, TooLong };
    struct EncodedText
    {
        QByteArray bytes;
        TextError error = TextError::None;
    };
    // A bracketed pair of letters ("[SK]") becomes one prosign: its "[" is
    // the merge command 1B; every "]" is then dropped. Other brackets are
    // sent as they are.
    static EncodedText encodeText(const QString &text);
    // "%02x " for each byte, as the log shows what was written.
    static QString hexDump(const QByteArray &bytes);

    // What one byte from the keyer means, by its two top bits: 11 status,
    // 10 speed pot, otherwise the echo of a character just keyed.
    enum class Kind { Busy, Idle, OtherStatus, Speed, Echo, Unexpected };
    struct Decoded
    {
        Kind kind = Kind::Unexpected;
        // Status: the low five bits; speed: words per minute; echo: the character.
        int value = 0;
    };
    static Decoded decode(std::uint8_t byte);
};
