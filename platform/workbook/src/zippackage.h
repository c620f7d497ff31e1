// The zip archive that holds an .xlsx, read through libzip: its directory is read once when it
// opens, and a part is inflated a piece at a time as it is read. What a part inflates to is
// bounded by what it is compressed from, read for read: past a floor, no more than deflate can
// make of the compressed bytes taken so far (about 1,032 to 1), so that no part a writer
// deflates is ever refused; bzip2, which can make far more, is held to the same. The whole book
// has the same bound over all its reads, so that many small parts cannot each spend a floor;
// and since only the bytes read count, neither padding nor an entry no one reads raises it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct zip;
struct zip_file;

namespace workbook {

class ZipPackage {
public:
    // Encrypted and Unsupported are of one part: the archive itself opens.
    // Cancelled: the read's watch was cancelled.
    enum class Status { Ok, CannotRead, Damaged, TooLarge, Encrypted, Unsupported, Cancelled };

    // The archive held in bytes, or the file at path (its bytes as they are, whatever their
    // encoding). Null with the reason when it is none we read.
    static std::unique_ptr<ZipPackage> FromBytes(std::shared_ptr<const std::string> bytes, Status& status);
    static std::unique_ptr<ZipPackage> FromFile(const std::string& path, Status& status);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // One part being read, a piece at a time.
    class Part {
    public:
        ~Part();
        Part(const Part&) = delete;
        Part& operator=(const Part&) = delete;
        // Fills buffer as far as the part goes; 0 at its end, or when reading stopped (Status).
        std::size_t Read(char* buffer, std::size_t size);
        // Ok while the part reads well and at its end; else why it stopped.
        Status State() const { return m_state; }
        // What the directory says the part inflates to: a hint, which a hostile file may belie.
        std::uint64_t DeclaredSize() const { return m_declared; }

    private:
        friend class ZipPackage;
        Part(ZipPackage& package, zip_file* file, std::uint64_t declared)
            : m_package(package), m_file(file), m_declared(declared)
        {
        }
        ZipPackage& m_package;
        zip_file* m_file;
        std::uint64_t m_declared;
        std::uint64_t m_taken = 0;     // compressed bytes read from the archive for this part
        std::uint64_t m_inflated = 0;  // what they gave
        Status m_state = Status::Ok;
    };

    bool Has(const std::string& name) const { return m_entries.count(name) != 0; }
    // The part of that name; null with the reason when it cannot be read. A part compressed by
    // a method not read gives the method's name, as "LZMA".
    std::unique_ptr<Part> Open(const std::string& name, Status& status, std::string* method = nullptr);

    // The inflated bytes the book's reads have cost so far, and the compressed ones they took.
    std::uint64_t Spent() const { return m_spent; }
    std::uint64_t Taken() const { return m_taken; }

    // Bytes a part may inflate to whatever it is compressed from, and how many times its
    // compressed bytes it may inflate to beyond them; the same for the whole book's reads.
    static constexpr std::uint64_t kPartFloor = 16ull << 20;
    static constexpr std::uint64_t kBookFloor = 64ull << 20;
    // Deflate's own limit: a match of 258 bytes in two bits at best.
    static constexpr std::uint64_t kRatio = 1032;

private:
    struct Counter;
    ZipPackage(zip* archive, std::shared_ptr<const std::string> bytes, std::uint64_t fileBytes, Counter* counter);
    static std::unique_ptr<ZipPackage> List(zip* archive, std::shared_ptr<const std::string> bytes,
                                            std::uint64_t fileBytes, Counter* counter, Status& status);
    // What the part may still inflate to now, by its own bound and the book's.
    std::uint64_t Left(const Part& part) const;

    zip* m_archive;
    std::shared_ptr<const std::string> m_bytes;  // what the archive reads from, when in memory
    std::uint64_t m_fileBytes;
    Counter* m_counter;  // owned by the archive's source
    std::uint64_t m_spent = 0;
    std::uint64_t m_taken = 0;
    std::map<std::string, std::uint64_t> m_entries;  // by name, its index in the archive
};

}  // namespace workbook
