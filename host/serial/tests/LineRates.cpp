// Read back through the kernel's termios2, which holds any rate in numbers: the C library's
// termios can only name the rates it knows. The two headers cannot meet in one file.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include "LineRates.h"

bool ReadLineRates(int fd, LineRates& rates)
{
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return false;
    rates.input = t.c_ispeed;
    rates.output = t.c_ospeed;
    return true;
}
