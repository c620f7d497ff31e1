// Label files on disk. Every write goes through a temporary file and a
// rename; every read is bounded by the file and by kMaxFileSize.
#include "glyphor/model/LabelFiles.h"

#include <glyphor/render/MonoImage.h>

#include "Paths.h"
#include "platform/files.h"

#include <algorithm>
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

// The working label file sits in the program's Image folder, and the path is empty when no program
// directory is set (see InProgramDir), so callers that write or remove it get an empty path rather
// than a root path.
std::string CLabelFiles::WorkingLabelPath() const
{
    return InProgramDir("\\Image\\label.tmp");
}

// Delegates to the free function so that this member, DeletePictureWorkFile and any caller holding
// only the program directory all resolve the same Image.tmp path.
std::string CLabelFiles::PictureWorkPath() const
{
    return PictureWorkFilePath(m_programDir);
}

std::string CLabelFiles::PictureFolder() const
{
    return InProgramDir("\\Image");
}

std::string CLabelFiles::InProgramDir(std::string_view tail) const
{
    // Without a program directory there are no working files: never the
    // root's "/Image".
    return m_programDir.empty() ? std::string() : ProgramPath(m_programDir, tail);
}

std::string PictureWorkFilePath(const std::string& programDir)
{
    return programDir.empty() ? std::string() : ProgramPath(programDir, "\\Image\\Image.tmp");
}

// Errors from remove go into ec and are ignored, so a missing work file is not a failure; an empty
// program directory gives an empty path and nothing is removed.
void DeletePictureWorkFile(const std::string& programDir)
{
    const std::string path = PictureWorkFilePath(programDir);
    std::error_code ec;
    if (!path.empty())
        fs::remove(path, ec);
}

// Scans the folder's regular files whose names end in .RVX, in directory-iterator order, and
// returns the first whose header carries this picture number. If two files carry the same number,
// the iterator order decides which one wins. Files shorter than the header are skipped. An
// iteration error ends the scan and yields an empty path.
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
        // The number is little-endian, low byte first. For example, bytes 0x2C,0x01 give 0x012C =
        // 300. Only 0..65535 can match, so a negative number never finds a file.
        if ((header[MonoImage::kNumberOffset] | (header[MonoImage::kNumberOffset + 1] << 8)) == number)
            return it->path().string();
    }
    return {};
}

// Looks first in the label file at labelPath. If it parses and holds a non-empty picture block for
// this number, the rows come from there, and *entry is the first directory entry with a non-zero
// size and that number. Otherwise the rows come from an .RVX file in the picture folder, with the
// header stripped, and *entry is left untouched. *path is cleared first, so it stays empty when
// nothing is found.
std::vector<std::uint8_t> CLabelFiles::FindPicture(const std::string& labelPath, int number, std::string* path,
                                                   LabelFile::PictureEntry* entry) const
{
    if (path != nullptr)
        path->clear();
    std::vector<std::uint8_t> data;
    // data is reused by the .RVX read below, which replaces its contents.
    if (ReadFileBounded(labelPath, kMaxFileSize, data)) {
        const LabelFile::ReadResult file = LabelFile::Parse(data.data(), data.size());
        if (file.ok()) {
            std::vector<std::uint8_t> rows = LabelFile::PictureBlock(file, data.data(), data.size(), number);
            if (!rows.empty()) {
                if (path != nullptr)
                    *path = labelPath;
                if (entry != nullptr)
                    for (const LabelFile::PictureEntry& e : file.header.pictures)
                        if (e.size != 0 && e.number == number) {
                            *entry = e;
                            break;
                        }
                return rows;
            }
        }
    }
    const std::string rvx = FindMonoImage(number, PictureFolder());
    // A file of exactly kHeaderSize bytes has no rows, so it counts as not found, just like a
    // missing file.
    if (rvx.empty() || !ReadFileBounded(rvx, kMaxFileSize, data) || data.size() <= MonoImage::kHeaderSize)
        return {};
    if (path != nullptr)
        *path = rvx;
    return std::vector<std::uint8_t>(data.begin() + MonoImage::kHeaderSize, data.end());
}

// Reads from the picture work copy that OpenLabelFile writes, not from the working label, so
// pictures follow the last opened label.
std::vector<std::uint8_t> CLabelFiles::ReadImageBlock(int number, std::string* path) const
{
    return FindPicture(PictureWorkPath(), number, path, nullptr);
}

// Width and height are known only from a label directory entry. They are set only when the rows
// came from the working label itself. On an .RVX fallback, or when nothing is found, the caller's
// values are left as they were.
std::vector<std::uint8_t> CLabelFiles::ReadLabelImages(int number, std::string* path, int* width, int* height) const
{
    const std::string working = WorkingLabelPath();
    std::string from;
    LabelFile::PictureEntry entry;
    std::vector<std::uint8_t> rows = FindPicture(working, number, &from, &entry);
    if (!rows.empty() && from == working) {
        if (width != nullptr)
            *width = entry.width;
        if (height != nullptr)
            *height = entry.height;
    }
    if (path != nullptr)
        *path = from;
    return rows;
}

// A path not ending in .TMP (case-insensitive) is returned whole if it is at most kMaxPictureImage
// bytes. A .TMP path is parsed as a label file, and the first used entry with this number is
// rebuilt as a MonoImage: a header written from the entry's number, width and height, followed by
// e.size bytes from e.offset.
std::vector<std::uint8_t> CLabelFiles::GetImageBlock(const std::string& path, int number)
{
    std::vector<std::uint8_t> data;
    if (!ReadFileBounded(path, kMaxFileSize, data))
        return {};
    if (path.size() < 4 || glyphor_render::UpperAscii(path.substr(path.size() - 4)) != ".TMP")
        return data.size() <= kMaxPictureImage ? data : std::vector<std::uint8_t>{};
    const LabelFile::ReadResult file = LabelFile::Parse(data.data(), data.size());
    if (!file.ok())
        return {};
    for (const LabelFile::PictureEntry& e : file.header.pictures) {
        if (e.size == 0 || e.number != number)
            continue;
        // Written this way so that header plus rows stay within kMaxPictureImage. For example,
        // with rows of exactly kMaxPictureImage - kHeaderSize bytes the image is exactly the
        // limit.
        if (e.size > kMaxPictureImage - MonoImage::kHeaderSize)
            return {};
        std::vector<std::uint8_t> image(MonoImage::kHeaderSize);
        MonoImage::WriteHeader(image.data(), e.number, e.width, e.height);
        image.insert(image.end(), data.begin() + e.offset, data.begin() + e.offset + e.size);
        return image;
    }
    return {};
}

// LabelFile::Build fetches each picture's rows through ReadImageBlock, so pictures come from the
// work copy or the .RVX folder. Only a TooLarge result stops the write. Writing goes through
// ReplaceFileContents.
CLabelFiles::Result CLabelFiles::Write(const LabelFile::LabelContents& label, const std::string& path) const
{
    std::vector<std::uint8_t> bytes;
    const auto rows = [this](int number) { return ReadImageBlock(number); };
    if (LabelFile::Build(label, rows, bytes) == LabelFile::WriteError::TooLarge)
        return {false, Problem::LabelTooLarge, {}};
    const FileWriteResult written = ReplaceFileContents(path, bytes.data(), bytes.size());
    if (!written.ok())
        return {false, Problem::NotWritten, path};
    return {true, Problem::None, {}};
}

// The Image folder is created first because the working label lives in it. A failure to create it
// is ignored here and surfaces as NotWritten.
CLabelFiles::Result CLabelFiles::WriteLabelFile(const LabelFile::LabelContents& label) const
{
    std::error_code ec;
    fs::create_directories(PictureFolder(), ec);
    // r.ok is false on NotWritten as well as on LabelTooLarge, so either failure removes the
    // working file.
    Result r = Write(label, WorkingLabelPath());
    // A label too large to write leaves no stale working file behind.
    if (!r.ok)
        fs::remove(WorkingLabelPath(), ec);
    return r;
}

// Unlike WriteLabelFile, no folder is created and the target is not removed on failure.
CLabelFiles::Result CLabelFiles::WriteLabelFileTo(const LabelFile::LabelContents& label, const std::string& path) const
{
    return Write(label, path);
}

namespace {
// TooShort and BadVersion keep their own problem codes; every other parse error is reported as
// NotALabel.
CLabelFiles::Problem ParseProblem(LabelFile::ReadError error)
{
    switch (error) {
    case LabelFile::ReadError::TooShort:
        return CLabelFiles::Problem::TooShort;
    case LabelFile::ReadError::BadVersion:
        return CLabelFiles::Problem::BadVersion;
    default:
        return CLabelFiles::Problem::NotALabel;
    }
}
}  // namespace

// Checks run in order: regular file, size limit, bounded read, parse, then copying the raw bytes
// to the picture work file. `file` is assigned only after all of these succeed, so on any failure
// the caller's ReadResult is unchanged.
CLabelFiles::Result CLabelFiles::OpenLabelFile(const std::string& path, LabelFile::ReadResult& file) const
{
    std::vector<std::uint8_t> data;
    std::error_code ec;
    if (!glyphor_render::IsRegularFile(path))
        return {false, Problem::NoLabelFile, path};
    // The size check gives a distinct FileTooLarge before any read. If file_size itself fails, ec
    // is set and the bounded read decides instead.
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > kMaxFileSize)
        return {false, Problem::FileTooLarge, path};
    if (!ReadFileBounded(path, kMaxFileSize, data))
        return {false, Problem::NotRead, path};
    LabelFile::ReadResult read = LabelFile::Parse(data.data(), data.size());
    if (!read.ok())
        return {false, ParseProblem(read.error), path};
    fs::create_directories(PictureFolder(), ec);
    // The opened label's pictures are taken from this copy until New. Without
    // it they would be read from the last label's copy: the open fails instead.
    if (!ReplaceFileContents(PictureWorkPath(), data.data(), data.size()).ok())
        return {false, Problem::WorkFileNotWritten, PictureWorkPath()};
    file = std::move(read);
    return {true, Problem::None, {}};
}

// Clears, in the picture work copy, every 14-byte directory entry whose number matches. The file
// is rewritten only if something changed. A missing, unreadable or shorter-than-header work file
// counts as success, since there is then nothing to forget.
CLabelFiles::Result CLabelFiles::ForgetWorkPicture(int number) const
{
    const std::string path = PictureWorkPath();
    std::vector<std::uint8_t> data;
    if (path.empty() || !glyphor_render::IsRegularFile(path) || !ReadFileBounded(path, kMaxFileSize, data) ||
        data.size() < LabelFile::kHeaderSize)
        return {true, Problem::None, {}};
    // Entry i: offset, size (u32 each), number, width, height (u16 each) from offset 58.
    constexpr std::size_t kEntries = 58, kEntrySize = 14, kNumber = 8;
    bool changed = false;
    for (int i = 0; i < LabelFile::kPictures; ++i) {
        // For example, entry 2 starts at 58 + 14*2 = 86, and its number is the little-endian pair
        // at bytes 94 and 95.
        std::uint8_t* e = data.data() + kEntries + kEntrySize * static_cast<std::size_t>(i);
        // An all-zero entry counts as unused, so asking to forget number 0 never touches free
        // slots.
        const bool used = std::any_of(e, e + kEntrySize, [](std::uint8_t b) { return b != 0; });
        if (used && (e[kNumber] | (e[kNumber + 1] << 8)) == number) {
            std::fill(e, e + kEntrySize, 0);
            changed = true;
        }
    }
    // Only the entries are zeroed; the picture bytes they pointed to are left in the file.
    if (changed && !ReplaceFileContents(path, data.data(), data.size()).ok())
        return {false, Problem::WorkFileNotWritten, path};
    return {true, Problem::None, {}};
}

// The leading :: selects the free function taking a program directory, rather than recursing into
// this member.
void CLabelFiles::DeletePictureWorkFile() const
{
    ::DeletePictureWorkFile(m_programDir);
}
