// The line's rate through the kernel's termios2, which carries any rate as a number beside
// the named ones; the C library's termios can only name the rates it knows. Kept apart: the
// kernel's terminal header and the C library's cannot meet in one file.
#include <asm/termbits.h>
#include <sys/ioctl.h>

// Declared in serial/SerialLine.h, which brings the C library's header; both headers give
// speed_t the same type, so a differing declaration would not link.
bool SetLineSpeed(int fd, int baudRate, speed_t named)
{
    if (baudRate <= 0)
        return false;
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return false;
    // No input rate of its own: the line receives at the rate it sends.
    t.c_cflag &= ~(CBAUD | CIBAUD);
    t.c_cflag |= named != B0 ? named : BOTHER;
    t.c_ispeed = static_cast<speed_t>(baudRate);
    t.c_ospeed = static_cast<speed_t>(baudRate);
    return ::ioctl(fd, TCSETS2, &t) == 0;
}
