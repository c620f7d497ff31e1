// The label-format interpreter: one step at a time over the command ring,
// each command checking that its parameters have all arrived before it reads
// them, so that an incomplete step can be read again (or, when no more bytes
// can come, ends the run).
#include "glyphor/model/FormatInterpreter.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t ESC = 27, GS = 29;

void Push(FormatRing& ring, std::uint8_t b)
{
    ring.buffer[ring.write] = b;
    ring.write = static_cast<std::uint16_t>((ring.write + 1) % ring.size);
}

bool Full(const FormatRing& ring)
{
    return ring.Count() + 1 >= ring.size;
}

// What building an item may change in the engine: drawing it sets the
// engine from the item's properties, and the records after it rely on the
// attributes the stream set.
struct EngineAttributes {
    TextAttributes text;
    BarcodeAttributes barcode;
    std::int16_t x, y;
    std::uint8_t rotation, composition;
    SingleByteFontRecord font;
    DoubleByteFontRecord doubleByteFont;
    char textBuffer[CLabelPrintEngine::kTextBufferSize];
    char barcodeData[CLabelPrintEngine::kBarcodeDataSize];

    explicit EngineAttributes(const CLabelPrintEngine& e)
        : text(e), barcode(e), x(e.m_x), y(e.m_y), rotation(e.m_rotation), composition(e.m_compositionMode),
          font(e.m_currentFont), doubleByteFont(e.m_currentDoubleByteFont)
    {
        std::memcpy(textBuffer, e.m_textBuffer, sizeof textBuffer);
        std::memcpy(barcodeData, e.m_barcodeData, sizeof barcodeData);
    }
    void Restore(CLabelPrintEngine& e) const
    {
        static_cast<TextAttributes&>(e) = text;
        static_cast<BarcodeAttributes&>(e) = barcode;
        e.m_x = x;
        e.m_y = y;
        e.m_rotation = rotation;
        e.m_compositionMode = composition;
        e.m_currentFont = font;
        e.m_currentDoubleByteFont = doubleByteFont;
        std::memcpy(e.m_textBuffer, textBuffer, sizeof textBuffer);
        std::memcpy(e.m_barcodeData, barcodeData, sizeof barcodeData);
    }
};

// A text of the stream as a string row takes it: cut to the row's length.
std::string_view CutTo(const char* text, const CLabelItem& item, std::string_view name)
{
    std::string_view s(text);
    const ItemProperty* p = item.FindProperty(name);
    const std::size_t limit = p == nullptr ? 0 : std::min<std::size_t>(p->maxLength, CLabelItem::kStringSlot - 1);
    return s.substr(0, std::min(s.size(), limit));
}

}  // namespace

int CFormatInterpreter::LoadFormatStream(LabelFormatTarget& target, const std::uint8_t* data, std::size_t length)
{
    CLabelPrintEngine& e = m_engine;
    e.Reset();
    for (auto& b : e.m_formatBuffers)
        b.assign(CLabelPrintEngine::kFormatBufferSize, 0);
    m_target = &target;
    const auto size = static_cast<std::uint16_t>(CLabelPrintEngine::kFormatBufferSize);
    m_stream = FormatStream{};
    m_stream.kind = 4;
    m_stream.command = FormatRing{e.m_formatBuffers[0].data(), size, 0, 0};
    m_stream.reply = FormatRing{e.m_formatBuffers[1].data(), size, 0, 0};
    m_lastFamily = 0;
    m_stepResult = STEP_INCOMPLETE;
    m_stepBytes = 0;

    // The ring holds one byte less than its size; a longer stream is fed in
    // as the steps make room.
    std::size_t fed = 0;
    auto feed = [&] {
        const std::size_t before = fed;
        while (data != nullptr && fed < length && !Full(m_stream.command))
            Push(m_stream.command, data[fed++]);
        return fed != before;
    };
    feed();
    while (HasData()) {
        RunCommand();
        // Every bytes of the stream are given at the start: a step that is
        // still incomplete when nothing more can arrive ends the run.
        if (!feed() && m_stepResult == STEP_INCOMPLETE)
            break;
    }
    m_target = nullptr;
    return 1;
}

std::uint8_t CFormatInterpreter::ReadByte()
{
    FormatRing& r = m_stream.command;
    const std::uint8_t b = r.buffer[r.read];
    r.read = static_cast<std::uint16_t>((r.read + 1) % r.size);
    ++m_stepBytes;
    return b;
}

std::uint16_t CFormatInterpreter::ReadWord()
{
    const std::uint16_t high = ReadByte();
    return static_cast<std::uint16_t>((high << 8) | ReadByte());
}

bool CFormatInterpreter::ReadText(char* buffer, std::size_t size)
{
    const FormatRing& r = m_stream.command;
    const int count = r.Count();
    int length = -1;
    for (int i = 0; i < count; ++i)
        if (r.buffer[(r.read + i) % r.size] == 0) {
            length = i;
            break;
        }
    if (length < 0)
        return false;
    std::size_t kept = 0;
    for (int i = 0; i < length; ++i) {
        const std::uint8_t b = ReadByte();
        if (kept + 1 < size)
            buffer[kept++] = static_cast<char>(b);
    }
    ReadByte();  // the zero
    buffer[kept] = 0;
    return true;
}

void CFormatInterpreter::PutReply(std::string_view text)
{
    for (char c : text) {
        if (Full(m_stream.reply))
            return;
        Push(m_stream.reply, static_cast<std::uint8_t>(c));
    }
}

std::string CFormatInterpreter::TakeReply()
{
    std::string s;
    FormatRing& r = m_stream.reply;
    while (r.Count() > 0) {
        s.push_back(static_cast<char>(r.buffer[r.read]));
        r.read = static_cast<std::uint16_t>((r.read + 1) % r.size);
    }
    return s;
}

void CFormatInterpreter::Reject()
{
    m_stepResult = STEP_REJECTED;
    m_lastFamily = FAMILY_GS;
}

void CFormatInterpreter::RunCommand()
{
    CLabelPrintEngine& e = m_engine;
    if (e.m_lineMode && e.m_interpreterState == 0) {
        e.m_interpreterState = 1;
        e.m_labelLength = static_cast<std::int16_t>(960 - e.m_lineSpacing);
        e.m_printLength = static_cast<std::int16_t>(e.m_labelLength - e.m_marginTop - e.m_marginBottom);
    }
    if (!HasData())
        return;
    m_stepResult = STEP_INCOMPLETE;
    m_stepBytes = 0;
    const std::uint8_t b = ReadByte();
    auto appendLineText = [&](std::uint8_t c) {
        if (e.m_lineTextLength + 1u < CLabelPrintEngine::kTextBufferSize) {
            e.m_textBuffer[e.m_lineTextLength++] = static_cast<char>(c);
            e.m_textBuffer[e.m_lineTextLength] = 0;
        }
    };
    switch (b) {
    case 8:
    case 10:
    case 12:
        Done();
        break;
    case 9:
        if (e.m_lineMode) {
            e.m_interpreterState = 2;
            appendLineText(b);
            Done();
        }
        break;
    case ESC:
        if (HasData() && !e.m_lineMode) {
            m_lastFamily = FAMILY_ESC;
            RunEscCommand();
        }
        break;
    case GS:
        if (HasData()) {
            m_lastFamily = FAMILY_GS;
            RunGsCommand();
        }
        break;
    case ',':
        if (e.m_lineMode) {
            appendLineText(b);
            Done();
        } else if (HasData()) {
            switch (m_lastFamily) {
            case FAMILY_ESC: RunEscCommand(); break;
            case FAMILY_GS: RunGsCommand(); break;
            case FAMILY_TEXT: RunTextSubcommand(); break;
            case FAMILY_BARCODE: RunBarcodeSubcommand(); break;
            case FAMILY_LINE: RunLineSubcommand(); break;
            case FAMILY_GRAPHIC: RunGraphicSubcommand(); break;
            default: Reject(); break;
            }
        }
        break;
    default:
        if (e.m_lineMode && b >= 32) {
            e.m_interpreterState = 2;
            appendLineText(b);
            const FormatRing& r = m_stream.command;
            while (HasData()) {
                const std::uint8_t c = r.buffer[r.read];
                if (c != 9 && c < 32)
                    break;
                appendLineText(ReadByte());
            }
            Done();
        } else {
            Reject();
        }
        break;
    }
    if (m_stepResult == STEP_INCOMPLETE) {
        FormatRing& r = m_stream.command;
        r.read = static_cast<std::uint16_t>((r.read + r.size - m_stepBytes % r.size) % r.size);
        m_stepBytes = 0;
    }
}

void CFormatInterpreter::RunEscCommand()
{
    CLabelPrintEngine& e = m_engine;
    const std::uint8_t letter = ReadByte();
    switch (letter) {
    case '!':
        if (HasData())
            Done();
        return;
    case 'B':
    case 'G':
    case 'L':
    case 'S':
        if (!HasData())
            return;
        m_lastFamily = letter == 'B' ? FAMILY_BARCODE
                     : letter == 'G' ? FAMILY_GRAPHIC
                     : letter == 'L' ? FAMILY_LINE
                                     : FAMILY_TEXT;
        if (letter == 'B')
            RunBarcodeSubcommand();
        else if (letter == 'G')
            RunGraphicSubcommand();
        else if (letter == 'L')
            RunLineSubcommand();
        else
            RunTextSubcommand();
        return;
    case 'C':
    case 'T':
    case 'f':
    case 'o':
        Done();
        return;
    case 'E':
        PutReply("Test Render");
        Done();
        return;
    case 'e':
        PutReply("Test Load");
        Done();
        return;
    case 'J':
    case 'K':
    case 'X':
    case 'Y': {
        if (!HasBytes(2))
            return;
        const auto n = static_cast<std::int16_t>(ReadWord());
        if (letter == 'J')
            e.m_x = static_cast<std::int16_t>(e.m_x + n);
        else if (letter == 'K')
            e.m_y = static_cast<std::int16_t>(e.m_y + n);
        else if (letter == 'X')
            e.m_x = n;
        else
            e.m_y = n;
        Done();
        return;
    }
    case 'M':
    case 'N':
    case 'Q':
    case 'R': {
        if (!HasData())
            return;
        const std::uint8_t v = ReadByte();
        if (letter == 'M')
            e.m_magnifyX = v;
        else if (letter == 'N')
            e.m_magnifyY = v;
        else if (letter == 'Q')
            e.m_compositionMode = v;
        else
            e.SetRotation(v);
        Done();
        return;
    }
    default:
        Reject();
        return;
    }
}

void CFormatInterpreter::RunGsCommand()
{
    CLabelPrintEngine& e = m_engine;
    const std::uint8_t letter = ReadByte();
    switch (letter) {
    case 'A':
    case 'G':
    case 'V':
    case 'Z':
    case 'E':
        Done();
        return;
    case 'C':
        e.ClearCanvas();
        Done();
        return;
    case 'B':
    case 'L':
    case 'R':
    case 'T':
    case 'H':
    case 'W': {
        if (!HasBytes(2))
            return;
        const auto n = static_cast<std::int16_t>(ReadWord());
        if (letter == 'H') {
            if (!e.m_lineMode)
                e.SetLabelSize(e.m_labelWidth, n);
        } else if (letter == 'W') {
            if (e.m_lineMode)
                e.SetLineWidth(n);
            else
                e.SetLabelSize(n, e.m_labelLength);
        } else {
            // The label has no margin properties: the setter refuses them.
            const char* name = letter == 'B' ? "BottomMargin"
                             : letter == 'L' ? "LeftMargin"
                             : letter == 'R' ? "RightMargin"
                                             : "TopMargin";
            m_target->SetLabelPropertyInt(name, n);
        }
        Done();
        return;
    }
    case 'I':
    case 'J':
    case 'M':
    case 'P':
    case 'Q':
    case 'O':
    case 'S': {
        if (!HasData())
            return;
        const std::uint8_t v = ReadByte();
        if (letter == 'O') {
            e.ResetPage(v == 1 ? 1 : 0);
        } else if (letter == 'S') {
            e.ClearCanvas();
            ApplyModelLabelSize();
        }
        Done();
        return;
    }
    default:
        Reject();
        return;
    }
}

void CFormatInterpreter::RunTextSubcommand()
{
    CLabelPrintEngine& e = m_engine;
    const std::uint8_t letter = ReadByte();
    switch (letter) {
    case '!': e.m_textStyle |= STYLE_OUTLINE; Done(); return;
    case '*': e.m_textStyle |= STYLE_BOLD; Done(); return;
    case '+': e.m_textStyle |= STYLE_SHADED; Done(); return;
    case '-': e.m_textStyle |= STYLE_STRIKE; Done(); return;
    case '/': e.m_textStyle |= STYLE_ITALIC; Done(); return;
    case '=': e.m_textStyle |= STYLE_DOUBLE_LINE; Done(); return;
    case '_': e.m_textStyle |= STYLE_UNDERLINE; Done(); return;
    case '~': e.m_textStyle |= STYLE_REVERSE; Done(); return;
    case '@': e.m_textStyle = 0; Done(); return;
    case 'W':
    case 'H':
    case 'X':
    case 'Y': {
        if (!HasBytes(2))
            return;
        const auto n = static_cast<std::int16_t>(ReadWord());
        if (letter == 'W')
            e.m_boxWidth = n;
        else if (letter == 'H')
            e.m_boxHeight = n;
        else if (letter == 'X')
            e.m_x = n;
        else
            e.m_y = n;
        Done();
        return;
    }
    case '[':
        if (!ReadText(e.m_textBuffer, CLabelPrintEngine::kTextBufferSize))
            return;
        if (e.m_textBuffer[0] != 0)
            BuildTextItem(e.m_textBuffer, 0);
        Done();
        return;
    case '{':
        if (!HasData())
            return;
        ReadByte();
        if (!ReadText(e.m_textBuffer, CLabelPrintEngine::kTextBufferSize))
            return;
        Done();
        return;
    default:
        break;
    }
    std::uint8_t* attribute = nullptr;
    switch (letter) {
    case 'E': attribute = &e.m_reverseLayout; break;
    case 'G': attribute = &e.m_doubleByteText; break;
    case 'I': attribute = &e.m_shrinkToFit; break;
    case 'J': attribute = &e.m_justify; break;
    case 'L': attribute = &e.m_centreVertically; break;
    case 'O': attribute = &e.m_charTurn; break;
    case 'P': attribute = &e.m_charSpacing; break;
    case 'S': attribute = &e.m_wordWrap; break;
    case 'U': attribute = &e.m_lineSpacing; break;
    case 'V': attribute = &e.m_fixedPitch; break;
    case 'M': attribute = &e.m_magnifyX; break;
    case 'N': attribute = &e.m_magnifyY; break;
    case 'Q': attribute = &e.m_compositionMode; break;
    case 'A': case 'B': case 'R': case 'F': break;
    default:
        Reject();
        return;
    }
    if (!HasData())
        return;
    const std::uint8_t v = ReadByte();
    if (attribute != nullptr)
        *attribute = v;
    else if (letter == 'A')
        e.SelectFont(v);
    else if (letter == 'B')
        e.SelectDoubleByteFont(v);
    else if (letter == 'R')
        e.SetRotation(v);
    else if (v != 0 || e.m_textBuffer[0] != 0)
        BuildTextItem(e.m_textBuffer, v);  // 'F': a data field, or the text read before
    Done();
}

void CFormatInterpreter::RunBarcodeSubcommand()
{
    CLabelPrintEngine& e = m_engine;
    const std::uint8_t letter = ReadByte();
    switch (letter) {
    case 'H':
        if (!HasBytes(6))
            return;
        e.SetBarcodeHeight(static_cast<std::int16_t>(ReadWord()));
        e.SetGuardBarHeight(static_cast<std::int16_t>(ReadWord()));
        e.SetHriTextHeight(static_cast<std::int16_t>(ReadWord()));
        Done();
        return;
    case 'I': {
        if (!HasBytes(4))
            return;
        const std::uint8_t a = ReadByte(), b = ReadByte(), c = ReadByte(), d = ReadByte();
        e.SetBarModules(a, b, c, d);
        Done();
        return;
    }
    case 'X':
    case 'Y': {
        if (!HasBytes(2))
            return;
        const auto n = static_cast<std::int16_t>(ReadWord());
        (letter == 'X' ? e.m_x : e.m_y) = n;
        Done();
        return;
    }
    case '[':
        if (!ReadText(e.m_barcodeData, CLabelPrintEngine::kBarcodeDataSize))
            return;
        if (e.m_barcodeData[0] != 0)
            BuildBarcodeItem(e.m_barcodeData, 0);
        Done();
        return;
    case '{':
        if (!HasData())
            return;
        ReadByte();
        if (!ReadText(e.m_barcodeData, CLabelPrintEngine::kBarcodeDataSize))
            return;
        Done();
        return;
    default:
        break;
    }
    std::uint8_t* attribute = nullptr;
    switch (letter) {
    case 'B': attribute = &e.m_hriDigitFont; break;
    case 'C': attribute = &e.m_showCheckDigit; break;
    case 'E': attribute = &e.m_bearerBar; break;
    case 'K': attribute = &e.m_addCheckDigit; break;
    case 'O': attribute = &e.m_showStartStop; break;
    case 'P': attribute = &e.m_textAbove; break;
    case 'S': attribute = &e.m_hriOn; break;
    case 'U': attribute = &e.m_quietZone; break;
    case 'Q': attribute = &e.m_compositionMode; break;
    case 'G': case 'T': case 'W': case 'R': case 'F': break;
    default:
        Reject();
        return;
    }
    if (!HasData())
        return;
    const std::uint8_t v = ReadByte();
    if (attribute != nullptr)
        *attribute = v;
    else if (letter == 'G')
        e.SetCheckDigit(v);
    else if (letter == 'T')
        e.SetBarcodeType(v);
    else if (letter == 'W')
        e.SetBarWidth(v);
    else if (letter == 'R')
        e.SetRotation(v);
    else if (v != 0)
        BuildBarcodeItem(e.m_barcodeData, v);
    Done();
}

void CFormatInterpreter::RunLineSubcommand()
{
    CLabelPrintEngine& e = m_engine;
    const std::uint8_t letter = ReadByte();
    switch (letter) {
    case 'H':
    case 'V': {
        if (!HasBytes(4))
            return;
        const std::uint8_t thickness = ReadByte(), black = ReadByte();
        const auto end = static_cast<std::int16_t>(ReadWord());
        if (letter == 'H')
            BuildHLineItem(e.m_x, end, e.m_y, thickness, black);
        else
            BuildVLineItem(e.m_y, end, e.m_x, thickness, black);
        Done();
        return;
    }
    case 'B': {
        if (!HasBytes(6))
            return;
        const std::uint8_t thickness = ReadByte(), black = ReadByte();
        const auto xe = static_cast<std::int16_t>(ReadWord());
        const auto ye = static_cast<std::int16_t>(ReadWord());
        BuildBoxItem(e.m_x, e.m_y, xe, ye, thickness, black);
        Done();
        return;
    }
    case 'F': {
        if (!HasBytes(5))
            return;
        const std::uint8_t black = ReadByte();
        const auto xe = static_cast<std::int16_t>(ReadWord());
        const auto ye = static_cast<std::int16_t>(ReadWord());
        BuildFilledBoxItem(e.m_x, e.m_y, xe, ye, black);
        Done();
        return;
    }
    case 'Q':
    case 'R':
        if (!HasData())
            return;
        if (letter == 'Q')
            e.m_compositionMode = ReadByte();
        else
            e.SetRotation(ReadByte());
        Done();
        return;
    case 'X':
    case 'Y':
        if (!HasBytes(2))
            return;
        (letter == 'X' ? e.m_x : e.m_y) = static_cast<std::int16_t>(ReadWord());
        Done();
        return;
    default:
        Reject();
        return;
    }
}

void CFormatInterpreter::RunGraphicSubcommand()
{
    CLabelPrintEngine& e = m_engine;
    const std::uint8_t letter = ReadByte();
    switch (letter) {
    case 'M':
    case 'N':
    case 'Q':
    case 'R':
    case '{': {
        if (!HasData())
            return;
        const std::uint8_t v = ReadByte();
        if (letter == 'M')
            e.m_magnifyX = v;
        else if (letter == 'N')
            e.m_magnifyY = v;
        else if (letter == 'Q')
            e.m_compositionMode = v;
        else if (letter == 'R')
            e.SetRotation(v);
        else
            BuildGraphicItem(v);
        Done();
        return;
    }
    case 'X':
    case 'Y':
        if (!HasBytes(2))
            return;
        (letter == 'X' ? e.m_x : e.m_y) = static_cast<std::int16_t>(ReadWord());
        Done();
        return;
    default:
        Reject();
        return;
    }
}

void CFormatInterpreter::ApplyModelLabelSize()
{
    if (m_target == nullptr)
        return;
    // The label's size is kept in mm; the engine works in dots.
    const double w = m_target->GetLabelProperty("Width") * 8;
    const double h = m_target->GetLabelProperty("Height") * 8;
    m_engine.SetLabelSize(static_cast<std::int16_t>(std::clamp(w, -32768.0, 32767.0)),
                          static_cast<std::int16_t>(std::clamp(h, -32768.0, 32767.0)));
}

void CFormatInterpreter::Finish(CLabelItem& item)
{
    const EngineAttributes saved(m_engine);
    m_target->DrawItem(item);
    saved.Restore(m_engine);
}

void CFormatInterpreter::BuildTextItem(const char* text, std::uint8_t field)
{
    CLabelPrintEngine& e = m_engine;
    // A text without a data field comes back as the fixed text it was saved as.
    CLabelItem* item = m_target->AddItem(field == 0 ? ITEM_FIXED_TEXT : ITEM_FIELD_TEXT);
    if (item == nullptr)
        return;
    item->SetPropertyByte("FieldNumber", field);
    if (field == 0)
        item->SetPropertyString("Text", CutTo(text, *item, "Text"));
    else
        item->SetPropertyString("Text", CLabelItem::FieldSampleText("", field, e.m_priceLength, e.m_priceDecimals,
                                                                    e.m_weightDecimals, e.m_dateFormat));
    item->m_subKind = CLabelItem::FieldGroupOf(field);
    item->SetPropertyByte("Rotation", e.m_rotation);
    item->SetPropertyByte("Overwrite", e.m_compositionMode);
    item->SetPropertyInt("PosX", e.m_x);
    item->SetPropertyInt("PosY", e.m_y);
    item->SetPropertyInt("Height", e.m_boxHeight);
    item->SetPropertyInt("Width", e.m_boxWidth);
    item->SetPropertyByte("DoubleByteText", e.m_doubleByteText);
    item->SetPropertyByte("MagnifyX", e.m_magnifyX);
    item->SetPropertyByte("MagnifyY", e.m_magnifyY);
    item->SetPropertyByte("WordWrap", e.m_wordWrap);
    const std::uint8_t style = e.m_textStyle;
    const struct {
        const char* name;
        std::uint8_t bit;
    } styles[] = {{"Italic", STYLE_ITALIC},       {"Outline", STYLE_OUTLINE}, {"Underline", STYLE_UNDERLINE},
                  {"StrikeThrough", STYLE_STRIKE}, {"DoubleStrike", STYLE_DOUBLE_LINE},
                  {"Bold", STYLE_BOLD},           {"Shading", STYLE_SHADED},  {"Inverse", STYLE_REVERSE}};
    for (const auto& s : styles)
        item->SetPropertyByte(s.name, (style & s.bit) ? 1 : 0);
    item->SetPropertyByte("PlainStyle", style == 0 ? 1 : 0);
    item->SetPropertyByte("ShrinkToFit", e.m_shrinkToFit);
    item->SetPropertyByte("CharRotation", e.m_charTurn);
    item->SetPropertyByte("CharSpacing", e.m_charSpacing);
    item->SetPropertyByte("Justify", e.m_justify);
    item->SetPropertyByte("LineSpacing", e.m_lineSpacing);
    item->SetPropertyByte("ReverseLayout", e.m_reverseLayout);
    item->SetPropertyByte("FixedPitch", e.m_fixedPitch);
    item->SetPropertyByte("VerticalCenter", e.m_centreVertically);
    item->SetPropertyByte("SingleByteFont", e.m_font);
    item->SetPropertyByte("DoubleByteFont", e.m_doubleByteFont);
    Finish(*item);
}

void CFormatInterpreter::BuildBarcodeItem(const char* data, std::uint8_t field)
{
    CLabelPrintEngine& e = m_engine;
    CLabelItem* item = m_target->AddItem(ITEM_BARCODE);
    if (item == nullptr)
        return;
    const struct {
        const char* name;
        std::uint8_t value;
    } bytes[] = {
        {"Rotation", e.m_rotation},         {"Overwrite", e.m_compositionMode},
        {"DoubleByteText", e.m_doubleByteText}, {"MagnifyX", e.m_magnifyX},
        {"MagnifyY", e.m_magnifyY},         {"ShrinkToFit", e.m_shrinkToFit},
        {"CharRotation", e.m_charTurn},     {"CharSpacing", e.m_charSpacing},
        {"Justify", e.m_justify},           {"LineSpacing", e.m_lineSpacing},
        {"ReverseLayout", e.m_reverseLayout}, {"FixedPitch", e.m_fixedPitch},
        {"VerticalCenter", e.m_centreVertically}, {"SingleByteFont", e.m_font},
        {"DoubleByteFont", e.m_doubleByteFont}, {"Symbology", e.m_barcodeType},
        {"BarWidth", e.m_barWidthIndex},    {"GuardBars", e.m_checkDigitOn},
        {"BearerBar", e.m_bearerBar},       {"AutoCheckDigit", e.m_addCheckDigit},
        {"ShowHri", e.m_hriOn},             {"HriAutoFont", e.m_hriDigitFont},
        {"HriPosition", e.m_textAbove},     {"HriCheckDigit", e.m_showCheckDigit},
        {"HriStartStop", e.m_showStartStop},
    };
    item->SetPropertyInt("PosX", e.m_x);
    item->SetPropertyInt("PosY", e.m_y);
    for (const auto& b : bytes)
        item->SetPropertyByte(b.name, b.value);
    item->SetPropertyInt("BarHeight", e.m_barcodeHeight);
    item->SetPropertyInt("GuardBarHeight", e.m_guardBarHeight);
    item->SetPropertyInt("HriHeight", e.m_hriTextHeight);
    item->SetPropertyString("BarcodeData", field != 0 ? std::string_view("012345678912")
                                                      : CutTo(data, *item, "BarcodeData"));
    item->SetPropertyByte("FieldNumber", field);
    Finish(*item);
}

namespace {

void SetLineRows(CLabelItem& item, int shape, int x, int y, int width, int height, std::uint8_t overwrite)
{
    item.SetPropertyInt("Shape", shape);
    item.SetPropertyInt("PosX", x);
    item.SetPropertyInt("PosY", y);
    item.SetPropertyInt("Width", width);
    item.SetPropertyInt("Height", height);
    item.SetPropertyByte("Overwrite", overwrite);
}

}  // namespace

void CFormatInterpreter::BuildHLineItem(std::int16_t x, std::int16_t xe, std::int16_t y, std::uint8_t thickness,
                                        std::uint8_t black)
{
    CLabelItem* item = m_target->AddItem(ITEM_LINE);
    if (item == nullptr)
        return;
    SetLineRows(*item, 0, x, y, xe - x + 1, 10, m_engine.m_compositionMode);
    item->SetPropertyByte("Thickness", thickness);
    item->SetPropertyByte("Black", black);
    Finish(*item);
}

void CFormatInterpreter::BuildVLineItem(std::int16_t y, std::int16_t ye, std::int16_t x, std::uint8_t thickness,
                                        std::uint8_t black)
{
    CLabelItem* item = m_target->AddItem(ITEM_LINE);
    if (item == nullptr)
        return;
    SetLineRows(*item, 1, x, y, 10, ye - y + 1, m_engine.m_compositionMode);
    item->SetPropertyByte("Thickness", thickness);
    item->SetPropertyByte("Black", black);
    Finish(*item);
}

void CFormatInterpreter::BuildBoxItem(std::int16_t x, std::int16_t y, std::int16_t xe, std::int16_t ye,
                                      std::uint8_t thickness, std::uint8_t black)
{
    CLabelItem* item = m_target->AddItem(ITEM_BOX);
    if (item == nullptr)
        return;
    SetLineRows(*item, 2, x, y, xe - x + 1, ye - y + 1, m_engine.m_compositionMode);
    item->SetPropertyByte("Thickness", thickness);
    item->SetPropertyByte("Black", black);
    Finish(*item);
}

void CFormatInterpreter::BuildFilledBoxItem(std::int16_t x, std::int16_t y, std::int16_t xe, std::int16_t ye,
                                            std::uint8_t black)
{
    CLabelItem* item = m_target->AddItem(ITEM_BOX);
    if (item == nullptr)
        return;
    SetLineRows(*item, 3, x, y, xe - x + 1, ye - y + 1, m_engine.m_compositionMode);
    item->SetPropertyByte("Black", black);
    Finish(*item);
}

void CFormatInterpreter::BuildGraphicItem(std::uint8_t number)
{
    CLabelPrintEngine& e = m_engine;
    CLabelItem* item = m_target->AddItem(ITEM_GRAPHIC);
    if (item == nullptr)
        return;
    item->SetPropertyInt("PosX", e.m_x);
    item->SetPropertyInt("PosY", e.m_y);
    item->SetPropertyByte("Rotation", e.m_rotation);
    item->SetPropertyByte("Overwrite", e.m_compositionMode);
    item->SetPropertyByte("MagnifyX", e.m_magnifyX);
    item->SetPropertyByte("MagnifyY", e.m_magnifyY);
    item->SetPropertyByte("ImageNumber", number);
    Finish(*item);
}
