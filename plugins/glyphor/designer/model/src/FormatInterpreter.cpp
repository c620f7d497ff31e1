// The label-format interpreter: one step at a time over the command ring,
// each command checking that its parameters have all arrived before it reads
// them, so that an incomplete step can be read again (or, when no more bytes
// can come, ends the run).
#include "glyphor/model/FormatInterpreter.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

namespace {

// These leading bytes open the ESC and GS command families in RunCommand.
constexpr std::uint8_t ESC = 27, GS = 29;

void Push(FormatRing& ring, std::uint8_t b)
{
    // Push writes without checking for room; feed and PutReply call Full first, so unread bytes
    // are not overwritten.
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

    // The copy takes the engine's two attribute bases, the listed members and both fixed buffers.
    explicit EngineAttributes(const CLabelPrintEngine& e)
        : text(e), barcode(e), x(e.m_x), y(e.m_y), rotation(e.m_rotation), composition(e.m_compositionMode),
          font(e.m_currentFont), doubleByteFont(e.m_currentDoubleByteFont)
    {
        std::memcpy(textBuffer, e.m_textBuffer, sizeof textBuffer);
        std::memcpy(barcodeData, e.m_barcodeData, sizeof barcodeData);
    }
    void Restore(CLabelPrintEngine& e) const
    {
        // Assigning through base-class references restores only the base parts; any other engine
        // state stays as DrawItem left it.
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
    // A missing property gives a limit of 0 and so an empty text. Otherwise the limit is the row's
    // maxLength, capped at kStringSlot - 1, so maxLength 20 cuts a 30-character text to its first
    // 20.
    const std::size_t limit = p == nullptr ? 0 : std::min<std::size_t>(p->maxLength, CLabelItem::kStringSlot - 1);
    return s.substr(0, std::min(s.size(), limit));
}

}  // namespace

// Turns a whole stream into items on target and always returns 1; m_target is set only while the
// run lasts.
int CFormatInterpreter::LoadFormatStream(LabelFormatTarget& target, const std::uint8_t* data, std::size_t length)
{
    CLabelPrintEngine& e = m_engine;
    // Each run starts from a reset engine and zeroed buffers, so nothing from an earlier stream
    // carries over.
    e.Reset();
    for (auto& b : e.m_formatBuffers)
        b.assign(CLabelPrintEngine::kFormatBufferSize, 0);
    m_target = &target;
    const auto size = static_cast<std::uint16_t>(CLabelPrintEngine::kFormatBufferSize);
    m_stream = FormatStream{};
    m_stream.kind = 4;
    // Buffer 0 carries the incoming commands, and buffer 1 carries the replies that test commands
    // write for TakeReply.
    m_stream.command = FormatRing{e.m_formatBuffers[0].data(), size, 0, 0};
    m_stream.reply = FormatRing{e.m_formatBuffers[1].data(), size, 0, 0};
    m_lastFamily = 0;
    m_stepResult = STEP_INCOMPLETE;
    m_stepBytes = 0;
    // The barcode heights start from the engine's values. BuildBarcodeItem reads these copies, and
    // only the barcode 'H' command changes them.
    m_barHeight = e.m_barcodeHeight;
    m_guardBarHeight = e.m_guardBarHeight;
    m_hriHeight = e.m_hriTextHeight;

    // The ring holds one byte less than its size; a longer stream is fed in
    // as the steps make room.
    std::size_t fed = 0;
    auto feed = [&] {
        const std::size_t before = fed;
        // A null data pointer feeds nothing. The return value tells the loop whether any new byte
        // arrived.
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
    // Cleared so that ApplyModelLabelSize does nothing outside a run.
    m_target = nullptr;
    return 1;
}

std::uint8_t CFormatInterpreter::ReadByte()
{
    FormatRing& r = m_stream.command;
    // ReadByte has no bounds check, so callers must make sure the byte has arrived, through
    // HasData, HasBytes or ReadText's scan. The byte is counted in m_stepBytes so that an
    // incomplete step can be rewound.
    const std::uint8_t b = r.buffer[r.read];
    r.read = static_cast<std::uint16_t>((r.read + 1) % r.size);
    ++m_stepBytes;
    return b;
}

std::uint16_t CFormatInterpreter::ReadWord()
{
    // The high byte is read in its own statement because the operands of | are unsequenced; the
    // bytes 0x01 0x2C give 300.
    const std::uint16_t high = ReadByte();
    return static_cast<std::uint16_t>((high << 8) | ReadByte());
}

bool CFormatInterpreter::ReadText(char* buffer, std::size_t size)
{
    const FormatRing& r = m_stream.command;
    const int count = r.Count();
    int length = -1;
    // The scan only peeks, so when no zero byte has arrived nothing is consumed, and returning
    // false lets the step be rewound.
    for (int i = 0; i < count; ++i)
        if (r.buffer[(r.read + i) % r.size] == 0) {
            length = i;
            break;
        }
    if (length < 0)
        return false;
    std::size_t kept = 0;
    // Every byte up to the zero is consumed but only size - 1 are kept: with size 4, "ABCDE"
    // leaves "ABC" and uses six bytes.
    for (int i = 0; i < length; ++i) {
        const std::uint8_t b = ReadByte();
        if (kept + 1 < size)
            buffer[kept++] = static_cast<char>(b);
    }
    ReadByte();  // the zero
    // The buffer is always terminated, even for an empty text, so size must be at least 1.
    buffer[kept] = 0;
    return true;
}

void CFormatInterpreter::PutReply(std::string_view text)
{
    for (char c : text) {
        // When the reply ring fills, the rest of the text is silently dropped.
        if (Full(m_stream.reply))
            return;
        Push(m_stream.reply, static_cast<std::uint8_t>(c));
    }
}

std::string CFormatInterpreter::TakeReply()
{
    std::string s;
    FormatRing& r = m_stream.reply;
    // Drains the reply ring by moving its read index; the command ring and m_stepBytes are
    // untouched.
    while (r.Count() > 0) {
        s.push_back(static_cast<char>(r.buffer[r.read]));
        r.read = static_cast<std::uint16_t>((r.read + 1) % r.size);
    }
    return s;
}

void CFormatInterpreter::Reject()
{
    m_stepResult = STEP_REJECTED;
    // After a rejected step, a following "," continues in the GS family.
    m_lastFamily = FAMILY_GS;
}

void CFormatInterpreter::RunCommand()
{
    CLabelPrintEngine& e = m_engine;
    // Line mode sets up its page once, on the first step while the state is 0. The print length is
    // the label length minus the top and bottom margins.
    if (e.m_lineMode && e.m_interpreterState == 0) {
        e.m_interpreterState = 1;
        e.m_labelLength = static_cast<std::int16_t>(960 - e.m_lineSpacing);
        e.m_printLength = static_cast<std::int16_t>(e.m_labelLength - e.m_marginTop - e.m_marginBottom);
    }
    if (!HasData())
        return;
    m_stepResult = STEP_INCOMPLETE;
    // Each step starts out incomplete. If it is still incomplete at the end, every byte it read is
    // rewound.
    m_stepBytes = 0;
    const std::uint8_t b = ReadByte();
    auto appendLineText = [&](std::uint8_t c) {
        // Keeps at most kTextBufferSize - 1 characters plus the zero; further bytes are consumed
        // but dropped.
        if (e.m_lineTextLength + 1u < CLabelPrintEngine::kTextBufferSize) {
            e.m_textBuffer[e.m_lineTextLength++] = static_cast<char>(c);
            e.m_textBuffer[e.m_lineTextLength] = 0;
        }
    };
    switch (b) {
    // These control bytes are consumed and end the step with no effect.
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
        // The family letter must have arrived first. Until it does, the step stays incomplete and
        // the ESC is rewound.
        if (HasData() && !e.m_lineMode) {
            m_lastFamily = FAMILY_ESC;
            RunFamily(FAMILY_ESC);
        }
        break;
    case GS:
        if (HasData()) {
            m_lastFamily = FAMILY_GS;
            RunFamily(FAMILY_GS);
        }
        break;
    case ',':
        if (e.m_lineMode) {
            appendLineText(b);
            Done();
        } else if (HasData()) {
            RunFamily(m_lastFamily);
        }
        break;
    default:
        // A printable byte starts a run of line text that takes each following tab or printable
        // byte. The first other control byte is peeked, not read, so it begins the next step.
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
            // Any byte that opens no command here is consumed and rejected.
            Reject();
        }
        break;
    }
    if (m_stepResult == STEP_INCOMPLETE) {
        FormatRing& r = m_stream.command;
        // Moves read back over every byte the step took, so the next try sees the same command.
        // With size 256, read at 2 and 5 bytes taken, the result is (2 + 256 - 5) % 256 = 253.
        r.read = static_cast<std::uint16_t>((r.read + r.size - m_stepBytes % r.size) % r.size);
        m_stepBytes = 0;
    }
}

// Commands of a family: their letters, the bytes that must have arrived
// before one runs, and what it does. `run` reads its own parameters and
// returns false while the step cannot end yet (a text's zero byte has not
// arrived, or a family entered has not ended its command).
struct FormatCommand {
    // Any one character of the string selects the row, so "IJMPQ" covers five commands.
    std::string_view letters;
    // The count starts after the letter, because RunFamily calls HasBytes only once it has read
    // the letter. Rows that read a text check the rest of their bytes themselves.
    std::uint8_t needs;
    bool (*run)(CFormatInterpreter&);
};

// The families' tables and the steps they share.
struct FormatCommands {
    using I = CFormatInterpreter;

    // These are named arrays rather than literals because a pointer template argument must point
    // to an object with static storage, and a string literal cannot be used.
    static constexpr char kTestRender[] = "Test Render";
    static constexpr char kTestLoad[] = "Test Load";
    static constexpr char kBottomMargin[] = "BottomMargin";
    static constexpr char kLeftMargin[] = "LeftMargin";
    static constexpr char kRightMargin[] = "RightMargin";
    static constexpr char kTopMargin[] = "TopMargin";

    static bool Nothing(I&) { return true; }
    static bool DropByte(I& in)
    {
        in.ReadByte();
        return true;
    }
    template <const char* text>
    static bool Reply(I& in)
    {
        in.PutReply(text);
        return true;
    }
    template <std::uint8_t bit>
    static bool AddStyle(I& in)
    {
        // Style bits accumulate across commands until '@' clears them.
        in.m_engine.m_textStyle |= bit;
        return true;
    }
    static bool PlainStyle(I& in)
    {
        in.m_engine.m_textStyle = 0;
        return true;
    }
    template <auto field>
    static bool ByteTo(I& in)
    {
        // Using a pointer-to-member lets one template serve every byte field; the byte is stored
        // unchanged.
        in.m_engine.*field = in.ReadByte();
        return true;
    }
    template <auto set>
    static bool ByteThrough(I& in)
    {
        (in.m_engine.*set)(in.ReadByte());
        return true;
    }
    template <auto field>
    static bool WordTo(I& in)
    {
        // Words are taken as signed, so 0xFFFF becomes -1.
        in.m_engine.*field = static_cast<std::int16_t>(in.ReadWord());
        return true;
    }
    template <auto field>
    static bool WordAdd(I& in)
    {
        const auto n = static_cast<std::int16_t>(in.ReadWord());
        // This is a relative move, and the sum wraps within 16 bits.
        in.m_engine.*field = static_cast<std::int16_t>(in.m_engine.*field + n);
        return true;
    }
    // '[': a text up to its zero byte, placed as an item when not empty.
    template <auto buffer, std::size_t size, auto build>
    static bool PlaceText(I& in)
    {
        char* text = in.m_engine.*buffer;
        // The row needs 0 bytes because ReadText itself waits for the zero byte; returning false
        // here leaves the step incomplete. An empty text is consumed but places no item.
        if (!in.ReadText(text, size))
            return false;
        if (text[0] != 0)
            (in.*build)(text, 0);
        return true;
    }
    // '{': a byte the designer has no use for, then a text kept for 'F'.
    template <auto buffer, std::size_t size>
    static bool KeepText(I& in)
    {
        // The row's need of 1 covers this byte. If the text is still incomplete, the step is
        // rewound over this byte too.
        in.ReadByte();
        return in.ReadText(in.m_engine.*buffer, size);
    }
    // 'F': a data field, or the text read before.
    static bool TextField(I& in)
    {
        CLabelPrintEngine& e = in.m_engine;
        const std::uint8_t v = in.ReadByte();
        // Field 0 with a kept text builds a fixed-text item, and field 0 with an empty buffer
        // builds nothing. The same buffer is also written by '{', '[' and line text.
        if (v != 0 || e.m_textBuffer[0] != 0)
            in.BuildTextItem(e.m_textBuffer, v);
        return true;
    }
    static bool BarcodeField(I& in)
    {
        const std::uint8_t v = in.ReadByte();
        // Field 0 builds nothing. Any other field makes the builder show its fixed sample rather
        // than the kept data.
        if (v != 0)
            in.BuildBarcodeItem(in.m_engine.m_barcodeData, v);
        return true;
    }
    static bool BarcodeHeights(I& in)
    {
        CLabelPrintEngine& e = in.m_engine;
        // Reads the six bytes the row needs: the bar, guard-bar and HRI heights. They are kept
        // here for later items and are also passed to the engine.
        in.m_barHeight = static_cast<std::int16_t>(in.ReadWord());
        in.m_guardBarHeight = static_cast<std::int16_t>(in.ReadWord());
        in.m_hriHeight = static_cast<std::int16_t>(in.ReadWord());
        e.SetBarcodeHeight(in.m_barHeight);
        e.SetGuardBarHeight(in.m_guardBarHeight);
        e.SetHriTextHeight(in.m_hriHeight);
        return true;
    }
    static bool BarModules(I& in)
    {
        // The initializers of one declaration run in order, so a to d take the four bytes as they
        // arrive.
        const std::uint8_t a = in.ReadByte(), b = in.ReadByte(), c = in.ReadByte(), d = in.ReadByte();
        in.m_engine.SetBarModules(a, b, c, d);
        return true;
    }
    template <bool horizontal>
    static bool Line(I& in)
    {
        CLabelPrintEngine& e = in.m_engine;
        // Reads thickness, black flag and a 16-bit end. A horizontal line runs from m_x to the end
        // at row m_y; a vertical line runs from m_y to the end at column m_x.
        const std::uint8_t thickness = in.ReadByte(), black = in.ReadByte();
        const auto end = static_cast<std::int16_t>(in.ReadWord());
        if (horizontal)
            in.BuildHLineItem(e.m_x, end, e.m_y, thickness, black);
        else
            in.BuildVLineItem(e.m_y, end, e.m_x, thickness, black);
        return true;
    }
    static bool Box(I& in)
    {
        CLabelPrintEngine& e = in.m_engine;
        const std::uint8_t thickness = in.ReadByte(), black = in.ReadByte();
        // The box spans from the current position to (xe, ye). The filled box below takes the same
        // words but no thickness, so it needs 5 bytes.
        const auto xe = static_cast<std::int16_t>(in.ReadWord());
        const auto ye = static_cast<std::int16_t>(in.ReadWord());
        in.BuildBoxItem(e.m_x, e.m_y, xe, ye, thickness, black);
        return true;
    }
    static bool FilledBox(I& in)
    {
        CLabelPrintEngine& e = in.m_engine;
        const std::uint8_t black = in.ReadByte();
        const auto xe = static_cast<std::int16_t>(in.ReadWord());
        const auto ye = static_cast<std::int16_t>(in.ReadWord());
        in.BuildFilledBoxItem(e.m_x, e.m_y, xe, ye, black);
        return true;
    }
    static bool Graphic(I& in)
    {
        in.BuildGraphicItem(in.ReadByte());
        return true;
    }
    // ESC 'B', 'G', 'L', 'S': the family that a "," goes on with, and its first command.
    template <std::uint8_t family>
    static bool Enter(I& in)
    {
        // The family is stored before it runs so that a later "," continues it; a Reject inside
        // replaces it with GS.
        in.m_lastFamily = family;
        in.RunFamily(family);
        // Returns true only if the inner command finished. If it lacked bytes, the whole step is
        // rewound, ESC and family letter included; if it was rejected, the REJECTED result stands.
        return in.m_stepResult == STEP_DONE;
    }
    static bool ClearCanvas(I& in)
    {
        in.m_engine.ClearCanvas();
        return true;
    }
    // The label has no margin properties: the setter refuses them.
    template <const char* name>
    static bool Margin(I& in)
    {
        // The word is read regardless, so the bytes after it are still parsed as the next command.
        in.m_target->SetLabelPropertyInt(name, static_cast<std::int16_t>(in.ReadWord()));
        return true;
    }
    static bool LabelHeight(I& in)
    {
        CLabelPrintEngine& e = in.m_engine;
        const auto n = static_cast<std::int16_t>(in.ReadWord());
        // In line mode the height is read and dropped.
        if (!e.m_lineMode)
            e.SetLabelSize(e.m_labelWidth, n);
        return true;
    }
    static bool LabelWidth(I& in)
    {
        CLabelPrintEngine& e = in.m_engine;
        const auto n = static_cast<std::int16_t>(in.ReadWord());
        // In line mode the width sets the line width instead of the label size.
        if (e.m_lineMode)
            e.SetLineWidth(n);
        else
            e.SetLabelSize(n, e.m_labelLength);
        return true;
    }
    static bool Page(I& in)
    {
        // Any byte other than 1 selects page 0.
        in.m_engine.ResetPage(in.ReadByte() == 1 ? 1 : 0);
        return true;
    }
    static bool ModelLabelSize(I& in)
    {
        // The parameter byte is not used. The canvas is cleared before the label's own size is
        // applied.
        in.ReadByte();
        in.m_engine.ClearCanvas();
        in.ApplyModelLabelSize();
        return true;
    }

    using E = CLabelPrintEngine;
    static constexpr std::size_t kTextSize = E::kTextBufferSize, kDataSize = E::kBarcodeDataSize;

    // Rows that several families share.
    static constexpr FormatCommand kMagnify[] = {
        {"M", 1, ByteTo<&E::m_magnifyX>},
        {"N", 1, ByteTo<&E::m_magnifyY>},
    };
    static constexpr FormatCommand kComposeAndTurn[] = {
        {"Q", 1, ByteTo<&E::m_compositionMode>},
        {"R", 1, ByteThrough<&E::SetRotation>},
    };
    static constexpr FormatCommand kPlace[] = {
        {"X", 2, WordTo<&E::m_x>},
        {"Y", 2, WordTo<&E::m_y>},
    };

    static constexpr FormatCommand kEsc[] = {
        {"!", 1, Nothing},
        {"B", 1, Enter<FAMILY_BARCODE>},
        {"G", 1, Enter<FAMILY_GRAPHIC>},
        {"L", 1, Enter<FAMILY_LINE>},
        {"S", 1, Enter<FAMILY_TEXT>},
        {"CTfo", 0, Nothing},
        {"E", 0, Reply<kTestRender>},
        {"e", 0, Reply<kTestLoad>},
        {"J", 2, WordAdd<&E::m_x>},
        {"K", 2, WordAdd<&E::m_y>},
    };
    static constexpr FormatCommand kGs[] = {
        {"AGVZE", 0, Nothing},
        {"C", 0, ClearCanvas},
        {"B", 2, Margin<kBottomMargin>},
        {"L", 2, Margin<kLeftMargin>},
        {"R", 2, Margin<kRightMargin>},
        {"T", 2, Margin<kTopMargin>},
        {"H", 2, LabelHeight},
        {"W", 2, LabelWidth},
        {"IJMPQ", 1, DropByte},
        {"O", 1, Page},
        {"S", 1, ModelLabelSize},
    };
    static constexpr FormatCommand kText[] = {
        {"!", 0, AddStyle<STYLE_OUTLINE>},
        {"*", 0, AddStyle<STYLE_BOLD>},
        {"+", 0, AddStyle<STYLE_SHADED>},
        {"-", 0, AddStyle<STYLE_STRIKE>},
        {"/", 0, AddStyle<STYLE_ITALIC>},
        {"=", 0, AddStyle<STYLE_DOUBLE_LINE>},
        {"_", 0, AddStyle<STYLE_UNDERLINE>},
        {"~", 0, AddStyle<STYLE_REVERSE>},
        {"@", 0, PlainStyle},
        {"W", 2, WordTo<&E::m_boxWidth>},
        {"H", 2, WordTo<&E::m_boxHeight>},
        {"[", 0, PlaceText<&E::m_textBuffer, kTextSize, &I::BuildTextItem>},
        {"{", 1, KeepText<&E::m_textBuffer, kTextSize>},
        {"E", 1, ByteTo<&E::m_reverseLayout>},
        {"G", 1, ByteTo<&E::m_doubleByteText>},
        {"I", 1, ByteTo<&E::m_shrinkToFit>},
        {"J", 1, ByteTo<&E::m_justify>},
        {"L", 1, ByteTo<&E::m_centreVertically>},
        {"O", 1, ByteTo<&E::m_charTurn>},
        {"P", 1, ByteTo<&E::m_charSpacing>},
        {"S", 1, ByteTo<&E::m_wordWrap>},
        {"U", 1, ByteTo<&E::m_lineSpacing>},
        {"V", 1, ByteTo<&E::m_fixedPitch>},
        {"A", 1, ByteThrough<&E::SelectFont>},
        {"B", 1, ByteThrough<&E::SelectDoubleByteFont>},
        {"F", 1, TextField},
    };
    static constexpr FormatCommand kBarcode[] = {
        {"H", 6, BarcodeHeights},
        {"I", 4, BarModules},
        {"[", 0, PlaceText<&E::m_barcodeData, kDataSize, &I::BuildBarcodeItem>},
        {"{", 1, KeepText<&E::m_barcodeData, kDataSize>},
        {"B", 1, ByteTo<&E::m_hriDigitFont>},
        {"C", 1, ByteTo<&E::m_showCheckDigit>},
        {"E", 1, ByteTo<&E::m_bearerBar>},
        {"K", 1, ByteTo<&E::m_addCheckDigit>},
        {"O", 1, ByteTo<&E::m_showStartStop>},
        {"P", 1, ByteTo<&E::m_textAbove>},
        {"S", 1, ByteTo<&E::m_hriOn>},
        {"U", 1, ByteTo<&E::m_quietZone>},
        {"G", 1, ByteThrough<&E::SetCheckDigit>},
        {"T", 1, ByteThrough<&E::SetBarcodeType>},
        {"W", 1, ByteThrough<&E::SetBarWidth>},
        {"F", 1, BarcodeField},
    };
    static constexpr FormatCommand kLine[] = {
        {"H", 4, Line<true>},
        {"V", 4, Line<false>},
        {"B", 6, Box},
        {"F", 5, FilledBox},
    };
    static constexpr FormatCommand kGraphic[] = {
        {"{", 1, Graphic},
    };

    using Rows = std::span<const FormatCommand>;
    // The tables are searched in this order and the first row whose letters hold the letter wins,
    // so a family's own table comes before the shared ones.
    static constexpr Rows kEscFamily[] = {kEsc, kMagnify, kComposeAndTurn, kPlace};
    static constexpr Rows kGsFamily[] = {kGs};
    static constexpr Rows kTextFamily[] = {kText, kMagnify, kComposeAndTurn, kPlace};
    static constexpr Rows kBarcodeFamily[] = {kBarcode, kComposeAndTurn, kPlace};
    static constexpr Rows kLineFamily[] = {kLine, kComposeAndTurn, kPlace};
    static constexpr Rows kGraphicFamily[] = {kGraphic, kMagnify, kComposeAndTurn, kPlace};

    // The rows of a family (FAMILY_...); none for a number that is no family.
    static std::span<const Rows> Of(std::uint8_t family)
    {
        switch (family) {
        case FAMILY_ESC: return kEscFamily;
        case FAMILY_GS: return kGsFamily;
        case FAMILY_TEXT: return kTextFamily;
        case FAMILY_BARCODE: return kBarcodeFamily;
        case FAMILY_LINE: return kLineFamily;
        case FAMILY_GRAPHIC: return kGraphicFamily;
        default: return {};
        }
    }

    // Returns null for a letter found in no table, and RunFamily then rejects it.
    static const FormatCommand* Find(std::span<const Rows> family, std::uint8_t letter)
    {
        for (const Rows rows : family)
            for (const FormatCommand& c : rows)
                if (c.letters.find(static_cast<char>(letter)) != std::string_view::npos)
                    return &c;
        return nullptr;
    }
};

void CFormatInterpreter::RunFamily(std::uint8_t family)
{
    const std::span<const FormatCommands::Rows> rows = FormatCommands::Of(family);
    if (rows.empty()) {
        // An unknown family or an unknown letter is rejected, and any letter read stays consumed.
        Reject();
        return;
    }
    const FormatCommand* command = FormatCommands::Find(rows, ReadByte());
    if (command == nullptr) {
        Reject();
        return;
    }
    // Too few bytes yet: the step stays incomplete and is read again.
    if (!HasBytes(command->needs))
        return;
    // When run returns false, the step is left incomplete for RunCommand to rewind.
    if (command->run(*this))
        Done();
}

void CFormatInterpreter::ApplyModelLabelSize()
{
    if (m_target == nullptr)
        return;
    // The label's size is kept in mm; the engine works in dots.
    const double w = m_target->GetLabelProperty("Width") * 8;
    const double h = m_target->GetLabelProperty("Height") * 8;
    // The value is clamped first because converting a double outside the int16 range is undefined.
    m_engine.SetLabelSize(static_cast<std::int16_t>(std::clamp(w, -32768.0, 32767.0)),
                          static_cast<std::int16_t>(std::clamp(h, -32768.0, 32767.0)));
}

void CFormatInterpreter::Finish(CLabelItem& item)
{
    // The snapshot must be taken before DrawItem, because drawing sets the engine from the item's
    // properties.
    const EngineAttributes saved(m_engine);
    m_target->DrawItem(item);
    saved.Restore(m_engine);
}

void CFormatInterpreter::BuildTextItem(const char* text, std::uint8_t field)
{
    CLabelPrintEngine& e = m_engine;
    // The stream does not tell a fixed text from a data-field one; the label
    // file's trailer gives a fixed text its kind back.
    CLabelItem* item = m_target->AddItem(ITEM_FIELD_TEXT);
    // AddItem may return null; then nothing is set or drawn.
    if (item == nullptr)
        return;
    item->SetPropertyByte("FieldNumber", field);
    // A fixed text is cut to the length of the Text row. A data field shows the sample for its
    // number, built with the engine's current price, weight and date settings.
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
    // Each style bit becomes its own 0/1 property: bold plus underline sets Bold and Underline to
    // 1, and every other flag and PlainStyle to 0.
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
    // Each byte property is copied from the engine's state at the moment the item is built.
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
    // The heights come from the interpreter's copies rather than from the engine.
    item->SetPropertyInt("BarHeight", m_barHeight);
    item->SetPropertyInt("GuardBarHeight", m_guardBarHeight);
    item->SetPropertyInt("HriHeight", m_hriHeight);
    // A data-field barcode shows a fixed sample; otherwise the kept data is cut to the length of
    // the BarcodeData row.
    item->SetPropertyString("BarcodeData", field != 0 ? std::string_view("012345678912")
                                                      : CutTo(data, *item, "BarcodeData"));
    item->SetPropertyByte("FieldNumber", field);
    Finish(*item);
}

namespace {

// Shape 0 is a horizontal line, 1 a vertical line, 2 a box and 3 a filled box, as the builders
// below pass them.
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
    // The ends are inclusive, so x 10 and xe 109 give a width of 100. The line's other side is
    // fixed at 10.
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
    // Both sides are inclusive from corner to corner; the int16 arguments are promoted to int, so
    // the subtraction does not wrap.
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
    // A graphic item takes only the image number plus the engine's current position, rotation,
    // composition and magnification.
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
