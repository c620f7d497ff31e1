// The four property tables of an item, the lookups and the checked setters.
#include "glyphor/model/LabelItem.h"

#include <algorithm>

namespace {

// One row's fixed description: name, command letter (0 where the row has none), value type, range,
// default, maximum string length and caption. String rows carry -1 or 0 in the numeric fields.
struct RowDef {
    const char* name;
    char letter;
    int type;
    std::int32_t minimum, maximum, defaultValue, maxLength;
    const char* caption;
};

// One-letter aliases keep each table row on a single line.
constexpr int B = PROP_BYTE, I = PROP_INT, T = PROP_STRING;

// Text items (kinds 2 and 3).
const RowDef kTextRows[] = {
    {"FieldNumber", 0, B, 0, 255, 0, 0, "Data field"},
    {"Text", 'F', T, -1, -1, -1, 1023, "Text"},
    {"PosX", 'X', I, 0, 480, 0, 0, "X"},
    {"PosY", 'Y', I, 0, 960, 0, 0, "Y"},
    {"Width", 'W', I, 0, 480, 100, 0, "Width"},
    {"Height", 'H', I, 0, 960, 16, 0, "Height"},
    {"Rotation", 'R', B, 0, 3, 0, 0, "Rotation"},
    {"Overwrite", 'Q', B, 0, 1, 0, 0, "Overwrite"},
    {"WordWrap", 'S', B, 0, 1, 1, 0, "Style"},
    {"PlainStyle", '@', B, 0, 1, 1, 0, "Plain"},
    {"Italic", '/', B, 0, 1, 0, 0, "Style"},
    {"Underline", '_', B, 0, 1, 0, 0, "Style"},
    {"StrikeThrough", '-', B, 0, 1, 0, 0, "Style"},
    {"Shading", '+', B, 0, 1, 0, 0, "Style"},
    {"Bold", '*', B, 0, 1, 0, 0, "Style"},
    {"Inverse", '~', B, 0, 1, 0, 0, "Style"},
    {"DoubleStrike", '=', B, 0, 1, 0, 0, "Style"},
    {"Outline", '!', B, 0, 1, 0, 0, "Style"},
    {"DoubleByteText", 'G', B, 0, 1, 1, 0, "Double-byte text"},
    {"MagnifyX", 'M', B, 0, 5, 1, 0, "Magnify X"},
    {"MagnifyY", 'N', B, 0, 5, 1, 0, "Magnify Y"},
    {"CharSpacing", 'P', B, 0, 10, 0, 0, "Character spacing"},
    {"LineSpacing", 'U', B, 0, 10, 3, 0, "Line spacing"},
    {"Justify", 'J', B, 0, 2, 0, 0, "Justify"},
    {"SingleByteFont", 'A', B, 3, 6, 3, 0, "Font"},
    {"DoubleByteFont", 'B', B, 3, 5, 3, 0, "Hangul font"},
    {"FixedPitch", 'V', B, 0, 1, 0, 0, "Fixed pitch"},
    {"ReverseLayout", 'E', B, 0, 1, 0, 0, "Style"},
    {"ShrinkToFit", 'I', B, 0, 1, 0, 0, "Style"},
    {"VerticalCenter", 'L', B, 0, 1, 0, 0, "Centre vertically"},
    {"CharRotation", 'O', B, 0, 3, 0, 0, "Character rotation"},
};

// Barcode items (kind 1); rows 19 to 30 are copied from the text table.
const RowDef kBarcodeRows[] = {
    {"FieldNumber", 0, B, 0, 255, 1, 0, "Barcode number"},
    {"BarcodeData", 'F', T, -1, -1, -1, 30, "Barcode data"},
    {"PosX", 'X', I, 0, 480, 0, 0, "X"},
    {"PosY", 'Y', I, 0, 960, 0, 0, "Y"},
    {"Rotation", 'R', B, 0, 3, 0, 0, "Rotation"},
    {"Overwrite", 'Q', B, 0, 1, 0, 0, "Overwrite"},
    {"Symbology", 'T', B, 0, 255, 0, 0, "Barcode type"},
    {"BarHeight", 'H', I, 0, 960, 120, 0, "Bar height"},
    {"GuardBarHeight", 'H', I, 0, 960, 112, 0, "Guard bar height"},
    {"HriHeight", 'H', I, 0, 960, 16, 0, "Text height"},
    {"HriPosition", 'P', B, 0, 255, 0, 0, "Text position"},
    {"ShowHri", 'S', B, 0, 1, 1, 0, "Show text"},
    {"HriCheckDigit", 'C', B, 0, 1, 1, 0, "Show check digit"},
    {"HriStartStop", 'O', B, 0, 255, 1, 0, "Show start and stop"},
    {"BarWidth", 'W', B, 0, 11, 1, 0, "Bar width"},
    {"GuardBars", 'G', B, 0, 1, 1, 0, "Guard bars"},
    {"BearerBar", 'E', B, 0, 255, 0, 0, "Bearer bar"},
    {"HriAutoFont", 'B', B, 0, 1, 1, 0, "Digit font"},
    {"AutoCheckDigit", 'K', B, 0, 1, 1, 0, "Check digit"},
};

// Picture rows. ImageFile has no command letter, and ImageNumber is limited to 0..50 by the byte
// setter.
const RowDef kGraphicRows[] = {
    {"ImageFile", 0, T, 0, 0, 0, 1024, "Picture file"},
    {"ImageNumber", '{', B, 0, 50, 0, 0, "Picture number"},
    {"PosX", 'X', I, 0, 480, 0, 0, "X"},
    {"PosY", 'Y', I, 0, 960, 0, 0, "Y"},
    {"MagnifyX", 'M', B, 0, 5, 1, 0, "Magnify X"},
    {"MagnifyY", 'N', B, 0, 5, 1, 0, "Magnify Y"},
    {"Rotation", 'R', B, 0, 3, 0, 0, "Rotation"},
    {"Overwrite", 'Q', B, 0, 1, 0, 0, "Overwrite"},
};

// Shared by lines (kind 4) and boxes (kind 5) through Table(). Shape, Black, Width, Height and
// Thickness have no command letter, and Thickness cannot go below 1.
const RowDef kLineRows[] = {
    {"PosX", 'X', I, 0, 480, 0, 0, "X"},
    {"PosY", 'Y', I, 0, 960, 0, 0, "Y"},
    {"Overwrite", 'Q', B, 0, 1, 0, 0, "Overwrite"},
    {"Shape", 0, I, 0, 2, 0, 0, "Shape"},
    {"Black", 0, B, 0, 1, 1, 0, "Black"},
    {"Width", 0, I, 0, 480, 100, 0, "Width"},
    {"Height", 0, I, 0, 960, 10, 0, "Height"},
    {"Thickness", 0, B, 1, 8, 1, 0, "Thickness"},
};

// Copies the description and seeds the typed value from the default, but only for INT and BYTE
// rows. String rows start with an empty stringValue. Every byte default in the tables lies in
// 0..255, so the cast keeps it whole.
ItemProperty MakeRow(const RowDef& d)
{
    ItemProperty p;
    p.name = d.name;
    p.caption = d.caption;
    p.type = d.type;
    p.letter = d.letter;
    p.minimum = d.minimum;
    p.maximum = d.maximum;
    p.defaultValue = d.defaultValue;
    p.maxLength = d.maxLength;
    if (d.type == PROP_INT)
        p.intValue = d.defaultValue;
    else if (d.type == PROP_BYTE)
        p.byteValue = static_cast<std::uint8_t>(d.defaultValue);
    return p;
}

// rowCount mirrors rows.size() at build time; anything that appends rows later must update it.
template <std::size_t N>
PropertyTable MakeTable(char letter, const RowDef (&defs)[N])
{
    PropertyTable t;
    t.letter = letter;
    for (const RowDef& d : defs)
        t.rows.push_back(MakeRow(d));
    t.rowCount = static_cast<int>(t.rows.size());
    return t;
}

// The four tables as a new item has them, built once; every item starts
// from a copy.
struct ItemTables {
    PropertyTable text, barcode, graphic, line;
    std::vector<std::string> fieldChoices;

    ItemTables()
    {
        // Slot 0 is left as an empty string; slots 1 to kFieldChoiceSlots-1 get their
        // FieldChoiceText.
        fieldChoices.resize(CLabelItem::kFieldChoiceSlots);
        for (int i = 1; i < CLabelItem::kFieldChoiceSlots; ++i)
            fieldChoices[i] = CLabelItem::FieldChoiceText(i);
        text = MakeTable('S', kTextRows);
        // rows[0] is FieldNumber and rows[1] is Text, so these indices depend on the order of
        // kTextRows.
        text.rows[1].stringValue = "Text";
        text.rows[0].choices = fieldChoices;

        barcode = MakeTable('B', kBarcodeRows);
        barcode.rows[1].stringValue = "012345678912";
        // The human-readable text's rows are the text rows 19-30 without
        // their string and choices.
        for (int r = 19; r <= 30; ++r) {
            ItemProperty copy = text.rows[r];
            copy.stringValue.clear();
            copy.choices = {};
            barcode.rows.push_back(std::move(copy));
        }
        // Recomputed because MakeTable set it before the 12 rows were appended.
        barcode.rowCount = static_cast<int>(barcode.rows.size());
        // Barcode text starts centred; the writer still takes 0 as its default.
        for (ItemProperty& p : barcode.rows)
            if (p.name == "Justify")
                p.byteValue = 2;

        graphic = MakeTable('G', kGraphicRows);
        line = MakeTable('L', kLineRows);
    }
};

// A function-local static, built on first use; C++ initialises it once even if several threads
// call this at the same time.
const ItemTables& NewItemTables()
{
    static const ItemTables tables;
    return tables;
}

}  // namespace

// All four tables are copied whatever the kind. Table() picks one by m_kind at each call, so a
// later change of m_kind finds a table already filled with defaults.
CLabelItem::CLabelItem(int kind) : m_kind(kind)
{
    const ItemTables& t = NewItemTables();
    m_textTable = t.text;
    m_barcodeTable = t.barcode;
    m_graphicTable = t.graphic;
    m_lineTable = t.line;
}

CLabelItem::~CLabelItem() = default;

// Kinds 2 and 3 share the text table and kinds 4 and 5 share the line table. Any other kind gives
// nullptr, and every lookup and setter on such an item then fails.
const PropertyTable* CLabelItem::Table() const
{
    switch (m_kind) {
    case ITEM_BARCODE:
        return &m_barcodeTable;
    case ITEM_FIXED_TEXT:
    case ITEM_FIELD_TEXT:
        return &m_textTable;
    case ITEM_LINE:
    case ITEM_BOX:
        return &m_lineTable;
    case ITEM_GRAPHIC:
        return &m_graphicTable;
    default:
        return nullptr;
    }
}

// Reuses the const overload; the const_cast only removes the const that the const call put on the
// result.
PropertyTable* CLabelItem::Table()
{
    return const_cast<PropertyTable*>(static_cast<const CLabelItem*>(this)->Table());
}

// Matches by name, not by letter, so the three barcode rows lettered 'H' stay distinct. It is a
// linear scan, and the first row with the name wins.
const ItemProperty* CLabelItem::FindProperty(std::string_view name) const
{
    const PropertyTable* t = Table();
    if (t == nullptr)
        return nullptr;
    for (const ItemProperty& p : t->rows)
        if (p.name == name)
            return &p;
    return nullptr;
}

ItemProperty* CLabelItem::FindProperty(std::string_view name)
{
    return const_cast<ItemProperty*>(static_cast<const CLabelItem*>(this)->FindProperty(name));
}

// Every numeric type comes back as a double. A string row writes *text and returns 0. A missing
// name also returns 0 and leaves *text untouched, so a 0 alone does not say whether the row
// exists.
double CLabelItem::GetProperty(std::string_view name, std::string* text) const
{
    const ItemProperty* p = FindProperty(name);
    if (p == nullptr)
        return 0;
    switch (p->type) {
    case PROP_BYTE:
        return p->byteValue;
    case PROP_INT:
        return p->intValue;
    case PROP_FLOAT:
        return p->floatValue;
    case PROP_STRING:
        if (text != nullptr)
            *text = p->stringValue;
        return 0;
    default:
        return 0;
    }
}

// Empty both for a missing name and for a non-string row.
std::string CLabelItem::GetPropertyString(std::string_view name) const
{
    std::string text;
    GetProperty(name, &text);
    return text;
}

// Overlong text is refused, not cut: the old value stays and 0 is returned. For example,
// BarcodeData allows 30 characters, so 31 fail. Numeric rows have maxLength 0, so only an empty
// string is accepted there.
int CLabelItem::SetPropertyString(std::string_view name, std::string_view text)
{
    ItemProperty* p = FindProperty(name);
    // The slot keeps its terminating zero, whatever the row allows.
    const std::size_t limit = std::min<std::int32_t>(p == nullptr ? 0 : p->maxLength, kStringSlot - 1);
    if (p == nullptr || text.size() > limit)
        return 0;
    p->stringValue.assign(text);
    return 1;
}

// Unlike the byte setter, this stores the value without comparing it to minimum and maximum. The
// tests rely on this to set Shape 3 on a box whose row allows 0..2.
int CLabelItem::SetPropertyInt(std::string_view name, std::int32_t value)
{
    ItemProperty* p = FindProperty(name);
    if (p == nullptr)
        return 0;
    p->intValue = value;
    return 1;
}

// Checks the value against the row's range. For example, Thickness 0 is refused (minimum 1), and
// so is MagnifyX 6 (maximum 5). The row's type is not checked.
int CLabelItem::SetPropertyByte(std::string_view name, std::uint8_t value)
{
    ItemProperty* p = FindProperty(name);
    if (p == nullptr || value < p->minimum || value > p->maximum)
        return 0;
    p->byteValue = value;
    return 1;
}

// Maps a data-field number to its group: 20, 11, 10 or 9, and 3 for any number not listed. For
// example, field 36 gives 9, field 24 gives 10, field 17 gives 11 and field 0 gives 20.
int CLabelItem::FieldGroupOf(int field)
{
    switch (field) {
    case 0: case 1: case 4: case 21: case 22: case 23: case 29: case 30: case 35:
        return 20;
    case 17: case 18: case 19: case 20: case 64: case 66:
        return 11;
    case 24: case 25: case 26: case 28: case 68: case 70: case 72:
        return 10;
    case 36: case 37: case 74:
        return 9;
    default:
        return 3;
    }
}

// Items other than data-field text answer with their own kind. A negative field means "use this
// item's own FieldNumber".
int CLabelItem::GetFieldGroup(int field) const
{
    if (m_kind != ITEM_FIELD_TEXT)
        return m_kind;
    if (field < 0)
        field = GetPropertyInt("FieldNumber");
    return FieldGroupOf(field);
}
