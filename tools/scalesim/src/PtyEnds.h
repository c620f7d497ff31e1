// A pseudo-terminal that a simulated scale answers on: the master end, the line end held open
// so that the master never reads a hang-up while the host has it closed, and its path.
#pragma once

#include <string>

namespace scalesim {

struct PtyEnds {
    int master = -1;  // non-blocking
    int hold = -1;
    std::string path;
};

// Raw until the host sets the line itself: no echo, CR stays CR. false when none can be had.
bool OpenPty(PtyEnds& ends);

}  // namespace scalesim
