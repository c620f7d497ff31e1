// The .plu file: a 48-byte header and one 160-byte PluRecord per list row.
#pragma once

#include "itemora/model/PluRecord.h"

#include <cstddef>
#include <string>
#include <vector>

namespace itemora {

inline constexpr std::size_t kPluHeaderSize = sizeof(PluFileHeader);
inline constexpr std::size_t kPluRecordSize = sizeof(PluRecord);
// The header counts records in 16 bits; a longer file cannot be ours.
inline constexpr std::size_t kMaxPluFileRecords = 65535;

enum class PluFileError {
    None,
    NotFound,       // no such file (the editor beeps)
    CannotOpen,     // exists but cannot be read, or is no file
    ReadFailed,
    TooShort,       // shorter than the header
    TooLong,        // more records than the header can count
    BadLength,      // not the header and whole records
    TooManyRows,    // more rows than the header can count
    ReadOnly,       // the file to replace is read-only
    CannotCreate,   // missing folder, or the temporary file cannot be made
    WriteFailed,
    CannotReplace,  // the finished temporary file could not take the file's place
};

// Itemora words it for the user (PluFileFailureText).
struct PluFileResult {
    PluFileError error = PluFileError::None;
    std::string reason;     // the file layer's words when reading or writing failed
    std::string path;       // the file, as given; empty when the bytes came from elsewhere
    std::size_t count = 0;  // the bytes there were (TooShort, BadLength) or the rows (TooManyRows)
    bool ok() const { return error == PluFileError::None; }
};

// Header and records exactly as stored. The parser checks the length only; the header's
// record count is not checked.
PluFileResult ParsePluFile(const unsigned char* data, std::size_t size, PluFileHeader& header,
                           std::vector<PluRecord>& records);
// Both leave header and records as they were unless they succeed.
PluFileResult LoadPluRecords(const std::string& path, PluFileHeader& header, std::vector<PluRecord>& records);
// Writes a temporary file in the same folder, flushes it to disk and renames it over path, so
// a failure leaves the old file as it was; through a symbolic link, the file it leads to is
// replaced and keeps its mode.
PluFileResult SavePluRecords(const std::string& path, const PluFileHeader& header,
                             const std::vector<PluRecord>& records);

// Sets the bytes a write owns: the tag, the record count and the model text.
void StampPluFileHeader(PluFileHeader& header, std::uint16_t recordCount);

// Reads the file into rows. On success header and rows are the file's; on failure both
// stay as they were.
PluFileResult ReadPluFile(const std::string& path, const DecimalSettings& decimals, PluFileHeader& header,
                          PluRows& rows);
// Writes the rows sorted by PLU number (equal numbers: the first row only). On success the
// rows become that sorted list and the header the one written; on failure both, and the file
// on disk, stay as they were.
PluFileResult WritePluFile(const std::string& path, const DecimalSettings& decimals, PluFileHeader& header,
                           PluRows& rows);

}  // namespace itemora
