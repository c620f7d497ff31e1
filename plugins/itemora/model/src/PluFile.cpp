#include "itemora/model/PluFile.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace itemora {

namespace {

constexpr std::size_t kMaxPluFileSize = kPluHeaderSize + kMaxPluFileRecords * kPluRecordSize;
constexpr char kModelText[] = "VK-1v17 English";
static_assert(sizeof kModelText == sizeof(PluFileHeader::model));

PluFileResult Fail(PluFileError error, const std::string& reason, const std::string& path, std::size_t count = 0)
{
    return {error, reason, path, count};
}

}  // namespace

PluFileResult ParsePluFile(const unsigned char* data, std::size_t size, PluFileHeader& header,
                           std::vector<PluRecord>& records)
{
    if (size < kPluHeaderSize)
        return {PluFileError::TooShort, {}, {}, size};
    if (size > kMaxPluFileSize)
        return {PluFileError::TooLong, {}, {}, size};
    if ((size - kPluHeaderSize) % kPluRecordSize != 0)
        return {PluFileError::BadLength, {}, {}, size};
    const std::size_t count = (size - kPluHeaderSize) / kPluRecordSize;
    std::vector<PluRecord> read(count);
    PluFileHeader readHeader{};
    std::memcpy(&readHeader, data, kPluHeaderSize);
    if (count > 0)
        std::memcpy(read.data(), data + kPluHeaderSize, count * kPluRecordSize);
    header = readHeader;
    records = std::move(read);
    return {};
}

PluFileResult LoadPluRecords(const std::string& path, PluFileHeader& header, std::vector<PluRecord>& records)
{
    // Never more than the longest valid file and one byte.
    std::vector<unsigned char> data;
    const FileReadResult read = ReadFileStart(path, kMaxPluFileSize + 1, data, kMaxPluFileSize);
    switch (read.error) {
    case FileReadError::None:
        break;
    case FileReadError::NotFound:
        return Fail(PluFileError::NotFound, ReadFailureText(read, FileKind::PluFile), path);
    case FileReadError::TooLong:
        return Fail(PluFileError::TooLong, {}, path);
    case FileReadError::ReadFailed:
        return Fail(PluFileError::ReadFailed, ReadFailureText(read, FileKind::PluFile), path);
    default:
        return Fail(PluFileError::CannotOpen, ReadFailureText(read, FileKind::PluFile), path);
    }
    PluFileResult result = ParsePluFile(data.data(), data.size(), header, records);
    if (!result.ok())
        result.path = path;
    return result;
}

PluFileResult SavePluRecords(const std::string& path, const PluFileHeader& header,
                             const std::vector<PluRecord>& records)
{
    if (records.size() > kMaxPluFileRecords)
        return Fail(PluFileError::TooManyRows, {}, path, records.size());
    std::vector<unsigned char> bytes(kPluHeaderSize + records.size() * kPluRecordSize);
    std::memcpy(bytes.data(), &header, kPluHeaderSize);
    if (!records.empty())
        std::memcpy(bytes.data() + kPluHeaderSize, records.data(), records.size() * kPluRecordSize);

    const FileWriteResult written = ReplaceFileContents(path, bytes.data(), bytes.size());
    if (written.ok())
        return {};
    PluFileError error = PluFileError::CannotCreate;  // no folder, not a file, no temporary file
    if (written.error == FileWriteError::ReadOnly)
        error = PluFileError::ReadOnly;
    else if (written.error == FileWriteError::WriteFailed)
        error = PluFileError::WriteFailed;
    else if (written.error == FileWriteError::CannotReplace)
        error = PluFileError::CannotReplace;
    return Fail(error, WriteFailureText(written, FileKind::PluFile), path);
}

void StampPluFileHeader(PluFileHeader& header, std::uint16_t recordCount)
{
    header.tag[0] = 0x11;
    header.tag[1] = 0x01;
    header.recordCount = recordCount;
    std::memcpy(header.model, kModelText, sizeof header.model);
}

PluFileResult ReadPluFile(const std::string& path, const DecimalSettings& decimals, PluFileHeader& header,
                          PluRows& rows)
{
    PluFileHeader readHeader{};
    std::vector<PluRecord> records;
    PluFileResult result = LoadPluRecords(path, readHeader, records);
    if (!result.ok())
        return result;
    PluRows readRows;
    readRows.reserve(records.size());
    for (const PluRecord& record : records)
        readRows.push_back(FileRecordToRow(record, decimals));
    header = readHeader;
    rows = std::move(readRows);
    return result;
}

PluFileResult WritePluFile(const std::string& path, const DecimalSettings& decimals, PluFileHeader& header,
                           PluRows& rows)
{
    PluRows sorted = rows;
    SortRowsByPluNumber(sorted);
    std::vector<PluRecord> records;
    records.reserve(sorted.size());
    for (const PluRow& row : sorted)
        records.push_back(RowToFileRecord(row, decimals));
    PluFileHeader written = header;
    // More than the count can hold is refused by the save before anything is written.
    StampPluFileHeader(written, static_cast<std::uint16_t>(records.size()));
    PluFileResult result = SavePluRecords(path, written, records);
    if (!result.ok())
        return result;
    header = written;
    rows = std::move(sorted);
    return result;
}

}  // namespace itemora
