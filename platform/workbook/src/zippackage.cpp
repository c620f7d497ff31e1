#include "zippackage.h"

#include <zip.h>

#include "platform/workbook.h"

#include <algorithm>

namespace workbook {

namespace {

// Entries of an archive: a workbook has a few dozen parts, one a sheet, picture or chart.
constexpr std::uint64_t kMaxEntries = 65536;

// Every writer of workbooks stores its parts or deflates them; bzip2 is read too where libzip
// has it, as other readers do, under the same bounds (its decoder's memory is a few megabytes
// whatever the file says). LZMA and XZ are not, even where libzip has them: their decoders take
// a dictionary as large as the file's own header asks.
bool MethodRead(std::int32_t method)
{
    return method == ZIP_CM_STORE || method == ZIP_CM_DEFLATE ||
           (method == ZIP_CM_BZIP2 && zip_compression_method_supported(ZIP_CM_BZIP2, 0) != 0);
}

std::string MethodName(std::int32_t method)
{
    switch (method) {
    case ZIP_CM_DEFLATE64:
        return "Deflate64";
    case ZIP_CM_BZIP2:
        return "bzip2";
    case ZIP_CM_LZMA:
        return "LZMA";
    case 20:  // zstd, as first numbered
    case 93:
        return "zstd";
    case ZIP_CM_XZ:
        return "XZ";
    case ZIP_CM_PPMD:
        return "PPMd";
    case ZIP_CM_IMPLODE:
        return "Implode";
    default:
        return std::to_string(method);
    }
}

ZipPackage::Status OpenFailure(int code)
{
    switch (code) {
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_NOENT:
        return ZipPackage::Status::CannotRead;
    case ZIP_ER_MEMORY:
        return ZipPackage::Status::TooLarge;
    default:
        return ZipPackage::Status::Damaged;
    }
}

// a times b, or the largest value where that would not fit.
std::uint64_t Times(std::uint64_t a, std::uint64_t b) { return b != 0 && a > ~0ull / b ? ~0ull : a * b; }

}  // namespace

// The archive is read through a source of ours that counts the bytes libzip takes from the
// file or the memory, so that what a part inflates to is weighed against what it was
// compressed from as the reading goes.
struct ZipPackage::Counter {
    zip_source_t* inner;
    std::uint64_t read = 0;
    zip_error_t error;

    static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* self = static_cast<Counter*>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            return zip_source_open(self->inner) < 0 ? self->Failed() : 0;
        case ZIP_SOURCE_READ: {
            const zip_int64_t n = zip_source_read(self->inner, data, length);
            if (n < 0)
                return self->Failed();
            self->read += static_cast<std::uint64_t>(n);
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            return zip_source_close(self->inner) < 0 ? self->Failed() : 0;
        case ZIP_SOURCE_STAT:
            if (length < sizeof(zip_stat_t) || zip_source_stat(self->inner, static_cast<zip_stat_t*>(data)) < 0)
                return self->Failed();
            return sizeof(zip_stat_t);
        case ZIP_SOURCE_SEEK: {
            auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &self->error);
            if (args == nullptr)
                return -1;
            return zip_source_seek(self->inner, args->offset, args->whence) < 0 ? self->Failed() : 0;
        }
        case ZIP_SOURCE_TELL: {
            const zip_int64_t at = zip_source_tell(self->inner);
            return at < 0 ? self->Failed() : at;
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, length);
        case ZIP_SOURCE_FREE:
            zip_source_free(self->inner);
            zip_error_fini(&self->error);
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                                  ZIP_SOURCE_SUPPORTS, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    zip_int64_t Failed()
    {
        zip_error_t* inner = zip_source_error(this->inner);
        zip_error_set(&error, zip_error_code_zip(inner), zip_error_code_system(inner));
        return -1;
    }

    // The archive read through inner, which it then owns; null (inner freed) when it cannot be.
    static zip_t* Open(zip_source_t* inner, Counter*& counter, zip_error_t* error)
    {
        counter = new Counter{inner, 0, {}};
        zip_error_init(&counter->error);
        zip_source_t* source = zip_source_function_create(&Callback, counter, error);
        if (source == nullptr) {
            zip_error_fini(&counter->error);
            delete counter;
            zip_source_free(inner);
            return nullptr;
        }
        zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, error);
        if (archive == nullptr)
            zip_source_free(source);
        return archive;
    }
};

ZipPackage::ZipPackage(zip* archive, std::shared_ptr<const std::string> bytes, std::uint64_t fileBytes,
                       Counter* counter)
    : m_archive(archive), m_bytes(std::move(bytes)), m_fileBytes(fileBytes), m_counter(counter)
{
}

ZipPackage::~ZipPackage() { zip_discard(m_archive); }

std::unique_ptr<ZipPackage> ZipPackage::FromBytes(std::shared_ptr<const std::string> bytes, Status& status)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &error);
    Counter* counter = nullptr;
    zip_t* archive = source != nullptr ? Counter::Open(source, counter, &error) : nullptr;
    if (archive == nullptr) {
        status = OpenFailure(zip_error_code_zip(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    const std::uint64_t size = bytes->size();
    return List(archive, std::move(bytes), size, counter, status);
}

std::unique_ptr<ZipPackage> ZipPackage::FromFile(const std::string& path, Status& status)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (source == nullptr || zip_source_stat(source, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        status = Status::CannotRead;
        zip_error_fini(&error);
        if (source != nullptr)
            zip_source_free(source);
        return nullptr;
    }
    Counter* counter = nullptr;
    zip_t* archive = Counter::Open(source, counter, &error);
    if (archive == nullptr) {
        status = OpenFailure(zip_error_code_zip(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    return List(archive, nullptr, stat.size, counter, status);
}

std::unique_ptr<ZipPackage> ZipPackage::List(zip* archive, std::shared_ptr<const std::string> bytes,
                                             std::uint64_t fileBytes, Counter* counter, Status& status)
{
    std::unique_ptr<ZipPackage> package(new ZipPackage(archive, std::move(bytes), fileBytes, counter));
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > kMaxEntries) {
        status = count < 0 ? Status::Damaged : Status::TooLarge;
        return nullptr;
    }
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, i, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
            status = Status::Damaged;
            return nullptr;
        }
        const std::string name = stat.name;
        if (name.empty() || name.back() == '/')
            continue;
        // A name given twice is the later entry's, as other readers take it.
        package->m_entries[name] = i;
    }
    if (package->m_entries.empty()) {
        status = Status::Damaged;
        return nullptr;
    }
    status = Status::Ok;
    return package;
}

std::unique_ptr<ZipPackage::Part> ZipPackage::Open(const std::string& name, Status& status, std::string* method)
{
    const auto entry = m_entries.find(name);
    zip_stat_t stat;
    if (entry == m_entries.end() || zip_stat_index(m_archive, entry->second, 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_COMP_METHOD) == 0) {
        status = Status::Damaged;
        return nullptr;
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE) {
        status = Status::Encrypted;
        return nullptr;
    }
    if (!MethodRead(stat.comp_method)) {
        status = Status::Unsupported;
        if (method != nullptr)
            *method = MethodName(stat.comp_method);
        return nullptr;
    }
    const std::uint64_t before = m_counter->read;
    zip_file_t* file = zip_fopen_index(m_archive, entry->second, 0);
    if (file == nullptr) {
        status = Status::Damaged;
        return nullptr;
    }
    status = Status::Ok;
    std::unique_ptr<Part> part(new Part(*this, file, (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0));
    part->m_taken = m_counter->read - before;
    m_taken += part->m_taken;
    return part;
}

std::uint64_t ZipPackage::Left(const Part& part) const
{
    // Entries may share their bytes, and so count them more than once: the book's compressed
    // bytes count at most once each.
    const std::uint64_t partBound = std::max(kPartFloor, Times(part.m_taken, kRatio));
    const std::uint64_t bookBound = kBookFloor + Times(std::min(m_taken, m_fileBytes), kRatio);
    if (part.m_inflated >= partBound || m_spent >= bookBound)
        return 0;
    return std::min(partBound - part.m_inflated, bookBound - m_spent);
}

ZipPackage::Part::~Part() { zip_fclose(m_file); }

std::size_t ZipPackage::Part::Read(char* buffer, std::size_t size)
{
    std::size_t got = 0;
    ReadWatch* const watch = CurrentReadWatch();
    while (m_state == Status::Ok && got < size) {
        if (watch != nullptr && watch->Cancelled()) {
            m_state = Status::Cancelled;
            break;
        }
        // One byte more than may be inflated now, so that passing the bound is seen without
        // inflating further; the compressed bytes this read takes may raise it.
        const std::uint64_t want = std::min<std::uint64_t>(size - got, m_package.Left(*this) + 1);
        const std::uint64_t before = m_package.m_counter->read;
        const zip_int64_t n = zip_fread(m_file, buffer + got, want);
        const std::uint64_t taken = m_package.m_counter->read - before;
        m_taken += taken;
        m_package.m_taken += taken;
        if (n < 0) {
            m_state = Status::Damaged;
        } else if (n == 0) {
            break;
        } else {
            const std::uint64_t left = m_package.Left(*this);
            m_inflated += static_cast<std::uint64_t>(n);
            m_package.m_spent += static_cast<std::uint64_t>(n);
            if (static_cast<std::uint64_t>(n) > left)
                m_state = Status::TooLarge;
            else
                got += static_cast<std::size_t>(n);
            if (watch != nullptr)
                watch->AddBytes(static_cast<std::uint64_t>(n));
        }
    }
    return m_state == Status::Ok ? got : 0;
}

}  // namespace workbook
