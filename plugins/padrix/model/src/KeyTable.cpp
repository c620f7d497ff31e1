/*
 * Converts the 108-key table between PLU numbers and the 432 little-endian bytes that both the
 * .key file and the scale hold, then moves those bytes through the file helpers or into scale
 * frames. EncodeKeyTable and DecodeKeyTable are the one byte layout: file writes and write frames
 * encode, file reads and replies decode. File errors are narrowed to KeyFileError, with a message
 * that names the path.
 */
#include "padrix/model/KeyTable.h"

#include <algorithm>
#include <cstring>

#include "common/packet/ScalePacket.h"
#include "platform/files.h"

namespace padrix {

namespace {

// The message is the reason, a colon and a space, then the path, so every failure names its file.
KeyFileResult Fail(KeyFileError error, const std::string& what, const std::string& path)
{
    return {error, what + ": " + path};
}

}  // namespace

KeyTable DefaultKeys()
{
    KeyTable table{};
    for (int n = 1; n <= kKeyCount; ++n)
        table[static_cast<std::size_t>(n - 1)] = n;
    return table;
}

KeyTableBytes EncodeKeyTable(const KeyTable& table)
{
    KeyTableBytes bytes{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Negative PLUs go through as two's complement: -1 becomes 0xFFFFFFFF and is written FF FF
        // FF FF, and 0x01020304 is written 04 03 02 01.
        const auto v = static_cast<std::uint32_t>(table[i]);
        for (std::size_t b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    return bytes;
}

KeyTable DecodeKeyTable(const std::uint8_t* data, std::size_t size)
{
    KeyTable table{};
    if (data == nullptr)
        return table;
    // Only whole 4-byte values count, and never more than 108: 103 bytes give 25 keys, the last 3
    // bytes are ignored, and keys 26 to 108 stay 0.
    const std::size_t keys = std::min<std::size_t>(size / 4, table.size());
    for (std::size_t i = 0; i < keys; ++i) {
        std::uint32_t v = 0;
        for (std::size_t b = 0; b < 4; ++b)
            v |= static_cast<std::uint32_t>(data[i * 4 + b]) << (8 * b);
        table[i] = static_cast<std::int32_t>(v);
    }
    return table;
}

KeyFileResult ReadKeyFile(const std::string& path, KeyTable& table)
{
    // Never more than the table, whatever the file holds beyond it.
    std::vector<unsigned char> bytes;
    // The helper is asked for at most 432 bytes, so a longer file still yields exactly one table.
    const FileReadResult read = ReadFileStart(path, kKeyTableBytes, bytes);
    // Only NotFound is kept apart; every other read error is reported as CannotRead.
    if (!read.ok())
        return Fail(read.error == FileReadError::NotFound ? KeyFileError::NotFound : KeyFileError::CannotRead,
                    ReadFailureText(read, FileKind::KeyFile), path);
    table = DecodeKeyTable(bytes.data(), bytes.size());
    return {};
}

KeyFileResult WriteKeyFile(const std::string& path, const KeyTable& table)
{
    const KeyTableBytes bytes = EncodeKeyTable(table);
    const FileWriteResult written = ReplaceFileContents(path, bytes.data(), bytes.size());
    if (written.ok())
        return {};
    KeyFileError error = KeyFileError::CannotCreate;  // no folder, not a file, no temporary file
    if (written.error == FileWriteError::ReadOnly)
        error = KeyFileError::ReadOnly;
    else if (written.error == FileWriteError::WriteFailed)
        error = KeyFileError::WriteFailed;
    else if (written.error == FileWriteError::CannotReplace)
        error = KeyFileError::CannotReplace;
    return Fail(error, WriteFailureText(written, FileKind::KeyFile), path);
}

int BuildKeyTableWrite(const KeyTable& table, void* frame, std::size_t frameSize)
{
    const KeyTableBytes bytes = EncodeKeyTable(table);
    // BuildWritePacket returns -1 when frameSize leaves no room behind the frame, as the tests
    // show for a buffer of exactly 445 bytes.
    return BuildWritePacket(PACKET_KIND_MEMORY, kKeyTableAddress, bytes.data(), kKeyTableBytes, frame, frameSize);
}

int BuildKeyTableRead(void* frame, std::size_t frameSize)
{
    return BuildReadPacket(PACKET_KIND_MEMORY, kKeyTableAddress, kKeyTableBytes, frame, frameSize);
}

bool TakeKeyTableReply(const void* data, int length, KeyTable& table)
{
    // A reply of another length answers some other request: its bytes are no key table.
    if (data == nullptr || length != kKeyTableBytes)
        return false;
    // The length is already known to be 432, so all 108 keys are decoded and none is left 0.
    table = DecodeKeyTable(static_cast<const std::uint8_t*>(data), kKeyTableBytes);
    return true;
}

}  // namespace padrix
