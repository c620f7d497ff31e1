// The designer's label files on disk: the working label file and the
// picture work file under the program directory, the picture library, and
// label files the user saves and opens.
#pragma once

#include "glyphor/model/LabelFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// "\Image\Image.tmp" of the program directory: the copy of the label last
// opened, from which its pictures are drawn. Empty without a directory.
std::string PictureWorkFilePath(const std::string& programDir);
// New and the plug-in's exit: the opened label's pictures are forgotten.
void DeletePictureWorkFile(const std::string& programDir);

class CLabelFiles {
public:
    // Label files and pictures larger than this are no label's.
    static constexpr std::size_t kMaxFileSize = 1 << 20;
    // A whole picture as the transfer sends it: its header and the rows of
    // a picture slot of the scale (216 x 216 dots need 5,864 bytes).
    static constexpr std::size_t kMaxPictureImage = 32 + 6400;

    explicit CLabelFiles(std::string programDir) : m_programDir(std::move(programDir)) {}

    std::string WorkingLabelPath() const;  // "\Image\label.tmp"
    std::string PictureWorkPath() const;   // "\Image\Image.tmp"
    std::string PictureFolder() const;     // "\Image"

    // The rows of picture `number`: from the picture work file (the label
    // last opened) first, else from the picture library. Empty, with an
    // empty path, when neither has it.
    std::vector<std::uint8_t> ReadImageBlock(int number, std::string* path = nullptr) const;
    // The same search in the working label file (the label as the transfer
    // sends it), which also gives the picture's width and height; from the
    // library the size stays as it was. Empty, with an empty path, when
    // neither has it.
    std::vector<std::uint8_t> ReadLabelImages(int number, std::string* path, int* width, int* height) const;
    // The first .rvx file of `folder` whose header carries `number`; empty
    // when none does.
    static std::string FindMonoImage(int number, const std::string& folder);
    // A whole MonoImage (header and rows) of picture `number` from `path`:
    // from a file ending in ".tmp" (a label file) its entry with that number
    // under a new header, from any other file all of it. Empty when there is
    // none or it passes kMaxPictureImage.
    static std::vector<std::uint8_t> GetImageBlock(const std::string& path, int number);

    // Why a label file could not be read or written; the editor words it.
    enum class Problem {
        None,
        NoProgramFolder,     // the working files have nowhere to go
        LabelTooLarge,       // its items need more than the file holds
        NotWritten,          // path: the label file
        NoLabelFile,         // path: what was asked for
        FileTooLarge,        // path
        NotRead,             // path
        TooShort,            // the contents are not a label's
        NotALabel,
        BadVersion,
        WorkFileNotWritten,  // path: the picture work file
    };
    struct Result {
        bool ok = false;
        Problem problem = Problem::None;
        std::string path;  // the file the problem names, as given
    };

    // Rewrites the working label file. The picture work file stays: the
    // pictures of the label just opened are read from it after this, all
    // but those replaced in the library since (ForgetWorkPicture).
    Result WriteLabelFile(const LabelFile::LabelContents& label) const;
    // Writes the label as the file at exactly `path` (the caller has asked
    // before replacing one); a label too large leaves the file as it was.
    Result WriteLabelFileTo(const LabelFile::LabelContents& label, const std::string& path) const;
    // Reads a label file. A bad one, or one whose copy cannot become the
    // picture work file, gives a message and changes nothing; a good one
    // becomes the picture work file.
    Result OpenLabelFile(const std::string& path, LabelFile::ReadResult& file) const;
    // A new picture `number` has been written to the library: the opened
    // label's own picture of that number is no longer the one drawn, saved
    // and sent.
    Result ForgetWorkPicture(int number) const;
    // New and the plug-in's exit: the opened label's pictures are forgotten.
    void DeletePictureWorkFile() const;

private:
    Result Write(const LabelFile::LabelContents& label, const std::string& path) const;
    std::string InProgramDir(std::string_view tail) const;
    // Picture `number` from the label file at `labelPath` (its entry), else
    // from the library.
    std::vector<std::uint8_t> FindPicture(const std::string& labelPath, int number, std::string* path,
                                          LabelFile::PictureEntry* entry) const;

    std::string m_programDir;
};
