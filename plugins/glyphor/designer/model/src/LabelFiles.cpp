// Label files on disk. Every write goes through a temporary file and a
// rename; every read is bounded by the file and by kMaxFileSize.
#include "glyphor/model/LabelFiles.h"

#include <glyphor/render/MonoImage.h>

#include "Paths.h"
#include "platform/files.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;
using glyphor_render::ProgramPath;
using glyphor_render::ReadFileBounded;

namespace {

bool EndsWithRvx(const std::string& name)
{
    return name.size() >= 4 && glyphor_render::UpperAscii(name.substr(name.size() - 4)) == ".RVX";
}

}  // namespace

std::string CLabelFiles::WorkingLabelPath() const
{
    return ProgramPath(m_programDir, "\\Image\\label.tmp");
}

std::string CLabelFiles::PictureWorkPath() const
{
    return ProgramPath(m_programDir, "\\Image\\Image.tmp");
}

std::string CLabelFiles::PictureFolder() const
{
    return ProgramPath(m_programDir, "\\Image");
}

std::string CLabelFiles::FindMonoImage(int number, const std::string& folder)
{
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return {};
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!EndsWithRvx(name) || !it->is_regular_file(ec))
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::uint8_t header[MonoImage::kHeaderSize];
        if (!in.read(reinterpret_cast<char*>(header), sizeof header))
            continue;
        if ((header[MonoImage::kNumberOffset] | (header[MonoImage::kNumberOffset + 1] << 8)) == number)
            return it->path().string();
    }
    return {};
}

std::vector<std::uint8_t> CLabelFiles::ReadImageBlock(int number, std::string* path) const
{
    if (path != nullptr)
        path->clear();
    std::vector<std::uint8_t> data;
    const std::string work = PictureWorkPath();
    if (ReadFileBounded(work, kMaxFileSize, data)) {
        const LabelFile::ReadResult file = LabelFile::Parse(data.data(), data.size());
        if (file.ok()) {
            std::vector<std::uint8_t> rows = LabelFile::PictureBlock(file, data.data(), data.size(), number);
            if (!rows.empty()) {
                if (path != nullptr)
                    *path = work;
                return rows;
            }
        }
    }
    const std::string rvx = FindMonoImage(number, PictureFolder());
    if (rvx.empty() || !ReadFileBounded(rvx, kMaxFileSize, data) || data.size() <= MonoImage::kHeaderSize)
        return {};
    if (path != nullptr)
        *path = rvx;
    return std::vector<std::uint8_t>(data.begin() + MonoImage::kHeaderSize, data.end());
}

CLabelFiles::Result CLabelFiles::Write(const LabelFile::LabelContents& label, const std::string& path) const
{
    std::vector<std::uint8_t> bytes;
    const auto rows = [this](int number) { return ReadImageBlock(number); };
    if (LabelFile::Build(label, rows, bytes) == LabelFile::WriteError::TooLarge)
        return {false, "The label is too large: its items need more than 4,096 bytes."};
    const FileWriteResult written = ReplaceFileContents(path, bytes.data(), bytes.size());
    if (!written.ok())
        return {false, "The label file " + path + " could not be written."};
    return {true, {}};
}

CLabelFiles::Result CLabelFiles::WriteLabelFile(const LabelFile::LabelContents& label) const
{
    std::error_code ec;
    fs::create_directories(PictureFolder(), ec);
    Result r = Write(label, WorkingLabelPath());
    // A label too large to write leaves no stale working file behind.
    if (!r.ok)
        fs::remove(WorkingLabelPath(), ec);
    return r;
}

CLabelFiles::Result CLabelFiles::WriteLabelFileTo(const LabelFile::LabelContents& label, const std::string& path) const
{
    return Write(label, path);
}

CLabelFiles::Result CLabelFiles::OpenLabelFile(const std::string& path, LabelFile::ReadResult& file) const
{
    std::vector<std::uint8_t> data;
    std::error_code ec;
    if (!glyphor_render::IsRegularFile(path))
        return {false, "There is no label file " + path + "."};
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > kMaxFileSize)
        return {false, "The file " + path + " is too large to be a label file."};
    if (!ReadFileBounded(path, kMaxFileSize, data))
        return {false, "The label file " + path + " could not be read."};
    LabelFile::ReadResult read = LabelFile::Parse(data.data(), data.size());
    if (!read.ok())
        return {false, std::string(LabelFile::ErrorText(read.error))};
    fs::create_directories(PictureFolder(), ec);
    // The opened label's pictures are taken from this copy until New.
    ReplaceFileContents(PictureWorkPath(), data.data(), data.size());
    file = std::move(read);
    return {true, {}};
}

void CLabelFiles::DeletePictureWorkFile() const
{
    std::error_code ec;
    fs::remove(PictureWorkPath(), ec);
}
