/*
 * Passes one line's bit to ioctl to set or clear it.
 */
#include "rig/core/ModemLines.h"

#include <sys/ioctl.h>

bool SystemModemLines::set(int fd, Line line, bool on)
{
    int bit = line == Line::DTR ? TIOCM_DTR : TIOCM_RTS;
    return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}
