// Sale frames come from the scale unasked: decode and record whatever comes, and hand any
// stream to the link's capture.
#include <cstdint>

#include "pelmora/model/SaleRecords.h"
#include "pelmora/model/ScaleLink.h"

namespace {
struct Sink : pelmora::LinkEvents {
    void Status(const std::string&) override {}
    void UploadedPlu(const std::uint8_t*, std::size_t) override {}
    void UploadEnded(bool) override {}
    void SaleFrame(const std::uint8_t* frame, std::size_t length) override
    {
        if (length != pelmora::kSaleFrameSize || frame[0] != pelmora::kCommandByte)
            __builtin_trap();
    }
    void DownloadStep(int) override {}
    void DownloadEnded(bool) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pelmora;
    static const FieldTable table = GetReportFieldTable();
    const DecodedSale sale = DecodeSaleFrame(data, size, table);
    MakeSaleRecord(0, sale, table, SaleTime{});
    SaleFrameFits(data, size, table);
    Sink sink;
    ScaleLink link(sink, [] { return std::chrono::steady_clock::time_point{}; });
    link.Receive(data, size);
    if (link.Pending() > kSaleFrameBytes)
        __builtin_trap();
    return 0;
}
