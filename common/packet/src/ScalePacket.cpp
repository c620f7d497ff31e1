/*
 * Builds the scale's write and read frames in a caller's buffer and hands them, with four tag
 * bytes behind, to the panel by a synchronous message. BuildWritePacket and BuildReadPacket first
 * lay down the header with BuildPacketHeader, which zeroes the whole buffer and so the tag room,
 * then copy in the trailer made by AppendChecksum. The two send functions check that frame plus
 * tag fit before SendPacketToScale writes its tag. Every public function checks sizes first and
 * returns -1 before touching a byte.
 */
#include "common/packet/ScalePacket.h"

#include <cstring>

#include "common/FrameChecksum.h"

namespace {

// The length field has two bytes, so only 0 to 65535 can be stored without wrapping.
bool FitsLengthField(int n) { return n >= 0 && n <= MAX_PACKET_DATA; }

void PutTag(std::uint8_t* at, CommandTag tag)
{
    // Shifting the unsigned value keeps the bytes defined for a negative tag: -1 gives FF FF FF
    // FF.
    const auto v = static_cast<std::uint32_t>(tag);
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
    at[2] = static_cast<std::uint8_t>(v >> 16);
    at[3] = static_cast<std::uint8_t>(v >> 24);
}

// The host reads the frame and the four bytes after it.
bool HoldsFrameAndTag(const void* packet, std::size_t packetSize, int length)
{
    // The length check runs first, so the size_t cast below never meets a negative length.
    return packet != nullptr && FitsLengthField(length) &&
           packetSize >= static_cast<std::size_t>(length) + COMMAND_TAG_SIZE;
}

}  // namespace

CommandTag MakeCommandTag(int low, int high)
{
    // Unsigned arithmetic wraps instead of overflowing; 'G' (71) and 11 give 71 + 110 = 181.
    return static_cast<CommandTag>(static_cast<std::uint32_t>(low) + 10u * static_cast<std::uint32_t>(high));
}

int BuildPacketHeader(char command, char kind, std::uint32_t address, void* buffer, std::size_t bufferSize,
                      int length)
{
    if (buffer == nullptr || bufferSize < static_cast<std::size_t>(PACKET_HEADER_SIZE) || !FitsLengthField(length))
        return -1;
    auto* b = static_cast<std::uint8_t*>(buffer);
    // Zeroing all of bufferSize, not only ten bytes, also clears the data area and the tag room
    // behind it.
    std::memset(b, 0, bufferSize);
    b[0] = static_cast<std::uint8_t>(command);
    b[1] = static_cast<std::uint8_t>(kind);
    b[2] = static_cast<std::uint8_t>(address >> 24);
    b[3] = static_cast<std::uint8_t>(address >> 16);
    b[4] = static_cast<std::uint8_t>(address >> 8);
    b[5] = static_cast<std::uint8_t>(address);
    b[6] = ',';
    b[7] = static_cast<std::uint8_t>(length >> 8);
    b[8] = static_cast<std::uint8_t>(length);
    b[9] = ':';
    // Callers ignore this; it is the header read as text, so a zero byte cuts it short.
    return static_cast<int>(strnlen(static_cast<const char*>(buffer), bufferSize));
}

int AppendChecksum(const void* data, void* out, std::size_t outSize, int count)
{
    if (out == nullptr || outSize < 4 || count < 0 || (data == nullptr && count > 2))
        return -1;
    const auto* d = static_cast<const std::uint8_t*>(data);
    // The sum starts at index 2, so command and kind never count; with nothing to sum only the ':'
    // (0x3A) is left. Read of record 5, 160 bytes: 5 + 0x2C + 0xA0 = 0xD1, plus 0x3A is 0x10B,
    // stored as 0x0B.
    const unsigned sum = count > 2 ? FrameChecksum(d + 2, static_cast<std::size_t>(count - 2)) : ':';
    auto* o = static_cast<std::uint8_t*>(out);
    o[0] = ':';
    o[1] = static_cast<std::uint8_t>(sum);
    o[2] = '\r';
    o[3] = 0;
    // A zero checksum byte ends the text right after the colon.
    return sum == 0 ? 1 : 3;
}

int BuildWritePacket(char kind, std::uint32_t address, const void* data, int n, void* frame, std::size_t frameSize)
{
    if (frame == nullptr || !FitsLengthField(n) || (data == nullptr && n > 0) ||
        frameSize < static_cast<std::size_t>(WritePacketBufferSize(n)))
        return -1;
    auto* f = static_cast<std::uint8_t*>(frame);
    // The checks above already guarantee both helpers room and a valid length, so their results
    // are not needed.
    BuildPacketHeader('W', kind, address, f, frameSize, n);
    if (n > 0)
        std::memcpy(f + PACKET_HEADER_SIZE, data, static_cast<std::size_t>(n));
    // Four bytes because AppendChecksum also writes a NUL; only three are copied, so the tag room
    // stays zero.
    std::uint8_t trailer[4];
    // Count 10 + n covers address, comma, length, colon and data; the trailer's own colon enters
    // as the 0x3A.
    AppendChecksum(f, trailer, sizeof trailer, PACKET_HEADER_SIZE + n);
    std::memcpy(f + PACKET_HEADER_SIZE + n, trailer, PACKET_TRAILER_SIZE);
    return WritePacketSize(n);
}

int BuildReadPacket(char kind, std::uint32_t address, int wanted, void* frame, std::size_t frameSize)
{
    if (frame == nullptr || !FitsLengthField(wanted) ||
        frameSize < static_cast<std::size_t>(READ_PACKET_SIZE + COMMAND_TAG_SIZE))
        return -1;
    auto* f = static_cast<std::uint8_t*>(frame);
    BuildPacketHeader('R', kind, address, f, frameSize, wanted);
    // The trailer's ":" takes the place of the header's.
    std::uint8_t trailer[4];
    // Count 9 stops before the header's colon; the trailer written at index 9 replaces it, and its
    // 0x3A is in the sum, giving 12 bytes.
    AppendChecksum(f, trailer, sizeof trailer, PACKET_HEADER_SIZE - 1);
    std::memcpy(f + PACKET_HEADER_SIZE - 1, trailer, PACKET_TRAILER_SIZE);
    return READ_PACKET_SIZE;
}

LRESULT SendPacketToScale(HWND panel, UINT message, int length, void* packet, std::size_t packetSize, int scale,
                          int low, int high)
{
    if (!HoldsFrameAndTag(packet, packetSize, length) || scale < 0 || scale > 0xFFFF)
        return -1;
    // The tag stays in the caller's buffer at packet + length after the call.
    PutTag(static_cast<std::uint8_t*>(packet) + length, MakeCommandTag(low, high));
    return SendMessage(panel, message, MakeCommandWParam(length, scale), reinterpret_cast<LPARAM>(packet));
}

LRESULT SendPacket(HWND panel, UINT message, int length, const void* packet, std::size_t packetSize)
{
    if (!HoldsFrameAndTag(packet, packetSize, length))
        return -1;
    // SendPacket itself writes nothing; const is dropped only to pass the address as lParam.
    return SendMessage(panel, message, MakeCommandWParam(length, 0),
                       reinterpret_cast<LPARAM>(const_cast<void*>(packet)));
}
