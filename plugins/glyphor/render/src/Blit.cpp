// Glyph copy in four orientations with magnification, the write rules of the
// composition mode, lines, boxes and fills.
//
// Every drawing is cut to the clip rectangle: the printable area (margins
// from the label or line width and the label rows) intersected with the
// 448 x 960 canvas, whatever the margins, positions and sizes are.
#include "glyphor/render/LabelPrintEngine.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kRowBytes = DotCanvas::kStride + 8;

struct Tables {
    std::uint8_t reverse[256];
    // expand[f][b] : f bytes in which each dot of b is repeated f times (f = 2..5)
    std::uint8_t expand[6][256][5];
    Tables()
    {
        for (int b = 0; b < 256; ++b) {
            int r = 0;
            for (int i = 0; i < 8; ++i)
                if (b & (1 << i))
                    r |= 0x80 >> i;
            reverse[b] = static_cast<std::uint8_t>(r);
        }
        std::memset(expand, 0, sizeof expand);
        for (int f = 2; f <= 5; ++f)
            for (int b = 0; b < 256; ++b)
                for (int i = 0; i < 8; ++i)
                    if (b & (0x80 >> i))
                        for (int k = 0; k < f; ++k) {
                            int d = i * f + k;
                            expand[f][b][d >> 3] |= static_cast<std::uint8_t>(0x80 >> (d & 7));
                        }
    }
};

const Tables& T()
{
    static const Tables t;
    return t;
}

inline bool Bit(const std::uint8_t* row, int i)
{
    return (row[i >> 3] >> (7 - (i & 7))) & 1;
}

inline void SetBit(std::uint8_t* row, int i)
{
    row[i >> 3] |= static_cast<std::uint8_t>(0x80 >> (i & 7));
}

}  // namespace

std::uint8_t CLabelPrintEngine::RotateByteRight(std::uint8_t value, unsigned n)
{
    n &= 7;
    return static_cast<std::uint8_t>((value >> n) | (value << ((8 - n) & 7)));
}

std::uint16_t CLabelPrintEngine::RotateWordRight(std::uint16_t value, unsigned n)
{
    n &= 15;
    return static_cast<std::uint16_t>((value >> n) | (value << ((16 - n) & 15)));
}

void CLabelPrintEngine::MirrorRowCopy(std::uint8_t* target, const std::uint8_t* row, int width)
{
    if (width <= 0) {
        target[0] = 0;
        return;
    }
    const Tables& t = T();
    int nb = (width + 7) / 8;
    int pad = nb * 8 - width;
    // Reversed bytes put the pad dots first; shifting left by pad drops them.
    for (int k = 0; k < nb; ++k) {
        std::uint8_t cur = t.reverse[row[nb - 1 - k]];
        std::uint8_t next = k + 1 < nb ? t.reverse[row[nb - 2 - k]] : 0;
        target[k] = pad ? static_cast<std::uint8_t>((cur << pad) | (next >> (8 - pad))) : cur;
    }
    if (width & 7)
        target[nb - 1] &= static_cast<std::uint8_t>(0xFF << (8 - (width & 7)));
    target[nb] = 0;
}

void CLabelPrintEngine::MirrorRow(std::uint8_t* row, int width)
{
    std::uint8_t tmp[256 + 2];
    if (width <= 0)
        return;
    int nb = (width + 7) / 8;
    if (nb > 256)
        return;
    MirrorRowCopy(tmp, row, width);
    std::memcpy(row, tmp, static_cast<std::size_t>(nb));
    row[nb] = 0;
}

void CLabelPrintEngine::ClipRect(int& x0, int& y0, int& x1, int& y1) const
{
    x0 = std::max<int>(0, m_marginLeft);
    y0 = std::max<int>(0, m_marginTop);
    x1 = std::min<int>(DotCanvas::kWidth, m_marginLeft + m_printWidth);
    y1 = std::min<int>(DotCanvas::kRows, m_marginTop + m_printLength);
}

// Writes `dots` dots of `bits` (MSB first), each repeated `mag` times, at
// canvas (canvasX, canvasY) into `rows` rows, by the composition mode. The
// caller has clipped: canvasX + dots x mag <= 448, canvasY + rows <= 960.
void CLabelPrintEngine::WriteSpan(int canvasX, int canvasY, int rows, const std::uint8_t* bits, int dots, int mag)
{
    const Tables& t = T();
    std::uint8_t expanded[kRowBytes + 8] = {};
    int n = dots * mag;
    if (n <= 0 || rows <= 0)
        return;
    int srcBytes = (dots + 7) / 8;
    if (mag == 1) {
        std::memcpy(expanded, bits, static_cast<std::size_t>(srcBytes));
    } else if (mag <= 5) {
        for (int k = 0; k < srcBytes && k * mag < kRowBytes; ++k)
            std::memcpy(expanded + k * mag, t.expand[mag][bits[k]], static_cast<std::size_t>(mag));
    } else {
        for (int i = 0; i < dots; ++i)
            if (Bit(bits, i))
                for (int k = 0; k < mag; ++k)
                    SetBit(expanded, i * mag + k);
    }
    // Dots beyond n are cleared so that they never reach the canvas.
    int nBytes = (n + 7) / 8;
    if (n & 7)
        expanded[nBytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - (n & 7)));
    std::memset(expanded + nBytes, 0, sizeof expanded - static_cast<std::size_t>(nBytes));

    int shift = canvasX & 7;
    int first = canvasX >> 3;
    int last = (canvasX + n - 1) >> 3;
    int count = last - first + 1;
    std::uint8_t shifted[kRowBytes + 2];
    std::uint8_t mask[kRowBytes + 2];
    for (int k = 0; k < count; ++k) {
        int cur = k < nBytes + 1 ? expanded[k] : 0;
        int prev = k > 0 ? expanded[k - 1] : 0;
        shifted[k] = static_cast<std::uint8_t>((cur >> shift) | (shift ? (prev << (8 - shift)) : 0));
        mask[k] = 0xFF;
    }
    mask[0] &= static_cast<std::uint8_t>(0xFF >> shift);
    int endBits = (canvasX + n) & 7;
    if (endBits)
        mask[count - 1] &= static_cast<std::uint8_t>(0xFF << (8 - endBits));
    bool replace = m_compositionMode == 1;
    for (int r = 0; r < rows; ++r) {
        std::uint8_t* dst = m_canvas + static_cast<std::size_t>(canvasY + r) * DotCanvas::kStride + first;
        if (replace) {
            for (int k = 0; k < count; ++k)
                dst[k] = static_cast<std::uint8_t>((dst[k] & ~mask[k]) | (shifted[k] & mask[k]));
        } else {
            for (int k = 0; k < count; ++k)
                dst[k] |= static_cast<std::uint8_t>(shifted[k] & mask[k]);
        }
    }
}

void CLabelPrintEngine::BlitGlyph(const std::uint8_t* bitmap, int stride, int width, int height,
                                  std::uint8_t orientation)
{
    BlitAt(m_x, m_y, bitmap, stride, width, height, orientation, m_magnifyX, m_magnifyY);
}

// The glyph copy. Source dot i of row j is a block of mx by my canvas dots
// placed by the orientation. The copy works on
// the image as it lies on the canvas (u across, v down, in source dots): a
// block is drawn when it lies wholly inside the clip rectangle, at the place
// the uncut image gives it; an image whose start lies left of or above the
// printable area is not drawn at all.
void CLabelPrintEngine::BlitAt(int x, int y, const std::uint8_t* bitmap, int stride, int width, int height,
                               int orientation, int mx, int my)
{
    if (m_canvas == nullptr || bitmap == nullptr || orientation < 0 || orientation >= 8)
        return;
    int o = orientation & 3;
    if (stride <= 0 || width <= 0 || height <= 0 || mx <= 0 || my <= 0)
        return;
    width = std::min(width, stride * 8);
    if (x < 0 || y < 0)
        return;
    int cx0, cy0, cx1, cy1;
    ClipRect(cx0, cy0, cx1, cy1);
    long sx = static_cast<long>(m_marginLeft) + x;
    long sy = static_cast<long>(m_marginTop) + y;
    if (sx < cx0 || sy < cy0 || sx >= cx1 || sy >= cy1)
        return;
    bool odd = (o & 1) != 0;
    int dw = odd ? height : width;   // image width on the canvas, in source dots
    int dh = odd ? width : height;
    int magU = odd ? my : mx;
    int magV = odd ? mx : my;
    int du = static_cast<int>(std::min<long>(dw, (cx1 - sx) / magU));
    int dv = static_cast<int>(std::min<long>(dh, (cy1 - sy) / magV));
    if (du <= 0 || dv <= 0)
        return;

    std::uint8_t row[kRowBytes + 2];
    std::uint8_t mirrored[256 + 2];
    int rowBytes = (du + 7) / 8;
    for (int v = 0; v < dv; ++v) {
        switch (o) {
        case 0: {
            std::memcpy(row, bitmap + static_cast<std::size_t>(v) * stride, static_cast<std::size_t>(rowBytes));
            break;
        }
        case 2: {
            // Source row height-1-v, read from its last dot: the mirror of its width dots.
            const std::uint8_t* src = bitmap + static_cast<std::size_t>(height - 1 - v) * stride;
            if ((width + 7) / 8 <= 256) {
                MirrorRowCopy(mirrored, src, width);
                std::memcpy(row, mirrored, static_cast<std::size_t>(rowBytes));
            } else {
                std::memset(row, 0, static_cast<std::size_t>(rowBytes));
                for (int u = 0; u < du; ++u)
                    if (Bit(src, width - 1 - u))
                        SetBit(row, u);
            }
            break;
        }
        case 1: {
            // u = height-1-j, v = i
            std::memset(row, 0, static_cast<std::size_t>(rowBytes));
            int byte = v >> 3;
            std::uint8_t m = static_cast<std::uint8_t>(0x80 >> (v & 7));
            for (int u = 0; u < du; ++u)
                if (bitmap[static_cast<std::size_t>(height - 1 - u) * stride + byte] & m)
                    SetBit(row, u);
            break;
        }
        default: {
            // u = j, v = width-1-i
            std::memset(row, 0, static_cast<std::size_t>(rowBytes));
            int i = width - 1 - v;
            int byte = i >> 3;
            std::uint8_t m = static_cast<std::uint8_t>(0x80 >> (i & 7));
            for (int u = 0; u < du; ++u)
                if (bitmap[static_cast<std::size_t>(u) * stride + byte] & m)
                    SetBit(row, u);
            break;
        }
        }
        if (du & 7)
            row[rowBytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - (du & 7)));
        WriteSpan(static_cast<int>(sx), static_cast<int>(sy) + v * magV, magV, row, du, magU);
    }
}

namespace {

// Sets or clears canvas columns [x0, x1) in rows [y0, y0 + rows).
void FillSpan(std::uint8_t* canvas, int x0, int x1, int y0, int rows, bool set)
{
    if (x0 >= x1 || rows <= 0)
        return;
    int first = x0 >> 3, last = (x1 - 1) >> 3;
    std::uint8_t headMask = static_cast<std::uint8_t>(0xFF >> (x0 & 7));
    std::uint8_t tailMask = static_cast<std::uint8_t>(0xFF << (7 - ((x1 - 1) & 7)));
    for (int r = 0; r < rows; ++r) {
        std::uint8_t* line = canvas + static_cast<std::size_t>(y0 + r) * DotCanvas::kStride;
        for (int b = first; b <= last; ++b) {
            std::uint8_t m = 0xFF;
            if (b == first)
                m &= headMask;
            if (b == last)
                m &= tailMask;
            if (set)
                line[b] |= m;
            else
                line[b] &= static_cast<std::uint8_t>(~m);
        }
    }
}

}  // namespace

void CLabelPrintEngine::DrawHorizontalLine(std::int16_t x1, std::int16_t x2, std::int16_t y, std::int16_t thickness,
                                           std::uint8_t set)
{
    if (m_canvas == nullptr)
        return;
    int a = x1, b = x2;
    if (b < a)
        std::swap(a, b);
    int t = thickness == 0 ? 1 : thickness;
    // Clipping in printable-area dots, then onto the canvas.
    b -= ClipOverflowX(a, b);
    if (a >= b)
        return;
    t -= ClipOverflowY(y, y + t);
    if (t < 1)
        return;
    int cx0, cy0, cx1, cy1;
    ClipRect(cx0, cy0, cx1, cy1);
    int sx0 = m_marginLeft + a, sx1 = m_marginLeft + b, sy = m_marginTop + y;
    if (sx0 < cx0 || sy < cy0)
        return;
    sx1 = std::min(sx1, cx1);
    int rows = std::min(t, cy1 - sy);
    FillSpan(m_canvas, sx0, sx1, sy, rows, set != 0);
}

void CLabelPrintEngine::DrawVerticalLine(std::int16_t y1, std::int16_t y2, std::int16_t x, std::uint8_t thickness,
                                         std::uint8_t set)
{
    if (m_canvas == nullptr || y2 < y1)
        return;
    int t = thickness == 0 ? 1 : thickness;
    t -= ClipOverflowX(x, x + t);
    if (t < 1)
        return;
    int last = y2;  // rows y1..y2 inclusive
    if (y1 < 0)
        return;
    last = std::min<int>(last, m_printLength - 1);
    if (last < y1)
        return;
    int cx0, cy0, cx1, cy1;
    ClipRect(cx0, cy0, cx1, cy1);
    int sx = m_marginLeft + x, sy0 = m_marginTop + y1, sy1 = m_marginTop + last + 1;
    if (sx < cx0 || sy0 < cy0)
        return;
    int sxEnd = std::min(sx + t, cx1);
    sy1 = std::min(sy1, cy1);
    FillSpan(m_canvas, sx, sxEnd, sy0, sy1 - sy0, set != 0);
}

void CLabelPrintEngine::DrawBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                                std::uint8_t thickness, std::uint8_t set)
{
    int t = static_cast<std::int8_t>(thickness);
    t = std::clamp(t, 1, 8);
    DrawHorizontalLine(x1, x2, y1, static_cast<std::int16_t>(t), set);
    DrawHorizontalLine(x1, x2, static_cast<std::int16_t>(y2 - t + 1), static_cast<std::int16_t>(t), set);
    DrawVerticalLine(y1, y2, x1, static_cast<std::uint8_t>(t), set);
    DrawVerticalLine(y1, y2, static_cast<std::int16_t>(x2 - t + 1), static_cast<std::uint8_t>(t), set);
}

void CLabelPrintEngine::FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t set)
{
    DrawHorizontalLine(x1, x2, y1, static_cast<std::int16_t>(y2 - y1 + 1), set);
}
