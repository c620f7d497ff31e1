// The data-field choices of text items and the preview texts shown for them.
#include "glyphor/model/LabelItem.h"

#include <cstdlib>
#include <string>

namespace {

// Slot 1..57: fields 0 to 41, then 60 to 74.
int FieldOfSlot(int slot)
{
    // Slots count from 1, so slot 1 gives field 0 and slot 42 gives field 41. Slot 43 jumps to
    // field 60 and slot 57 gives field 74, which skips fields 42 to 59.
    return slot <= 42 ? slot - 1 : 60 + (slot - 43);
}

// What each scale data field shows, by field number (strings 73 to 129 in choice order);
// a name is never empty for a field that has a choice.
const char* FieldName(int f)
{
    // Indexes 42 to 59 are null and have no choice.
    static const char* const names[75] = {
        "Item name",     "Item name 2", "PLU number",   "Item code",    "Shop name",     // 0-4
        "Text 1",        "Text 2",      "Text 3",       "Text 4",       "Text 5",        // 5-9
        "Text 6",        "Text 7",      "Text 8",       "Text 9",       "Text 10",       // 10-14
        "Ingredients",   "Message",     "Packing date", "Packing time", "Sell-by date",  // 15-19
        "Sell-by time",  "Date text",   "Quantity",     "Number 1",     "Weight",        // 20-24
        "Pieces",        "Weight 2",    "Packer",       "Weight 3",     "Number 2",      // 25-29
        "Number 3",      "Text 11",     "Text 12",      "Text 13",      "Text 14",       // 30-34
        "Text 15",       "Unit price",  "Total price",  "Text 16",      "Text 17",       // 35-39
        "Text 18",       "Origin",      nullptr,        nullptr,        nullptr,         // 40-44
        nullptr,         nullptr,       nullptr,        nullptr,        nullptr,         // 45-49
        nullptr,         nullptr,       nullptr,        nullptr,        nullptr,         // 50-54
        nullptr,         nullptr,       nullptr,        nullptr,        nullptr,         // 55-59
        "Text 19",       "Text 20",     "Text 21",      "Text 22",      "Date 3",        // 60-64
        "Text 23",       "Date 4",      "Text 24",      "Weight 4",     "Text 25",       // 65-69
        "Pieces 2",      "Text 26",     "Unit weight",  "Text 27",      "Price 3",       // 70-74
    };
    // A number below 0, at or above 75, or on a null entry gives "", so callers can append the
    // result without checking for null.
    return f >= 0 && f < 75 && names[f] != nullptr ? names[f] : "";
}

// Holds each choice text, written as "name:number" and indexed by slot; slot 0 stays an empty
// string because the loop starts at 1.
struct ChoiceTexts {
    std::string text[CLabelItem::kFieldChoiceSlots];
    ChoiceTexts()
    {
        for (int i = 1; i < CLabelItem::kFieldChoiceSlots; ++i) {
            const int f = FieldOfSlot(i);
            // Slot 1 gives "Item name:0" and slot 43 gives "Text 19:60"; FieldOfChoice reads the
            // number back from after the colon.
            text[i] = std::string(FieldName(f)) + ":" + std::to_string(f);
        }
    }
};

const ChoiceTexts& Choices()
{
    // A function-local static is built on the first call and lives until the program ends, so the
    // pointers that FieldChoiceText hands out stay usable.
    static const ChoiceTexts c;
    return c;
}

// Preview texts by string number 130..179. The digits of the price and
// weight samples are what the decimal point is placed into; a text field
// whose content the label cannot foresee shows its own name.
const char* SampleString(int id)
{
    // Each id listed here returns a fixed sample. Ids not listed fall through to the table of text
    // fields below, and any other id ends as "".
    switch (id) {
    case 130: return "Item name";
    case 131: return "Item name 2";
    case 132: return "000123";
    case 133: return "4512";
    case 134: return "Origin";
    case 135: return "Shop name";
    case 148: return "04-11-10";
    case 149: return "12:30";
    case 150: return "Ingredients";
    case 151: return "Message";
    case 152: return "1";
    case 153: return "01234";
    case 154: return "10";
    case 155: return "Packer";
    case 161: return "1234";
    case 162: return "12345";
    case 172: return "00500";
    case 175: return "25";
    case 177: return "01000";
    case 179: return "99999";
    default: break;
    }
    // The fields of these strings.
    static const struct {
        int id;
        int field;
    } named[] = {{136, 5},  {137, 6},  {138, 7},  {139, 8},  {140, 9},  {141, 10}, {142, 11}, {143, 12},
                 {144, 13}, {145, 14}, {156, 31}, {157, 32}, {158, 33}, {159, 34}, {160, 35}, {164, 38},
                 {165, 39}, {166, 40}, {167, 60}, {168, 61}, {169, 62}, {170, 63}, {171, 65}, {173, 67},
                 {174, 69}, {176, 71}, {178, 73}};
    // A text field shows its own field name: id 156 finds field 31 and returns "Text 11".
    for (const auto& n : named)
        if (n.id == id)
            return FieldName(n.field);
    return "";
}

// The class picks the post-processing in FieldSampleText: PRICE and WEIGHT get a decimal point,
// DATE may be rewritten from a format, and TEXT and PLAIN are used as they are.
enum Class { TEXT, PLAIN, DATE, WEIGHT, PRICE };

// String and class of field 0..74; string 0 gives the empty text.
void SampleOf(int f, int& id, Class& cls)
{
    // These defaults hold for any field that no branch below matches, so such a field yields id 0
    // and an empty sample.
    cls = PLAIN;
    id = 0;
    if (f <= 1) {
        id = 130 + f;
        cls = TEXT;
    } else if (f <= 3) {
        id = 130 + f;
    } else if (f == 4) {
        id = 135;
    } else if (f <= 14) {
        // Fields 5..14 map to ids 136..145, which SampleString resolves to the field names "Text
        // 1" to "Text 10".
        id = 131 + f;
    } else if (f <= 16) {
        id = 135 + f;
    } else if (f == 17 || f == 19 || f == 64 || f == 66) {
        id = 148;
        cls = DATE;
    } else if (f == 18 || f == 20) {
        id = 149;
    } else if (f == 21) {
        id = 148;
    } else if (f == 22) {
        id = 152;
    } else if (f == 23 || f == 29 || f == 30) {
        id = 153;
    } else if (f == 24 || f == 26 || f == 28 || f == 68) {
        id = f == 68 ? 172 : 153;
        cls = WEIGHT;
    } else if (f == 25 || f == 70) {
        id = f == 25 ? 154 : 175;
    } else if (f == 27) {
        id = 155;
    } else if (f <= 35) {
        // Fields 31..35 map to ids 156..160, which are all texts named after their field.
        id = 125 + f;
    } else if (f == 36 || f == 37 || f == 74) {
        // Field 36 gives id 161 ("1234"), field 37 gives id 162 ("12345") and field 74 gives id
        // 179; all three get the price decimals.
        id = f == 74 ? 179 : 125 + f;
        cls = PRICE;
    } else if (f <= 40) {
        id = 126 + f;
    } else if (f == 41) {
        id = 134;
    } else if (f <= 59) {
        // Fields 42..59 have no sample, and id 0 makes FieldSampleText return an empty string.
        id = 0;
    } else if (f <= 63) {
        id = 107 + f;
    } else if (f == 65 || f == 67 || f == 69 || f == 71 || f == 73) {
        static const int ids[] = {171, 173, 174, 176, 178};
        // The odd fields 65..73 step by two, so (f - 65) / 2 runs from 0 to 4; field 69 gives
        // index 2 and id 174.
        id = ids[(f - 65) / 2];
    } else if (f == 72) {
        id = 177;
    }
}

// With the sample "1234" and 2 decimals the point goes before the last two digits, giving "12.34".
// Zero or negative decimals, or more decimals than characters, leave the text unchanged.
void InsertPoint(std::string& s, int decimals)
{
    if (decimals > 0 && static_cast<std::size_t>(decimals) <= s.size())
        s.insert(s.size() - decimals, ".");
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to)
{
    // The search restarts after the inserted text, so a replacement that contains the pattern is
    // not scanned again.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// The number after the first ":" of a choice text; -1 without one.
int FieldOfChoice(std::string_view choice)
{
    const std::size_t colon = choice.find(':');
    if (colon == std::string_view::npos)
        return -1;
    const std::string rest(choice.substr(colon + 1));
    // atoi stops at the first non-digit and gives 0 when no digit follows, so "Weight:24" yields
    // 24 and "Name:" yields 0.
    return std::atoi(rest.c_str());
}

}  // namespace

// Returns a pointer into the static choice table; slot 0 and slots out of range give "".
const char* CLabelItem::FieldChoiceText(int slot)
{
    if (slot < 1 || slot >= kFieldChoiceSlots)
        return "";
    return Choices().text[slot].c_str();
}

// Maps the item's stored field number back to the index of the matching entry in the property's
// choice list, searching from index 1. A missing property, field 0 or no matching entry gives -1.
int CLabelItem::FindFieldChoice() const
{
    const ItemProperty* p = FindProperty("FieldNumber");
    if (p == nullptr || p->byteValue == 0)
        return -1;
    for (int i = 1; i < static_cast<int>(p->choices.size()); ++i)
        if (FieldOfChoice(p->choices[i]) == p->byteValue)
            return i;
    return -1;
}

std::string CLabelItem::FieldSampleText(std::string_view choice, int field, int priceLength, int priceDecimals,
                                        int weightDecimals, std::string_view dateFormat)
{
    (void)priceLength;  // the sample has its own length
    // A non-empty choice wins over field. A choice without a colon is treated like a negative
    // field, as field 0 ("Item name"), and fields above 74 give an empty string.
    int f = choice.empty() ? field : FieldOfChoice(choice);
    if (f < 0)
        f = 0;
    if (f > 74)
        return {};
    int id = 0;
    Class cls = PLAIN;
    SampleOf(f, id, cls);
    if (id == 0)
        return {};
    std::string s = SampleString(id);
    switch (cls) {
    case PRICE:
        InsertPoint(s, priceDecimals);
        break;
    case WEIGHT:
        // Field 24 with weightDecimals 3 turns "01234" into "01.234".
        InsertPoint(s, weightDecimals);
        break;
    case DATE:
        // A format replaces the sample outright, so "DD/MM/YY" becomes "10/11/04". Without a
        // format the stored "04-11-10" is kept.
        if (!dateFormat.empty()) {
            s.assign(dateFormat);
            ReplaceAll(s, "YY", "04");
            ReplaceAll(s, "MM", "11");
            ReplaceAll(s, "DD", "10");
        }
        break;
    default:
        break;
    }
    return s;
}
