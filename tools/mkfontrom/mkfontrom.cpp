// mkfontrom: builds the printer font file (FontRomFile) from
// openly licensed outline fonts, so that the label designer shows real text.
//
//   mkfontrom --out FILE --latin TTF --latin-bold TTF --mono TTF --hangul TTF
//             [--readme FILE]
//
// Single-byte fonts cover codes 0x20..0x7F; double-byte fonts cover the
// 2,350 Hangul syllables of KS X 1001 from the engine's first double-byte
// code (HangulTables); the jamo font is drawn in the engine's 8-4-4 layout
// from the same tables that ComposeHangul reads. FreeType is used here only.
#include "glyphor/render/FontRomFile.h"
#include "glyphor/render/FontRomWriter.h"
#include "glyphor/render/HangulTables.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Face {
    FT_Face face = nullptr;
    std::string path;
};

FT_Library g_library = nullptr;

bool OpenFace(Face& f, const std::string& path)
{
    f.path = path;
    if (FT_New_Face(g_library, path.c_str(), 0, &f.face) != 0) {
        std::fprintf(stderr, "mkfontrom: cannot open %s\n", path.c_str());
        return false;
    }
    return true;
}

// A cell of rows x bytesPerRow, leftmost dot in bit 7.
struct Cell {
    int rows, bytesPerRow;
    std::vector<std::uint8_t> bits;
    Cell(int r, int b) : rows(r), bytesPerRow(b), bits(static_cast<std::size_t>(r) * b, 0) {}
    void Set(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < bytesPerRow * 8 && y < rows)
            bits[static_cast<std::size_t>(y) * bytesPerRow + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    bool Get(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= bytesPerRow * 8 || y >= rows)
            return false;
        return (bits[static_cast<std::size_t>(y) * bytesPerRow + x / 8] >> (7 - x % 8)) & 1;
    }
};

// Copies the slot's monochrome bitmap into the cell, its origin at (ox, baseline).
void Blit(const FT_GlyphSlot slot, Cell& cell, int ox, int baseline)
{
    const FT_Bitmap& bm = slot->bitmap;
    for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned c = 0; c < bm.width; ++c) {
            bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO
                          ? ((bm.buffer[r * bm.pitch + c / 8] >> (7 - c % 8)) & 1)
                          : bm.buffer[r * bm.pitch + c] >= 128;
            if (on)
                cell.Set(ox + slot->bitmap_left + static_cast<int>(c), baseline - slot->bitmap_top + static_cast<int>(r));
        }
}

bool LoadMono(FT_Face face, FT_ULong cp)
{
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0)
        return false;
    return FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0;
}

// ---- single-byte fonts ----

struct LatinFont {
    FontRomFile::SingleByteFontSpec spec;
};

// Largest pixel size whose ASCII glyphs fit `rows` rows; gives the baseline.
int FitPixelSize(FT_Face face, int rows, int& ascent)
{
    for (int p = rows; p > 4; --p) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(p));
        int top = 0, bottom = 0;
        for (FT_ULong c = 0x21; c < 0x7F; ++c) {
            if (!LoadMono(face, c))
                continue;
            top = std::max(top, face->glyph->bitmap_top);
            bottom = std::max(bottom, static_cast<int>(face->glyph->bitmap.rows) - face->glyph->bitmap_top);
        }
        if (top + bottom <= rows) {
            ascent = top + (rows - top - bottom + 1) / 2;
            return p;
        }
    }
    ascent = rows;
    return 4;
}

FontRomFile::SingleByteFontSpec MakeLatin(const Face& f, const std::string& name, int rows, bool fixedPitch,
                                          bool turned)
{
    int ascent = 0;
    int pixels = FitPixelSize(f.face, rows, ascent);
    FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(pixels));
    std::vector<int> advances(96, 0);
    int maxWidth = 0;
    for (int i = 0; i < 96; ++i) {
        if (i + 0x20 == 0x7F || !LoadMono(f.face, static_cast<FT_ULong>(0x20 + i)))
            continue;
        advances[i] = static_cast<int>(f.face->glyph->advance.x >> 6);
        int ink = std::max(0, f.face->glyph->bitmap_left) + static_cast<int>(f.face->glyph->bitmap.width);
        maxWidth = std::max({maxWidth, advances[i], ink});
    }
    int side = turned ? std::max(rows, maxWidth) : 0;
    FontRomFile::SingleByteFontSpec s;
    s.name = name;
    s.heightDrawn = static_cast<std::uint8_t>(rows);
    s.rowsStored = static_cast<std::uint8_t>(turned ? side : rows);
    s.bytesPerRow = static_cast<std::uint8_t>(((turned ? side : maxWidth) + 7) / 8);
    s.descent = static_cast<std::uint8_t>(rows - ascent);
    s.firstCode = 0x20;
    s.kind = turned ? 1 : 0;
    s.turnedOffset = turned ? 96 : 0;
    int digit = advances['0' - 0x20];
    s.advance = static_cast<std::uint8_t>(fixedPitch ? digit : digit);
    s.fixedCell = static_cast<std::uint8_t>(fixedPitch ? digit : 0);
    s.widths.resize(96);
    std::vector<Cell> cells;
    for (int i = 0; i < 96; ++i) {
        Cell cell(s.rowsStored, s.bytesPerRow);
        s.widths[i] = static_cast<std::uint8_t>(advances[i]);
        if (i + 0x20 != 0x7F && i != 0 && LoadMono(f.face, static_cast<FT_ULong>(0x20 + i)))
            Blit(f.face->glyph, cell, std::max(0, -f.face->glyph->bitmap_left), ascent);
        cells.push_back(cell);
    }
    for (const Cell& c : cells)
        s.glyphs.insert(s.glyphs.end(), c.bits.begin(), c.bits.end());
    if (turned) {
        // each glyph a quarter turn clockwise: T[r][c] = S[rows - 1 - c][r]
        for (int i = 0; i < 96; ++i) {
            Cell t(s.rowsStored, s.bytesPerRow);
            for (int r = 0; r < advances[i] && r < s.rowsStored; ++r)
                for (int c = 0; c < rows; ++c)
                    if (cells[i].Get(r, rows - 1 - c))
                        t.Set(c, r);
            s.glyphs.insert(s.glyphs.end(), t.bits.begin(), t.bits.end());
        }
    }
    return s;
}

// ---- double-byte fonts ----

std::vector<std::uint32_t> KsSyllables()
{
    std::vector<std::uint32_t> cps(HangulTables::kIndexCount, 0);
    for (int i = 0; i < HangulTables::kIndexCount; ++i)
        cps[i] = HangulTables::UnicodeOfJohab(HangulTables::JohabOfIndex(i));
    return cps;
}

// Syllables fill the cell, centred; their descent is the one of the Latin
// font of the same height, so that a line mixing both is no higher than each.
FontRomFile::DoubleByteFontSpec MakeSyllables(const Face& f, const std::string& name, int size, int descent)
{
    std::vector<std::uint32_t> cps = KsSyllables();
    int pixels = size, top = 0, bottom = 0;
    for (; pixels > 6; --pixels) {
        FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(pixels));
        top = bottom = 0;
        int width = 0;
        for (std::uint32_t cp : cps) {
            if (cp == 0 || !LoadMono(f.face, cp))
                continue;
            top = std::max(top, f.face->glyph->bitmap_top);
            bottom = std::max(bottom, static_cast<int>(f.face->glyph->bitmap.rows) - f.face->glyph->bitmap_top);
            width = std::max(width, static_cast<int>(f.face->glyph->bitmap.width));
        }
        if (top + bottom <= size && width <= size)
            break;
    }
    int baseline = top + (size - top - bottom) / 2;
    FontRomFile::DoubleByteFontSpec d;
    d.name = name;
    d.fontType = 1;
    d.rowsStored = static_cast<std::uint8_t>(size);
    d.heightDrawn = static_cast<std::uint8_t>(size);
    d.bytesPerRow = static_cast<std::uint8_t>((size + 7) / 8);
    d.glyphWidth = static_cast<std::uint8_t>(size);
    d.descent = static_cast<std::uint8_t>(descent);
    d.firstCode = HangulTables::kFirstDoubleByteCode;
    d.glyphCount = static_cast<std::int16_t>(HangulTables::kIndexCount);
    for (std::uint32_t cp : cps) {
        Cell cell(size, d.bytesPerRow);
        if (cp != 0 && LoadMono(f.face, cp)) {
            int ink = static_cast<int>(f.face->glyph->bitmap.width);
            int ox = (size - ink) / 2 - f.face->glyph->bitmap_left;
            Blit(f.face->glyph, cell, ox, baseline);
        }
        d.glyphs.insert(d.glyphs.end(), cell.bits.begin(), cell.bits.end());
    }
    return d;
}

// The jamo font: every jamo of every set drawn into the region that its set
// gives it, by scaling the outline of the font's standalone jamo.
struct Region {
    float x0, y0, x1, y1;  // fractions of the cell, y down
};

// Compatibility jamo of the initials 1..19, medials 1..21 and finals 1..27.
const std::uint32_t kInitialJamo[20] = {0,      0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139,
                                        0x3141, 0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148,
                                        0x3149, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
const std::uint32_t kFinalJamo[28] = {0,      0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136, 0x3137, 0x3139, 0x313A,
                                      0x313B, 0x313C, 0x313D, 0x313E, 0x313F, 0x3140, 0x3141, 0x3142, 0x3144, 0x3145,
                                      0x3146, 0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

// Vowel shapes by medial number: 0 vertical (right), 1 horizontal (below),
// 2 compound (below and right).
int VowelShape(int medial)
{
    switch (medial) {
    case 9: case 13: case 14: case 18: case 19: return 1;
    case 10: case 11: case 12: case 15: case 16: case 17: case 20: return 2;
    default: return 0;
    }
}

// Initial sets 0..7 of the 8-4-4 layout (HangulTables): the region the initial takes.
const Region kInitialRegions[8] = {
    {0.04f, 0.10f, 0.56f, 0.90f},  // 0 vertical vowel
    {0.14f, 0.04f, 0.86f, 0.50f},  // 1 o, yo, eu
    {0.14f, 0.04f, 0.86f, 0.44f},  // 2 u, yu
    {0.04f, 0.04f, 0.56f, 0.46f},  // 3 wa, wae, oe, ui
    {0.04f, 0.04f, 0.56f, 0.42f},  // 4 wo, we, wi
    {0.04f, 0.04f, 0.56f, 0.50f},  // 5 vertical vowel with a final
    {0.16f, 0.02f, 0.84f, 0.32f},  // 6 horizontal vowel with a final
    {0.04f, 0.02f, 0.54f, 0.32f},  // 7 compound vowel with a final
};

Region MedialRegion(int set, int medial)
{
    bool withFinal = set >= 2;
    bool afterG = set == 0 || set == 2;  // after g and k the vowel keeps a little further right
    switch (VowelShape(medial)) {
    case 1:
        if (medial == 14 || medial == 18)  // u, yu reach down
            return withFinal ? Region{0.04f, 0.34f, 0.96f, 0.62f} : Region{0.04f, 0.48f, 0.96f, 0.96f};
        return withFinal ? Region{0.04f, 0.34f, 0.96f, 0.60f} : Region{0.04f, 0.52f, 0.96f, 0.92f};
    case 2:
        return withFinal ? Region{0.04f, 0.02f, 0.96f, 0.62f} : Region{0.04f, 0.02f, 0.96f, 0.98f};
    default:
        return withFinal ? Region{afterG ? 0.64f : 0.60f, 0.02f, 0.96f, 0.62f}
                         : Region{afterG ? 0.64f : 0.60f, 0.02f, 0.96f, 0.98f};
    }
}

const Region kFinalRegions[4] = {
    {0.16f, 0.66f, 0.80f, 0.98f},  // 0 after a, ya, wa
    {0.16f, 0.66f, 0.80f, 0.98f},  // 1 after eo, yeo, i and the like
    {0.12f, 0.66f, 0.84f, 0.98f},  // 2 after ae, e and the like
    {0.16f, 0.66f, 0.84f, 0.98f},  // 3 after a horizontal vowel
};

// Draws the outline of `cp` scaled into `region` of the cell.
void DrawScaled(FT_Face face, std::uint32_t cp, Cell& cell, int size, Region region)
{
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (cp == 0 || index == 0)
        return;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size * 4));
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    FT_Outline* outline = &face->glyph->outline;
    FT_BBox box;
    FT_Outline_Get_CBox(outline, &box);
    double bw = static_cast<double>(box.xMax - box.xMin), bh = static_cast<double>(box.yMax - box.yMin);
    if (bw <= 0 || bh <= 0)
        return;
    // target in 26.6 units, y up, the cell's top at size
    double tx0 = region.x0 * size * 64, tx1 = region.x1 * size * 64;
    double ty0 = (1.0 - region.y1) * size * 64, ty1 = (1.0 - region.y0) * size * 64;
    double sx = (tx1 - tx0) / bw, sy = (ty1 - ty0) / bh;
    // keep the jamo's proportions within a factor of 1.3, so that strokes
    // across the stretch do not grow bold
    sx = std::min(sx, sy * 1.3);
    sy = std::min(sy, sx * 1.3);
    double cx = (tx0 + tx1) / 2 - (box.xMin + bw / 2) * sx;
    double cy = (ty0 + ty1) / 2 - (box.yMin + bh / 2) * sy;
    FT_Matrix m;
    m.xx = static_cast<FT_Fixed>(sx * 65536.0);
    m.xy = 0;
    m.yx = 0;
    m.yy = static_cast<FT_Fixed>(sy * 65536.0);
    FT_Outline_Transform(outline, &m);
    FT_Outline_Translate(outline, static_cast<FT_Pos>(std::lround(cx)), static_cast<FT_Pos>(std::lround(cy)));
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
        return;
    Blit(face->glyph, cell, 0, size);
}

FontRomFile::DoubleByteFontSpec MakeJamo(const Face& f, const std::string& name, int size, int descent)
{
    const HangulTables::JamoLayout& layout = *HangulTables::LayoutOfType(2);
    FontRomFile::DoubleByteFontSpec d;
    d.name = name;
    d.fontType = 2;
    d.rowsStored = static_cast<std::uint8_t>(size);
    d.heightDrawn = static_cast<std::uint8_t>(size);
    d.bytesPerRow = static_cast<std::uint8_t>((size + 7) / 8);
    d.glyphWidth = static_cast<std::uint8_t>(size);
    d.descent = static_cast<std::uint8_t>(descent);
    d.firstCode = HangulTables::kFirstDoubleByteCode;
    d.glyphCount = 0;  // no whole glyphs: the jamo sets begin at once
    auto add = [&](const Cell& c) { d.glyphs.insert(d.glyphs.end(), c.bits.begin(), c.bits.end()); };
    for (int set = 0; set < layout.initialSets; ++set)
        for (int n = 0; n < HangulTables::kInitialsPerSet; ++n) {
            Cell c(size, d.bytesPerRow);
            DrawScaled(f.face, kInitialJamo[n], c, size, kInitialRegions[set]);
            add(c);
        }
    for (int set = 0; set < layout.medialSets; ++set)
        for (int n = 0; n < HangulTables::kMedialsPerSet; ++n) {
            Cell c(size, d.bytesPerRow);
            if (n > 0)
                DrawScaled(f.face, 0x314E + static_cast<std::uint32_t>(n), c, size, MedialRegion(set, n));
            add(c);
        }
    for (int set = 0; set < layout.finalSets; ++set)
        for (int n = 0; n < HangulTables::kFinalsPerSet; ++n) {
            Cell c(size, d.bytesPerRow);
            DrawScaled(f.face, kFinalJamo[n], c, size, kFinalRegions[set]);
            add(c);
        }
    return d;
}

std::string Arg(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    std::string out = Arg(argc, argv, "--out");
    std::string latin = Arg(argc, argv, "--latin"), bold = Arg(argc, argv, "--latin-bold");
    std::string mono = Arg(argc, argv, "--mono"), hangul = Arg(argc, argv, "--hangul");
    std::string readme = Arg(argc, argv, "--readme");
    if (out.empty() || latin.empty() || bold.empty() || mono.empty() || hangul.empty()) {
        std::fprintf(stderr,
                     "usage: mkfontrom --out FILE --latin TTF --latin-bold TTF --mono TTF --hangul TTF "
                     "[--readme FILE]\n");
        return 2;
    }
    if (FT_Init_FreeType(&g_library) != 0)
        return 1;
    Face fLatin, fBold, fMono, fHangul;
    if (!OpenFace(fLatin, latin) || !OpenFace(fBold, bold) || !OpenFace(fMono, mono) || !OpenFace(fHangul, hangul))
        return 1;

    using FontRomFile::BuildBlock;
    constexpr std::uint8_t kSingle = FontRomFile::kFlagPresent;
    constexpr std::uint8_t kDouble = FontRomFile::kFlagPresent | FontRomFile::kFlagDoubleByte;
    std::vector<FontRomFile::FileEntry> entries;
    std::vector<std::string> lines;
    auto single = [&](int code, const Face& f, const char* family, int rows, bool fixed, bool turned) {
        std::string name = std::string(family) + " " + std::to_string(rows);
        entries.push_back({static_cast<std::uint8_t>(code), kSingle, BuildBlock(MakeLatin(f, name, rows, fixed, turned))});
        lines.push_back(std::to_string(code) + ". " + name + " (single-byte" + (turned ? ", with turned glyphs" : "") +
                        ")");
    };
    // Code 3 first: the font selected after a reset and the fallback font.
    single(3, fLatin, "DejaVu Sans", 24, false, true);
    single(0, fLatin, "DejaVu Sans", 12, false, false);
    single(1, fLatin, "DejaVu Sans", 16, false, false);
    single(2, fLatin, "DejaVu Sans", 20, false, false);
    single(4, fLatin, "DejaVu Sans", 32, false, false);
    single(5, fBold, "DejaVu Sans Bold", 24, false, false);
    single(6, fMono, "DejaVu Sans Mono", 24, true, false);
    single(7, fLatin, "DejaVu Sans", 48, false, false);
    auto syllables = [&](int code, int size, int latinCode) {
        std::string name = "Nanum Gothic " + std::to_string(size);
        int descent = entries[static_cast<std::size_t>(latinCode)].block[FontRomFile::Block::kDescent];
        entries.push_back({static_cast<std::uint8_t>(code), kDouble, BuildBlock(MakeSyllables(fHangul, name, size, descent))});
        lines.push_back(std::to_string(code) + ". " + name + " (double-byte, 2,350 KS X 1001 syllables)");
    };
    // the Latin fonts of the same heights are entries 0 (24), 2 (16) and 4 (32)
    syllables(3, 24, 0);
    syllables(0, 16, 2);
    syllables(5, 32, 4);
    int descent24 = entries[0].block[FontRomFile::Block::kDescent];
    entries.push_back({4, kDouble, BuildBlock(MakeJamo(fHangul, "Nanum Jamo 24", 24, descent24))});
    lines.push_back("4. Nanum Jamo 24 (double-byte, jamo in the 8-4-4 layout, composed by the engine)");

    std::vector<std::uint8_t> file =
        FontRomFile::BuildFile(entries, "DOD-FNT-00-ENG-01 printer fonts built by mkfontrom");
    std::string tmp = out + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary);
        o.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!o)
            return 1;
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0)
        return 1;
    if (!readme.empty()) {
        std::ofstream r(readme);
        r << "DOD-FNT-00-ENG-01.rom: printer fonts for the label designer, drawn by mkfontrom\n"
             "from the outline fonts below (licences beside this file).\n\n";
        r << "  DejaVu Sans, DejaVu Sans Bold, DejaVu Sans Mono: " << latin << ", " << bold << ", " << mono
          << " (LICENSE-DejaVu.txt)\n";
        r << "  Nanum Gothic: " << hangul << " (LICENSE-Nanum.txt, SIL Open Font License 1.1)\n\nFonts by code:\n";
        for (const std::string& l : lines)
            r << "  " << l << "\n";
    }
    std::printf("mkfontrom: %s, %zu bytes, %zu fonts\n", out.c_str(), file.size(), entries.size());
    FT_Done_FreeType(g_library);
    return 0;
}
