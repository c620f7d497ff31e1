#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "pelmora/model/PluFiles.h"
#include "pelmora/model/SaleRecords.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmora;
using Bytes = std::vector<std::uint8_t>;

Bytes Hex(const char* text)
{
    Bytes out;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A frame: PLU, item code, two names, then the numbers from unit price to sale price.
Bytes Frame(const char* head, const std::string& name1, const std::string& name2, const char* numbers)
{
    Bytes f(kSaleFrameSize, 0);
    f[0] = 0xA5;
    const Bytes h = Hex(head);
    if (!h.empty())
        std::memcpy(&f[1], h.data(), h.size());
    std::memcpy(&f[7], name1.data(), name1.size());
    std::memcpy(&f[35], name2.data(), name2.size());
    const Bytes n = Hex(numbers);
    std::memcpy(&f[63], n.data(), n.size());
    return f;
}

TEST(PelmoraSale, ReportTableLayout)
{
    const FieldTable t = GetReportFieldTable();
    ASSERT_EQ(t.count, 11);
    const char* keys[] = {"PLUID", "ITEMCODE", "NAME1",   "NAME2",  "PLUPRICE", "VALIDDATE",
                          "PLUTARE", "GROUPID", "SPACE", "WEIGHT", "SALEPRICE"};
    const char codes[] = "piNNUwTggWP";
    for (int k = 0; k < 11; ++k) {
        EXPECT_STREQ(t[k].key, keys[k]);
        EXPECT_EQ(t[k].code, codes[k]) << k;
    }
    EXPECT_EQ(t[6].decimals, 3);
    EXPECT_EQ(t[9].decimals, 3);
    EXPECT_EQ(GetRecordSize(t), 82);  // frame bytes 1 to 82
}

TEST(PelmoraSale, FrameDecodesIntoCellsAndARecord)
{
    const FieldTable t = GetReportFieldTable();
    // 사과 in Johab, then 0x00 and 0xFF bytes; the second name holds a '"'.
    const Bytes f = Frame("0007 0001E240", "\xAC\x61\x89\xC1\x00\xFF", "A\"B",
                          "000004B0 001E 01F4 0003 0009 000004D2 0000058C");
    const DecodedSale s = DecodeSaleFrame(f.data(), f.size(), t);
    const std::vector<std::string> cells = {
        "7",    "123456", "\xBB\xE7\xB0\xFA" + std::string(24, ' '), "A\"B" + std::string(25, ' '),
        "1200", "30",     "0.500",                                    "3",
        "9",    "1.234",  "1420"};
    EXPECT_EQ(s.cells, cells);

    const SaleRecord r = MakeSaleRecord(0, s, t, SaleTime{2026, 12, 14, 16, 5, 59});
    EXPECT_EQ(Bytes(r.begin(), r.begin() + 20), Hex("0000 1A00 0C00 0E00 1000 0500 3B00 0700 40E20100"));
    EXPECT_EQ(Bytes(r.begin() + 20, r.begin() + 48), Text("\xAC\x61\x89\xC1" + std::string(24, ' ')));
    EXPECT_EQ(Bytes(r.begin() + 48, r.begin() + 76), Text("A B" + std::string(25, ' ')));
    // Sale price, valid days, tare in thousandths, the space field; no unit price, no weight.
    EXPECT_EQ(Bytes(r.begin() + 76, r.end()), Hex("8C050000 1E00 F401 0900 0000 0000000000000000"));
}

TEST(PelmoraSale, WideFieldsAreShownAndRecordedAsSent)
{
    const FieldTable t = GetReportFieldTable();
    // A scale may fill what it does not use with 0xFF: every number from the item code on.
    const Bytes f = Frame("03E8 FFFFFFFF", "N", "M", "FFFFFFFF FFFF FFFF FFFF FFFF FFFFFFFF FFFFFFFF");
    const DecodedSale s = DecodeSaleFrame(f.data(), f.size(), t);
    const std::vector<std::string> numbers = {s.cells[0], s.cells[1], s.cells[4], s.cells[5], s.cells[6],
                                              s.cells[7], s.cells[8], s.cells[9], s.cells[10]};
    EXPECT_EQ(numbers, (std::vector<std::string>{"1000", "4294967295", "4294967295", "65535", "65.535", "65535",
                                                 "65535", "4294967.295", "4294967295"}));
    const SaleRecord r = MakeSaleRecord(0, s, t, SaleTime{2026, 12, 15, 9, 0, 0});
    EXPECT_EQ(Bytes(r.begin() + 14, r.begin() + 20), Hex("E803 FFFFFFFF"));
    EXPECT_EQ(Bytes(r.begin() + 76, r.begin() + 86), Hex("FFFFFFFF FFFF FFFF FFFF"));
}

TEST(PelmoraSale, ShortFramesAreReadWithinTheirLength)
{
    const FieldTable t = GetReportFieldTable();
    const Bytes full = Frame("0007 0001E240", "N", "M", "000004B0 001E 01F4 0003 0009 000004D2 0000058C");
    for (std::size_t length : {0u, 1u, 3u, 50u, 80u, 82u, 83u}) {
        Bytes part(full.begin(), full.begin() + static_cast<long>(length));
        const DecodedSale s = DecodeSaleFrame(part.data(), part.size(), t);
        ASSERT_EQ(s.cells.size(), 11u);
        EXPECT_EQ(s.cells[0], length >= 3 ? "7" : "0") << length;
        EXPECT_EQ(s.cells[10], length >= 83 ? "1420" : length == 82 ? "1280" : "0") << length;
    }
}

TEST(PelmoraSale, ThreeFramesAppendThreeRecordsInOrder)
{
    char tmpl[] = "/tmp/pelmora-saleXXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const FieldTable t = GetReportFieldTable();
    for (int i = 1; i <= 3; ++i) {
        const Bytes head = {0x00, static_cast<std::uint8_t>(i), 0, 0, 0, 0};
        Bytes f = Frame("", "N", "M", "00000001 0001 0000 0000 0000 00000000 00000001");
        std::memcpy(&f[1], head.data(), head.size());
        const SaleRecord r = MakeSaleRecord(0, DecodeSaleFrame(f.data(), f.size(), t), t, SaleTime{2027, 1, 2, 3, 4, i});
        ASSERT_TRUE(AppendSaleRecord(dir.string(), r).ok());
    }
    Bytes file;
    ASSERT_TRUE(ReadWholeFile((dir / "Data" / "Pelmora_up.txt").string(), file));
    ASSERT_EQ(file.size(), 3 * kSaleRecordSize);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(file[static_cast<std::size_t>(i) * 96 + 12], i + 1);  // second
        EXPECT_EQ(file[static_cast<std::size_t>(i) * 96 + 14], i + 1);  // PLU number
        EXPECT_EQ(file[static_cast<std::size_t>(i) * 96 + 2], 27);      // year - 2000
    }
    fs::remove_all(dir);
}

TEST(PelmoraSale, LocalTimeIsPlausible)
{
    const SaleTime now = LocalSaleTime();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_LE(now.second, 60);
}

}  // namespace
