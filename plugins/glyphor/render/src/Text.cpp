// Text layout, glyph drawing with styles, Hangul composition and the text
// background.
#include "glyphor/render/HangulTables.h"
#include "glyphor/render/LabelPrintEngine.h"

#include <algorithm>
#include <cstring>

namespace {

// These are the styles drawn inside each glyph cell. Shading and reverse are left out because
// DrawTextBackground applies them to the whole box.
constexpr std::uint8_t kCellStyles = STYLE_UNDERLINE | STYLE_STRIKE | STYLE_DOUBLE_LINE | STYLE_OUTLINE |
                                     STYLE_ITALIC | STYLE_BOLD;
// Size of the line array. LayoutText uses all of it, or only one line in line mode.
constexpr int kMaxLines = 30;
// The work buffer in three regions: a composed or replacement glyph, a
// styled cell, and the copy that the outline style works from.
constexpr std::size_t kRegion = 10000;
// Byte offsets of the three regions within m_workBuffer. Each region holds at most kRegion bytes,
// which is why glyph and cell sizes are checked against kRegion before use.
constexpr std::size_t kRegionA = 0, kRegionB = kRegion, kRegionC = 2 * kRegion;

enum class Tok { End, Break, Escape, Single, Double, Tab };

// next is the position just after the token. letter and param are filled for escapes, with param
// -1 when absent. code holds a single byte or lead << 8 | trail.
struct Token {
    Tok kind = Tok::End;
    int next = 0;
    std::uint8_t letter = 0;
    int param = -1;
    std::uint16_t code = 0;
};

// Only these escape letters read a parameter byte; every other letter is two bytes long.
bool TakesParameter(std::uint8_t letter)
{
    return letter == 'A' || letter == 'B' || letter == 'D' || letter == 'X' || letter == 'Y';
}

// One character, line break or escape of a text. NUL and the end of the
// view end the text; a lead byte without its second byte ends it too.
Token ReadToken(std::string_view t, int pos, bool doubleByteText, bool lineMode)
{
    Token k;
    int n = static_cast<int>(t.size());
    auto at = [&](int i) -> int { return i < n ? static_cast<std::uint8_t>(t[static_cast<std::size_t>(i)]) : 0; };
    int b = at(pos);
    k.next = pos + 1;
    if (b == 0) {
        k.kind = Tok::End;
        k.next = pos;
        return k;
    }
    // CR LF counts as one break, and a lone CR or LF is a break too.
    if (b == 13) {
        k.kind = Tok::Break;
        if (at(pos + 1) == 10)
            k.next = pos + 2;
        return k;
    }
    if (b == 10) {
        k.kind = Tok::Break;
        return k;
    }
    // 0x11 starts an escape: a letter, then one parameter byte for A, B, D, X and Y. For example,
    // 0x11 'X' '3' gives letter 'X', param '3' and next pos + 3. A NUL in the parameter place
    // leaves param -1 and next just after the letter.
    if (b == 0x11) {
        int letter = at(pos + 1);
        if (letter == 0) {
            k.kind = Tok::End;
            k.next = pos + 1;
            return k;
        }
        k.kind = Tok::Escape;
        k.letter = static_cast<std::uint8_t>(letter);
        k.next = pos + 2;
        if (TakesParameter(k.letter) && at(pos + 2) != 0) {
            k.param = at(pos + 2);
            k.next = pos + 3;
        }
        return k;
    }
    // Outside line mode, byte 9 is not a tab and falls through as a single character.
    if (b == 9 && lineMode) {
        k.kind = Tok::Tab;
        return k;
    }
    // A lead byte of 129 or more in double-byte text joins with the next byte, so 0xB0 0xA1 gives
    // code 0xB0A1.
    if (b >= 129 && doubleByteText) {
        int second = at(pos + 1);
        if (second == 0) {
            k.kind = Tok::End;
            k.next = pos;
            return k;
        }
        k.kind = Tok::Double;
        k.code = static_cast<std::uint16_t>((b << 8) | second);
        k.next = pos + 2;
        return k;
    }
    k.kind = Tok::Single;
    k.code = static_cast<std::uint16_t>(b);
    return k;
}

// Bit 7 is the leftmost dot of a byte, so x = 10 sets 0x20 in byte 1 of the row.
inline void SetCellBit(std::uint8_t* cell, int bytesPerRow, int x, int y)
{
    cell[y * bytesPerRow + (x >> 3)] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
}

// Shifts a row of `bytes` bytes right by s dots; dots leaving the row are lost.
void ShiftRowRight(std::uint8_t* row, int bytes, int s)
{
    if (s <= 0)
        return;
    // For s = 10, whole is 1 and bits is 2: each byte takes the byte one to its left shifted right
    // 2, plus the low 2 bits of the byte two to its left. Working from the right end reads each
    // source byte before it is overwritten.
    int whole = s / 8, bits = s % 8;
    for (int k = bytes - 1; k >= 0; --k) {
        int src = k - whole;
        int cur = src >= 0 ? row[src] : 0;
        int prev = src - 1 >= 0 ? row[src - 1] : 0;
        row[k] = static_cast<std::uint8_t>(bits ? ((cur >> bits) | (prev << (8 - bits))) : cur);
    }
}

void FillRow(std::uint8_t* cell, int bytesPerRow, int width, int rows, int y)
{
    if (y < 0 || y >= rows)
        return;
    for (int x = 0; x < width; ++x)
        SetCellBit(cell, bytesPerRow, x, y);
}

void FillColumn(std::uint8_t* cell, int bytesPerRow, int width, int rows, int x)
{
    if (x < 0 || x >= width)
        return;
    for (int y = 0; y < rows; ++y)
        SetCellBit(cell, bytesPerRow, x, y);
}

// A box with crossed diagonals, the glyph of a character without one.
void DrawReplacementGlyph(std::uint8_t* cell, int bytesPerRow, int width, int rows)
{
    std::memset(cell, 0, static_cast<std::size_t>(bytesPerRow) * rows);
    // Dots are clipped to the bits the row holds. A zero or negative size leaves the cell blank.
    width = std::min(width, bytesPerRow * 8);
    if (width <= 0 || rows <= 0)
        return;
    FillRow(cell, bytesPerRow, width, rows, 0);
    FillRow(cell, bytesPerRow, width, rows, rows - 1);
    FillColumn(cell, bytesPerRow, width, rows, 0);
    FillColumn(cell, bytesPerRow, width, rows, width - 1);
    // One step per dot along the longer side, so each diagonal is unbroken. For example, width 16
    // and rows 24 give 24 steps, and t = 23 lands on x = 15, y = 23.
    int steps = std::max(width, rows);
    for (int t = 0; t < steps; ++t) {
        int x = steps > 1 ? t * (width - 1) / (steps - 1) : 0;
        int y = steps > 1 ? t * (rows - 1) / (steps - 1) : 0;
        SetCellBit(cell, bytesPerRow, x, y);
        SetCellBit(cell, bytesPerRow, width - 1 - x, y);
    }
}

}  // namespace

// One laid-out line. start and end are byte positions in the text, while width, ascent, descent,
// top and offset are dots in box coordinates, magnified.
struct CLabelPrintEngine::TextLine {
    int start = 0;    // first byte drawn on the line
    int end = 0;      // one past the last character drawn (trailing spaces excluded)
    int width = 0;    // counted width, trailing spacing and spaces excluded
    int ascent = 0;
    int descent = 0;
    int top = 0;      // within the box
    int offset = 0;   // justification
};

// The engine fields that escapes change during layout. They are snapshotted so a pass or a word
// rewrap can undo the escapes it has already applied.
struct CLabelPrintEngine::LayoutState {
    std::uint8_t font, doubleByteFont, charTurn, magnifyX, magnifyY;
    SingleByteFontRecord current;
    DoubleByteFontRecord currentDouble;
};

CLabelPrintEngine::LayoutState CLabelPrintEngine::SaveLayoutState() const
{
    return LayoutState{m_font, m_doubleByteFont, m_charTurn, m_magnifyX, m_magnifyY, m_currentFont,
                       m_currentDoubleByteFont};
}

void CLabelPrintEngine::RestoreLayoutState(const LayoutState& s)
{
    m_font = s.font;
    m_doubleByteFont = s.doubleByteFont;
    m_charTurn = s.charTurn;
    m_magnifyX = s.magnifyX;
    m_magnifyY = s.magnifyY;
    m_currentFont = s.current;
    m_currentDoubleByteFont = s.currentDouble;
}

// Font, turn and magnification escapes act in both passes because they change measurements. Style
// letters act only when drawing is true, so the measuring pass leaves m_textStyle untouched. For
// the digit escapes, a parameter outside the accepted range is ignored.
void CLabelPrintEngine::ApplyEscape(std::uint8_t letter, int param, bool drawing)
{
    // Converts an ASCII digit parameter; -1 means no parameter or a non-digit such as 'Z'.
    int digit = param >= '0' && param <= '9' ? param - '0' : -1;
    switch (letter) {
    // '+' and '-' step both magnifications together within 1..5.
    case '+':
        if (m_magnifyX < 5)
            ++m_magnifyX;
        if (m_magnifyY < 5)
            ++m_magnifyY;
        return;
    case '-':
        if (m_magnifyX > 1)
            --m_magnifyX;
        if (m_magnifyY > 1)
            --m_magnifyY;
        return;
    case 'A':
        if (digit >= 0)
            SelectFont(static_cast<std::uint8_t>(digit));
        return;
    case 'B':
        if (digit >= 0)
            SelectDoubleByteFont(static_cast<std::uint8_t>(digit));
        return;
    case 'D':
        if (digit >= 0 && digit <= 3)
            m_charTurn = static_cast<std::uint8_t>(digit);
        return;
    case 'X':
        if (digit >= 1 && digit <= 5)
            m_magnifyX = static_cast<std::uint8_t>(digit);
        return;
    case 'Y':
        if (digit >= 1 && digit <= 5)
            m_magnifyY = static_cast<std::uint8_t>(digit);
        return;
    default:
        break;
    }
    if (!drawing)
        return;
    switch (letter) {
    case 'U': m_textStyle |= STYLE_UNDERLINE; break;
    case 'T': m_textStyle |= STYLE_STRIKE; break;
    case 'H': m_textStyle |= STYLE_DOUBLE_LINE; break;
    case 'O': m_textStyle |= STYLE_OUTLINE; break;
    case 'I': m_textStyle |= STYLE_ITALIC; break;
    case 'L': m_textStyle |= STYLE_BOLD; break;
    case 'N': m_textStyle = 0; break;
    default: break;  // any other letter is ignored
    }
}

// Codes below the font's first code use the cell width. Fixed pitch, set either in the font or on
// the engine, gives m_fixedAdvance. Otherwise the width table is used when it covers the code,
// with the cell width as the fallback.
int CLabelPrintEngine::SingleAdvance(std::uint8_t c) const
{
    const SingleByteFontRecord& f = m_currentFont;
    if (c < f.m_firstCode)
        return f.m_cellWidth;
    if (f.m_fixedPitch || m_fixedPitch)
        return f.m_fixedAdvance;
    unsigned n = static_cast<unsigned>(c - f.m_firstCode);
    if (f.m_widths != nullptr && n < f.m_widthsAvailable)
        return f.m_widths[n];
    return f.m_cellWidth;
}

// along is the magnified length in the writing direction and across is the magnified extent at
// right angles to it. An odd m_charTurn makes the glyph lie on its side, which exchanges the two
// and drops the descent. For example, advance 10, height 20, magnifyX 2 and magnifyY 3 give 20
// along and 60 across upright, but 60 along and 20 across turned.
CLabelPrintEngine::CharMetrics CLabelPrintEngine::MeasureCharacter(bool doubleByte, std::uint8_t c) const
{
    int advance, height, descent;
    if (doubleByte) {
        advance = m_currentDoubleByteFont.m_glyphWidth;
        height = m_currentDoubleByteFont.m_heightDrawn;
        descent = m_currentDoubleByteFont.m_descent;
    } else {
        advance = SingleAdvance(c);
        height = m_currentFont.m_heightDrawn;
        descent = m_currentFont.m_descent;
    }
    CharMetrics m;
    if (m_charTurn & 1) {
        m.along = height * m_magnifyY;
        m.across = advance * m_magnifyX;
        m.descent = 0;
        m.rowsAcross = advance;
        m.magAcross = m_magnifyX;
    } else {
        m.along = advance * m_magnifyX;
        m.across = height * m_magnifyY;
        m.descent = descent * m_magnifyY;
        m.rowsAcross = height;
        m.magAcross = m_magnifyY;
    }
    return m;
}

// The measuring pass: fills `lines` and returns true when a line did not fit
// the box height (the text stops before it).
bool CLabelPrintEngine::LayoutText(std::string_view text, TextLine* lines, int& lineCount, int& blockHeight,
                                   int& stopPos)
{
    lineCount = 0;
    stopPos = 0;
    blockHeight = 0;
    int maxLines = m_lineMode ? 1 : kMaxLines;
    bool dbl = m_doubleByteText == 1;
    bool lineMode = m_lineMode != 0;
    int pos = 0;
    bool wrapped = false;
    int top = 0;
    // Each pass of this loop measures one line from pos. It ends at a break, at the end of the
    // text, or where the next character would pass m_boxWidth.
    while (lineCount < maxLines) {
        int lineStart = -1;
        int xNext = 0, count = 0, tabs = 0;
        int runAscent = 0, runDescent = 0;
        // what is counted: up to the last character that is not a space
        int end = -1, width = 0, ascent = 0, descent = 0;
        // A snapshot taken where the latest word began, so that wrapping can move the whole word
        // to the next line and undo the escapes read inside it.
        struct WordStart {
            bool valid = false;
            int pos = 0, end = -1, width = 0, ascent = 0, descent = 0;
            LayoutState state;
        } word;
        bool prevSpace = true;
        bool stop = false;
        int nextPos = pos;
        bool nextWrapped = false;
        int p = pos;
        for (;;) {
            Token t = ReadToken(text, p, dbl, lineMode);
            if (t.kind == Tok::End) {
                stop = true;
                nextPos = p;
                break;
            }
            if (t.kind == Tok::Break) {
                nextPos = t.next;
                nextWrapped = false;
                break;
            }
            if (t.kind == Tok::Escape) {
                ApplyEscape(t.letter, t.param, false);
                p = t.next;
                continue;
            }
            if (t.kind == Tok::Tab) {
                // A tab moves xNext forward to the next stop but never back. Only the first 10
                // tabs on a line use stops; later ones leave xNext as it is.
                if (lineStart < 0)
                    lineStart = p;
                if (tabs < 10)
                    xNext = std::max<int>(xNext, m_tabStops[tabs]);
                ++tabs;
                prevSpace = true;
                p = t.next;
                continue;
            }
            bool isDouble = t.kind == Tok::Double;
            std::uint8_t c = static_cast<std::uint8_t>(t.code);
            bool isSpace = !isDouble && c == ' ';
            if (isSpace && count == 0 && wrapped) {
                p = t.next;  // a space that begins a wrapped line is neither counted nor drawn
                continue;
            }
            CharMetrics m = MeasureCharacter(isDouble, c);
            int charEnd = xNext + m.along;
            // A line that cannot take even its first character ends the layout. With word wrap on,
            // a break inside a word that did not begin the line puts the line end before that
            // word. Otherwise the line ends before this character.
            if (charEnd > m_boxWidth) {
                if (count == 0) {
                    stop = true;  // not even one character fits the width
                    nextPos = p;
                    break;
                }
                if (m_wordWrap == 1 && !isSpace && !prevSpace && word.valid && word.pos != lineStart) {
                    end = word.end;
                    width = word.width;
                    ascent = word.ascent;
                    descent = word.descent;
                    RestoreLayoutState(word.state);
                    nextPos = word.pos;
                } else {
                    nextPos = p;
                }
                nextWrapped = true;
                break;
            }
            if (lineStart < 0)
                lineStart = p;
            // A word begins at a non-space that follows a space, or at the first character of a
            // line, since prevSpace starts true.
            if (!isSpace && prevSpace) {
                word.valid = true;
                word.pos = p;
                word.end = end;
                word.width = width;
                word.ascent = ascent;
                word.descent = descent;
                word.state = SaveLayoutState();
            }
            ++count;
            // xNext includes the spacing after this character, but width is set to charEnd, so the
            // last counted character adds no spacing.
            xNext = charEnd + m_charSpacing;
            // Spaces raise the running ascent and descent, but these reach the line only when a
            // later non-space commits them, so trailing spaces add no height.
            runAscent = std::max(runAscent, m.across - m.descent);
            runDescent = std::max(runDescent, m.descent);
            if (!isSpace) {
                end = t.next;
                width = charEnd;
                ascent = runAscent;
                descent = runDescent;
            }
            prevSpace = isSpace;
            p = t.next;
        }

        bool hasContent = end >= 0;
        // An empty line counts only when a line break ends it; it takes the
        // height of the current single-byte font.
        bool emptyBreak = !hasContent && !stop && !nextWrapped;
        if (hasContent || emptyBreak) {
            if (!hasContent) {
                CharMetrics m = MeasureCharacter(false, ' ');
                ascent = m.across - m.descent;
                descent = m.descent;
                lineStart = end = p;
                width = 0;
            }
            // Lines stack with m_lineSpacing between them. For example, heights of 24 and spacing
            // 4 put the second line at top 28.
            int lineTop = lineCount == 0 ? 0 : top;
            int height = ascent + descent;
            // The line that does not fit is not kept. stopPos is set to its first byte and the
            // layout returns true.
            if (lineTop + height > m_boxHeight) {
                stopPos = pos;
                return true;
            }
            TextLine& l = lines[lineCount++];
            l.start = lineStart < 0 ? p : lineStart;
            l.end = end;
            l.width = width;
            l.ascent = ascent;
            l.descent = descent;
            l.top = lineTop;
            blockHeight = lineTop + height;
            top = blockHeight + m_lineSpacing;
        }
        // stopPos follows where each kept or empty line ended, so the caller can apply the escapes
        // read up to that point.
        stopPos = nextPos;
        if (stop)
            break;
        pos = nextPos;
        wrapped = nextWrapped;
        // A text that ends right after a line break has no further line.
        if (ReadToken(text, pos, dbl, lineMode).kind == Tok::End && !wrapped)
            break;
    }
    return false;
}

int CLabelPrintEngine::DrawTextLine(const char* text)
{
    if (text == nullptr)
        return 0;
    return DrawTextLine(std::string_view(text, std::strlen(text)));
}

// Lays out the text, retrying with smaller magnifyX while shrink-to-fit is on, then draws each
// line and finally the background. m_x, m_y and m_magnifyX are restored afterwards. Other escape
// effects, and m_boxHeight after vertical centring, stay as the text left them. Always returns 0.
int CLabelPrintEngine::DrawTextLine(std::string_view text)
{
    if (m_canvas == nullptr || text.empty() || text[0] == 0)
        return 0;
    if (m_fontDirectory.m_singleByteCount == 0 && m_fontDirectory.m_doubleByteCount == 0)
        return 0;  // no font file: nothing to draw with
    const std::int16_t x0 = m_x, y0 = m_y;
    const std::uint8_t entryMagnifyX = m_magnifyX;
    const LayoutState entry = SaveLayoutState();

    TextLine lines[kMaxLines];
    int lineCount = 0, blockHeight = 0, stopPos = 0;
    int magnifyX = m_magnifyX;
    bool overflow = false;
    // Each try starts from the entry state, because LayoutText applies escapes as it measures. For
    // example, magnify 3 that overflows tries 2, then 1. At 1 the result is kept even if it still
    // overflows, and only the fitting lines are drawn.
    for (;;) {
        RestoreLayoutState(entry);
        m_magnifyX = static_cast<std::uint8_t>(magnifyX);
        overflow = LayoutText(text, lines, lineCount, blockHeight, stopPos);
        if (overflow && m_shrinkToFit == 1 && magnifyX > 1) {
            --magnifyX;
            continue;
        }
        break;
    }
    RestoreLayoutState(entry);
    m_magnifyX = static_cast<std::uint8_t>(magnifyX);

    // In line mode, text that does not fit draws nothing and sets the line height to 0. Otherwise
    // the line height is the first line's height, capped at 255.
    if (m_lineMode) {
        int h = lineCount > 0 ? lines[0].ascent + lines[0].descent : 0;
        if (overflow || lineCount == 0) {
            m_textLineHeight = 0;
            m_magnifyX = entryMagnifyX;
            return 0;
        }
        m_textLineHeight = static_cast<std::uint8_t>(std::min(h, 255));
    }

    // Justification (0 and 1 exchanged for a reversed layout).
    int justify = m_justify;
    if (m_reverseLayout == 1 && justify <= 1)
        justify ^= 1;
    for (int i = 0; i < lineCount; ++i) {
        TextLine& l = lines[i];
        int room = m_boxWidth - l.width;
        l.offset = justify == 0 ? 0 : justify == 1 ? room : room / 2;
        // Right-justified line-mode text is moved left by what the styles add to the right of the
        // last glyph. For example, h = 48 with magnifyY 2 and magnifyX 2 gives italic (48 / 2 / 6)
        // * 2 = 8 dots. Bold and outline each add one magnified dot.
        if (m_lineMode && justify == 1) {
            int extra = 0;
            int h = l.ascent + l.descent;
            if ((m_textStyle & STYLE_ITALIC) && m_magnifyY > 0)
                extra += (h / m_magnifyY / 6) * m_magnifyX;
            if (m_textStyle & STYLE_BOLD)
                extra += m_magnifyX;
            if (m_textStyle & STYLE_OUTLINE)
                extra += m_magnifyX;
            l.offset = std::max(0, l.offset - extra);
        }
    }

    // Vertical centring: the block moves across the text direction.
    int originX = x0, originY = y0;
    // For example, box height 100 and block height 60 give a shift of 20. m_boxHeight then becomes
    // the block height, so the background covers only the drawn block.
    if (m_centreVertically == 1 && lineCount > 0 && blockHeight < m_boxHeight) {
        int shift = (m_boxHeight - blockHeight) / 2;
        if (m_rotation & 1)
            originX += shift;
        else
            originY += shift;
        m_boxHeight = static_cast<std::int16_t>(blockHeight);
    }

    // The drawing pass.
    const int W = m_boxWidth, H = m_boxHeight;
    const bool dbl = m_doubleByteText == 1;
    const bool lineMode = m_lineMode != 0;
    const int rotation = m_rotation & 3;
    const bool drawable = m_rotation < 8;
    // Maps box coordinates, with x along the line and y across it, to canvas coordinates for the
    // four rotations. A reversed layout mirrors x first. For example, rotation 1 with H = 50, y =
    // 10 and h = 20 gives cx = originX + 20 and cy = originY + x.
    auto place = [&](int x, int y, int w, int h, int& cx, int& cy) {
        if (m_reverseLayout == 1)
            x = W - x - w;
        switch (rotation) {
        case 0: cx = originX + x; cy = originY + y; break;
        case 1: cx = originX + H - y - h; cy = originY + x; break;
        case 2: cx = originX + W - x - w; cy = originY + H - y - h; break;
        default: cx = originX + y; cy = originY + W - x - w; break;
        }
    };
    // Drawing stops at the last line's end, so trailing spaces and anything past the layout's stop
    // are never drawn.
    int endOfDrawing = lineCount > 0 ? lines[lineCount - 1].end : 0;
    int line = 0, xNext = 0, tabs = 0;
    bool lineBegun = false;
    int p = 0;
    while (line < lineCount && p < endOfDrawing) {
        Token t = ReadToken(text, p, dbl, lineMode);
        if (t.kind == Tok::End)
            break;
        int here = p;
        p = t.next;
        if (t.kind == Tok::Escape) {
            ApplyEscape(t.letter, t.param, true);
            continue;
        }
        if (t.kind == Tok::Break)
            continue;
        // Moves to the next line once here reaches the current line's end. An empty line, where
        // start equals end, is not skipped while here is still before its start.
        while (line < lineCount && here >= lines[line].end && !(lines[line].start == lines[line].end && here < lines[line].start)) {
            ++line;
            lineBegun = false;
        }
        if (line >= lineCount)
            break;
        const TextLine& l = lines[line];
        // Bytes before a line's start are not drawn, such as spaces skipped at the start of a
        // wrapped line.
        if (here < l.start)
            continue;  // spaces between lines
        if (!lineBegun) {
            lineBegun = true;
            xNext = 0;
            tabs = 0;
        }
        if (t.kind == Tok::Tab) {
            if (tabs < 10)
                xNext = std::max<int>(xNext, m_tabStops[tabs]);
            ++tabs;
            continue;
        }
        bool isDouble = t.kind == Tok::Double;
        std::uint8_t c = static_cast<std::uint8_t>(t.code);
        CharMetrics m = MeasureCharacter(isDouble, c);
        int x = l.offset + xNext;
        if (xNext + m.along > W)
            break;  // cannot happen after the measuring pass; never draw past the box
        // Aligns the glyph on the line's baseline: the line's ascent minus this character's
        // ascent.
        int y = l.top + l.ascent - (m.across - m.descent);
        int cx, cy;
        place(x, y, m.along, m.across, cx, cy);
        // The page rotation and the character turn add up. A sum of 8 or more is refused by both
        // draw calls.
        std::uint8_t orientation = static_cast<std::uint8_t>(std::min(255, m_rotation + m_charTurn));
        if (drawable) {
            if (isDouble)
                DrawDoubleByteAt(cx, cy, t.code, orientation);
            else
                DrawCharacterAt(cx, cy, c, orientation);
        }
        xNext += m.along + m_charSpacing;
        // The gap after a character, unless it ends the line.
        if (drawable && m_charSpacing > 0 && t.next < l.end &&
            (m_compositionMode == 1 || (m_textStyle & kCellStyles) != 0)) {
            int gx, gy;
            place(x + m.along, y, m_charSpacing, m.across, gx, gy);
            DrawStyledGap(gx, gy, m_charSpacing, m.rowsAcross, m.magAcross);
        }
    }

    // Escapes after the last character drawn, up to where the layout stopped.
    while (p < stopPos) {
        Token t = ReadToken(text, p, dbl, lineMode);
        if (t.kind == Tok::End)
            break;
        if (t.kind == Tok::Escape)
            ApplyEscape(t.letter, t.param, true);
        p = t.next;
    }

    m_magnifyX = entryMagnifyX;
    // The background covers the box where the block was drawn.
    m_x = static_cast<std::int16_t>(std::clamp(originX, -32768, 32767));
    m_y = static_cast<std::int16_t>(std::clamp(originY, -32768, 32767));
    DrawTextBackground();
    m_x = x0;
    m_y = y0;
    return 0;
}

// Draws an empty cell of spacing dots by rowsAcross rows in region B with only the styles on it,
// using hint 0 so a line sits on the bottom row. It is magnified 1 along the text and magAcross
// across it.
void CLabelPrintEngine::DrawStyledGap(int x, int y, int spacing, int rowsAcross, int magAcross)
{
    if (m_workBuffer == nullptr || spacing <= 0 || rowsAcross <= 0)
        return;
    int bytes = (spacing + 7) / 8;
    std::size_t need = static_cast<std::size_t>(bytes) * rowsAcross;
    if (need > kRegion)
        return;
    std::uint8_t* cell = m_workBuffer + kRegionB;
    std::memset(cell, 0, need);
    ApplyTextStyles(cell, bytes, spacing, rowsAcross, 0);
    BlitAt(x, y, cell, bytes, spacing, rowsAcross, m_rotation, 1, magAcross);
}

void CLabelPrintEngine::DrawCharacter(std::uint8_t c, std::uint8_t orientation)
{
    DrawCharacterAt(m_x, m_y, c, orientation);
}

void CLabelPrintEngine::DrawDoubleByteCharacter(std::uint16_t code, std::uint8_t orientation)
{
    DrawDoubleByteAt(m_x, m_y, code, orientation);
}

// Copies a glyph cell, applies the cell styles and draws it.
void CLabelPrintEngine::DrawGlyphCell(int x, int y, const std::uint8_t* glyph, int bytesPerRow, int width, int rows,
                                      std::uint8_t orientation, std::uint8_t hint)
{
    // Styles can widen a glyph. For example, width 16 with rows 24, italic and bold grows to 16 +
    // 4 + 1 = 21 dots. With 2 bytes per row, that either widens the cell to 3 bytes or is cut back
    // to 16 dots, depending on m_widenCellForStyle.
    int mx = m_magnifyX, my = m_magnifyY;
    std::uint8_t styles = m_textStyle & kCellStyles;
    if (styles == 0 || m_workBuffer == nullptr) {
        BlitAt(x, y, glyph, bytesPerRow, width, rows, orientation, mx, my);
        return;
    }
    int grown = width + ((styles & STYLE_ITALIC) ? rows / 6 : 0) + ((styles & STYLE_BOLD) ? 1 : 0) +
                ((styles & STYLE_OUTLINE) ? 1 : 0);
    int cellBytes = bytesPerRow;
    if (grown > 8 * bytesPerRow) {
        if (m_widenCellForStyle)
            cellBytes = (grown + 7) / 8;
        else
            grown = 8 * bytesPerRow;
    }
    std::size_t need = static_cast<std::size_t>(cellBytes) * rows;
    if (need > kRegion) {
        BlitAt(x, y, glyph, bytesPerRow, width, rows, orientation, mx, my);
        return;
    }
    std::uint8_t* cell = m_workBuffer + kRegionB;
    std::memset(cell, 0, need);
    // Dots past width in the last copied byte are cleared, so the styles do not pick up stray
    // bits. For example, width 12 copies 2 bytes and masks the second with 0xF0.
    int copyBytes = (width + 7) / 8;
    for (int r = 0; r < rows; ++r) {
        std::uint8_t* dst = cell + static_cast<std::size_t>(r) * cellBytes;
        std::memcpy(dst, glyph + static_cast<std::size_t>(r) * bytesPerRow, static_cast<std::size_t>(copyBytes));
        if (width & 7)
            dst[copyBytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - (width & 7)));
    }
    ApplyTextStyles(cell, cellBytes, grown, rows, hint);
    BlitAt(x, y, cell, cellBytes, grown, rows, orientation, mx, my);
}

void CLabelPrintEngine::DrawCharacterAt(int x, int y, std::uint8_t c, std::uint8_t orientation)
{
    const SingleByteFontRecord& f = m_currentFont;
    if (c < f.m_firstCode || f.m_glyphs == nullptr || orientation >= 8)
        return;
    unsigned n = static_cast<unsigned>(c - f.m_firstCode);
    int bpr = f.m_bytesPerRow;
    std::size_t glyphSize = static_cast<std::size_t>(f.m_rowsStored) * bpr;
    int advance = SingleAdvance(c);
    int width = std::min(advance, 8 * bpr);
    int rows = std::min(f.m_heightDrawn, f.m_rowsStored);
    bool styled = (m_textStyle & kCellStyles) != 0;
    // Unstyled kind 1 fonts keep a turned copy of each glyph m_turnedOffset glyphs further on.
    // That copy is drawn one quarter turn less, with height and width and the two magnifications
    // exchanged.
    if ((orientation & 1) && !styled && f.m_kind == 1) {
        unsigned turned = n + f.m_turnedOffset;
        if (turned < f.m_glyphsAvailable) {
            // The glyph drawn a quarter turn ahead: width and height and the
            // two magnifications exchange.
            BlitAt(x, y, f.m_glyphs + turned * glyphSize, bpr, std::min<int>(f.m_heightDrawn, 8 * bpr),
                   std::min<int>(advance, f.m_rowsStored), orientation - 1, m_magnifyY, m_magnifyX);
            return;
        }
    }
    if (n >= f.m_glyphsAvailable)
        return;
    // A space gets hint 0, so its underline lies on the bottom row whatever the turn.
    DrawGlyphCell(x, y, f.m_glyphs + n * glyphSize, bpr, width, rows, orientation, c == ' ' ? 0 : m_charTurn);
}

// Draws one double-byte character into region A. Fonts with a Hangul layout compose the syllable
// from jamo. Other fonts take the glyph at its table index, or the turned copy as for single
// bytes. A code outside the table draws the crossed box.
void CLabelPrintEngine::DrawDoubleByteAt(int x, int y, std::uint16_t code, std::uint8_t orientation)
{
    const DoubleByteFontRecord& f = m_currentDoubleByteFont;
    int bpr = f.m_bytesPerRow;
    std::size_t glyphSize = static_cast<std::size_t>(f.m_rowsStored) * bpr;
    // Composition and the replacement box write a whole glyph into region A, so a glyph larger
    // than a region is refused.
    if (glyphSize == 0 || glyphSize > kRegion || m_workBuffer == nullptr || orientation >= 8)
        return;
    int width = std::min<int>(f.m_glyphWidth, 8 * bpr);
    int rows = std::min(f.m_heightDrawn, f.m_rowsStored);
    int index = HangulTables::DoubleByteIndex(code, static_cast<std::uint16_t>(f.m_firstCode));
    std::uint8_t* cell = m_workBuffer + kRegionA;
    const std::uint8_t* glyph = cell;
    bool styled = (m_textStyle & kCellStyles) != 0;
    if (HangulTables::LayoutOfType(f.m_fontType) != nullptr) {
        std::uint16_t johab = index >= 0 ? HangulTables::JohabOfIndex(index) : 0;
        // A code with no syllable, or a failed composition, draws the crossed box instead.
        if (johab == 0 || !ComposeHangul(cell, johab, 1))
            ComposeHangul(cell, 0xFFFF, 1);
    } else {
        int count = f.m_glyphCount;
        if (index >= 0 && index < count && static_cast<std::uint32_t>(index) < f.m_glyphsAvailable) {
            if ((orientation & 1) && !styled && f.m_kind == 1) {
                std::uint32_t turned = static_cast<std::uint32_t>(index + count);
                if (turned < f.m_glyphsAvailable) {
                    BlitAt(x, y, f.m_glyphs + turned * glyphSize, bpr, std::min<int>(f.m_heightDrawn, 8 * bpr),
                           std::min<int>(f.m_glyphWidth, f.m_rowsStored), orientation - 1, m_magnifyY, m_magnifyX);
                    return;
                }
            }
            glyph = f.m_glyphs + static_cast<std::size_t>(index) * glyphSize;
        } else {
            DrawReplacementGlyph(cell, bpr, width, rows);
        }
    }
    DrawGlyphCell(x, y, glyph, bpr, width, rows, orientation, m_charTurn);
}

// Builds a syllable by ORing the initial, medial and optional final jamo glyphs into cell, at
// glyph size rowsStored * bytesPerRow. With offsetFlag set, the jamo glyphs start after the font's
// m_glyphCount glyphs. The 0xFFFF code draws the crossed box instead.
bool CLabelPrintEngine::ComposeHangul(std::uint8_t* cell, std::uint16_t johab, std::uint8_t offsetFlag)
{
    const DoubleByteFontRecord& f = m_currentDoubleByteFont;
    int bpr = f.m_bytesPerRow, rowsStored = f.m_rowsStored;
    std::size_t glyphSize = static_cast<std::size_t>(rowsStored) * bpr;
    if (cell == nullptr || glyphSize == 0)
        return false;
    if (johab == 0xFFFF) {
        DrawReplacementGlyph(cell, bpr, std::min<int>(f.m_glyphWidth, 8 * bpr),
                             std::min(f.m_heightDrawn, f.m_rowsStored));
        return true;
    }
    const HangulTables::JamoLayout* layout = HangulTables::LayoutOfType(f.m_fontType);
    HangulTables::JamoGlyphs g;
    if (layout == nullptr || f.m_glyphs == nullptr || !HangulTables::SyllableGlyphs(*layout, johab, g))
        return false;
    std::int64_t base = offsetFlag ? std::max<int>(0, f.m_glyphCount) : 0;
    if (base + HangulTables::JamoGlyphCount(*layout) > static_cast<std::int64_t>(f.m_glyphsAvailable))
        return false;  // the font holds fewer jamo glyphs than its layout needs
    const std::uint8_t* jamo = f.m_glyphs + static_cast<std::size_t>(base) * glyphSize;
    std::memcpy(cell, jamo + static_cast<std::size_t>(g.initial) * glyphSize, glyphSize);
    const std::uint8_t* medial = jamo + static_cast<std::size_t>(g.medial) * glyphSize;
    for (std::size_t i = 0; i < glyphSize; ++i)
        cell[i] |= medial[i];
    if (g.final_ >= 0) {
        const std::uint8_t* fin = jamo + static_cast<std::size_t>(g.final_) * glyphSize;
        for (std::size_t i = 0; i < glyphSize; ++i)
            cell[i] |= fin[i];
    }
    return true;
}

// Styles are applied in a fixed order: italic shift, then outline, then the lines, then bold. As a
// result, lines are neither outlined nor slanted, but are thickened by bold. An odd hint means the
// glyph lies on its side, so lines become columns.
void CLabelPrintEngine::ApplyTextStyles(std::uint8_t* cell, int bytesPerRow, int width, int rows, std::uint8_t hint)
{
    if (cell == nullptr || bytesPerRow <= 0 || rows <= 0)
        return;
    width = std::clamp(width, 0, bytesPerRow * 8);
    std::uint8_t style = m_textStyle;
    std::size_t size = static_cast<std::size_t>(bytesPerRow) * rows;
    bool odd = (hint & 1) != 0;
    // Row r moves right by rows / 6 - r / 6 dots. With 24 rows, row 0 moves 4 and row 23 moves 1,
    // so the top leans right.
    if (style & STYLE_ITALIC) {
        for (int r = 0; r < rows; ++r)
            ShiftRowRight(cell + static_cast<std::size_t>(r) * bytesPerRow, bytesPerRow, rows / 6 - r / 6);
    }
    // Grows each dot one step left, right, up and down from a copy, then XORs with the copy, which
    // leaves only a one-dot ring. The copy uses region C unless the cell itself lies there, and a
    // heap buffer otherwise.
    if (style & STYLE_OUTLINE) {
        std::vector<std::uint8_t> spare;
        std::uint8_t* copy;
        if (m_workBuffer != nullptr && size <= kRegion && (cell < m_workBuffer + kRegionC ||
                                                           cell >= m_workBuffer + kRegionC + kRegion)) {
            copy = m_workBuffer + kRegionC;
        } else {
            spare.resize(size);
            copy = spare.data();
        }
        std::memcpy(copy, cell, size);
        for (int r = 0; r < rows; ++r) {
            std::uint8_t* row = cell + static_cast<std::size_t>(r) * bytesPerRow;
            const std::uint8_t* c = copy + static_cast<std::size_t>(r) * bytesPerRow;
            const std::uint8_t* above = r > 0 ? c - bytesPerRow : nullptr;
            const std::uint8_t* below = r + 1 < rows ? c + bytesPerRow : nullptr;
            for (int k = 0; k < bytesPerRow; ++k) {
                int left = (c[k] << 1) | (k + 1 < bytesPerRow ? c[k + 1] >> 7 : 0);
                int right = (c[k] >> 1) | (k > 0 ? (c[k - 1] & 1) << 7 : 0);
                int v = row[k] | left | right;
                if (above)
                    v |= above[k];
                if (below)
                    v |= below[k];
                row[k] = static_cast<std::uint8_t>(v & 0xFF);
            }
        }
        for (std::size_t i = 0; i < size; ++i)
            cell[i] ^= copy[i];
    }
    // An upright glyph is underlined on its bottom row, or on the top row for hint 2. A turned
    // glyph is underlined on its last column for hint 1 and its first column otherwise.
    if (style & STYLE_UNDERLINE) {
        if (!odd)
            FillRow(cell, bytesPerRow, width, rows, hint == 2 ? 0 : rows - 1);
        else
            FillColumn(cell, bytesPerRow, width, rows, hint == 1 ? width - 1 : 0);
    }
    if (style & STYLE_STRIKE) {
        if (!odd) {
            // Two middle rows are filled, so 24 rows give rows 12 and 13.
            FillRow(cell, bytesPerRow, width, rows, rows / 2);
            FillRow(cell, bytesPerRow, width, rows, rows / 2 + 1);
        } else {
            FillColumn(cell, bytesPerRow, width, rows, (width - 1) / 2);
            FillColumn(cell, bytesPerRow, width, rows, (width - 1) / 2 + 1);
        }
    }
    if (style & STYLE_DOUBLE_LINE) {
        if (!odd) {
            // With 24 rows, rows / 8 is 3, so rows 6, 7, 12 and 13 are filled.
            for (int band : {2 * (rows / 8), 4 * (rows / 8)}) {
                FillRow(cell, bytesPerRow, width, rows, band);
                FillRow(cell, bytesPerRow, width, rows, band + 1);
            }
        } else {
            for (int band : {2 * ((width - 1) / 8), 4 * ((width - 1) / 8)}) {
                FillColumn(cell, bytesPerRow, width, rows, band);
                FillColumn(cell, bytesPerRow, width, rows, band + 1);
            }
        }
    }
    // ORs each row with itself shifted one dot right. Going from the right end means byte k - 1 is
    // read before it changes.
    if (style & STYLE_BOLD) {
        for (int r = 0; r < rows; ++r) {
            std::uint8_t* row = cell + static_cast<std::size_t>(r) * bytesPerRow;
            for (int k = bytesPerRow - 1; k >= 0; --k)
                row[k] |= static_cast<std::uint8_t>((row[k] >> 1) | (k > 0 ? (row[k - 1] & 1) << 7 : 0));
        }
    }
}

// Fills the text box on the canvas with a checkerboard for shaded, inverts it for reverse, or does
// both. Outside line mode, bold and outline widen the box by one magnified dot each. A box that is
// not wholly inside the print area and clip rectangle is left alone.
void CLabelPrintEngine::DrawTextBackground()
{
    if (m_canvas == nullptr || (m_textStyle & (STYLE_SHADED | STYLE_REVERSE)) == 0)
        return;
    int along = m_boxWidth, across = m_boxHeight;
    if (along <= 0 || across <= 0)
        return;
    if (!m_lineMode) {
        if (m_textStyle & STYLE_BOLD)
            along += m_magnifyX;
        if (m_textStyle & STYLE_OUTLINE)
            along += m_magnifyX;
    }
    int w = along, h = across;
    if (m_rotation & 1)
        std::swap(w, h);
    if (!IsInsidePrintArea(m_x, m_y, m_x + w - 1, m_y + h - 1))
        return;
    int cx0, cy0, cx1, cy1;
    ClipRect(cx0, cy0, cx1, cy1);
    int sx = m_marginLeft + m_x, sy = m_marginTop + m_y;
    if (sx < cx0 || sy < cy0 || sx + w > cx1 || sy + h > cy1)
        return;
    // For example, sx = 5 and w = 10 cover dots 5..14: bytes 0..1, with head 0x07 and tail 0xFE.
    int first = sx >> 3, last = (sx + w - 1) >> 3;
    std::uint8_t head = static_cast<std::uint8_t>(0xFF >> (sx & 7));
    std::uint8_t tail = static_cast<std::uint8_t>(0xFF << (7 - ((sx + w - 1) & 7)));
    for (int r = 0; r < h; ++r) {
        std::uint8_t* row = m_canvas + static_cast<std::size_t>(sy + r) * DotCanvas::kStride;
        // The pattern alternates 0x55 and 0xAA by row, so the shading is a checkerboard.
        std::uint8_t pattern = (r & 1) ? 0xAA : 0x55;
        for (int b = first; b <= last; ++b) {
            std::uint8_t m = 0xFF;
            if (b == first)
                m &= head;
            if (b == last)
                m &= tail;
            if (m_textStyle & STYLE_SHADED)
                row[b] |= static_cast<std::uint8_t>(pattern & m);
            if (m_textStyle & STYLE_REVERSE)
                row[b] ^= m;
        }
    }
}

// The first count stops are taken from stops and the rest of the 10 are set to 0. A null array
// clears all of them.
void CLabelPrintEngine::SetTabStops(const std::int16_t* stops, int count)
{
    for (int i = 0; i < 10; ++i)
        m_tabStops[i] = (stops != nullptr && i < count) ? stops[i] : 0;
}
