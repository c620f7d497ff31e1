// The 3,040-byte label record: slots, records and the memory they go to,
// expected bytes written out from the record's layout.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "glyphor/transfer/LabelRecord.h"

namespace {

using LabelRecord::Bytes;

// Owns the items, so the raw pointers that List hands to LabelRecord::Build stay valid while the
// Items object lives. List keeps insertion order, which the later-wins rule depends on.
struct Items {
    std::vector<std::unique_ptr<CLabelItem>> owned;
    CLabelItem& Add(int kind)
    {
        owned.push_back(std::make_unique<CLabelItem>(kind));
        return *owned.back();
    }
    std::vector<const CLabelItem*> List() const
    {
        std::vector<const CLabelItem*> out;
        for (const auto& i : owned)
            out.push_back(i.get());
        return out;
    }
};

// Reads a signed 16-bit little-endian value at the offset; bytes FE FF give -2.
int I16(const Bytes& r, int at) { return static_cast<std::int16_t>(r[at] | (r[at + 1] << 8)); }

// Checks the half-open range [from, to).
bool AllZero(const Bytes& r, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (r[static_cast<std::size_t>(i)] != 0)
            return false;
    return true;
}

TEST(LabelRecord, EmptyLabelIsZeroAndLabel11Address)
{
    // A record built from no items is all zeros.
    const Bytes r = LabelRecord::Build({});
    EXPECT_TRUE(AllZero(r, 0, LabelRecord::kSize));
    EXPECT_EQ(ScaleLabelMemory::LabelRecordAddress(11), 0x1082C0u);
    EXPECT_EQ(ScaleLabelMemory::kLastLabelNumber, 113);
    EXPECT_EQ(ScaleLabelMemory::PictureHeaderAddress(1), 0x156A00u);
    // Rows places are 6,400 bytes apart from the base 0x15511E, and picture 2 starts two places
    // past it.
    EXPECT_EQ(ScaleLabelMemory::PictureRowsAddress(2), 0x15511Eu + 12800u);
}

TEST(LabelRecord, TextSlotLayout)
{
    Items items;
    CLabelItem& t = items.Add(ITEM_FIELD_TEXT);
    struct Set {
        const char* name;
        int value;
    };
    // Each setter returns 1 when the item takes the property, so the ASSERTs fail on any name a
    // text item does not have.
    const Set ints[] = {{"PosX", 300}, {"PosY", -2}, {"Width", 0x1234}, {"Height", 40}};
    for (const Set& s : ints)
        ASSERT_EQ(t.SetPropertyInt(s.name, s.value), 1) << s.name;
    const Set bytes[] = {{"FieldNumber", 7},   {"SingleByteFont", 5}, {"DoubleByteFont", 4}, {"Rotation", 3},
                         {"CharRotation", 2},  {"LineSpacing", 9},    {"Justify", 2},        {"CharSpacing", 6},
                         {"PlainStyle", 0},    {"Italic", 1},         {"Outline", 1},        {"MagnifyX", 4},
                         {"MagnifyY", 5},      {"ReverseLayout", 1},  {"WordWrap", 0},       {"DoubleByteText", 0},
                         {"ShrinkToFit", 1},   {"VerticalCenter", 1}, {"FixedPitch", 1}};
    for (const Set& s : bytes)
        ASSERT_EQ(t.SetPropertyByte(s.name, static_cast<std::uint8_t>(s.value)), 1) << s.name;

    const Bytes r = LabelRecord::Build(items.List());
    // Field number 7 puts the text in the eighth 32-byte slot, at 7 x 32 = 224.
    const int at = 7 * 32;
    const std::uint8_t expected[32] = {
        0x2C, 0x01, 0xFE, 0xFF,  // PosX 300, PosY -2
        5,    4,                 // fonts
        0x34, 0x12, 40,   0,     // Width, Height
        3,    2,    9,    2,    6,  // rotation, char rotation, line spacing, justify, char spacing
        0x18,                    // italic 0x10 | outline 0x08
        4,    5,    1,    0,    0, 1, 1,  // magnify, reverse, wrap, double-byte, shrink, centre
        1,    1,    0,    0,    1,  // 1, fixed pitch, 0, 0, 1
        0,    0,    0,    0};
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(r[at + i], expected[i]) << "offset " << i;
    // Nothing but that slot is written.
    EXPECT_TRUE(AllZero(r, 0, at));
    EXPECT_TRUE(AllZero(r, at + 32, LabelRecord::kSize));
}

TEST(LabelRecord, StyleBitsAndSharedSlots)
{
    struct Case {
        int plain, bold;
        std::uint8_t style;
    };
    // Byte 15 is the style byte of field 0's slot. Plain set to 1 clears bold, so only plain 0
    // with bold 1 gives 0x40.
    for (const Case& c : {Case{1, 1, 0}, Case{0, 1, 0x40}, Case{0, 0, 0}}) {
        Items items;
        CLabelItem& t = items.Add(ITEM_FIXED_TEXT);
        t.SetPropertyByte("PlainStyle", static_cast<std::uint8_t>(c.plain));
        t.SetPropertyByte("Bold", static_cast<std::uint8_t>(c.bold));
        EXPECT_EQ(LabelRecord::Build(items.List())[15], c.style) << c.plain << c.bold;
    }

    // Two fixed texts share field 0: the later one wins.
    Items items;
    items.Add(ITEM_FIXED_TEXT).SetPropertyInt("PosX", 11);
    items.Add(ITEM_FIXED_TEXT).SetPropertyInt("PosX", 22);
    // I16 at offset 0 reads field 0's PosX.
    EXPECT_EQ(I16(LabelRecord::Build(items.List()), 0), 22);
}

TEST(LabelRecord, BarcodeSlotsByNumber)
{
    Items items;
    CLabelItem& b = items.Add(ITEM_BARCODE);
    ASSERT_EQ(b.SetPropertyByte("FieldNumber", 2), 1);
    b.SetPropertyByte("Symbology", 22);
    b.SetPropertyInt("PosX", 50);
    b.SetPropertyInt("PosY", 60);
    b.SetPropertyByte("BarWidth", 3);
    b.SetPropertyByte("BearerBar", 7);
    const Bytes r = LabelRecord::Build(items.List());
    // Barcode slots start at 2560 and take 32 bytes each, so field 2 lands at 2624.
    const int bars = 2560 + 64;
    const std::uint8_t expected[22] = {22, 0, 50, 0, 60, 0, 112, 0, 120, 0, 16, 0,  // type..hri height
                                       3,  7, 1,  0, 1,  1, 1,   1, 1,   1};         // options, guard bars, 1
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(r[bars + i], expected[i]) << "bars offset " << i;
    // The last 10 bytes of the 32-byte slot stay zero.
    EXPECT_TRUE(AllZero(r, bars + 22, bars + 32));
    // Its readable text slot at 2464 in the text layout.
    EXPECT_EQ(I16(r, 2464), 50);
    EXPECT_EQ(I16(r, 2466), 60);
    // Bytes 23 and 27 of that text slot are set to 1.
    EXPECT_EQ(r[2464 + 23], 1);
    EXPECT_EQ(r[2464 + 27], 1);
    // Only the readable text slot and the barcode slot are written.
    EXPECT_TRUE(AllZero(r, 0, 2464));
    EXPECT_TRUE(AllZero(r, 2464 + 32, bars));
}

TEST(LabelRecord, LinesBoxesAndGraphics)
{
    Items items;
    CLabelItem& box = items.Add(ITEM_BOX);
    box.SetPropertyInt("PosX", 10);
    box.SetPropertyInt("PosY", 20);
    box.SetPropertyInt("Width", 100);
    box.SetPropertyInt("Height", 50);
    box.SetPropertyInt("Shape", 3);
    box.SetPropertyByte("Thickness", 4);
    CLabelItem& pic = items.Add(ITEM_GRAPHIC);
    pic.SetPropertyInt("PosX", 400);
    pic.SetPropertyInt("PosY", 900);
    pic.SetPropertyByte("ImageNumber", 5);
    const Bytes r = LabelRecord::Build(items.List());
    // Lines are 16-byte entries from 2720. The box is stored with its far corner, 10 + 100 = 110
    // and 20 + 50 = 70, after shape 3 and a 1, and is followed by thickness 4 and a 1.
    const std::uint8_t line[16] = {3, 1, 10, 0, 20, 0, 110, 0, 70, 0, 4, 1, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(r[2720 + i], line[i]) << "line offset " << i;
    // Graphics are 16-byte entries from 2960: PosX 400 = 0x0190, PosY 900 = 0x0384, then image
    // number 5, then a 1.
    const std::uint8_t graphic[16] = {0x90, 0x01, 0x84, 0x03, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(r[2960 + i], graphic[i]) << "graphic offset " << i;
}

TEST(LabelRecord, ItemsBeyondTheirSlotsAreLeftOut)
{
    Items items;
    // The field numbers run 0 to 4, then 0 again.
    for (int i = 0; i < 6; ++i) {
        CLabelItem& b = items.Add(ITEM_BARCODE);
        b.SetPropertyByte("FieldNumber", static_cast<std::uint8_t>(i % 5));
        b.SetPropertyInt("PosX", 100 + i);
    }
    // Sixteen lines go into an area of 15 entries between 2720 and 2960; the fifteenth, with PosX
    // 214, is the last one taken.
    for (int i = 0; i < 16; ++i)
        items.Add(ITEM_LINE).SetPropertyInt("PosX", 200 + i);
    // Six graphics go into the 80 bytes from 2960 to 3040, which hold five; the fifth has PosX
    // 304.
    for (int i = 0; i < 6; ++i)
        items.Add(ITEM_GRAPHIC).SetPropertyInt("PosX", 300 + i);
    // Numbers with no slot of their own: never written past their areas.
    CLabelItem& far = items.Add(ITEM_FIELD_TEXT);
    far.SetPropertyByte("FieldNumber", 200);
    far.SetPropertyInt("PosX", 0x7777);
    const Bytes r = LabelRecord::Build(items.List());
    EXPECT_EQ(I16(r, 2560 + 2), 100) << "the sixth barcode (number 0 again) is not taken";
    EXPECT_EQ(I16(r, 2720 + 16 * 14 + 2), 214);
    EXPECT_EQ(I16(r, 2960 + 16 * 4), 304);
    // The marker 0x7777 as two adjacent bytes appears nowhere, so field 200 was written nowhere.
    for (std::size_t i = 0; i + 1 < r.size(); ++i)
        EXPECT_FALSE(r[i] == 0x77 && r[i + 1] == 0x77) << "field 200 written at " << i;

    Items barcodes;
    CLabelItem& b9 = barcodes.Add(ITEM_BARCODE);
    b9.SetPropertyByte("FieldNumber", 9);
    b9.SetPropertyInt("PosX", 0x7777);
    const Bytes rb = LabelRecord::Build(barcodes.List());
    // A barcode numbered 9 writes nothing at all, not even a readable text slot.
    EXPECT_TRUE(AllZero(rb, 0, LabelRecord::kSize));
}

}  // namespace
