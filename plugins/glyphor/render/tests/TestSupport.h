// Helpers of the engine's tests: canvas access, a tiny PNG writer (zlib),
// synthetic fonts and files.
#pragma once

#include "BuildPaths.h"
#include "glyphor/render/FontRomFile.h"
#include "glyphor/render/FontRomWriter.h"
#include "glyphor/render/LabelPrintEngine.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rt {

inline bool Dot(const CLabelPrintEngine& e, int x, int y)
{
    return DotCanvas::Dot(e.m_canvas, x, y);
}

inline int CountDots(const CLabelPrintEngine& e, int x0 = 0, int y0 = 0, int x1 = 448, int y1 = 960)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += Dot(e, x, y);
    return n;
}

struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive; empty when x1 < x0
    bool empty() const { return x1 < x0; }
    int width() const { return empty() ? 0 : x1 - x0 + 1; }
    int height() const { return empty() ? 0 : y1 - y0 + 1; }
};

inline Box InkBox(const CLabelPrintEngine& e, int x0 = 0, int y0 = 0, int x1 = 448, int y1 = 960)
{
    Box b{448, 960, -1, -1};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Dot(e, x, y)) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    if (b.x1 < 0)
        return Box{};
    return b;
}

inline std::string ArtifactDir()
{
    const char* env = std::getenv("ARTIFACT_DIR");
    std::string dir = env && *env ? env : ARTIFACT_DIR_BUILD;
    std::filesystem::create_directories(dir);
    return dir;
}

// Writes rows [0, rows) of the canvas, columns [0, width), as a 1-bit PNG
// scaled by `scale` (black dots on white).
inline bool WritePng(const CLabelPrintEngine& e, const std::string& path, int width = 448, int rows = 960,
                     int scale = 1)
{
    int w = width * scale, h = rows * scale;
    std::vector<unsigned char> raw;
    int rowBytes = (w + 7) / 8;
    raw.reserve(static_cast<std::size_t>(h) * (rowBytes + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int b = 0; b < rowBytes; ++b) {
            unsigned char v = 0;
            for (int k = 0; k < 8; ++k) {
                int x = b * 8 + k;
                bool black = x < w && Dot(e, x / scale, y / scale);
                if (!black)
                    v |= static_cast<unsigned char>(0x80 >> k);  // PNG gray 1 = white
            }
            raw.push_back(v);
        }
    }
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
    z.resize(zlen);
    std::ofstream out(path, std::ios::binary);
    auto be32 = [&](std::uint32_t v) {
        unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
        out.write(reinterpret_cast<char*>(b), 4);
    };
    auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        be32(static_cast<std::uint32_t>(data.size()));
        out.write(type, 4);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
        // crc32 with a null buffer returns the initial value: IEND has no data.
        if (!data.empty())
            crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
        be32(static_cast<std::uint32_t>(crc));
    };
    const unsigned char sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    out.write(reinterpret_cast<const char*>(sig), 8);
    std::vector<unsigned char> ihdr = {static_cast<unsigned char>(w >> 24), static_cast<unsigned char>(w >> 16),
                                       static_cast<unsigned char>(w >> 8),  static_cast<unsigned char>(w),
                                       static_cast<unsigned char>(h >> 24), static_cast<unsigned char>(h >> 16),
                                       static_cast<unsigned char>(h >> 8),  static_cast<unsigned char>(h),
                                       1, 0, 0, 0, 0};
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    return static_cast<bool>(out);
}

// A scratch folder for one test, emptied at start.
inline std::string TempDir(const std::string& name)
{
    auto dir = std::filesystem::temp_directory_path() / ("glyphor_render_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& data)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A solid glyph of `width` dots in a cell: every row fully inked over the
// width (so that sizes are easy to check).
inline std::vector<std::uint8_t> SolidGlyph(int rows, int bytesPerRow, int width)
{
    std::vector<std::uint8_t> g(static_cast<std::size_t>(rows) * bytesPerRow, 0);
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < width && x < bytesPerRow * 8; ++x)
            g[r * bytesPerRow + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return g;
}

// A single-byte font for codes first..first+count-1 whose glyph c is a solid
// block of its width (widths[i]), rows x bytesPerRow cells.
inline FontRomFile::SingleByteFontSpec SolidFont(int rows, int bytesPerRow, std::vector<std::uint8_t> widths,
                                                 std::uint8_t first = 0x20, std::uint8_t descent = 0)
{
    FontRomFile::SingleByteFontSpec s;
    s.name = "SOLID";
    s.rowsStored = static_cast<std::uint8_t>(rows);
    s.bytesPerRow = static_cast<std::uint8_t>(bytesPerRow);
    s.heightDrawn = static_cast<std::uint8_t>(rows);
    s.firstCode = first;
    s.descent = descent;
    s.advance = static_cast<std::uint8_t>(bytesPerRow * 8);
    s.widths = widths;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        auto g = SolidGlyph(rows, bytesPerRow, widths[i]);
        if (first + i == ' ')
            g.assign(g.size(), 0);
        s.glyphs.insert(s.glyphs.end(), g.begin(), g.end());
    }
    return s;
}

// An engine set up with a program directory holding `fontFile` (may be
// empty) as Fonts/DOD-FNT-00-ENG-01.rom.
inline void SetUpEngine(CLabelPrintEngine& e, const std::string& dir, const std::vector<std::uint8_t>& fontFile)
{
    if (!fontFile.empty())
        WriteFile(dir + "/Fonts/DOD-FNT-00-ENG-01.rom", fontFile);
    std::snprintf(e.m_programDir, sizeof e.m_programDir, "%s", dir.c_str());
    e.m_fontFilePath.clear();
    e.Reset();
}

}  // namespace rt
