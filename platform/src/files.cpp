/*
 * Replaces files whole and reads the start of files, with error codes that WriteFailureText and
 * ReadFailureText turn into texts. ReplaceFileContents follows symbolic links to the file they
 * name, writes a new file beside it under a name of its own, gives it the old file's mode, flushes
 * it, and renames it over the target, so a reader sees either the old contents or the new ones in
 * full. ReadFileStart reads at most a given number of bytes and refuses a file whose size is above
 * a limit.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platformtexts.h"

namespace {

// As many links as the kernel itself follows before it gives up.
constexpr int kMaxLinks = 40;

// "/a/b.txt" gives "/a", "/b" gives "/" rather than an empty folder, and "b" gives ".".
std::string FolderOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of('/');
    if (cut == std::string::npos)
        return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

FileWriteResult Failed(FileWriteError error, int systemError) { return {error, systemError}; }

// write may take only part of the buffer, so the loop goes on from where it stopped. An
// interrupted write is retried, and a zero-byte write counts as a failure so the loop cannot spin
// for ever.
bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A name of our own beside the target; an existing file of that name is never touched.
int CreateTemporary(const std::string& target, mode_t mode, std::string& tempPath)
{
    const std::string folder = FolderOf(target);
    const std::size_t cut = target.find_last_of('/');
    const std::string name = cut == std::string::npos ? target : target.substr(cut + 1);
    // Tries ".name.0.tmp" up to ".name.99.tmp" in the target's folder. O_EXCL moves past names
    // that exist, any other error ends the search with its errno, and 100 taken names give EEXIST.
    for (int n = 0; n < 100; ++n) {
        tempPath = folder + "/." + name + "." + std::to_string(n) + ".tmp";
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Makes a rename in the folder last through a power cut. Some file systems cannot flush a
// folder; the file itself is already on disk then, so that is not a failed write.
void FlushFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// Only the last component is checked for being a link. The result may name a file that does not
// exist yet, and after kMaxLinks hops (as in a loop a→b→a) the last path reached is returned.
std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        // st_size is the link text's length, with 4096 used when it is 0. The extra byte lets a
        // truncated read show at the check below.
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
            return current;
        target.resize(static_cast<std::size_t>(n));
        // A relative target counts from the link's own folder: "/x/link" holding "../y" gives
        // "/x/../y".
        current = target[0] == '/' ? target : FolderOf(current) + "/" + target;
    }
    return current;
}

FileWriteResult ReplaceFileContents(const std::string& path, const void* data, std::size_t size)
{
    const std::string target = FollowLinks(path);
    struct stat st;
    // ENOENT means a new file. Any other stat failure, such as EACCES on a folder, is reported as
    // NotAFile with its errno.
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return Failed(FileWriteError::NotAFile, errno);
    if (exists && !S_ISREG(st.st_mode))
        return Failed(FileWriteError::NotAFile, EISDIR);
    // A file without write permission is kept, even for a user (root) who could write it anyway.
    if (exists && ((st.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0))
        return Failed(FileWriteError::ReadOnly, EACCES);
    const std::string folder = FolderOf(target);
    struct stat folderStat;
    if (::stat(folder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))
        return Failed(FileWriteError::NoFolder, ENOENT);

    // Private until it has the replaced file's mode; a new file gets the usual one.
    std::string tempPath;
    const int fd = CreateTemporary(target, exists ? S_IRUSR | S_IWUSR : 0666, tempPath);
    if (fd < 0)
        return Failed(FileWriteError::CannotCreate, errno);
    bool written = WriteAll(fd, static_cast<const unsigned char*>(data), size);
    // Masking with 07777 drops the file-type bits. Owner and group stay those of the writing user.
    if (written && exists)
        written = ::fchmod(fd, st.st_mode & 07777) == 0;
    written = written && ::fsync(fd) == 0;
    // The write, chmod or fsync error is taken before close can change errno. close runs on every
    // path, so the descriptor is never left open.
    const int writeError = errno;
    written = ::close(fd) == 0 && written;
    // Any failure removes the temporary file, which leaves the target as it was.
    if (!written) {
        ::unlink(tempPath.c_str());
        return Failed(FileWriteError::WriteFailed, writeError);
    }
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(tempPath.c_str());
        return Failed(FileWriteError::CannotReplace, error);
    }
    FlushFolder(folder);
    return {};
}

std::string SystemErrorText(int error)
{
    return error != 0 ? std::error_code(error, std::generic_category()).message()
                      : PlatformString(PlatformText::UnknownSystemError);
}

namespace {
std::string Word(FileKind what)
{
    switch (what) {
    case FileKind::PluFile:
        return PlatformString(PlatformText::PluFileWord);
    case FileKind::KeyFile:
        return PlatformString(PlatformText::KeyFileWord);
    case FileKind::File:
        break;
    }
    return PlatformString(PlatformText::FileWord);
}
}  // namespace

std::string WriteFailureText(const FileWriteResult& result, FileKind what)
{
    const std::string reason = SystemErrorText(result.systemError);
    switch (result.error) {
    case FileWriteError::None:
        return std::string();
    case FileWriteError::NotAFile:
        return PlatformString(PlatformText::WriteNotAFile);
    case FileWriteError::ReadOnly:
        return PlatformString(PlatformText::WriteReadOnly, Word(what));
    case FileWriteError::NoFolder:
        return PlatformString(PlatformText::WriteNoFolder);
    case FileWriteError::CannotCreate:
        return PlatformString(PlatformText::WriteCannotCreate, reason);
    case FileWriteError::WriteFailed:
        return PlatformString(PlatformText::WriteFailed, Word(what), reason);
    case FileWriteError::CannotReplace:
        break;
    }
    return PlatformString(PlatformText::WriteCannotReplace, Word(what), reason);
}

// data is cleared first, so it is empty after every failure except ReadFailed, which keeps the
// bytes read before the error.
FileReadResult ReadFileStart(const std::string& path, std::size_t most, std::vector<unsigned char>& data,
                             std::size_t refuseAbove)
{
    namespace fs = std::filesystem;
    data.clear();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found)
        return {FileReadError::NotFound, 0};
    if (ec || status.type() != fs::file_type::regular)
        return {FileReadError::NotAFile, 0};
    struct Close {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    const std::unique_ptr<std::FILE, Close> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        // Gone since it was looked at, or not ours to read.
        const int error = errno;
        return {error == ENOENT ? FileReadError::NotFound : FileReadError::CannotOpen, error};
    }
    // The limit is checked against the size the file system reports. With most 512 and refuseAbove
    // 1 MiB, a 2 MiB file is refused, while a 600 KiB one yields its first 512 bytes. If the size
    // cannot be read, the check is skipped and nothing is reserved.
    const std::uintmax_t claimed = fs::file_size(path, ec);
    if (!ec && claimed > refuseAbove)
        return {FileReadError::TooLong, 0};
    if (!ec)
        data.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(claimed, most)));
    unsigned char block[65536];
    while (data.size() < most) {
        const std::size_t n = std::fread(block, 1, std::min(sizeof block, most - data.size()), file.get());
        if (n == 0)
            break;
        data.insert(data.end(), block, block + n);
    }
    if (std::ferror(file.get()))
        return {FileReadError::ReadFailed, 0};
    return {};
}

std::string ReadFailureText(const FileReadResult& result, FileKind what)
{
    switch (result.error) {
    case FileReadError::None:
        return std::string();
    // NotFound with an errno means the file went away between the status check and fopen. It falls
    // through to the cannot-open text with the system reason.
    case FileReadError::NotFound:
        if (result.systemError == 0)
            return PlatformString(PlatformText::ReadNotFound, Word(what));
        break;
    case FileReadError::NotAFile:
        return PlatformString(PlatformText::ReadNotAFile, Word(what));
    case FileReadError::CannotOpen:
        break;
    case FileReadError::TooLong:
        return PlatformString(PlatformText::ReadTooLong, Word(what));
    case FileReadError::ReadFailed:
        return PlatformString(PlatformText::ReadFailed, Word(what));
    }
    return PlatformString(PlatformText::ReadCannotOpen, Word(what), SystemErrorText(result.systemError));
}
