// Item records and default records, byte for byte as the stream's numbers
// spell them.
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using mt::B;
using mt::Bytes;
using mt::ESC;
using mt::W;

// The writers' return values are pinned to 67 and 50 as well as their bytes being compared with
// the golden tables from the test support.
TEST(ItemRecords, DefaultRecords)
{
    Bytes text;
    EXPECT_EQ(WriteTextDefaults(text), 67);
    EXPECT_EQ(text, mt::TextDefaultsGolden());
    Bytes barcode;
    EXPECT_EQ(WriteBarcodeDefaults(barcode), 50);
    EXPECT_EQ(barcode, mt::BarcodeDefaultsGolden());
}

// One serialization case: the kind goes to the CLabelItem constructor, set changes properties
// before Serialize, and expected is exactly what gets appended; an empty expected means no bytes
// and a return of 0.
struct RecordCase {
    const char* what;
    int kind;
    std::function<void(CLabelItem&)> set;
    Bytes expected;
};

std::vector<RecordCase> RecordCases()
{
    // The barcode 'H' setting with its three 16-bit words, shared by every barcode case that
    // leaves the heights at 120, 112 and 16.
    const Bytes heights = B({'H', W(120), W(112), W(16)});
    // Each record opens with ESC and a letter, sets what differs from the defaults, writes the
    // content, then after ',' sets those values back: "text at x 20" gives X W(20), the text, then
    // X W(0).
    return {
        {"new text", 2, [](CLabelItem& i) { i.SetPropertyString("Text", "Abc"); }, B({ESC, 'S', '[', "Abc", 0})},
        {"empty text", 2, [](CLabelItem& i) { i.SetPropertyString("Text", ""); }, B({ESC, 'S', '[', 0})},
        {"text at x 20", 2,
         [](CLabelItem& i) {
             i.SetPropertyString("Text", "t");
             i.SetPropertyInt("PosX", 20);
         },
         B({ESC, 'S', 'X', W(20), ',', '[', 't', 0, ',', 'X', W(0)})},
        {"bold text", 2,
         [](CLabelItem& i) {
             // With Bold the record carries '*' and restores with '@'; PlainStyle 0 alone, below,
             // adds nothing.
             i.SetPropertyString("Text", "t");
             i.SetPropertyByte("Bold", 1);
             i.SetPropertyByte("PlainStyle", 0);
         },
         B({ESC, 'S', '*', ',', '[', 't', 0, ',', '@'})},
        {"width, bold, right", 3,
         [](CLabelItem& i) {
             // The reset writes Width back as 100 and Justify as 0, so for kind 3 the record opens
             // with W(200) and closes with W(100).
             i.SetPropertyString("Text", "t");
             i.SetPropertyInt("Width", 200);
             i.SetPropertyByte("Bold", 1);
             i.SetPropertyByte("Justify", 1);
         },
         B({ESC, 'S', 'W', W(200), ',', '*', ',', 'J', 1, ',', '[', 't', 0, ',', 'W', W(100), ',', '@', ',', 'J',
            0})},
        {"plain style alone is not written", 2,
         [](CLabelItem& i) {
             i.SetPropertyString("Text", "t");
             i.SetPropertyByte("PlainStyle", 0);
         },
         B({ESC, 'S', '[', 't', 0})},
        {"data field 36", 3, [](CLabelItem& i) { i.SetPropertyByte("FieldNumber", 36); }, B({ESC, 'S', 'F', 36})},
        {"negative x as 16 bits", 2,
         [](CLabelItem& i) {
             // -2 is written in two's complement as 0xFF 0xFE, high byte first, the same order W
             // gives.
             i.SetPropertyString("Text", "t");
             i.SetPropertyInt("PosX", -2);
         },
         B({ESC, 'S', 'X', 0xFF, 0xFE, ',', '[', 't', 0, ',', 'X', W(0)})},
        {"new barcode", 1, [](CLabelItem&) {},
         B({ESC, 'S', 'J', 2, ESC, 'B', heights, ',', 'F', 1, ESC, 'S', 'J', 0})},
        {"barcode with data, x, type", 1,
         [](CLabelItem& i) {
             // FieldNumber 0 puts the barcode's own data into the record as '[' "123" 0, and
             // Justify 0 drops the ESC 'S' 'J' wrapper that "new barcode" writes around its bars.
             i.SetPropertyByte("FieldNumber", 0);
             i.SetPropertyString("BarcodeData", "123");
             i.SetPropertyInt("PosX", 40);
             i.SetPropertyByte("Symbology", 15);
             i.SetPropertyByte("Justify", 0);
         },
         B({ESC, 'B', 'X', W(40), ',', 'T', 15, ',', heights, ',', '[', "123", 0, ESC, 'B', 'X', W(0), ',', 'T', 0})},
        {"barcode text and bars", 1,
         [](CLabelItem& i) {
             // Text settings go in a leading ESC 'S' record and are reset in a trailing one, while
             // bar settings sit in ESC 'B'; BarHeight 200 replaces only the first 'H' word.
             i.SetPropertyByte("MagnifyX", 2);
             i.SetPropertyByte("ShowHri", 0);
             i.SetPropertyByte("BarWidth", 3);
             i.SetPropertyByte("AutoCheckDigit", 0);
             i.SetPropertyInt("BarHeight", 200);
         },
         B({ESC, 'S', 'M', 2, ',', 'J', 2, ESC, 'B', 'H', W(200), W(112), W(16), ',', 'S', 0, ',', 'W', 3, ',', 'K', 0,
            ',', 'F', 1, ESC, 'S', 'M', 1, ',', 'J', 0, ESC, 'B', 'S', 1, ',', 'W', 1, ',', 'K', 1})},
        {"new graphic", 6, [](CLabelItem& i) { i.SetPropertyByte("ImageNumber", 5); }, B({ESC, 'G', '{', 5})},
        {"graphic at x 8, tall", 6,
         [](CLabelItem& i) {
             i.SetPropertyByte("ImageNumber", 5);
             i.SetPropertyInt("PosX", 8);
             i.SetPropertyByte("MagnifyY", 2);
         },
         B({ESC, 'G', 'X', W(8), ',', 'N', 2, ',', '{', 5, ',', 'X', W(0), ',', 'N', 1})},
        {"horizontal line of 100 at x 20", 4,
         [](CLabelItem& i) { i.SetPropertyInt("PosX", 20); },
         B({ESC, 'L', 'X', W(20), ',', 'H', 1, 1, W(119), ',', 'X', W(0)})},
        {"vertical line", 4,
         [](CLabelItem& i) {
             // The line record carries the far end rather than the length: height 50 from y 0 ends
             // at 0 + 50 - 1 = 49, and the horizontal case above ends at 20 + 100 - 1 = 119.
             i.SetPropertyInt("Shape", 1);
             i.SetPropertyInt("Height", 50);
             i.SetPropertyByte("Thickness", 3);
         },
         B({ESC, 'L', 'V', 3, 1, W(49)})},
        {"box replacing", 5,
         [](CLabelItem& i) {
             // The far corner is x 0 + 100 - 1 = 99 and y 10 + 20 - 1 = 29; Y and Q are reset
             // after it.
             i.SetPropertyInt("Shape", 2);
             i.SetPropertyInt("PosY", 10);
             i.SetPropertyInt("Height", 20);
             i.SetPropertyByte("Overwrite", 1);
         },
         B({ESC, 'L', 'Y', W(10), ',', 'Q', 1, ',', 'B', 1, 1, W(99), W(29), ',', 'Y', W(0), ',', 'Q', 0})},
        {"white filled box", 5,
         [](CLabelItem& i) {
             // Shape 3 writes 'F' with the Black value, then the corner of the default 100 x 10
             // box: 99, 9.
             i.SetPropertyInt("Shape", 3);
             i.SetPropertyByte("Black", 0);
         },
         B({ESC, 'L', 'F', 0, W(99), W(9)})},
        {"line of no shape", 4, [](CLabelItem& i) { i.SetPropertyInt("Shape", 7); }, Bytes{}},
        {"no kind", 0, [](CLabelItem&) {}, Bytes{}},
    };
}

TEST(ItemRecords, RecordsPerKindAndProperty)
{
    for (const RecordCase& c : RecordCases()) {
        SCOPED_TRACE(c.what);
        CLabelItem item(c.kind);
        c.set(item);
        // Serialize is called on a one-byte buffer, so the slice below compares only what it
        // appended after the marker.
        Bytes out = {0xAA};  // records append
        const int n = item.Serialize(out);
        EXPECT_EQ(n, static_cast<int>(c.expected.size()));
        EXPECT_EQ(Bytes(out.begin() + 1, out.end()), c.expected);
    }
}

// Every int property is set one above its default and every byte property is flipped, so each one
// is written and then reset. Serialize must return kMaxRecordLength while the buffer holds 1173
// bytes.
TEST(ItemRecords, LongestTextRecord)
{
    CLabelItem item(2);
    ASSERT_EQ(item.SetPropertyString("Text", std::string(1023, 'x')), 1);
    // FieldNumber is left alone because a field number, as in "data field 36", gives a record with
    // no text at all.
    for (ItemProperty& p : item.m_textTable.rows) {
        if (p.type == PROP_INT)
            p.intValue = p.defaultValue + 1;
        else if (p.type == PROP_BYTE && p.name != "FieldNumber")
            p.byteValue = static_cast<std::uint8_t>(p.defaultValue == 0 ? 1 : 0);
    }
    Bytes out;
    EXPECT_EQ(item.Serialize(out), CLabelItem::kMaxRecordLength);
    EXPECT_EQ(out.size(), 1173u);
}

// Only the bytes before the embedded zero are written, followed by one terminator.
TEST(ItemRecords, TextStopsAtAZeroByte)
{
    CLabelItem item(2);
    item.SetPropertyString("Text", std::string("ab\0cd", 5));
    Bytes out;
    item.Serialize(out);
    EXPECT_EQ(out, B({ESC, 'S', '[', "ab", 0}));
}

}  // namespace
