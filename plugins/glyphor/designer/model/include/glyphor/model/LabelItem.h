// CLabelItem: one item of a label format (barcode, text, line, box or
// picture) and its named, typed properties. Everything the designer knows
// about an item's look lives in these rows; the rest of the designer reads
// and writes them only by name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum LabelItemKind : int {
    ITEM_BARCODE = 1,
    ITEM_FIXED_TEXT = 2,
    ITEM_FIELD_TEXT = 3,
    ITEM_LINE = 4,
    ITEM_BOX = 5,
    ITEM_GRAPHIC = 6,
};

enum PropertyType : int {
    PROP_BYTE = 1,
    PROP_INT = 2,
    PROP_FLOAT = 3,  // no row uses it
    PROP_STRING = 4,
};

struct ItemProperty {
    std::string name;     // the lookup key, exact and case-sensitive
    const char* caption = "";  // display text; nothing in the designer shows it
    int type = PROP_BYTE;
    std::int32_t intValue = 0;
    std::span<const std::string> choices;  // only the text table's first row has any (shared, never changed)
    std::uint8_t byteValue = 0;
    std::string stringValue;
    double floatValue = 0;
    std::int32_t defaultValue = 0;  // what the record writers leave out
    char letter = 0;                // 0: the row has no command letter
    std::int32_t minimum = 0, maximum = 0;
    std::int32_t maxLength = 0;

    // The value as the record writers compare it with the default.
    std::int32_t Value() const { return type == PROP_INT ? intValue : byteValue; }
};

struct PropertyTable {
    int rowCount = 0;
    std::uint8_t introducer = 27;  // ESC
    char letter = 0;
    std::vector<ItemProperty> rows;
};

class CLabelItem {
public:
    // The longest text a string row can hold: the slot is 1,024 bytes with
    // its terminating zero.
    static constexpr int kStringSlot = 1024;
    // The most bytes of a text that the engine's text buffer (1,000 bytes with its zero)
    // draws and a label file gives back; where a text is typed, longer ones are refused.
    static constexpr int kTextBytes = 999;
    static constexpr int kFieldChoiceSlots = 58;

    explicit CLabelItem(int kind = 0);
    virtual ~CLabelItem();

    int m_drawnHeight = 0, m_drawnWidth = 0;  // what the engine reported for barcodes and pictures
    int m_groupId = 0;                         // 0, or 1001 and up
    int m_itemId = 0;                          // 1 to 1000
    int m_kind = 0;
    int m_subKind = 0;                         // data-field group of a data-field text

    PropertyTable m_textTable;      // S: kinds 2 and 3
    PropertyTable m_barcodeTable;   // B: kind 1
    PropertyTable m_graphicTable;   // G: kind 6
    PropertyTable m_lineTable;      // L: kinds 4 and 5

    // The table of the item's kind; nullptr for a kind that has none.
    const PropertyTable* Table() const;
    PropertyTable* Table();
    const ItemProperty* FindProperty(std::string_view name) const;
    ItemProperty* FindProperty(std::string_view name);

    // Byte and int rows give their value, string rows 0 (the text goes to
    // `text` when given); a name the table lacks gives 0.
    double GetProperty(std::string_view name, std::string* text = nullptr) const;
    std::string GetPropertyString(std::string_view name) const;
    int GetPropertyInt(std::string_view name) const { return static_cast<int>(GetProperty(name)); }

    // Each returns 1 when stored, 0 when refused (no such row, out of range,
    // too long); a refused value leaves the row as it was.
    int SetPropertyString(std::string_view name, std::string_view text);
    int SetPropertyInt(std::string_view name, std::int32_t value);
    int SetPropertyByte(std::string_view name, std::uint8_t value);

    // The choice slot of the item's data field, -1 when it has none.
    int FindFieldChoice() const;
    // The group of a data field (a negative field: the item's own); for any
    // kind but a data-field text, the kind itself.
    int GetFieldGroup(int field) const;

    // The item's record of the label-format command stream, appended to
    // `out`; returns its length (0 for a kind without records).
    int Serialize(std::vector<std::uint8_t>& out) const;
    int WriteTextRecord(std::vector<std::uint8_t>& out) const;
    int WriteBarcodeRecord(std::vector<std::uint8_t>& out) const;
    int WriteGraphicRecord(std::vector<std::uint8_t>& out) const;
    int WriteLineRecord(std::vector<std::uint8_t>& out) const;
    // The longest record: a text of 1,023 characters with every setting changed.
    static constexpr int kMaxRecordLength = 1173;

    static int FieldGroupOf(int field);
    // The preview text of a scale data field; the field comes from the
    // number after the first ":" of `choice` when that is not empty.
    static std::string FieldSampleText(std::string_view choice, int field, int priceLength, int priceDecimals,
                                       int weightDecimals, std::string_view dateFormat);
    // Choice slot i (1..57) of the data-field list: "name:field".
    static const char* FieldChoiceText(int slot);
};

// The two records of default settings that open every label's stream.
int WriteTextDefaults(std::vector<std::uint8_t>& out);
int WriteBarcodeDefaults(std::vector<std::uint8_t>& out);
