// Lengths, addresses and buffer sizes come from the callers' records: whatever they are,
// a frame stays inside its buffer and, when built, reads back as it was asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/packet/ScalePacket.h"

namespace {

LRESULT CheckingPanel(HWND, UINT, WPARAM w, LPARAM l)
{
    // The host reads the frame and the tag behind it.
    const auto* p = reinterpret_cast<const std::uint8_t*>(l);
    unsigned sum = 0;
    for (int i = 0; i < CommandLength(w) + COMMAND_TAG_SIZE; ++i)
        sum += p[i];
    return static_cast<LRESULT>(sum);
}

std::uint32_t Take(const std::uint8_t*& data, std::size_t& size, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes && size > 0; ++i, ++data, --size)
        v = (v << 8) | *data;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bool read = Take(data, size, 1) & 1;
    const std::uint32_t address = Take(data, size, 4);
    const int n = static_cast<int>(static_cast<std::int32_t>(Take(data, size, 4)) % 0x20000);
    const std::size_t bufferSize = Take(data, size, 2) % 1200;
    const int scale = static_cast<int>(static_cast<std::int16_t>(Take(data, size, 2)));
    if (size > 1024)
        return 0;
    std::vector<std::uint8_t> payload(data, data + size);
    payload.resize(1200);  // at least any n that a buffer below 1200 accepts

    std::vector<std::uint8_t> frame(bufferSize);
    const int length = read ? BuildReadPacket('L', address, n, frame.data(), frame.size())
                            : BuildWritePacket('F', address, payload.data(), n, frame.data(), frame.size());
    if (length < 0)
        return 0;
    if (length != (read ? READ_PACKET_SIZE : WritePacketSize(n)))
        std::abort();
    unsigned sum = 0;
    for (int i = 2; i <= length - 3; ++i)
        sum += frame[static_cast<std::size_t>(i)];
    if (frame[static_cast<std::size_t>(length - 2)] != (sum & 0xFF) || frame[static_cast<std::size_t>(length - 1)] != 13)
        std::abort();
    if (!read && n > 0 && std::memcmp(frame.data() + 10, payload.data(), static_cast<std::size_t>(n)) != 0)
        std::abort();

    HWND__ panel{&CheckingPanel, nullptr, nullptr};
    SendPacketToScale(&panel, UM_COMMAND_EVENT, length, frame.data(), frame.size(), scale, n, scale);
    SendPacket(&panel, UM_COMMAND_EVENT, length, frame.data(), frame.size());
    return 0;
}
