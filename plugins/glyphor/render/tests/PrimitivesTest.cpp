// The canvas, geometry, glyph copy, lines and barcode settings.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// Each test gets its own engine, prepared by rt::SetUpEngine with a fresh temporary directory
// named "prim" before the test body runs.
struct Engine : ::testing::Test {
    CLabelPrintEngine e;
    void SetUp() override { rt::SetUpEngine(e, rt::TempDir("prim"), {}); }
};

// ---- per-dot reference of the glyph copy ----

struct Geometry {
    int ml, mt, pw, pl;
};

// The clip is the printable area intersected with the 448 x 960 dot canvas, half-open on the right
// and bottom. For example, ml = -10 and pw = 100 give cx0 = 0 and cx1 = 90.
void ClipOf(const Geometry& g, int& cx0, int& cy0, int& cx1, int& cy1)
{
    cx0 = std::max(0, g.ml);
    cy0 = std::max(0, g.mt);
    cx1 = std::min(448, g.ml + g.pw);
    cy1 = std::min(960, g.mt + g.pl);
}

// A row takes 56 bytes (448 / 8), and the most significant bit is the leftmost dot. So x = 10 on
// row 2 is byte 2 * 56 + 1 with mask 0x20.
void SetRef(std::vector<std::uint8_t>& c, int x, int y, bool v)
{
    std::uint8_t m = static_cast<std::uint8_t>(0x80 >> (x & 7));
    if (v)
        c[y * 56 + x / 8] |= m;
    else
        c[y * 56 + x / 8] &= static_cast<std::uint8_t>(~m);
}

// Source dot i of row j becomes an mx x my block in the orientation's place; a
// block is drawn when it lies wholly in the clip rectangle.
void RefBlit(std::vector<std::uint8_t>& canvas, const Geometry& g, int x, int y, const std::uint8_t* bm, int stride,
             int width, int height, int orientation, int mx, int my, int mode)
{
    // Orientations 8 and above draw nothing, while 4 to 7 fold onto 0 to 3 through the & 3 below.
    // A negative position also draws nothing, rather than being clipped.
    if (orientation >= 8 || width <= 0 || height <= 0 || mx <= 0 || my <= 0 || x < 0 || y < 0)
        return;
    // A stride narrower than the width limits the glyph to the bits one row actually holds. With
    // stride 1, a width of 10 reads only 8 dots.
    width = std::min(width, stride * 8);
    int o = orientation & 3;
    int cx0, cy0, cx1, cy1;
    ClipOf(g, cx0, cy0, cx1, cy1);
    int sx = g.ml + x, sy = g.mt + y;
    // The whole glyph is dropped when its origin lies left of or above the clip. Only the right
    // and bottom edges clip block by block.
    if (sx < cx0 || sy < cy0)
        return;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            bool v = (bm[j * stride + i / 8] >> (7 - i % 8)) & 1;
            int bx, by, bw, bh;
            // Orientation 1 turns clockwise: source row j becomes the column (height - 1 - j)
            // blocks from the left. Orientation 3 puts row j at column j and runs i upward. Both
            // swap the block's width and height.
            switch (o) {
            case 0: bx = sx + i * mx; by = sy + j * my; bw = mx; bh = my; break;
            case 1: bx = sx + (height - 1 - j) * my; by = sy + i * mx; bw = my; bh = mx; break;
            case 2: bx = sx + (width - 1 - i) * mx; by = sy + (height - 1 - j) * my; bw = mx; bh = my; break;
            default: bx = sx + j * my; by = sy + (width - 1 - i) * mx; bw = my; bh = mx; break;
            }
            // A block that crosses the clip edge by even one dot is skipped whole; blocks are
            // never cut.
            if (bx < cx0 || by < cy0 || bx + bw > cx1 || by + bh > cy1)
                continue;
            for (int yy = by; yy < by + bh; ++yy)
                for (int xx = bx; xx < bx + bw; ++xx) {
                    // Mode 1 copies the source dot, clearing canvas dots where the glyph is white.
                    // Mode 0 only adds black dots.
                    if (mode == 1)
                        SetRef(canvas, xx, yy, v);
                    else if (v)
                        SetRef(canvas, xx, yy, true);
                }
        }
}

// Compares all 53760 canvas bytes and returns the index of the first differing byte, or -1 when
// they match. The index appears in the failure message.
int FirstDifference(const std::uint8_t* a, const std::vector<std::uint8_t>& b)
{
    for (int i = 0; i < 53760; ++i)
        if (a[i] != b[i])
            return i;
    return -1;
}

// The fixed seed makes any failing iteration reproducible from the message printed by the
// assertion.
TEST_F(Engine, BlitGlyphMatchesPerDotReferenceRandomized)
{
    std::mt19937 rng(20240611);
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int iter = 0; iter < 4000; ++iter) {
        // Label geometry, margins (sometimes negative or large), line mode.
        if (rnd(0, 3) == 0)
            e.ResetPage(1);
        else
            e.ResetPage(0);
        if (!e.m_lineMode)
            e.SetLabelSize(static_cast<std::int16_t>(rnd(0, 520)), static_cast<std::int16_t>(rnd(0, 1000)));
        if (rnd(0, 2) == 0)
            e.SetMargins(static_cast<std::int16_t>(rnd(-20, 60)), static_cast<std::int16_t>(rnd(-20, 60)),
                         static_cast<std::int16_t>(rnd(-20, 60)), static_cast<std::int16_t>(rnd(-20, 60)));
        // A random canvas underneath.
        for (int i = 0; i < 53760; ++i)
            e.m_canvas[i] = static_cast<std::uint8_t>(rng());
        // The reference copy is taken before the blit, so both sides start from the same canvas.
        std::vector<std::uint8_t> ref(e.m_canvas, e.m_canvas + 53760);

        int width = rnd(0, 70), height = rnd(0, 50);
        // The stride is sometimes one byte short of what the width needs, which exercises the
        // width limit. A width of 70 needs 9 bytes, and the stride here ranges from 8 to 11.
        int stride = std::max(1, (width + 7) / 8 + rnd(-1, 2));
        // At least one row is allocated, so the buffer exists even when height is 0.
        std::vector<std::uint8_t> bm(static_cast<std::size_t>(stride) * std::max(height, 1));
        for (auto& b : bm)
            b = static_cast<std::uint8_t>(rng());
        // Magnifications are mostly 1 to 5, but one time in ten they come from 0 to 9, so zero and
        // larger values are covered.
        int mx = rnd(0, 9) == 0 ? rnd(0, 9) : rnd(1, 5);
        int my = rnd(0, 9) == 0 ? rnd(0, 9) : rnd(1, 5);
        int orientation = rnd(0, 9);
        int mode = rnd(0, 1);
        // About one position in six is negative, which must draw nothing at all.
        int x = rnd(0, 5) == 0 ? rnd(-30, 0) : rnd(0, 470);
        int y = rnd(0, 5) == 0 ? rnd(-30, 0) : rnd(0, 990);
        e.m_magnifyX = static_cast<std::uint8_t>(mx);
        e.m_magnifyY = static_cast<std::uint8_t>(my);
        e.m_compositionMode = static_cast<std::uint8_t>(mode);
        e.SetPosition(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        e.BlitGlyph(bm.data(), stride, width, height, static_cast<std::uint8_t>(orientation));

        Geometry g{e.m_marginLeft, e.m_marginTop, e.m_printWidth, e.m_printLength};
        RefBlit(ref, g, x, y, bm.data(), stride, width, height, orientation, mx, my, mode);
        int diff = FirstDifference(e.m_canvas, ref);
        ASSERT_EQ(diff, -1) << "iteration " << iter << " orientation " << orientation << " mag " << mx << "x" << my
                            << " mode " << mode << " at (" << x << "," << y << ") size " << width << "x" << height
                            << " stride " << stride << " print " << g.pw << "x" << g.pl << " margins " << g.ml
                            << "," << g.mt << " first byte " << diff;
    }
}

// Lines against their per-dot definition.
TEST_F(Engine, LinesMatchPerDotReferenceRandomized)
{
    std::mt19937 rng(77);
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int iter = 0; iter < 3000; ++iter) {
        e.ResetPage(0);
        e.SetLabelSize(static_cast<std::int16_t>(rnd(0, 500)), static_cast<std::int16_t>(rnd(0, 1000)));
        if (rnd(0, 2) == 0)
            e.SetMargins(static_cast<std::int16_t>(rnd(-10, 40)), static_cast<std::int16_t>(rnd(-10, 40)),
                         static_cast<std::int16_t>(rnd(-10, 40)), static_cast<std::int16_t>(rnd(-10, 40)));
        for (int i = 0; i < 53760; ++i)
            e.m_canvas[i] = static_cast<std::uint8_t>(rng());
        std::vector<std::uint8_t> ref(e.m_canvas, e.m_canvas + 53760);
        Geometry g{e.m_marginLeft, e.m_marginTop, e.m_printWidth, e.m_printLength};
        int cx0, cy0, cx1, cy1;
        ClipOf(g, cx0, cy0, cx1, cy1);
        bool set = rnd(0, 1) == 1;
        // Coordinates are relative to the printable origin and half-open. If the start dot lies
        // outside the clip, nothing is filled; otherwise the far edges are cut at the clip.
        auto fill = [&](int x0, int x1, int y0, int y1) {  // printable dots, [x0,x1) x [y0,y1)
            int sx0 = g.ml + x0, sy0 = g.mt + y0;
            if (sx0 < cx0 || sy0 < cy0)
                return;
            for (int yy = sy0; yy < std::min(g.mt + y1, cy1); ++yy)
                for (int xx = sx0; xx < std::min(g.ml + x1, cx1); ++xx)
                    SetRef(ref, xx, yy, set);
        };
        if (rnd(0, 1) == 0) {
            int x1 = rnd(-20, 470), x2 = rnd(-20, 470), y = rnd(-5, 980), t = rnd(-3, 40);
            e.DrawHorizontalLine(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(x2),
                                 static_cast<std::int16_t>(y), static_cast<std::int16_t>(t), set);
            // Endpoints are ordered and x2 itself is excluded, so 3..10 and 10..3 both give dots 3
            // to 9. Thickness 0 counts as 1, and a negative thickness draws nothing.
            int a = std::min(x1, x2), b = std::max(x1, x2), th = t == 0 ? 1 : t;
            if (a >= 0 && y >= 0 && th >= 1) {
                b = std::min(b, g.pw);
                // The thickness is cut at the print length, so a line at y = 958 with thickness 5
                // keeps 2 rows.
                th = std::min(th, g.pl - y);
                if (a < b && th >= 1)
                    fill(a, b, y, y + th);
            }
        } else {
            // The vertical thickness is unsigned here, from 0 to 12. Unlike the horizontal line,
            // y2 is inclusive and is not swapped.
            int y1 = rnd(-5, 980), y2 = rnd(-5, 1000), x = rnd(-5, 460), t = rnd(0, 12);
            e.DrawVerticalLine(static_cast<std::int16_t>(y1), static_cast<std::int16_t>(y2),
                               static_cast<std::int16_t>(x), static_cast<std::uint8_t>(t), set);
            int th = t == 0 ? 1 : t;
            // When y2 < y1, nothing is drawn; the ends are not reordered. The last row is cut at
            // the print length minus one.
            if (y2 >= y1 && x >= 0 && y1 >= 0) {
                th = std::min(th, g.pw - x);
                int last = std::min(y2, g.pl - 1);
                if (th >= 1 && last >= y1)
                    fill(x, x + th, y1, last + 1);
            }
        }
        ASSERT_EQ(FirstDifference(e.m_canvas, ref), -1) << "iteration " << iter;
    }
}

// ---- edge cases ----

TEST_F(Engine, LabelSizeTable)
{
    // Width is clamped to 448 and length to 960. Values of zero or below pass unchanged, and
    // without margins the print size equals the label size.
    struct Case {
        int w, l, expectW, expectL;
    } cases[] = {{500, 1000, 448, 960}, {300, 200, 300, 200}, {448, 960, 448, 960}, {0, 0, 0, 0}, {-5, -7, -5, -7}};
    for (const Case& c : cases) {
        e.SetLabelSize(static_cast<std::int16_t>(c.w), static_cast<std::int16_t>(c.l));
        EXPECT_EQ(e.m_labelWidth, c.expectW);
        EXPECT_EQ(e.m_labelLength, c.expectL);
        EXPECT_EQ(e.m_labelRows, c.expectL);
        EXPECT_EQ(e.m_printWidth, c.expectW);
        EXPECT_EQ(e.m_printLength, c.expectL);
        EXPECT_EQ(e.m_rowStride, 56);
        EXPECT_EQ(e.m_canvasWidth, 448);
    }
}

// ClearCanvas clears only the 200 label rows, so rows 200 to 959 keep all their 448 * 760 dots.
TEST_F(Engine, ClearCanvasClearsOnlyTheLabelRows)
{
    e.SetLabelSize(300, 200);
    std::memset(e.m_canvas, 0xFF, 53760);
    e.ClearCanvas();
    EXPECT_EQ(rt::CountDots(e, 0, 0, 448, 200), 0);
    EXPECT_EQ(rt::CountDots(e, 0, 200, 448, 960), 448 * 760);
    // Line mode clears the whole canvas regardless of label length.
    e.ResetPage(1);  // line mode clears everything
    EXPECT_EQ(rt::CountDots(e), 0);
}

TEST_F(Engine, ResetValues)
{
    EXPECT_EQ(e.m_lineMode, 0);
    EXPECT_EQ(e.m_labelWidth, 448);
    EXPECT_EQ(e.m_labelLength, 960);
    EXPECT_EQ(e.m_printWidth, 448);
    EXPECT_EQ(e.m_printLength, 960);
    EXPECT_EQ(e.m_x, 0);
    EXPECT_EQ(e.m_rotation, 0);
    EXPECT_EQ(e.m_compositionMode, 0);
    EXPECT_EQ(e.m_magnifyX, 2);
    EXPECT_EQ(e.m_magnifyY, 2);
    EXPECT_EQ(e.m_charSpacing, 4);
    EXPECT_EQ(e.m_lineSpacing, 3);
    EXPECT_EQ(e.m_wordWrap, 1);
    EXPECT_EQ(e.m_doubleByteText, 1);
    EXPECT_EQ(e.m_widenCellForStyle, 1);
    e.ResetPage(1);
    EXPECT_EQ(e.m_lineWidth, 448);
    EXPECT_EQ(e.m_printWidth, 448);
}

// 0xFF gives 8 dots and 0xC0 gives 2 more.
std::vector<std::uint8_t> TenDots()  // one row of 10 black dots
{
    return {0xFF, 0xC0};
}

// One dot off the canvas on either axis drops the whole glyph.
TEST_F(Engine, GlyphAtMinusOneIsNotDrawn)
{
    auto g = rt::SolidGlyph(4, 2, 10);
    e.m_magnifyX = e.m_magnifyY = 1;
    e.SetPosition(-1, 0);
    e.BlitGlyph(g.data(), 2, 10, 4, 0);
    e.SetPosition(0, -1);
    e.BlitGlyph(g.data(), 2, 10, 4, 0);
    EXPECT_EQ(rt::CountDots(e), 0);
}

// The glyph starts at x = 428 with 3-dot blocks. Block 5 spans 443..445. Block 6 would need
// 446..448, but 448 is past the last column 447, so blocks 6 to 9 are dropped.
TEST_F(Engine, OverhangingGlyphShowsWholeBlocksOnly)
{
    auto g = TenDots();
    e.m_magnifyX = 3;
    e.m_magnifyY = 1;
    e.SetPosition(448 - 20, 0);
    e.BlitGlyph(g.data(), 2, 10, 1, 0);
    EXPECT_EQ(rt::CountDots(e), 18);  // six source dots of three canvas dots
    EXPECT_TRUE(rt::Dot(e, 428, 0));
    EXPECT_TRUE(rt::Dot(e, 445, 0));
    EXPECT_FALSE(rt::Dot(e, 446, 0));
}

// The glyph sits on row 2 at x = 8, with black dots at x = 8 and x = 15. Mode 0 leaves the whole
// black row black. Mode 1 clears 9..14 because the white glyph dots are copied. Rows 1 and 3 are
// never touched.
TEST_F(Engine, CompositionModes)
{
    std::uint8_t g[2] = {0x81, 0x00};  // dots 0 and 7 of 8, one row
    e.m_magnifyX = e.m_magnifyY = 1;
    for (int mode = 0; mode < 2; ++mode) {
        e.ClearCanvas();
        e.FillBox(0, 0, 40, 4, 1);  // black: columns 0..39, rows 0..4
        e.m_compositionMode = static_cast<std::uint8_t>(mode);
        e.SetPosition(8, 2);
        e.BlitGlyph(g, 2, 8, 1, 0);
        for (int x = 0; x < 40; ++x) {
            bool expected = mode == 0 || x < 8 || x > 15 || x == 8 || x == 15;
            EXPECT_EQ(rt::Dot(e, x, 2), expected) << "mode " << mode << " x " << x;
            EXPECT_TRUE(rt::Dot(e, x, 1));
            EXPECT_TRUE(rt::Dot(e, x, 3));
        }
    }
}

// Each turn is drawn twice, once as o and once as o + 4, into a cleared canvas at the same
// position. The canvases must match byte for byte.
TEST_F(Engine, OrientationsFourToSevenActAsZeroToThreeAndEightDrawsNothing)
{
    std::uint8_t g[6] = {0xE0, 0x00, 0x80, 0x00, 0x80, 0x00};  // an L of 3 x 3 in a 2-byte stride
    e.m_magnifyX = 2;
    e.m_magnifyY = 3;
    for (int o = 0; o < 4; ++o) {
        e.ClearCanvas();
        e.SetPosition(5, 7);
        e.BlitGlyph(g, 2, 3, 3, static_cast<std::uint8_t>(o));
        std::vector<std::uint8_t> first(e.m_canvas, e.m_canvas + 53760);
        e.ClearCanvas();
        e.BlitGlyph(g, 2, 3, 3, static_cast<std::uint8_t>(o + 4));
        EXPECT_EQ(std::memcmp(first.data(), e.m_canvas, 53760), 0) << o;
        EXPECT_GT(rt::CountDots(e), 0);
    }
    e.ClearCanvas();
    e.BlitGlyph(g, 2, 3, 3, 8);
    e.BlitGlyph(g, 2, 3, 3, 200);
    EXPECT_EQ(rt::CountDots(e), 0);
}

// Trace for orientation 1, width 4 and height 3: row 0 goes to x = 10 + (3 - 1 - 0) = 12, and its
// 4 dots run down y = 10..13. With orientation 3, row 0 goes to x = 10 + 0.
TEST_F(Engine, QuarterTurnClockwise)
{
    // Row 0 of the source is a bar of 4 dots: turned clockwise it becomes
    // the rightmost column.
    std::uint8_t g[3] = {0xF0, 0x00, 0x00};  // 4 wide, 3 rows, stride 1
    e.m_magnifyX = e.m_magnifyY = 1;
    e.SetPosition(10, 10);
    e.BlitGlyph(g, 1, 4, 3, 1);
    rt::Box b = rt::InkBox(e);
    EXPECT_EQ(b.x0, 12);
    EXPECT_EQ(b.x1, 12);
    EXPECT_EQ(b.y0, 10);
    EXPECT_EQ(b.y1, 13);
    e.ClearCanvas();
    e.BlitGlyph(g, 1, 4, 3, 3);  // counter-clockwise: leftmost column
    b = rt::InkBox(e);
    EXPECT_EQ(b.x0, 10);
    EXPECT_EQ(b.x1, 10);
}

// Zero magnification on either axis, zero width and a null bitmap each draw nothing, even with the
// position at 0,0.
TEST_F(Engine, ZeroMagnificationAndZeroWidthDrawNothing)
{
    auto g = rt::SolidGlyph(4, 1, 8);
    e.m_magnifyX = 0;
    e.m_magnifyY = 1;
    e.BlitGlyph(g.data(), 1, 8, 4, 0);
    e.m_magnifyX = 1;
    e.m_magnifyY = 0;
    e.BlitGlyph(g.data(), 1, 8, 4, 1);
    e.m_magnifyY = 1;
    e.BlitGlyph(g.data(), 1, 0, 4, 0);
    e.BlitGlyph(nullptr, 1, 8, 4, 0);
    EXPECT_EQ(rt::CountDots(e), 0);
}

// At 255x, the first block covers x 0..254. The second would end at 509, past the 448-dot width,
// so one block fits across. The two rows fit in 510 of the 960 rows.
TEST_F(Engine, LargeMagnificationsStayOnTheCanvas)
{
    auto g = rt::SolidGlyph(2, 1, 8);
    e.m_magnifyX = 255;
    e.m_magnifyY = 255;
    e.SetPosition(0, 0);
    e.BlitGlyph(g.data(), 1, 8, 2, 0);
    EXPECT_EQ(rt::CountDots(e), 255 * 510);  // one block across, two down
    e.m_magnifyX = 6;  // beyond the tables: still whole blocks
    e.m_magnifyY = 1;
    e.ClearCanvas();
    e.BlitGlyph(g.data(), 1, 8, 2, 0);
    EXPECT_EQ(rt::CountDots(e), 48 * 2);
}

// In each case row, the first four numbers are the arguments and the rest is the expected ink. x2
// is exclusive, equal ends draw nothing, and a line at y = 960 lies below the last row.
TEST_F(Engine, HorizontalLineTable)
{
    struct Case {
        int x1, x2, y, t;
        int firstDot, lastDot, rows;  // lastDot < firstDot: nothing
    } cases[] = {
        {3, 10, 0, 1, 3, 9, 1},     {10, 3, 0, 1, 3, 9, 1},     {0, 16, 0, 1, 0, 15, 1},
        {5, 6, 0, 0, 5, 5, 1},      {7, 7, 0, 1, 0, -1, 0},     {-1, 10, 0, 1, 0, -1, 0},
        {440, 460, 0, 1, 440, 447, 1}, {0, 8, 958, 5, 0, 7, 2}, {0, 8, 0, -2, 0, -1, 0},
        {0, 8, 960, 1, 0, -1, 0},
    };
    for (const Case& c : cases) {
        e.ClearCanvas();
        e.DrawHorizontalLine(static_cast<std::int16_t>(c.x1), static_cast<std::int16_t>(c.x2),
                             static_cast<std::int16_t>(c.y), static_cast<std::int16_t>(c.t), 1);
        int expected = c.lastDot >= c.firstDot ? (c.lastDot - c.firstDot + 1) * c.rows : 0;
        EXPECT_EQ(rt::CountDots(e), expected) << c.x1 << "," << c.x2 << "," << c.y << "," << c.t;
        if (expected) {
            rt::Box b = rt::InkBox(e);
            EXPECT_EQ(b.x0, c.firstDot);
            EXPECT_EQ(b.x1, c.lastDot);
        }
    }
    // one whole word: the bytes 0 and 1 of row 0
    e.ClearCanvas();
    // Dots 0 to 15 fill exactly bytes 0 and 1, and byte 2 stays clear.
    e.DrawHorizontalLine(0, 16, 0, 1, 1);
    EXPECT_EQ(e.m_canvas[0], 0xFF);
    EXPECT_EQ(e.m_canvas[1], 0xFF);
    EXPECT_EQ(e.m_canvas[2], 0x00);
    // clearing
    std::memset(e.m_canvas, 0xFF, 56);
    // Clearing dots 3 to 9 keeps the top three bits of byte 0 (0xE0). It also clears the top two
    // bits of byte 1 (0x3F).
    e.DrawHorizontalLine(3, 10, 0, 1, 0);
    EXPECT_EQ(e.m_canvas[0], 0xE0);
    EXPECT_EQ(e.m_canvas[1], 0x3F);
}

TEST_F(Engine, VerticalLineTable)
{
    // y2 = 1000 is cut at row 959, giving 3 columns by 960 rows.
    e.DrawVerticalLine(0, 1000, 5, 3, 1);
    EXPECT_EQ(rt::CountDots(e), 3 * 960);
    rt::Box b = rt::InkBox(e);
    EXPECT_EQ(b.x0, 5);
    EXPECT_EQ(b.x1, 7);
    EXPECT_EQ(b.y1, 959);
    // A thickness of 12 is accepted here as 12 columns. At x = 446, a thickness of 8 keeps only
    // columns 446 and 447, so 2 * 10 dots.
    struct Case {
        int y1, y2, x, t, dots;
    } cases[] = {{10, 9, 0, 1, 0}, {10, 10, 0, 1, 1}, {0, 9, 0, 0, 10}, {0, 9, 446, 8, 20},
                 {0, 9, -1, 3, 0}, {-1, 9, 0, 3, 0},  {0, 1, 6, 8, 16}, {0, 0, 0, 12, 12}};
    for (const Case& c : cases) {
        e.ClearCanvas();
        e.DrawVerticalLine(static_cast<std::int16_t>(c.y1), static_cast<std::int16_t>(c.y2),
                           static_cast<std::int16_t>(c.x), static_cast<std::uint8_t>(c.t), 1);
        EXPECT_EQ(rt::CountDots(e), c.dots) << c.y1 << "," << c.y2 << "," << c.x << "," << c.t;
    }
}

TEST_F(Engine, BoxAndFill)
{
    // With thickness 8, the frame covers rows 0..7 and 42..49 and columns 0..7 and 92..99. The
    // right and bottom coordinates are inclusive for DrawBox.
    e.DrawBox(0, 0, 99, 49, 12, 1);  // thickness clamped to 8
    EXPECT_TRUE(rt::Dot(e, 50, 7));
    EXPECT_FALSE(rt::Dot(e, 50, 8));
    EXPECT_TRUE(rt::Dot(e, 50, 42));
    EXPECT_FALSE(rt::Dot(e, 50, 41));
    EXPECT_TRUE(rt::Dot(e, 7, 25));
    EXPECT_FALSE(rt::Dot(e, 8, 25));
    EXPECT_TRUE(rt::Dot(e, 92, 25));
    EXPECT_TRUE(rt::Dot(e, 99, 25));
    EXPECT_FALSE(rt::Dot(e, 91, 25));
    e.ClearCanvas();
    e.DrawBox(0, 0, 99, 49, 0xF0, 1);  // a negative byte: thickness 1
    EXPECT_TRUE(rt::Dot(e, 50, 0));
    EXPECT_FALSE(rt::Dot(e, 50, 1));
    e.ClearCanvas();
    // FillBox treats x1 as exclusive and y1 as inclusive here, so 0..98 by 0..49 gives 99 * 50
    // dots.
    e.FillBox(0, 0, 99, 49, 1);
    rt::Box b = rt::InkBox(e);
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.x1, 98);
    EXPECT_EQ(b.y0, 0);
    EXPECT_EQ(b.y1, 49);
    EXPECT_EQ(rt::CountDots(e), 99 * 50);
}

TEST_F(Engine, MarginsMoveAndCutDrawing)
{
    e.SetLabelSize(200, 100);
    // The two 20 arguments are the horizontal margins (200 - 40 = 160), and the two 10s are
    // vertical (100 - 20 = 80). The fill of 500 x 500 is cut to the printable area.
    e.SetMargins(10, 10, 20, 20);  // printable 160 x 80 from (20, 10)
    EXPECT_EQ(e.m_printWidth, 160);
    EXPECT_EQ(e.m_printLength, 80);
    e.FillBox(0, 0, 500, 500, 1);
    rt::Box b = rt::InkBox(e);
    EXPECT_EQ(b.x0, 20);
    EXPECT_EQ(b.y0, 10);
    EXPECT_EQ(b.x1, 179);
    EXPECT_EQ(b.y1, 89);
}

TEST_F(Engine, RotateAndMirrorHelpers)
{
    // Rotating right by 1 moves bit 0 into bit 7, so 0x81 becomes 0xC0 and 0x0001 becomes 0x8000.
    EXPECT_EQ(CLabelPrintEngine::RotateByteRight(0x81, 1), 0xC0);
    EXPECT_EQ(CLabelPrintEngine::RotateByteRight(0x01, 0), 0x01);
    EXPECT_EQ(CLabelPrintEngine::RotateWordRight(0x0001, 1), 0x8000);
    std::uint8_t row[4] = {0xF0, 0x80, 0x00, 0x00};  // 9 dots: 111100001
    std::uint8_t out[4] = {};
    // Only the first 9 dots are reversed, and the unused bits of the last byte stay zero.
    CLabelPrintEngine::MirrorRowCopy(out, row, 9);
    EXPECT_EQ(out[0], 0x87);  // 100001111
    EXPECT_EQ(out[1], 0x80);
    EXPECT_EQ(out[2], 0x00);
    CLabelPrintEngine::MirrorRow(row, 9);
    EXPECT_EQ(row[0], 0x87);
    EXPECT_EQ(row[1], 0x80);
}

// Without Reset the engine has no canvas. Each call is expected to return without drawing, and
// DrawTextLine returns 0.
TEST_F(Engine, NothingIsDrawnBeforeReset)
{
    CLabelPrintEngine fresh;
    std::uint8_t g[1] = {0xFF};
    fresh.BlitGlyph(g, 1, 8, 1, 0);
    fresh.DrawHorizontalLine(0, 10, 0, 1, 1);
    fresh.DrawVerticalLine(0, 10, 0, 1, 1);
    fresh.ClearCanvas();
    EXPECT_EQ(fresh.DrawTextLine("A"), 0);
    EXPECT_EQ(fresh.m_canvas, nullptr);
}

// ---- barcode settings ----

TEST_F(Engine, BarcodeResetValues)
{
    EXPECT_EQ(e.m_barcodeAreaWidth, 448);
    EXPECT_EQ(e.m_barcodeHeight, 120);
    EXPECT_EQ(e.m_guardBarHeight, 104);
    EXPECT_EQ(e.m_hriTextHeight, 32);
    EXPECT_EQ(e.m_barcodeType, 0);
    EXPECT_EQ(e.m_barWidthIndex, 2);
    // The four module widths are 1x to 4x the bar width index 2, and the quiet zone is 9 times
    // module1.
    EXPECT_EQ(e.m_module1, 2);
    EXPECT_EQ(e.m_module2, 4);
    EXPECT_EQ(e.m_module3, 6);
    EXPECT_EQ(e.m_module4, 8);
    EXPECT_EQ(e.m_moduleTwice, 4);
    EXPECT_EQ(e.m_quietZone, 18);
    EXPECT_EQ(e.m_checkDigitOn, 1);
    EXPECT_EQ(e.m_checkMode, 1);
    EXPECT_EQ(e.m_addCheckDigit, 1);
    EXPECT_EQ(e.m_hriOn, 1);
    EXPECT_EQ(e.m_showCheckDigit, 1);
    EXPECT_EQ(e.m_showStartStop, 1);
    EXPECT_EQ(e.m_bearerBar, 0);
    EXPECT_EQ(e.m_textAbove, 0);
    EXPECT_EQ(e.m_hriDigitFont, 0);
}

TEST_F(Engine, BarcodeHeightsTable)
{
    // Each of the three height setters, given a value beyond the defaults, leaves the HRI text
    // height at 0 in these cases.
    e.SetHriTextHeight(200);
    EXPECT_EQ(e.m_guardBarHeight, 200);
    EXPECT_EQ(e.m_hriTextHeight, 0);
    e.InitBarcodeDefaults();
    e.SetGuardBarHeight(150);
    EXPECT_EQ(e.m_barcodeHeight, 150);
    EXPECT_EQ(e.m_hriTextHeight, 0);
    e.InitBarcodeDefaults();
    e.SetBarcodeHeight(50);
    EXPECT_EQ(e.m_guardBarHeight, 50);
    EXPECT_EQ(e.m_hriTextHeight, 0);
}

TEST_F(Engine, BarWidthTable)
{
    struct Case {
        int type, index, m1, m2, m3, m4, quiet;
    } cases[] = {
        {22, 3, 3, 3, 6, 6, 27}, {22, 11, 4, 4, 10, 10, 36}, {22, 5, 1, 1, 3, 3, 9}, {0, 1, 1, 2, 3, 4, 9},
        {0, 4, 4, 8, 12, 16, 36}, {0, 9, 4, 8, 12, 16, 36},  {19, 2, 2, 4, 6, 8, 18}, {29, 12, 4, 4, 10, 10, 36},
    };
    for (const Case& c : cases) {
        e.InitBarcodeDefaults();
        e.SetBarcodeType(static_cast<std::uint8_t>(c.type));
        e.SetBarWidth(static_cast<std::uint8_t>(c.index));
        EXPECT_EQ(e.m_module1, c.m1) << c.type << "/" << c.index;
        EXPECT_EQ(e.m_module2, c.m2);
        EXPECT_EQ(e.m_module3, c.m3);
        EXPECT_EQ(e.m_module4, c.m4);
        EXPECT_EQ(e.m_quietZone, c.quiet);
    }
    e.SetBarcodeType(22);
    e.SetBarWidth(3);
    // Index 0 is stored, but the module widths from the previous call stay.
    e.SetBarWidth(0);  // keeps the widths
    EXPECT_EQ(e.m_module1, 3);
    EXPECT_EQ(e.m_module3, 6);
    EXPECT_EQ(e.m_barWidthIndex, 0);
}

TEST_F(Engine, CheckModeByType)
{
    for (int type = 0; type < 30; ++type) {
        e.SetBarcodeType(static_cast<std::uint8_t>(type));
        e.SetCheckDigit(1);
        // With the check digit on, the mode is 1 for types 0, 3, 6, 9 and 12, is 2 for the other
        // types up to 11, and is 0 otherwise. Turning it off clears both fields.
        int expected = (type == 0 || type == 3 || type == 6 || type == 9 || type == 12) ? 1
                       : (type >= 1 && type <= 11) ? 2
                                                   : 0;
        EXPECT_EQ(e.m_checkMode, expected) << type;
        e.SetCheckDigit(0);
        EXPECT_EQ(e.m_checkMode, 0);
        EXPECT_EQ(e.m_checkDigitOn, 0);
    }
    // Changing the barcode type resets this work byte to 0.
    e.m_barcodeWork[3] = 7;
    e.SetBarcodeType(1);
    EXPECT_EQ(e.m_barcodeWork[3], 0);
}

TEST_F(Engine, BarcodeDrawsWithTheResetSettings)
{
    // Twelve digits go in, and DrawBarcode appends the check digit 7 in place. The stale width 99
    // must be overwritten.
    std::snprintf(e.m_barcodeData, 50, "%s", "590123412345");
    e.m_drawnBarcodeWidth = 99;
    e.DrawBarcode();
    EXPECT_STREQ(e.m_barcodeData, "5901234123457");
    // At module width 2, 95 modules give 190 dots, plus two quiet zones of 18. The ink therefore
    // starts at x = 18 and ends at 18 + 189.
    EXPECT_EQ(e.m_drawnBarcodeWidth, 95 * 2 + 2 * 18);
    rt::Box ink = rt::InkBox(e);
    EXPECT_EQ(ink.x0, 18);
    EXPECT_EQ(ink.x1, 18 + 190 - 1);
    EXPECT_EQ(ink.y0, 0);
}

}  // namespace
