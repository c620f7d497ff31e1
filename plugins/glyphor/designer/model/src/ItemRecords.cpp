// The records in which items travel in the label-format command stream. The
// stream is modal: a record sets what differs from the defaults, places its
// item and puts the defaults back, so that the next record starts clean.
#include "glyphor/model/LabelItem.h"

#include <cstring>

namespace {

constexpr std::uint8_t ESC = 27;

struct Writer {
    std::vector<std::uint8_t>& out;
    std::size_t start = out.size();

    void Byte(std::uint8_t b) { out.push_back(b); }
    void Word(std::int32_t v)
    {
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    // A row's letter and a value in the row's width.
    void Entry(const ItemProperty& p, std::int32_t value)
    {
        Byte(static_cast<std::uint8_t>(p.letter));
        if (p.type == PROP_INT)
            Word(value);
        else
            Byte(static_cast<std::uint8_t>(value));
    }
    // The text up to its first zero byte, then the zero.
    void Text(const std::string& s)
    {
        const std::size_t n = std::strlen(s.c_str());
        out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
        Byte(0);
    }
    void Content(const ItemProperty& field, const ItemProperty& text)
    {
        if (field.byteValue != 0) {
            Byte('F');
            Byte(field.byteValue);
        } else {
            Byte('[');
            Text(text.stringValue);
        }
    }
    int Length() const { return static_cast<int>(out.size() - start); }
};

bool Differs(const ItemProperty& p)
{
    return p.Value() != p.defaultValue;
}

bool IsStyleRow(int r)
{
    return r >= 10 && r <= 17;
}

// Rows [from, to] that differ: as letter and value (or default), with ","
// between entries; returns how many were written.
int WriteEntries(Writer& w, const std::vector<ItemProperty>& rows, int from, int to, bool defaults, bool& first)
{
    int n = 0;
    for (int r = from; r <= to; ++r) {
        const ItemProperty& p = rows[r];
        if (!Differs(p))
            continue;
        if (!first)
            w.Byte(',');
        first = false;
        w.Entry(p, defaults ? p.defaultValue : p.Value());
        ++n;
    }
    return n;
}

// Resets after the item: "," letter default for each row that differs.
void WriteResets(Writer& w, const std::vector<ItemProperty>& rows, int from, int to)
{
    for (int r = from; r <= to; ++r) {
        if (!Differs(rows[r]))
            continue;
        w.Byte(',');
        w.Entry(rows[r], rows[r].defaultValue);
    }
}

// The settings of a barcode's human-readable text (rows 19 to 30) that differ, through the
// text command: as they are, or back at their defaults.
void WriteHriSettings(Writer& w, const std::vector<ItemProperty>& rows, bool defaults)
{
    bool first = true;
    for (int r = 19; r <= 30; ++r) {
        if (!Differs(rows[r]))
            continue;
        if (first) {
            w.Byte(ESC);
            w.Byte('S');
        } else {
            w.Byte(',');
        }
        first = false;
        w.Entry(rows[r], defaults ? rows[r].defaultValue : rows[r].Value());
    }
}

// A record of every row from 2 to `last` at its default, but those `skip` leaves out and
// those `own` writes itself.
int WriteDefaults(std::vector<std::uint8_t>& out, char letter, const std::vector<ItemProperty>& rows, int last,
                  bool (*skip)(int), bool (*own)(Writer&, const std::vector<ItemProperty>&, int))
{
    Writer w{out};
    w.Byte(ESC);
    w.Byte(static_cast<std::uint8_t>(letter));
    for (int r = 2; r <= last; ++r) {
        if (skip(r))
            continue;
        if (r != 2)
            w.Byte(',');
        if (!own(w, rows, r))
            w.Entry(rows[r], rows[r].defaultValue);
    }
    return w.Length();
}

}  // namespace

int CLabelItem::Serialize(std::vector<std::uint8_t>& out) const
{
    switch (m_kind) {
    case ITEM_BARCODE:
        return WriteBarcodeRecord(out);
    case ITEM_FIXED_TEXT:
    case ITEM_FIELD_TEXT:
        return WriteTextRecord(out);
    case ITEM_LINE:
    case ITEM_BOX:
        return WriteLineRecord(out);
    case ITEM_GRAPHIC:
        return WriteGraphicRecord(out);
    default:
        return 0;
    }
}

int CLabelItem::WriteTextRecord(std::vector<std::uint8_t>& out) const
{
    const std::vector<ItemProperty>& rows = m_textTable.rows;
    Writer w{out};
    w.Byte(ESC);
    w.Byte('S');
    bool first = true, style = false;
    for (int r = 2; r <= 30; ++r) {
        const ItemProperty& p = rows[r];
        if (r == 9 || !Differs(p))
            continue;
        if (!first)
            w.Byte(',');
        first = false;
        if (IsStyleRow(r)) {
            w.Byte(static_cast<std::uint8_t>(p.letter));
            style = true;
        } else {
            w.Entry(p, p.Value());
        }
    }
    if (!first)
        w.Byte(',');
    w.Content(rows[0], rows[1]);
    for (int r = 2; r <= 30; ++r) {
        if (IsStyleRow(r))
            continue;
        if (r == 9) {
            if (style) {
                w.Byte(',');
                w.Byte('@');
            }
            continue;
        }
        WriteResets(w, rows, r, r);
    }
    return w.Length();
}

int CLabelItem::WriteBarcodeRecord(std::vector<std::uint8_t>& out) const
{
    const std::vector<ItemProperty>& rows = m_barcodeTable.rows;
    Writer w{out};
    WriteHriSettings(w, rows, false);
    w.Byte(ESC);
    w.Byte('B');
    bool first = true;
    WriteEntries(w, rows, 2, 6, false, first);
    if (!first)
        w.Byte(',');
    // The three heights always travel together.
    w.Byte('H');
    w.Word(rows[7].intValue);
    w.Word(rows[8].intValue);
    w.Word(rows[9].intValue);
    first = false;
    WriteEntries(w, rows, 10, 18, false, first);
    w.Byte(',');
    w.Content(rows[0], rows[1]);

    WriteHriSettings(w, rows, true);
    first = true;
    bool any = false;
    for (int r = 2; r <= 18; ++r)
        any = any || ((r < 7 || r > 9) && Differs(rows[r]));
    if (any) {
        w.Byte(ESC);
        w.Byte('B');
        WriteEntries(w, rows, 2, 6, true, first);
        WriteEntries(w, rows, 10, 18, true, first);
    }
    return w.Length();
}

int CLabelItem::WriteGraphicRecord(std::vector<std::uint8_t>& out) const
{
    const std::vector<ItemProperty>& rows = m_graphicTable.rows;
    Writer w{out};
    w.Byte(ESC);
    w.Byte('G');
    bool first = true;
    if (WriteEntries(w, rows, 2, 7, false, first) > 0)
        w.Byte(',');
    w.Byte('{');
    w.Byte(rows[1].byteValue);
    WriteResets(w, rows, 2, 7);
    return w.Length();
}

int CLabelItem::WriteLineRecord(std::vector<std::uint8_t>& out) const
{
    const std::vector<ItemProperty>& rows = m_lineTable.rows;
    const std::int32_t shape = rows[3].intValue;
    // A shape the stream has no command for would leave a bare ESC 'L' that
    // swallows the next record's introducer: such an item is not written.
    if (shape < 0 || shape > 3)
        return 0;
    Writer w{out};
    w.Byte(ESC);
    w.Byte('L');
    bool first = true;
    if (WriteEntries(w, rows, 0, 2, false, first) > 0)
        w.Byte(',');
    const std::int32_t xe = rows[0].intValue + rows[5].intValue - 1;
    const std::int32_t ye = rows[1].intValue + rows[6].intValue - 1;
    const std::uint8_t thickness = rows[7].byteValue, black = rows[4].byteValue;
    switch (shape) {
    case 0:
        w.Byte('H'), w.Byte(thickness), w.Byte(black), w.Word(xe);
        break;
    case 1:
        w.Byte('V'), w.Byte(thickness), w.Byte(black), w.Word(ye);
        break;
    case 2:
        w.Byte('B'), w.Byte(thickness), w.Byte(black), w.Word(xe), w.Word(ye);
        break;
    default:
        w.Byte('F'), w.Byte(black), w.Word(xe), w.Word(ye);
        break;
    }
    WriteResets(w, rows, 0, 2);
    return w.Length();
}

int WriteTextDefaults(std::vector<std::uint8_t>& out)
{
    const CLabelItem item(ITEM_FIXED_TEXT);
    // The styles go back together, with '@' in the place of row 9.
    return WriteDefaults(
        out, 'S', item.m_textTable.rows, 30, IsStyleRow, [](Writer& w, const std::vector<ItemProperty>&, int r) {
            if (r == 9)
                w.Byte('@');
            return r == 9;
        });
}

int WriteBarcodeDefaults(std::vector<std::uint8_t>& out)
{
    const CLabelItem item(ITEM_BARCODE);
    // The three heights always travel together, in the place of row 7.
    return WriteDefaults(
        out, 'B', item.m_barcodeTable.rows, 17, [](int r) { return r == 8 || r == 9; },
        [](Writer& w, const std::vector<ItemProperty>& rows, int r) {
            if (r != 7)
                return false;
            w.Byte('H');
            w.Word(rows[7].defaultValue);
            w.Word(rows[8].defaultValue);
            w.Word(rows[9].defaultValue);
            return true;
        });
}
