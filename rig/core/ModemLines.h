#pragma once

// The modem lines of a serial descriptor, as PTT and DTR keying drive them.
// The controller goes through this so tests of keying can record what a
// pseudo-terminal, which has no modem lines, would not show.
class ModemLines
{
public:
    enum class Line { DTR, RTS };

    virtual ~ModemLines() = default;
    // Raises (on) or drops the line; false, errno kept, when the descriptor
    // refuses.
    virtual bool set(int fd, Line line, bool on) = 0;
};

// The system's lines: one bit set or cleared, the other lines left as they are.
class SystemModemLines : public ModemLines
{
public:
    bool set(int fd, Line line, bool on) override;
};
