// Sale frames come from the scale unasked: decode and record whatever comes.
#include <cstdint>

#include "pelmora/model/SaleRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pelmora;
    static const FieldTable table = GetReportFieldTable();
    const DecodedSale sale = DecodeSaleFrame(data, size, table);
    MakeSaleRecord(0, sale, table, SaleTime{});
    return 0;
}
