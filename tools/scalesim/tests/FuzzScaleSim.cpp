// Feeds arbitrary link bytes to a simulated scale, under each fault, and checks its answers.
#include "scalesim/ScaleSim.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    scalesim::ScaleSimulator sim;
    const int scale = sim.AddScale(0);
    if (scale < 0)
        return 0;
    sim.SetFault(scale, {static_cast<scalesim::Fault>(data[0] % 6), data[0], (data[0] >> 3) % 3 - 1});
    const auto reply = sim.FeedBytes(scale, data + 1, size - 1);
    const auto frames = sim.Frames(scale);
    // At most a doubled data reply of the longest kind per frame.
    if (reply.size() > frames.size() * 2 * (scalesim::MAX_REPLY_DATA + 13))
        std::abort();
    for (const auto& f : frames)
        if (f.bytes.size() > 13 + scalesim::MAX_FRAME_DATA)
            std::abort();
    return 0;
}
