// The digit drawings are the program's own: each digit is a few strokes in a
// unit box, drawn once with a square pen into the glyph cell of each size.
#include "DigitFonts.h"

#include <cmath>
#include <cstring>

namespace DigitFonts {
namespace {

// Builds three small bitmap digit fonts at run time from one shared table of unit-box strokes.
// Make walks each digit's point list, scales every segment into the ink box of the requested size
// and samples it densely. At each sample it stamps a square pen into a 16x16 one-bit cell through
// Plot. Font builds the three fonts on its first call and hands out references to them.
struct Pt {
    float x, y;
};
// Strokes of each digit: polylines separated by {-1, -1}.
const Pt kStrokes[10][24] = {
    {{.2f, 0}, {.8f, 0}, {1, .15f}, {1, .85f}, {.8f, 1}, {.2f, 1}, {0, .85f}, {0, .15f}, {.2f, 0}, {-1, -2}},
    {{.2f, .2f}, {.55f, 0}, {.55f, 1}, {-1, -1}, {.2f, 1}, {.9f, 1}, {-1, -2}},
    {{0, .15f}, {.2f, 0}, {.8f, 0}, {1, .15f}, {1, .4f}, {0, 1}, {1, 1}, {-1, -2}},
    {{0, .1f}, {.2f, 0}, {.8f, 0}, {1, .12f}, {1, .38f}, {.8f, .5f}, {.35f, .5f}, {-1, -1},
     {.8f, .5f}, {1, .62f}, {1, .88f}, {.8f, 1}, {.2f, 1}, {0, .9f}, {-1, -2}},
    {{.75f, 1}, {.75f, 0}, {0, .7f}, {1, .7f}, {-1, -2}},
    {{1, 0}, {.05f, 0}, {0, .45f}, {.8f, .42f}, {1, .58f}, {1, .88f}, {.8f, 1}, {.2f, 1}, {0, .9f}, {-1, -2}},
    {{.9f, .05f}, {.7f, 0}, {.3f, 0}, {0, .25f}, {0, .85f}, {.2f, 1}, {.8f, 1}, {1, .85f}, {1, .6f},
     {.8f, .47f}, {.2f, .47f}, {0, .6f}, {-1, -2}},
    {{0, 0}, {1, 0}, {.35f, 1}, {-1, -2}},
    {{.2f, 0}, {.8f, 0}, {1, .12f}, {1, .35f}, {.8f, .47f}, {.2f, .47f}, {0, .35f}, {0, .12f}, {.2f, 0}, {-1, -1},
     {.2f, .47f}, {0, .6f}, {0, .88f}, {.2f, 1}, {.8f, 1}, {1, .88f}, {1, .6f}, {.8f, .47f}, {-1, -2}},
    {{.1f, .95f}, {.3f, 1}, {.7f, 1}, {1, .75f}, {1, .15f}, {.8f, 0}, {.2f, 0}, {0, .15f}, {0, .4f},
     {.2f, .53f}, {.8f, .53f}, {1, .4f}, {-1, -2}},
};

// Sets a pen x pen block of dots with its top-left at (x, y); each row is 2 bytes with the
// leftmost dot in the high bit, and dots outside the 16x16 cell are dropped.
void Plot(std::uint8_t* glyph, int x, int y, int pen)
{
    for (int dy = 0; dy < pen; ++dy)
        for (int dx = 0; dx < pen; ++dx) {
            int px = x + dx, py = y + dy;
            if (px >= 0 && px < 16 && py >= 0 && py < 16)
                glyph[py * 2 + (px >> 3)] |= static_cast<std::uint8_t>(0x80 >> (px & 7));
        }
}

DigitFont Make(int advance, int height, int inkWidth, int pen)
{
    DigitFont f;
    std::memset(&f, 0, sizeof f);
    f.height = static_cast<std::uint8_t>(height);
    for (int d = 0; d < 10; ++d) {
        f.widths[d] = static_cast<std::uint8_t>(advance);
        std::uint8_t* g = f.glyphs + d * 32;
        // The pen's top-left spans the ink width minus the pen, so its far edge lands on the ink
        // width; font 0 gives sx = 10 - 2 = 8 and sy = 16 - 2 = 14.
        float sx = static_cast<float>(inkWidth - pen), sy = static_cast<float>(height - pen);
        // Centres the ink in the advance with integer halving: font 0 starts at (12 - 10) / 2 = 1,
        // font 2 at (7 - 6) / 2 = 0.
        float ox = static_cast<float>((advance - inkWidth) / 2);
        for (int i = 0; i + 1 < 24; ++i) {
            Pt a = kStrokes[d][i], b = kStrokes[d][i + 1];
            if (a.y == -2 || b.y == -2)
                break;
            // An x of -1 joins no segment, so the pen lifts between polylines.
            if (a.x < 0 || b.x < 0)
                continue;
            float x0 = ox + a.x * sx, y0 = a.y * sy, x1 = ox + b.x * sx, y1 = b.y * sy;
            // Twice the longer extent plus one keeps neighbouring samples under half a dot apart;
            // a segment 8 dots long gives 17 steps and 18 samples.
            int steps = static_cast<int>(std::ceil(std::fmax(std::fabs(x1 - x0), std::fabs(y1 - y0)))) * 2 + 1;
            for (int s = 0; s <= steps; ++s) {
                float t = static_cast<float>(s) / static_cast<float>(steps);
                Plot(g, static_cast<int>(std::lround(x0 + (x1 - x0) * t)),
                     static_cast<int>(std::lround(y0 + (y1 - y0) * t)), pen);
            }
        }
    }
    return f;
}

}  // namespace

const DigitFont& Font(int index)
{
    static const DigitFont fonts[3] = {Make(12, 16, 10, 2), Make(11, 14, 9, 2), Make(7, 10, 6, 1)};
    // An index outside 0..2 gets font 2.
    if (index < 0 || index > 2)
        index = 2;
    return fonts[index];
}

}  // namespace DigitFonts
