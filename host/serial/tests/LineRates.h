// The rates a line runs at, as the kernel keeps them.
#pragma once

struct LineRates {
    unsigned input = 0;
    unsigned output = 0;
};
// False when the descriptor is no terminal.
bool ReadLineRates(int fd, LineRates& rates);
