// DrawBarcode: data to bar row (through the encoders of src/barcode), bars
// with guard bars, quiet zones and bearer bars in four orientations, and the
// human-readable text.
//
// A symbol is laid out in its own frame: u along the bar row (quiet zone,
// bars, quiet zone: U dots), v across it (0 at the top of the bars, H rows).
// The frame is turned onto the canvas by m_rotation, and every rectangle is
// cut to the printable area, so nothing the label file holds can write
// outside the canvas.
#include "glyphor/render/LabelPrintEngine.h"
#include "barcode/Symbology.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsEanType(int type)
{
    return type >= barcode::EAN13 && type <= barcode::UPCE1;
}

// Accepted data lengths of types 0..12 with the engine's check digit / with
// the data's own.
const std::uint8_t kEanLengths[13][2] = {{12, 13}, {15, 16}, {18, 19}, {7, 8},  {10, 11}, {13, 14}, {11, 12},
                                         {14, 15}, {17, 18}, {6, 7},   {9, 10},  {12, 13}, {6, 7}};

std::int16_t Saturate16(int v)
{
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

// The human-readable text is laid out with the engine's own text settings:
// on leaving, the position, text box, spacing, magnifications, justification
// and font are as they were.
class TextSettingsGuard {
public:
    explicit TextSettingsGuard(CLabelPrintEngine& e)
        : e_(e), x_(e.m_x), y_(e.m_y), boxWidth_(e.m_boxWidth), boxHeight_(e.m_boxHeight),
          spacing_(e.m_charSpacing), magnifyX_(e.m_magnifyX), magnifyY_(e.m_magnifyY), justify_(e.m_justify),
          reverse_(e.m_reverseLayout), font_(e.m_font), current_(e.m_currentFont)
    {
    }
    ~TextSettingsGuard()
    {
        e_.m_x = x_;
        e_.m_y = y_;
        e_.m_boxWidth = boxWidth_;
        e_.m_boxHeight = boxHeight_;
        e_.m_charSpacing = spacing_;
        e_.m_magnifyX = magnifyX_;
        e_.m_magnifyY = magnifyY_;
        e_.m_justify = justify_;
        e_.m_reverseLayout = reverse_;
        e_.m_font = font_;
        e_.m_currentFont = current_;
    }
    TextSettingsGuard(const TextSettingsGuard&) = delete;
    TextSettingsGuard& operator=(const TextSettingsGuard&) = delete;

private:
    CLabelPrintEngine& e_;
    const std::int16_t x_, y_, boxWidth_, boxHeight_;
    const std::uint8_t spacing_, magnifyX_, magnifyY_, justify_, reverse_, font_;
    const SingleByteFontRecord current_;
};

}  // namespace

struct CLabelPrintEngine::BarFrame {
    int x0 = 0, y0 = 0;  // canvas dots of the frame's top-left corner
    int U = 0, H = 0;    // extent along the row and across it
    int rotation = 0;
};

// ---- the bar row ----

int CLabelPrintEngine::AppendBits(std::uint8_t* row, int start, std::uint32_t pattern, int count) const
{
    int limit = std::clamp<int>(m_barcodeAreaWidth, 0, kBarRowDots);
    count = std::clamp(count, 0, 32);
    for (int i = 0; i < count; ++i, ++start)
        if (((pattern >> (count - 1 - i)) & 1) && start >= 0 && start < limit)
            row[start >> 3] |= static_cast<std::uint8_t>(0x80 >> (start & 7));
    return start;
}

int CLabelPrintEngine::AppendModuleElements(std::uint8_t* row, int start, const char* elements, int count,
                                            std::uint8_t firstIsBar) const
{
    int limit = std::clamp<int>(m_barcodeAreaWidth, 0, kBarRowDots);
    bool bar = firstIsBar != 0;
    for (int i = 0; i < count && elements[i] != 0; ++i, bar = !bar) {
        int w;
        switch (elements[i]) {
        case '1': w = m_module1; break;
        case '2': w = m_module2; break;
        case '3': w = m_module3; break;
        case '4': w = m_module4; break;
        default: w = elements[i] >= '5' && elements[i] <= '9' ? (elements[i] - '0') * m_module1 : 0; break;
        }
        if (bar)
            for (int d = std::max(start, 0); d < std::min(start + w, limit); ++d)
                row[d >> 3] |= static_cast<std::uint8_t>(0x80 >> (d & 7));
        start += w;
    }
    return start;
}

int CLabelPrintEngine::AppendTwoWidthElements(std::uint8_t* row, int start, std::uint32_t pattern, int narrow,
                                              int wide, int count) const
{
    int limit = std::clamp<int>(m_barcodeAreaWidth, 0, kBarRowDots);
    count = std::clamp(count, 0, 32);
    for (int i = 0; i < count; ++i) {
        int w = ((pattern >> (count - 1 - i)) & 1) ? wide : narrow;
        if (i % 2 == 0)
            for (int d = std::max(start, 0); d < std::min(start + w, limit); ++d)
                row[d >> 3] |= static_cast<std::uint8_t>(0x80 >> (d & 7));
        start += w;
    }
    return start;
}

char CLabelPrintEngine::EanCheckDigit(const char* digits, int count)
{
    if (digits == nullptr || count <= 0)
        return '0';
    return barcode::EanCheckDigit(std::string_view(digits, static_cast<std::size_t>(count)));
}

void CLabelPrintEngine::SplitAddOn(std::string& main, std::string& addOn, std::string_view data)
{
    std::size_t space = data.find(' ');
    main.assign(data.substr(0, space));
    addOn.clear();
    if (space == std::string_view::npos)
        return;
    for (char c : data.substr(space + 1))
        if (c != ' ')
            addOn += c;
}

// ---- placement and bars ----

void CLabelPrintEngine::SetBarcodePlacement(std::int16_t width)
{
    if (!m_lineMode)
        return;
    int room = m_printWidth - 2 * m_quietZone - width;
    m_y = 0;
    m_x = Saturate16(m_justify == 0 ? 0 : m_justify == 1 ? room - 1 : room / 2);
}

CLabelPrintEngine::BarFrame CLabelPrintEngine::MakeBarFrame(int width) const
{
    BarFrame f;
    f.x0 = m_marginLeft + m_x;
    f.y0 = m_marginTop + m_y;
    f.U = width + 2 * m_quietZone;
    f.H = m_barcodeHeight;
    f.rotation = m_rotation & 3;
    return f;
}

// Whole or nothing: the bars must lie inside the printable area and the bar
// row; the quiet zones, bearer bars and text around them are cut at the
// area's edges.
bool CLabelPrintEngine::BarsFit(int width) const
{
    int H = m_barcodeHeight;
    if (width <= 0 || H <= 0 || m_rotation >= 4 || m_x < 0 || m_y < 0)
        return false;
    // The bar row ends at m_barcodeAreaWidth, at most a canvas row: a longer
    // symbol would be cut there, and along the label's length in rotations 1
    // and 3 nothing else would stop it.
    if (width > std::clamp<int>(m_barcodeAreaWidth, 0, DotCanvas::kWidth))
        return false;
    int q = m_quietZone;
    if (m_rotation & 1)
        return IsInsidePrintArea(m_x, m_y + q, m_x + H - 1, m_y + q + width - 1);
    return IsInsidePrintArea(m_x + q, m_y, m_x + q + width - 1, m_y + H - 1);
}

// Sets or clears the frame rectangle [u0, u1) x [v0, v1), turned onto the
// canvas and cut to the printable area.
void CLabelPrintEngine::FillSymbolRect(const BarFrame& f, int u0, int u1, int v0, int v1, bool set)
{
    if (u0 >= u1 || v0 >= v1 || m_canvas == nullptr)
        return;
    int x0, x1, y0, y1;
    switch (f.rotation) {
    case 0: x0 = f.x0 + u0; x1 = f.x0 + u1; y0 = f.y0 + v0; y1 = f.y0 + v1; break;
    case 1: x0 = f.x0 + f.H - v1; x1 = f.x0 + f.H - v0; y0 = f.y0 + u0; y1 = f.y0 + u1; break;
    case 2: x0 = f.x0 + f.U - u1; x1 = f.x0 + f.U - u0; y0 = f.y0 + f.H - v1; y1 = f.y0 + f.H - v0; break;
    default: x0 = f.x0 + v0; x1 = f.x0 + v1; y0 = f.y0 + f.U - u1; y1 = f.y0 + f.U - u0; break;
    }
    int cx0, cy0, cx1, cy1;
    ClipRect(cx0, cy0, cx1, cy1);
    x0 = std::max(x0, cx0);
    y0 = std::max(y0, cy0);
    x1 = std::min(x1, cx1);
    y1 = std::min(y1, cy1);
    if (x0 >= x1 || y0 >= y1)
        return;
    int first = x0 >> 3, last = (x1 - 1) >> 3;
    std::uint8_t head = static_cast<std::uint8_t>(0xFF >> (x0 & 7));
    std::uint8_t tail = static_cast<std::uint8_t>(0xFF << (7 - ((x1 - 1) & 7)));
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* line = m_canvas + static_cast<std::size_t>(y) * DotCanvas::kStride;
        for (int b = first; b <= last; ++b) {
            std::uint8_t m = 0xFF;
            if (b == first)
                m &= head;
            if (b == last)
                m &= tail;
            line[b] = set ? static_cast<std::uint8_t>(line[b] | m) : static_cast<std::uint8_t>(line[b] & ~m);
        }
    }
}

// Quarter turns: each run of bar dots is a band of whole canvas rows.
void CLabelPrintEngine::FillBarRuns(const BarFrame& f, const std::uint8_t* row, int from, int to, int v0, int v1)
{
    int d = from;
    while (d < to) {
        if (!((row[d >> 3] >> (7 - (d & 7))) & 1)) {
            ++d;
            continue;
        }
        int runEnd = d;
        while (runEnd < to && ((row[runEnd >> 3] >> (7 - (runEnd & 7))) & 1))
            ++runEnd;
        FillSymbolRect(f, m_quietZone + d, m_quietZone + runEnd, v0, v1, true);
        d = runEnd;
    }
}

// Rotations 0 and 2: the bars run down the canvas columns. The rows split
// into bands that the same segments cover; each band's canvas row of bars is
// built once and or-ed into every row of the band.
void CLabelPrintEngine::BlitBarColumns(const BarFrame& f, const std::uint8_t* row, int width, int dots,
                                       const BarSegment* segs, int n)
{
    if (m_canvas == nullptr || width > DotCanvas::kWidth)
        return;
    std::uint8_t mirrored[DotCanvas::kStride + 2];
    const std::uint8_t* bits = row;
    if (f.rotation == 2) {
        MirrorRowCopy(mirrored, row, width);  // dot d lands on width - 1 - d
        bits = mirrored;
    }
    int cx0, cy0, cx1, cy1;
    ClipRect(cx0, cy0, cx1, cy1);
    const int xs = f.x0 + m_quietZone;  // the canvas column of the row's dot 0
    const int first = std::max(cx0, xs), last = std::min(cx1, xs + width);
    if (first >= last)
        return;

    // Each segment's bars on a canvas row (a spare byte for the shifted tail).
    std::uint8_t lines[kMaxBarSegments][DotCanvas::kStride + 1] = {};
    int cuts[2 * kMaxBarSegments];
    int cutCount = 0;
    for (int i = 0; i < n; ++i) {
        int from = std::max(0, segs[i].from), to = std::min(segs[i].to, dots);
        if (f.rotation == 2) {
            int mirroredFrom = width - to;
            to = width - from;
            from = mirroredFrom;
        }
        from = std::max(from, first - xs);
        to = std::min(to, last - xs);
        for (int j = from; j < to;) {
            int x = xs + j;
            if ((j & 7) == 0 && j + 8 <= to) {
                std::uint8_t b = bits[j >> 3];
                lines[i][x >> 3] |= static_cast<std::uint8_t>(b >> (x & 7));
                lines[i][(x >> 3) + 1] |= static_cast<std::uint8_t>(b << (8 - (x & 7)));
                j += 8;
            } else {
                if ((bits[j >> 3] >> (7 - (j & 7))) & 1)
                    lines[i][x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
                ++j;
            }
        }
        cuts[cutCount++] = segs[i].v0;
        cuts[cutCount++] = segs[i].v1;
    }
    std::sort(cuts, cuts + cutCount);
    cutCount = static_cast<int>(std::unique(cuts, cuts + cutCount) - cuts);

    // The rows are or-ed 64 bits at a time (a row is seven such words); the
    // line is zero outside the bars' columns.
    constexpr int kWords = DotCanvas::kStride / 8;
    const int w0 = first >> 6, w1 = (last - 1) >> 6;
    for (int c = 0; c + 1 < cutCount; ++c) {
        const int a = cuts[c], b = cuts[c + 1];
        std::uint8_t line[DotCanvas::kStride] = {};
        bool any = false;
        for (int i = 0; i < n; ++i) {
            if (segs[i].v0 > a || b > segs[i].v1)
                continue;
            for (int k = 0; k < DotCanvas::kStride; ++k)
                line[k] |= lines[i][k];
            any = true;
        }
        if (!any)
            continue;
        std::uint64_t words[kWords];
        std::memcpy(words, line, sizeof words);
        int y0 = f.rotation == 0 ? f.y0 + a : f.y0 + f.H - b;
        int y1 = f.rotation == 0 ? f.y0 + b : f.y0 + f.H - a;
        y0 = std::max(y0, cy0);
        y1 = std::min(y1, cy1);
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* dst = m_canvas + static_cast<std::size_t>(y) * DotCanvas::kStride;
            for (int w = w0; w <= w1; ++w) {
                std::uint64_t v;
                std::memcpy(&v, dst + 8 * w, 8);
                v |= words[w];
                std::memcpy(dst + 8 * w, &v, 8);
            }
        }
    }
}

void CLabelPrintEngine::BlitBars(const std::uint8_t* row, std::uint16_t width)
{
    if (row == nullptr || m_rotation >= 4 || width == 0xFFFF || !BarsFit(width))
        return;
    const BarFrame f = MakeBarFrame(width);
    const int q = m_quietZone, H = f.H;
    const int T = std::clamp<int>(m_hriTextHeight, 0, H);
    const int G = std::clamp<int>(m_guardBarHeight, 0, H);
    const bool ean = IsEanType(m_barcodeType) && m_checkMode != 0;
    const int dots = std::min<int>({width, kBarRowDots, std::max<int>(0, m_barcodeAreaWidth)});

    BarSegment segs[kMaxBarSegments];
    int n = 0;
    int barTop, barEnd;
    if (ean) {
        barTop = 0;
        barEnd = G;
        auto mark = [&](int i) { return std::clamp<int>(m_barcodeWork[i], 0, width); };
        int digitEnd = std::min(G, H - T);  // digit halves stop above the text
        int m1 = mark(1), m2 = std::max(m1, mark(2)), m3 = std::max(m2, mark(3)), m4 = std::max(m3, mark(4));
        int m6 = std::max(m4, mark(6)), m7 = std::max(m6, mark(7));
        segs[n++] = {0, m1, 0, G};
        segs[n++] = {m1, m2, 0, digitEnd};
        segs[n++] = {m2, m3, 0, G};
        segs[n++] = {m3, m4, 0, digitEnd};
        segs[n++] = {m4, m6, 0, G};
        segs[n++] = {m6, m7, T, G};  // the add-on leaves room for its digits above
        segs[n++] = {m7, width, 0, G};
    } else {
        barTop = m_textAbove == 1 ? T : 0;
        barEnd = m_textAbove == 1 ? H : H - T;
        segs[n++] = {0, width, barTop, barEnd};
    }

    if (m_compositionMode == 1) {
        FillSymbolRect(f, 0, q, 0, H, false);
        FillSymbolRect(f, q + width, f.U, 0, H, false);
        for (int i = 0; i < n; ++i)
            FillSymbolRect(f, q + segs[i].from, q + segs[i].to, segs[i].v0, segs[i].v1, false);
    }
    if ((f.rotation & 1) == 0) {
        BlitBarColumns(f, row, width, dots, segs, n);
    } else {
        for (int i = 0; i < n; ++i)
            FillBarRuns(f, row, std::max(0, segs[i].from), std::min(segs[i].to, dots), segs[i].v0, segs[i].v1);
    }
    if (m_bearerBar != 0 && barEnd > barTop) {
        int t = std::min<int>(m_bearerBar, barEnd - barTop);
        FillSymbolRect(f, 0, f.U, barTop, barTop + t, true);
        FillSymbolRect(f, 0, f.U, barEnd - t, barEnd, true);
    }
}

// POSTNET: one bit a bar, each m_module3 wide and followed by m_module2 of
// space; tall bars cover the guard height (cut above the text zone), short
// ones its bottom m_module1 rows.
void CLabelPrintEngine::DrawPostnetBars(const std::uint8_t* row, int bars, int width)
{
    if (m_rotation >= 4 || !BarsFit(width))
        return;
    const BarFrame f = MakeBarFrame(width);
    const int T = std::clamp<int>(m_hriTextHeight, 0, f.H);
    // The bars keep out of the text zone, as the plain layout's bars do.
    const int top = m_textAbove == 1 ? T : 0;
    const int end = std::max(top, std::min<int>(top + std::max<int>(m_guardBarHeight, 0), m_textAbove == 1 ? f.H : f.H - T));
    const int shortTop = std::max(top, end - m_module1);
    const int pitch = m_module3 + m_module2;
    if (m_compositionMode == 1)
        FillSymbolRect(f, 0, f.U, top, end, false);
    // The bars as rows of dots, as BlitBars draws them: the tall bars over
    // the whole height, every bar over the bottom rows.
    std::uint8_t tall[kBarRowDots / 8] = {}, every[kBarRowDots / 8] = {};
    for (int i = 0; i < bars && i < kBarRowDots; ++i) {
        bool isTall = (row[i >> 3] >> (7 - (i & 7))) & 1;
        for (int d = i * pitch; d < std::min(i * pitch + m_module3, width); ++d) {
            std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (d & 7));
            every[d >> 3] |= bit;
            if (isTall)
                tall[d >> 3] |= bit;
        }
    }
    if ((f.rotation & 1) == 0) {
        const BarSegment tallBars{0, width, top, end}, allBars{0, width, shortTop, end};
        BlitBarColumns(f, tall, width, width, &tallBars, 1);
        BlitBarColumns(f, every, width, width, &allBars, 1);
    } else {
        FillBarRuns(f, tall, 0, width, top, end);
        FillBarRuns(f, every, 0, width, shortTop, end);
    }
}

// ---- human-readable text ----

void CLabelPrintEngine::DrawSymbolText(const BarFrame& f, int u0, int v0, int w, int h, std::string_view text)
{
    if (w <= 0 || h <= 0 || text.empty())
        return;
    int x, y;
    switch (f.rotation) {
    case 0: x = f.x0 + u0; y = f.y0 + v0; break;
    case 1: x = f.x0 + f.H - v0 - h; y = f.y0 + u0; break;
    case 2: x = f.x0 + f.U - u0 - w; y = f.y0 + f.H - v0 - h; break;
    default: x = f.x0 + v0; y = f.y0 + f.U - u0 - w; break;
    }
    m_x = Saturate16(x - m_marginLeft);
    m_y = Saturate16(y - m_marginTop);
    m_boxWidth = Saturate16(w);
    m_boxHeight = Saturate16(h);
    DrawTextLine(text);
}

std::uint8_t CLabelPrintEngine::FitHriDigits(std::int16_t totalWidth, std::int16_t count)
{
    int advance = m_currentFont.m_fixedAdvance, height = m_currentFont.m_heightDrawn;
    if (count <= 0 || advance == 0 || height == 0)
        return 0xFF;
    int p = totalWidth / count;
    int X = p / advance;
    int Y = m_hriTextHeight / height;
    if (X <= 0 || Y <= 0)
        return 0xFF;
    if (Y * height < m_boxHeight)
        m_boxHeight = Saturate16(height * Y);
    m_magnifyY = static_cast<std::uint8_t>(std::min(Y, 255));
    m_charSpacing = static_cast<std::uint8_t>(std::clamp(p - X * advance, 0, 255));
    m_magnifyX = static_cast<std::uint8_t>(std::min(X, 255));
    return 0;
}

void CLabelPrintEngine::DrawHriText(char* text, std::int16_t width)
{
    if (m_hriOn == 0 || text == nullptr || m_rotation >= 4)
        return;
    std::size_t len = strnlen(text, kHriTextSize);
    if (len >= kHriTextSize)
        return;  // not a text the engine made
    const int type = m_barcodeType;
    // Hidden check characters, cut in place.
    if (m_showCheckDigit == 0 && m_addCheckDigit != 0) {
        std::size_t cut = 0;
        if ((type >= barcode::I2OF5 && type <= barcode::IATA2OF5) || type == barcode::POSTNET)
            cut = 1;
        else if (type == barcode::CODE11)
            cut = m_addCheckDigit == 1 ? 1 : 2;
        else if (type == barcode::MSI)
            cut = m_addCheckDigit <= 2 ? 1 : 2;
        else if (type == barcode::PLESSEY)
            cut = 2;
        else if (type == barcode::CODABAR && len >= 2) {
            std::memmove(text + len - 2, text + len - 1, 2);  // the check before the stop character
            --len;
        }
        len -= std::min(cut, len);
        text[len] = 0;
    }
    if (type == barcode::CODABAR && m_showStartStop == 0) {
        if (len >= 2) {
            std::memmove(text, text + 1, len - 2);
            len -= 2;
        } else {
            len = 0;
        }
        text[len] = 0;
    }
    std::string shown(text, len);
    if ((type == barcode::CODE39 || type == barcode::CODE39FULL) && m_showStartStop == 1)
        shown = "*" + shown + "*";
    if (shown.empty())
        return;

    const TextSettingsGuard restore(*this);
    const int T = std::clamp<int>(m_hriTextHeight, 0, m_barcodeHeight);
    m_boxWidth = width;
    m_boxHeight = static_cast<std::int16_t>(T);
    bool draw = true;
    if (m_hriDigitFont == 1)
        SetupHriFont(width, static_cast<std::int16_t>(shown.size()));
    else if (m_fixedPitch == 1)
        draw = FitHriDigits(width, static_cast<std::int16_t>(shown.size())) != 0xFF;
    if (draw) {
        BarFrame f = MakeBarFrame(width);
        DrawSymbolText(f, m_quietZone, m_textAbove == 1 ? 0 : f.H - T, width, T, shown);
    }
}

// The EAN/UPC layouts: digits between the guard bars in the built-in digit
// font, the leading and trailing digits outside them, the add-on's above it.
void CLabelPrintEngine::DrawEanText(const std::string& digits, const std::string& addOn, int width)
{
    if (m_hriOn == 0 || m_rotation >= 4)
        return;
    const TextSettingsGuard restore(*this);
    const BarFrame f = MakeBarFrame(width);
    const int q = m_quietZone;
    const int T = std::clamp<int>(m_hriTextHeight, 0, f.H);
    const int textTop = f.H - T;
    auto mark = [&](int i) { return std::clamp<int>(m_barcodeWork[i], 0, width); };

    m_boxHeight = static_cast<std::int16_t>(T);
    m_boxWidth = static_cast<std::int16_t>(mark(2) - mark(1));
    m_justify = 0;
    m_reverseLayout = 0;
    SetupHriFont(0, 0);
    const int advance = m_magnifyX * m_currentFont.m_fixedAdvance;
    auto group = [&](int u0, std::string_view s, int v0, int w) {
        DrawSymbolText(f, q + u0, v0, w, T, s);
    };
    auto before = [&](char c) { group(-m_moduleTwice - advance, std::string_view(&c, 1), textTop, advance); };
    auto after = [&](char c) { group(mark(5) + m_moduleTwice, std::string_view(&c, 1), textTop, advance); };
    std::string_view d(digits);
    switch (m_barcodeType) {
    case barcode::EAN13: case barcode::EAN13P2: case barcode::EAN13P5:
        before(d[0]);
        group(mark(1), d.substr(1, 6), textTop, mark(2) - mark(1));
        group(mark(3), d.substr(7, 6), textTop, mark(4) - mark(3));
        break;
    case barcode::EAN8: case barcode::EAN8P2: case barcode::EAN8P5:
        group(mark(1), d.substr(0, 4), textTop, mark(2) - mark(1));
        group(mark(3), d.substr(4, 4), textTop, mark(4) - mark(3));
        break;
    case barcode::UPCA: case barcode::UPCAP2: case barcode::UPCAP5:
        before(d[0]);
        group(mark(1), d.substr(1, 5), textTop, mark(2) - mark(1));
        group(mark(3), d.substr(6, 5), textTop, mark(4) - mark(3));
        after(d[11]);
        break;
    default:  // UPC-E
        before(m_barcodeType == barcode::UPCE1 ? '1' : '0');
        group(mark(1), d.substr(0, 6), textTop, mark(2) - mark(1));
        after(d[6]);
        break;
    }
    if (!addOn.empty())
        group(mark(6), addOn, 0, mark(7) - mark(6));
}

// ---- the dispatcher ----

int CLabelPrintEngine::DrawBarcode()
{
    m_drawnBarcodeWidth = 0;
    if (m_barcodeData == nullptr || m_canvas == nullptr)
        return 0;
    // The buffer comes from a label file: a text without its NUL within the
    // 50 bytes is refused rather than read beyond.
    std::size_t len = strnlen(m_barcodeData, kBarcodeDataSize);
    if (len == 0 || len >= kBarcodeDataSize)
        return 0;
    std::memset(m_barRow, 0, sizeof m_barRow);
    const int type = m_barcodeType;
    if (type >= barcode::kTypeCount)
        return 0;
    const std::string_view data(m_barcodeData, len);

    barcode::Encoded enc;
    std::string main, addOn;
    if (IsEanType(type)) {
        if (len != kEanLengths[type][m_addCheckDigit != 0 ? 0 : 1])
            return 0;
        // Types 1, 4, 7 and 10 carry two add-on digits, 2, 5, 8 and 11 five.
        static const std::uint8_t kAddOnDigits[13] = {0, 2, 5, 0, 2, 5, 0, 2, 5, 0, 2, 5, 0};
        if (kAddOnDigits[type] != 0) {
            SplitAddOn(main, addOn, data);
            if (addOn.size() != kAddOnDigits[type])
                return 0;
        } else {
            main.assign(data);
        }
        bool ok;
        if (type <= barcode::EAN13P5)
            ok = barcode::EncodeEan13(main, addOn, m_addCheckDigit, enc);
        else if (type <= barcode::EAN8P5)
            ok = barcode::EncodeEan8(main, addOn, m_addCheckDigit, enc);
        else if (type <= barcode::UPCAP5)
            ok = barcode::EncodeUpcA(main, addOn, m_addCheckDigit, enc);
        else
            ok = barcode::EncodeUpcE(main, addOn, type == barcode::UPCE1 ? 1 : 0, m_addCheckDigit, enc);
        if (!ok)
            return 0;
    } else if (!barcode::EncodeLinear(type, data, m_addCheckDigit, enc)) {
        return 0;
    }
    // What the engine appends must fit the data buffer, NUL included. The
    // shown text has its own buffer: Code 128 C and I2OF5 show one digit more.
    if (enc.data.size() >= kBarcodeDataSize || enc.shown.size() >= kHriTextSize)
        return 0;
    std::memcpy(m_barcodeData, enc.data.c_str(), enc.data.size() + 1);

    int width = 0;
    if (type == barcode::POSTNET) {
        for (std::size_t i = 0; i < enc.bits.size() && i < static_cast<std::size_t>(kBarRowDots); ++i)
            if (enc.bits[i] == '1')
                m_barRow[i >> 3] |= static_cast<std::uint8_t>(0x80 >> (i & 7));
        width = static_cast<int>(enc.bits.size()) * (m_module3 + m_module2);
    } else {
        int marks[8] = {};
        for (std::size_t i = 0; i < enc.elements.size(); ++i) {
            for (int k = 1; k < 8; ++k)
                if (enc.hasMarks && enc.marks[k] == static_cast<int>(i))
                    marks[k] = width;
            width = AppendModuleElements(m_barRow, width, &enc.elements[i], 1, i % 2 == 0);
        }
        for (int k = 1; k < 8; ++k)
            if (enc.hasMarks && enc.marks[k] == static_cast<int>(enc.elements.size()))
                marks[k] = width;
        if (enc.hasMarks)
            for (int k = 0; k < 8; ++k)
                m_barcodeWork[k] = Saturate16(marks[k]);
    }

    SetBarcodePlacement(Saturate16(width));
    if (BarsFit(width)) {
        char shown[kHriTextSize];
        std::memcpy(shown, enc.shown.c_str(), enc.shown.size() + 1);
        if (type == barcode::POSTNET) {
            DrawPostnetBars(m_barRow, static_cast<int>(enc.bits.size()), width);
            DrawHriText(shown, Saturate16(width));
        } else {
            BlitBars(m_barRow, static_cast<std::uint16_t>(width));
            if (IsEanType(type) && m_checkMode != 0)
                DrawEanText(enc.data.substr(0, enc.data.find(' ')), addOn, width);
            else
                DrawHriText(shown, Saturate16(width));
        }
    }
    m_drawnBarcodeWidth = Saturate16(width + 2 * m_quietZone);
    return m_drawnBarcodeWidth;
}
