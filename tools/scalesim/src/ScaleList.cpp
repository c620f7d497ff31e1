// The scales this machine plays: the 127.0.0.1 entries of the list, read as the host reads it.
#include "scalesim/ScaleSim.h"

#include "common/IpHelpers.h"
#include "common/ScaleList.h"

namespace scalesim {

std::vector<std::uint16_t> LocalScalePorts(const std::string& listPath)
{
    const std::uint32_t loopback = ParseIpAddress("127.0.0.1");
    std::vector<std::uint16_t> ports;
    for (const ScaleEntry& e : ReadScaleListFile(listPath))
        if (e.address == loopback)
            ports.push_back(e.port);
    return ports;
}

}  // namespace scalesim
