#include "pelmora/model/PluFiles.h"

#include <cerrno>
#include <cstdio>

#include "platform/paths.h"

namespace pelmora {

std::string PluFilePath(const std::string& folder) { return ResolvePath(folder + "\\Pelmora.txt"); }
std::string UploadLogPath(const std::string& folder) { return ResolvePath(folder + "\\Pelmora_up.txt"); }

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    bytes.clear();
    std::uint8_t block[65536];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(block, 1, sizeof block, f);
        bytes.insert(bytes.end(), block, block + n);
        if (n < sizeof block) {
            ok = std::ferror(f) == 0;
            break;
        }
    }
    std::fclose(f);
    return ok;
}

bool LoadPluFile(const std::string& folder, const FieldTable& table, PluFileContents& contents)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(PluFilePath(folder), bytes))
        return false;
    contents = ParsePluFile(bytes.data(), bytes.size(), table);
    return true;
}

FileWriteResult SavePluFile(const std::string& folder, const std::vector<PluRow>& rows, const FieldTable& table)
{
    const std::vector<std::uint8_t> bytes = BuildPluFile(rows, table);
    return ReplaceFileContents(PluFilePath(folder), bytes.data(), bytes.size());
}

FileWriteResult AppendToFile(const std::string& path, const void* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        // Only an absent file starts anew; one that cannot be read is never replaced.
        if (errno != ENOENT)
            return {FileWriteError::NotAFile, errno};
        bytes.clear();
    }
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
    return ReplaceFileContents(path, bytes.data(), bytes.size());
}

FileWriteResult AppendUploadedPlu(const std::string& folder, const UploadedPlu& plu, const FieldTable& table)
{
    const UploadLogRecord r = MakeUploadLogRecord(plu, table);
    return AppendToFile(UploadLogPath(folder), r.data(), r.size());
}

}  // namespace pelmora
