#include "padrix/model/KeyTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/packet/ScalePacket.h"
#include "platform/files.h"

namespace padrix {

namespace fs = std::filesystem;

namespace {

KeyFileResult Fail(KeyFileError error, const std::string& what, const std::string& path)
{
    return {error, what + ": " + path};
}

// Closes on every way out.
struct File {
    std::FILE* f = nullptr;
    ~File()
    {
        if (f)
            std::fclose(f);
    }
};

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
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found)
        return Fail(KeyFileError::NotFound, "The key file does not exist", path);
    if (ec || status.type() != fs::file_type::regular)
        return Fail(KeyFileError::CannotRead, "This is not a key file that can be opened", path);
    File file;
    file.f = std::fopen(path.c_str(), "rb");
    if (!file.f) {
        const int error = errno;
        return Fail(error == ENOENT ? KeyFileError::NotFound : KeyFileError::CannotRead,
                    "Cannot open the key file (" + SystemErrorText(error) + ")", path);
    }
    // Never more than the table, whatever the file holds beyond it.
    KeyTableBytes bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, file.f);
        if (n == 0)
            break;
        got += n;
    }
    if (std::ferror(file.f))
        return Fail(KeyFileError::CannotRead, "Cannot read the key file", path);
    table = DecodeKeyTable(bytes.data(), got);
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
    return Fail(error, WriteFailureText(written, "key file"), path);
}

int BuildKeyTableWrite(const KeyTable& table, void* frame, std::size_t frameSize)
{
    const KeyTableBytes bytes = EncodeKeyTable(table);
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
    table = DecodeKeyTable(static_cast<const std::uint8_t*>(data), kKeyTableBytes);
    return true;
}

}  // namespace padrix
