// The label file: golden bytes of an empty label, pictures and trailer,
// save and reopen byte for byte, malformed files; .RVX from a bitmap.
#include "ModelTestSupport.h"

#include "glyphor/model/LabelFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using mt::B;
using mt::Bytes;
using mt::GS;
using mt::W;

// Writes the low byte first, so Le16(4224) gives 0x80, 0x10; the header fields compared below use
// this order.
Bytes Le16(int v)
{
    return Bytes{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF)};
}

// Same little-endian order as Le16, over four bytes; the test cases also use it to overwrite
// header fields in place.
Bytes Le32(std::uint32_t v)
{
    return Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
                 static_cast<std::uint8_t>(v >> 24)};
}

// Rows of a picture, recognisable by its number.
Bytes RowsOf(int number)
{
    // Serves as the picture source for Build: picture n is 8 + n bytes, each 0xA0 + n. Picture 3
    // is therefore eleven bytes of 0xA3, so every number has its own size and content, and offsets
    // can be checked.
    return Bytes(static_cast<std::size_t>(8 + number), static_cast<std::uint8_t>(0xA0 + number));
}

TEST(LabelFile, EmptyLabelGolden)
{
    LabelFile::LabelContents label;
    label.number = 11;
    label.width = 56;
    label.height = 40;
    label.name = "Deli";
    Bytes file;
    // A label with no items still produces a full body of section markers and defaults, so the
    // file still has its complete fixed size.
    ASSERT_EQ(LabelFile::Build(label, RowsOf, file), LabelFile::WriteError::None);

    const Bytes body = B({GS, 'S', 0, GS, 'T', 0, 0, GS, 'B', 0, 0, GS, 'L', 0, 0, GS, 'R', 0, 0,
                          mt::TextDefaultsGolden(), mt::BarcodeDefaultsGolden(), GS, 'E'});
    // The header records this length in its body-size field at offset 48, so the golden file
    // depends on it.
    ASSERT_EQ(body.size(), 138u);
    // Bytes 6 and 7 after the magic hold the version as 1 and 7; the malformed cases below change
    // these two bytes.
    Bytes header = B({".lblh", 0, 1, 7, "DOV"});
    header.resize(22, 0);
    // Number, width and height start at offset 26, and the name starts at 32 in a field that ends
    // at 48.
    header = B({header, "RAZ", 0, Le16(11), Le16(56), Le16(40), "Deli"});
    header.resize(48, 0);
    // 138 is the body size, and 4224 is the trailer offset, which is 128 header bytes plus a
    // 4096-byte body area. The final zero is the item count at offset 56.
    header = B({header, Le32(138), Le32(4224), Le16(0)});
    header.resize(128, 0);
    Bytes expected = B({header, body});
    // The body area is zero-padded to its full 4096 bytes even when the body is short.
    expected.resize(4224, 0);
    EXPECT_EQ(file.size(), 4224u);
    EXPECT_EQ(file, expected);
}

// Keeps ownership in items and returns the raw pointer that LabelContents::items holds, so the
// vector must outlive every Build that uses it.
CLabelItem* Add(std::vector<std::unique_ptr<CLabelItem>>& items, int kind, int id,
                const std::function<void(CLabelItem&)>& set)
{
    items.push_back(std::make_unique<CLabelItem>(kind));
    items.back()->m_itemId = id;
    set(*items.back());
    return items.back().get();
}

TEST(LabelFile, FirstFivePicturesEmbeddedEachTime)
{
    std::vector<std::unique_ptr<CLabelItem>> items;
    LabelFile::LabelContents label;
    // Number 3 appears twice to show that a repeated picture still gets its own entry and its own
    // copy of the bytes.
    const int numbers[] = {3, 3, 7, 1, 2, 9};
    for (int i = 0; i < 6; ++i)
        label.items.push_back(Add(items, ITEM_GRAPHIC, i + 1, [&](CLabelItem& g) {
            g.SetPropertyByte("ImageNumber", static_cast<std::uint8_t>(numbers[i]));
            g.SetPropertyInt("PosY", 40 * i);
            g.m_drawnWidth = 16 + i;
            g.m_drawnHeight = 20 + i;
        }));
    Bytes file;
    ASSERT_EQ(LabelFile::Build(label, RowsOf, file), LabelFile::WriteError::None);
    const LabelFile::ReadResult read = LabelFile::Parse(file.data(), file.size());
    ASSERT_TRUE(read.ok());
    // Picture blocks follow the padded body area directly, one after another, in item order. With
    // 3, 3, 7, 1 and 2 they start at 4224, 4235, 4246, 4261 and 4270, and the trailer begins at
    // 4280.
    std::uint32_t offset = 4224;
    for (int i = 0; i < 5; ++i) {
        const LabelFile::PictureEntry& e = read.header.pictures[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.offset, offset);
        EXPECT_EQ(e.size, RowsOf(numbers[i]).size());
        EXPECT_EQ(e.number, numbers[i]);
        EXPECT_EQ(e.width, 16 + i);
        EXPECT_EQ(e.height, 20 + i);
        EXPECT_EQ(Bytes(file.begin() + e.offset, file.begin() + e.offset + e.size), RowsOf(numbers[i]));
        offset += e.size;
    }
    EXPECT_EQ(read.header.trailerOffset, offset);
    // All six graphics are counted in the trailer, even though only five of them have picture
    // entries.
    EXPECT_EQ(read.header.itemCount, 6);
    EXPECT_EQ(read.trailer.size(), 6u);
    // The trailer ends the file: 36 bytes for the six items.
    EXPECT_EQ(file.size(), offset + 36);
    // The sixth picture has its record in the body, and no entry.
    EXPECT_TRUE(LabelFile::PictureBlock(read, file.data(), file.size(), 9).empty());
    CLabelPrintEngine engine;
    mt::SetUpEngine(engine);
    mt::TestLabel loaded(engine);
    CFormatInterpreter(engine).LoadFormatStream(loaded, read.body.data(), read.body.size());
    ASSERT_EQ(loaded.items.size(), 6u);
    EXPECT_EQ(loaded.items[5]->GetProperty("ImageNumber"), 9);
}

// Saved, reopened, saved again: the same bytes; groups come back from the
// trailer, empty texts and barcodes are in neither body nor trailer.
TEST(LabelFile, SaveReopenSaveIsByteForByte)
{
    std::vector<std::unique_ptr<CLabelItem>> items;
    // The fields are number, width, height, name and items, in that order; the same aggregate form
    // is used for again and in the grouping test.
    LabelFile::LabelContents label{7, 60, 45, "Fresh fish", {}};
    label.items = {
        Add(items, ITEM_FIXED_TEXT, 1, [](CLabelItem& i) {
            i.SetPropertyString("Text", "Salmon \xC0\xAF");
            i.SetPropertyInt("PosX", 12);
            i.m_groupId = 1001;
        }),
        Add(items, ITEM_FIXED_TEXT, 2, [](CLabelItem& i) { i.SetPropertyString("Text", ""); }),
        Add(items, ITEM_BARCODE, 3, [](CLabelItem& i) {
            i.SetPropertyByte("FieldNumber", 0);
            i.SetPropertyString("BarcodeData", "");
        }),
        Add(items, ITEM_FIELD_TEXT, 2, [](CLabelItem& i) {
            i.SetPropertyByte("FieldNumber", 36);
            i.m_groupId = 1001;
        }),
        Add(items, ITEM_BARCODE, 3, [](CLabelItem& i) { i.m_groupId = 1002; }),
        Add(items, ITEM_BOX, 4, [](CLabelItem& i) { i.SetPropertyInt("Shape", 2); }),
        Add(items, ITEM_GRAPHIC, 5, [](CLabelItem& i) {
            i.SetPropertyByte("ImageNumber", 4);
            i.m_drawnWidth = 24;
            i.m_drawnHeight = 10;
            i.m_groupId = 1002;
        }),
    };
    Bytes first;
    ASSERT_EQ(LabelFile::Build(label, RowsOf, first), LabelFile::WriteError::None);
    const LabelFile::ReadResult read = LabelFile::Parse(first.data(), first.size());
    ASSERT_TRUE(read.ok());
    // Seven items go in but five are counted, because the empty fixed text and the barcode with
    // empty data are dropped.
    EXPECT_EQ(read.header.itemCount, 5);
    EXPECT_EQ(read.header.name, "Fresh fish");

    CLabelPrintEngine engine;
    mt::SetUpEngine(engine);
    engine.m_priceDecimals = 2;
    mt::TestLabel loaded(engine);
    CFormatInterpreter(engine).LoadFormatStream(loaded, read.body.data(), read.body.size());
    // RestoreTrailer pairs trailer entries with loaded items by position, so both lists must have
    // the same length.
    ASSERT_EQ(loaded.items.size(), read.trailer.size());
    LabelFile::LabelContents again{read.header.number, read.header.width, read.header.height, read.header.name, {}};
    std::vector<CLabelItem*> built;
    for (const auto& item : loaded.items)
        built.push_back(item.get());
    EXPECT_TRUE(LabelFile::RestoreTrailer(read, built));
    // Loading the body does not bring back the drawn size of a graphic. Without copying it from
    // the picture entry, the second Build would write different width and height fields and the
    // bytes would not match.
    for (CLabelItem* item : built) {
        if (item->m_kind == ITEM_GRAPHIC) {
            item->m_drawnWidth = read.header.pictures[0].width;
            item->m_drawnHeight = read.header.pictures[0].height;
        }
        again.items.push_back(item);
    }
    // The loaded order is the salmon text, the field text, the barcode, the box and the graphic,
    // so indices 0, 1, 2 and 4 carry the groups that were set.
    EXPECT_EQ(loaded.items[0]->m_groupId, 1001);
    EXPECT_EQ(loaded.items[1]->m_groupId, 1001);
    EXPECT_EQ(loaded.items[2]->m_groupId, 1002);
    EXPECT_EQ(loaded.items[4]->m_groupId, 1002);
    // Takes the picture bytes from the first file, so the second save embeds the same blocks
    // without calling RowsOf.
    const auto fromFile = [&](int number) { return LabelFile::PictureBlock(read, first.data(), first.size(), number); };
    Bytes second;
    ASSERT_EQ(LabelFile::Build(again, fromFile, second), LabelFile::WriteError::None);
    EXPECT_EQ(second, first);
}

TEST(LabelFile, GroupsOnlyWhenTheCountsAgree)
{
    CLabelItem a(ITEM_LINE), b(ITEM_BOX);
    a.m_itemId = 1;
    a.m_groupId = 1001;
    b.m_itemId = 2;
    b.m_groupId = 0;
    Bytes file;
    // No item is a graphic here, so Build is given no picture source at all.
    ASSERT_EQ(LabelFile::Build({1, 50, 30, "G", {&a, &b}}, nullptr, file), LabelFile::WriteError::None);
    const LabelFile::ReadResult read = LabelFile::Parse(file.data(), file.size());
    CLabelItem x(ITEM_LINE), y(ITEM_BOX), z(ITEM_BOX);
    // Both a shorter list and a longer list are refused, and x keeps group 0, so a refusal assigns
    // nothing.
    EXPECT_FALSE(LabelFile::RestoreTrailer(read, {&x}));
    EXPECT_FALSE(LabelFile::RestoreTrailer(read, {&x, &y, &z}));
    EXPECT_EQ(x.m_groupId, 0);
    EXPECT_TRUE(LabelFile::RestoreTrailer(read, {&x, &y}));
    EXPECT_EQ(x.m_groupId, 1001);
    // An item saved with group 0 gets group 0 back.
    EXPECT_EQ(y.m_groupId, 0);
}

TEST(LabelFile, TooLargeABodyIsNotWritten)
{
    std::vector<std::unique_ptr<CLabelItem>> items;
    LabelFile::LabelContents label;
    for (int i = 0; i < 5; ++i)
        label.items.push_back(
            Add(items, ITEM_FIXED_TEXT, i + 1, [](CLabelItem& t) { t.SetPropertyString("Text", std::string(900, 'x')); }));
    Bytes file = {1, 2, 3};
    // Five texts of 900 characters do not fit the 4096-byte body area. The output is cleared
    // rather than left holding its earlier bytes.
    EXPECT_EQ(LabelFile::Build(label, RowsOf, file), LabelFile::WriteError::TooLarge);
    EXPECT_TRUE(file.empty());
    // With four texts the body fits again.
    label.items.pop_back();
    EXPECT_EQ(LabelFile::Build(label, RowsOf, file), LabelFile::WriteError::None);
}

TEST(LabelFile, MalformedFilesAreRefusedOrReadWithinBounds)
{
    LabelFile::LabelContents label{3, 50, 30, "Good", {}};
    Bytes good;
    std::vector<std::unique_ptr<CLabelItem>> items;
    label.items.push_back(Add(items, ITEM_LINE, 1, [](CLabelItem&) {}));
    label.items.push_back(Add(items, ITEM_GRAPHIC, 2, [](CLabelItem& g) { g.SetPropertyByte("ImageNumber", 2); }));
    ASSERT_EQ(LabelFile::Build(label, RowsOf, good), LabelFile::WriteError::None);

    const struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        LabelFile::ReadError error;
        // Holds the expected body length, trailer entry count and whether picture 2 can still be
        // read after the damage.
        std::size_t body, trailer, pictures;
        const char* name;
    } cases[] = {
        {"intact", [](Bytes&) {}, LabelFile::ReadError::None, 4096, 2, 1, "Good"},
        {"shorter than a header", [](Bytes& f) { f.resize(127); }, LabelFile::ReadError::TooShort, 0, 0, 0, ""},
        {"no magic", [](Bytes& f) { f[1] = 'X'; }, LabelFile::ReadError::NotALabel, 0, 0, 0, ""},
        {"version 1.5", [](Bytes& f) { f[7] = 5; }, LabelFile::ReadError::BadVersion, 0, 0, 0, ""},
        {"version 1.2", [](Bytes& f) { f[7] = 2; }, LabelFile::ReadError::None, 4096, 2, 1, "Good"},
        {"version 0: header only", [](Bytes& f) { f[6] = 0; }, LabelFile::ReadError::None, 0, 2, 1, "Good"},
        {"cut inside the body", [](Bytes& f) { f.resize(200); }, LabelFile::ReadError::None, 72, 0, 0, "Good"},
        {"name without its zero",
         [](Bytes& f) { std::fill(f.begin() + 32, f.begin() + 48, 'N'); }, LabelFile::ReadError::None, 4096, 2, 1,
         "NNNNNNNNNNNNNNN"},
        {"trailer beyond the end",
         [](Bytes& f) {
             // A trailer offset five bytes before the end cannot hold a trailer, so no trailer
             // entries are returned, but the body and picture are unaffected.
             const Bytes o = Le32(static_cast<std::uint32_t>(f.size() - 5));
             std::copy(o.begin(), o.end(), f.begin() + 52);
         },
         LabelFile::ReadError::None, 4096, 0, 1, "Good"},
        {"huge count and offset",
         [](Bytes& f) {
             // An offset near 2^32 together with 65535 items must give an empty trailer rather
             // than wrap past the end of the buffer.
             const Bytes o = Le32(0xFFFFFFF0u), n = Le16(0xFFFF);
             std::copy(o.begin(), o.end(), f.begin() + 52);
             std::copy(n.begin(), n.end(), f.begin() + 56);
         },
         LabelFile::ReadError::None, 4096, 0, 1, "Good"},
        {"picture block beyond the end",
         [](Bytes& f) {
             const Bytes s = Le32(0xFFFFFFFFu);
             // Offset 62 is the size field of the first picture entry, which starts at 58. A block
             // too long for the file is not returned, while the trailer is still read.
             std::copy(s.begin(), s.end(), f.begin() + 58 + 4);
         },
         LabelFile::ReadError::None, 4096, 2, 0, "Good"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes f = good;
        c.spoil(f);
        const LabelFile::ReadResult r = LabelFile::Parse(f.data(), f.size());
        EXPECT_EQ(r.error, c.error);
        if (c.error != LabelFile::ReadError::None)
            continue;
        EXPECT_EQ(r.body.size(), c.body);
        EXPECT_EQ(r.trailer.size(), c.trailer);
        // Picture 2 is the only graphic, so a readable block must be its full ten bytes.
        EXPECT_EQ(LabelFile::PictureBlock(r, f.data(), f.size(), 2).size(), c.pictures ? RowsOf(2).size() : 0u);
        EXPECT_EQ(r.header.name, c.name);
        EXPECT_EQ(r.header.number, 3);
    }
}

TEST(LabelImageBits, RowsTurnedInvertedAndCut)
{
    // Two rows of a 12-dot bitmap (4-byte rows), bottom row first.
    const Bytes bits = {0x00, 0x0F, 0x12, 0x34,   // bottom
                        0xFF, 0xF0, 0x56, 0x78};  // top
    // The first argument is stored as the first of the three 16-bit header fields. Each 12-dot row
    // becomes 2 output bytes, read from 4-byte source rows, so 2 rows make 4 bytes after the
    // 32-byte header.
    const Bytes rvx = LabelImage::BitsToRvx(6, 12, 2, bits.data(), bits.size());
    ASSERT_EQ(rvx.size(), 32u + 4u);
    Bytes header = B({".RVX.", 0, 1, 0, "DOV"});
    header.resize(22, 0);
    header = B({header, "RAZ", 0, Le16(6), Le16(12), Le16(2)});
    EXPECT_EQ(Bytes(rvx.begin(), rvx.begin() + 32), header);
    // Top row: ~FF ~F0 -> 00 0F, then the four dots beyond 12 cleared.
    EXPECT_EQ(Bytes(rvx.begin() + 32, rvx.end()), (Bytes{0x00, 0x00, 0xFF, 0xF0}));

    // At a width of 16 no bits are cleared, so inverting 0F 0F gives F0 F0 unchanged.
    const Bytes wide = {0x0F, 0x0F, 0, 0};
    const Bytes rvx16 = LabelImage::BitsToRvx(1, 16, 1, wide.data(), wide.size());
    ASSERT_EQ(rvx16.size(), 34u);
    EXPECT_EQ(rvx16[32], 0xF0);
    EXPECT_EQ(rvx16[33], 0xF0);  // all 16 dots kept

    // Three 4-byte rows need 12 bytes but only 8 are given. A zero width or null bits also give an
    // empty result instead of a header alone.
    EXPECT_TRUE(LabelImage::BitsToRvx(1, 12, 3, bits.data(), bits.size()).empty());  // bits missing
    EXPECT_TRUE(LabelImage::BitsToRvx(1, 0, 2, bits.data(), bits.size()).empty());
    EXPECT_TRUE(LabelImage::BitsToRvx(1, 12, 2, nullptr, 8).empty());
}

}  // namespace
