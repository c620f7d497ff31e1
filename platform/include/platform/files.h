// Files written so that nothing is lost by surprise: the new contents go to a temporary file
// beside the old one, which is flushed to disk and then renamed over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FileWriteError {
    None,
    NotAFile,       // a folder or device has the name, or the name leads nowhere
    ReadOnly,       // the file to replace is read-only
    NoFolder,       // the folder does not exist
    CannotCreate,   // the temporary file cannot be made
    WriteFailed,    // writing or flushing it failed
    CannotReplace,  // it could not take the file's place
};

struct FileWriteResult {
    FileWriteError error = FileWriteError::None;
    int systemError = 0;  // errno of the call that failed, 0 when none did
    bool ok() const { return error == FileWriteError::None; }
};

// The file a path names: symbolic links are followed to their last target, which may not
// exist yet. The path is taken as it is (no case matching).
std::string FollowLinks(const std::string& path);

// Writes data as the file at path, creating it or replacing the one there. A symbolic link
// stays a link and the file it leads to is replaced; that file keeps its mode. A read-only
// file, a folder in the way or any failure leaves everything as it was, with no temporary
// file behind.
FileWriteResult ReplaceFileContents(const std::string& path, const void* data, std::size_t size);

// The system's words for an errno value (our "unknown error" for 0).
std::string SystemErrorText(int error);

// What a failure text calls the file, in the program's language.
enum class FileKind {
    File,
    PluFile,
    KeyFile,
};

// What went wrong, in the program's language, naming the file by its kind; empty when
// nothing did.
std::string WriteFailureText(const FileWriteResult& result, FileKind what);

enum class FileReadError {
    None,
    NotFound,    // no such file
    NotAFile,    // a folder or device has the name, or what it is cannot be told
    CannotOpen,  // it is there but does not open
    TooLong,     // it claims more bytes than the reader takes
    ReadFailed,
};

struct FileReadResult {
    FileReadError error = FileReadError::None;
    int systemError = 0;  // errno of the open that failed, 0 when none did
    bool ok() const { return error == FileReadError::None; }
};

// Reads the start of the file at path into data: never more than `most` bytes, whatever size
// the file claims or grows to meanwhile. A file that claims more than `refuseAbove` bytes is
// refused before anything is read.
FileReadResult ReadFileStart(const std::string& path, std::size_t most, std::vector<unsigned char>& data,
                             std::size_t refuseAbove = SIZE_MAX);

// What went wrong, in the program's language, naming the file by its kind; empty when
// nothing did.
std::string ReadFailureText(const FileReadResult& result, FileKind what);
