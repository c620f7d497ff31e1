/*
 * Opens a pseudo-terminal pair: a non-blocking master end, and its line end opened by name and set
 * raw so bytes pass unchanged.
 */
#include "PtyEnds.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace scalesim {

bool OpenPty(PtyEnds& ends)
{
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    char name[128];
    int hold = -1;
    // The three calls stop at the first failure, leaving hold at -1 so that the master is closed.
    if (::grantpt(master) == 0 && ::unlockpt(master) == 0 && ::ptsname_r(master, name, sizeof name) == 0)
        hold = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (hold < 0) {
        ::close(master);
        return false;
    }
    termios t{};
    // Raw mode is best effort: if the attributes cannot be read, the line keeps its defaults.
    if (::tcgetattr(hold, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(hold, TCSANOW, &t);
    }
    const int flags = ::fcntl(master, F_GETFL, 0);
    if (flags >= 0)
        ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
    ends.master = master;
    ends.hold = hold;
    ends.path = name;
    return true;
}

}  // namespace scalesim
