// The request frame that every editor plug-in builds for the scale's memory, the
// CommandTag kept behind it, and handing both to the host's communication panel.
// One copy of this code is compiled into each plug-in; only the data kind differs.
//
// Write frame of n data bytes (13 + n bytes):
//   "W", kind, address (4, big-endian), ",", n (2, big-endian), ":", data, ":", checksum, CR
// Read request (12 bytes):
//   "R", kind, address (4, big-endian), ",", wanted (2, big-endian), ":", checksum, CR
// The checksum is the sum, modulo 256, of every byte from the address up to and including
// the ":" that stands before it. Every buffer that holds a frame keeps four bytes after it
// for the CommandTag (little-endian), which the host reads even when no tag was written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/PluginApi.h"

// Data kinds of the frames.
inline constexpr char PACKET_KIND_PLU = 'L';     // PLU records, address = record index
inline constexpr char PACKET_KIND_MEMORY = 'F';  // memory block, address = byte address

inline constexpr int PACKET_HEADER_SIZE = 10;
inline constexpr int PACKET_TRAILER_SIZE = 3;     // ":", checksum, CR
inline constexpr int COMMAND_TAG_SIZE = 4;
inline constexpr int READ_PACKET_SIZE = 12;
inline constexpr int MAX_PACKET_DATA = 0xFFFF;    // the length field has 16 bits
// Scale index that sends a frame to every scale selected for the transfer.
inline constexpr int ALL_SCALES = SCALE_ALL;

// Frame length of a write of n data bytes, and the buffer that holds it with its tag.
constexpr int WritePacketSize(int n) { return PACKET_HEADER_SIZE + n + PACKET_TRAILER_SIZE; }
constexpr int WritePacketBufferSize(int n) { return WritePacketSize(n) + COMMAND_TAG_SIZE; }

// The 32-bit value kept after a frame; the host returns it with the scale's next data reply.
using CommandTag = std::int32_t;
// low + 10 x high, wrapping like the 32-bit arithmetic it always was.
CommandTag MakeCommandTag(int low, int high);

// Zeroes bufferSize bytes of buffer and writes the ten header bytes. Returns the length of
// the buffer read as NUL-terminated text (below 10 when a header byte is 0; never beyond
// bufferSize), or -1 and nothing written when the header does not fit or length is not
// 0 to 65535.
int BuildPacketHeader(char command, char kind, std::uint32_t address, void* buffer, std::size_t bufferSize,
                      int length);

// Sums bytes 2 to count - 1 of data modulo 256, adds 0x3A, and writes ":", that sum, CR
// and a NUL into out. Returns the text length of out (1 when the sum is 0), or -1 and
// nothing written when out holds fewer than 4 bytes, count is negative or data is missing.
int AppendChecksum(const void* data, void* out, std::size_t outSize, int count);

// A complete write frame of n data bytes at address, in frame (zeroed first, tag room
// included). Returns its length 13 + n, or -1 and nothing written when frameSize is below
// n + 17 or n is not 0 to 65535.
int BuildWritePacket(char kind, std::uint32_t address, const void* data, int n, void* frame, std::size_t frameSize);

// A complete read request for wanted bytes at address. Returns 12, or -1 and nothing
// written when frameSize is below 16 or wanted is not 0 to 65535.
int BuildReadPacket(char kind, std::uint32_t address, int wanted, void* frame, std::size_t frameSize);

// Writes the tag low + 10 x high behind the frame and sends the panel the command message
// with wParam = length | scale << 16 and lParam = the frame, synchronously. The frame is
// read by the host only during the call. Returns the message result; a null panel sends
// nothing and gives 0. A frame whose buffer lacks room for the tag, or whose length or scale
// does not fit its 16 bits, is refused: nothing is written or sent, and the result is -1.
LRESULT SendPacketToScale(HWND panel, UINT message, int length, void* packet, std::size_t packetSize, int scale,
                          int low, int high);

// Sends the frame with wParam = length (scale index 0) and writes no tag; the host still
// keeps the four bytes after the frame, so the buffer must hold them. Refusals as above.
LRESULT SendPacket(HWND panel, UINT message, int length, const void* packet, std::size_t packetSize);
