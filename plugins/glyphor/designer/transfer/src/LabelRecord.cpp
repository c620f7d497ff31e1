/*
 * Builds a label's fixed-size record in memory, little-endian and zero-filled, from its items.
 * Text items fill 32-byte slots chosen by field number from offset 0. Barcodes fill a text slot
 * and a bar slot chosen by barcode number in the two areas at 2400 and 2560. Lines and boxes take
 * 16-byte records at 2720, and graphics take 16-byte records at 2960, both in item order until
 * their area is full.
 */
#include "glyphor/transfer/LabelRecord.h"

#include <string_view>

namespace LabelRecord {

namespace {

// Reads the named property as an int; every field below comes from this call.
int Prop(const CLabelItem& item, std::string_view name) { return item.GetPropertyInt(name); }

// Keeps only the low 8 bits, e.g. 300 is stored as 44.
void Put8(Bytes& r, int at, int value) { r[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value); }
// Low byte first: 0x1234 is stored as 0x34 then 0x12, and -1 as two 0xFF bytes.
void Put16(Bytes& r, int at, int value)
{
    r[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value & 0xFF);
    r[static_cast<std::size_t>(at) + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void FillTextSlot(Bytes& r, int at, const CLabelItem& item)
{
    Put16(r, at + 0, Prop(item, "PosX"));
    Put16(r, at + 2, Prop(item, "PosY"));
    Put8(r, at + 4, Prop(item, "SingleByteFont"));
    Put8(r, at + 5, Prop(item, "DoubleByteFont"));
    Put16(r, at + 6, Prop(item, "Width"));
    Put16(r, at + 8, Prop(item, "Height"));
    Put8(r, at + 10, Prop(item, "Rotation"));
    Put8(r, at + 11, Prop(item, "CharRotation"));
    Put8(r, at + 12, Prop(item, "LineSpacing"));
    Put8(r, at + 13, Prop(item, "Justify"));
    Put8(r, at + 14, Prop(item, "CharSpacing"));
    // With PlainStyle set to 1 the style byte is 0 whatever the flags; otherwise the set flags are
    // ORed, e.g. Italic and Bold give 0x50.
    int style = 0;
    if (Prop(item, "PlainStyle") != 1) {
        const struct {
            const char* name;
            int bit;
        } bits[] = {{"Italic", 0x10}, {"Underline", 0x01}, {"StrikeThrough", 0x02}, {"Shading", 0x20},
                    {"Bold", 0x40},   {"Inverse", 0x80},   {"DoubleStrike", 0x04},  {"Outline", 0x08}};
        for (const auto& b : bits)
            if (Prop(item, b.name) == 1)
                style |= b.bit;
    }
    Put8(r, at + 15, style);
    Put8(r, at + 16, Prop(item, "MagnifyX"));
    Put8(r, at + 17, Prop(item, "MagnifyY"));
    Put8(r, at + 18, Prop(item, "ReverseLayout"));
    Put8(r, at + 19, Prop(item, "WordWrap"));
    Put8(r, at + 20, Prop(item, "DoubleByteText"));
    Put8(r, at + 21, Prop(item, "ShrinkToFit"));
    Put8(r, at + 22, Prop(item, "VerticalCenter"));
    // Bytes 23 and 27 are always 1, and bytes 25, 26 and 28 to 31 are always 0, whatever the item
    // holds.
    Put8(r, at + 23, 1);
    Put8(r, at + 24, Prop(item, "FixedPitch"));
    Put8(r, at + 25, 0);
    Put8(r, at + 26, 0);
    Put8(r, at + 27, 1);
    // Every byte of the slot is written, so a later item with the same number replaces an earlier
    // one entirely.
    for (int i = 28; i < kSlotSize; ++i)
        Put8(r, at + i, 0);
}

void FillBarsSlot(Bytes& r, int at, const CLabelItem& item)
{
    Put8(r, at + 0, Prop(item, "Symbology"));
    Put8(r, at + 1, Prop(item, "Rotation"));
    Put16(r, at + 2, Prop(item, "PosX"));
    Put16(r, at + 4, Prop(item, "PosY"));
    Put16(r, at + 6, Prop(item, "GuardBarHeight"));
    Put16(r, at + 8, Prop(item, "BarHeight"));
    Put16(r, at + 10, Prop(item, "HriHeight"));
    Put8(r, at + 12, Prop(item, "BarWidth"));
    Put8(r, at + 13, Prop(item, "BearerBar"));
    Put8(r, at + 14, Prop(item, "AutoCheckDigit"));
    Put8(r, at + 15, Prop(item, "HriPosition"));
    Put8(r, at + 16, Prop(item, "ShowHri"));
    Put8(r, at + 17, Prop(item, "HriCheckDigit"));
    Put8(r, at + 18, Prop(item, "HriStartStop"));
    Put8(r, at + 19, Prop(item, "HriAutoFont"));
    Put8(r, at + 20, Prop(item, "GuardBars"));
    // Byte 21 is always 1, and the rest of the slot is zeroed.
    Put8(r, at + 21, 1);
    for (int i = 22; i < kSlotSize; ++i)
        Put8(r, at + i, 0);
}

}  // namespace

Bytes Build(const std::vector<const CLabelItem*>& items)
{
    // Zero-filled, so unused slots and records stay all zeros.
    Bytes r{};
    int barcodes = 0, lines = 0, graphics = 0;
    for (const CLabelItem* item : items) {
        // Null entries are skipped and use up no slot or count.
        if (item == nullptr)
            continue;
        switch (item->m_kind) {
        case ITEM_BARCODE: {
            // The count includes barcodes whose number has no slot. With numbers 7, 0, 1, 2, 3, 4,
            // the 7 uses up the first count, so the item with number 4 comes sixth and is dropped.
            if (barcodes >= kBarcodeSlots)
                break;
            ++barcodes;
            const int b = Prop(*item, "FieldNumber");
            if (b < 0 || b >= kBarcodeSlots)
                break;  // no slot of its own: left out
            FillTextSlot(r, kBarcodeTextOffset + kSlotSize * b, *item);
            FillBarsSlot(r, kBarcodeBarsOffset + kSlotSize * b, *item);
            break;
        }
        case ITEM_LINE:
        case ITEM_BOX: {
            if (lines >= kLineRecords)
                break;
            // The nth line or box goes to 2720 + 16n, e.g. the third one to 2752.
            const int at = kLineOffset + kSmallRecordSize * lines++;
            const int x = Prop(*item, "PosX"), y = Prop(*item, "PosY");
            Put8(r, at + 0, Prop(*item, "Shape"));
            Put8(r, at + 1, Prop(*item, "Black"));
            Put16(r, at + 2, x);
            Put16(r, at + 4, y);
            // The far corner is stored as position plus size, e.g. PosX 10 and Width 50 store 60.
            Put16(r, at + 6, x + Prop(*item, "Width"));
            Put16(r, at + 8, y + Prop(*item, "Height"));
            Put8(r, at + 10, Prop(*item, "Thickness"));
            // Byte 11 is always 1; bytes 12 to 15 keep the zeros from the start.
            Put8(r, at + 11, 1);
            break;
        }
        case ITEM_GRAPHIC: {
            if (graphics >= kGraphicRecords)
                break;
            const int at = kGraphicOffset + kSmallRecordSize * graphics++;
            Put16(r, at + 0, Prop(*item, "PosX"));
            Put16(r, at + 2, Prop(*item, "PosY"));
            Put8(r, at + 4, Prop(*item, "ImageNumber"));
            Put8(r, at + 5, 1);
            break;
        }
        default: {
            // Any other kind is written as text by field number, e.g. field 3 fills bytes 96 to
            // 127.
            const int f = Prop(*item, "FieldNumber");
            if (f < 0 || f >= kTextSlots)
                break;  // no slot of its own: left out
            FillTextSlot(r, kSlotSize * f, *item);
            break;
        }
        }
    }
    return r;
}

}  // namespace LabelRecord
