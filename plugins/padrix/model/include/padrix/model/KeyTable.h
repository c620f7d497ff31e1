// The speed-key table: 108 PLU numbers, key 1 first, as the .key file and the scale's memory
// hold it, and the frames that write it into a scale and read it back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace padrix {

inline constexpr int kKeyCount = 108;
inline constexpr int kKeysPerPage = 54;
inline constexpr int kKeyColumns = 9;
inline constexpr int kKeyRows = 6;
// 108 little-endian 32-bit values, no header.
inline constexpr int kKeyTableBytes = kKeyCount * 4;
// Where the scale keeps the table.
inline constexpr std::uint32_t kKeyTableAddress = 0x163A98;
inline constexpr int kKeyTableWriteSize = 13 + kKeyTableBytes;  // 445
inline constexpr int kKeyTableReadSize = 12;

// 0 calls no PLU.
using KeyTable = std::array<std::int32_t, kKeyCount>;
using KeyTableBytes = std::array<std::uint8_t, kKeyTableBytes>;

// The key a position (1 to 54) of a page stands for.
constexpr int KeyNumber(int position, int page) { return position + kKeysPerPage * page; }

// Key n calls PLU n.
KeyTable DefaultKeys();

KeyTableBytes EncodeKeyTable(const KeyTable& table);
// Whole 4-byte values, at most 108; keys that the bytes do not reach are 0.
KeyTable DecodeKeyTable(const std::uint8_t* data, std::size_t size);

enum class KeyFileError {
    None,
    NotFound,
    CannotRead,  // no file, or reading it failed
    ReadOnly,
    CannotCreate,
    WriteFailed,
    CannotReplace,
};

struct KeyFileResult {
    KeyFileError error = KeyFileError::None;
    std::string message;  // for the user, with the path; empty on success
    bool ok() const { return error == KeyFileError::None; }
};

// The table from a .key file; a shorter file leaves the remaining keys 0. On failure the
// table stays as it was.
KeyFileResult ReadKeyFile(const std::string& path, KeyTable& table);
// Written through a temporary file, flushed and renamed over path: a failure leaves the
// file there as it was.
KeyFileResult WriteKeyFile(const std::string& path, const KeyTable& table);

// The write frame of the whole table into frame (tag room included: kKeyTableWriteSize + 4
// bytes at least); its length, or -1 when it does not fit.
int BuildKeyTableWrite(const KeyTable& table, void* frame, std::size_t frameSize);
// The read request for the table (16 bytes of room); 12, or -1.
int BuildKeyTableRead(void* frame, std::size_t frameSize);
// A data reply that carries the table: exactly its 432 bytes, else false and the table stays.
bool TakeKeyTableReply(const void* data, int length, KeyTable& table);

}  // namespace padrix
