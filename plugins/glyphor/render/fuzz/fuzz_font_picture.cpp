// libFuzzer target for the readers of outside input: the printer font file
// (directory, blocks, font headers) and pictures (.RVX and label-file
// entries), each followed by drawing with what was read.
#include "glyphor/render/FontRomFile.h"
#include "glyphor/render/FontRomWriter.h"
#include "glyphor/render/LabelPrintEngine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Write(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Bits 0-1 of the knobs set magnifyX and bits 2-3 set magnifyY. Masking with 0x5F keeps style bits
// 0-4 and 6 and drops shaded and reverse. Bits 6-7 set the rotation and bits 4-5 set the character
// turn. The box is the size of the whole canvas.
void DrawEverything(CLabelPrintEngine& e, std::uint8_t knobs)
{
    e.m_boxWidth = 448;
    e.m_boxHeight = 960;
    e.m_magnifyX = static_cast<std::uint8_t>(knobs & 3);
    e.m_magnifyY = static_cast<std::uint8_t>((knobs >> 2) & 3);
    e.m_textStyle = static_cast<std::uint8_t>(knobs & 0x5F);
    e.SetRotation(static_cast<std::uint8_t>(knobs >> 6));
    e.m_charTurn = static_cast<std::uint8_t>((knobs >> 4) & 3);
    // For font codes 0 to 9 this selects both font kinds and draws the same fixed text line. The
    // position moves with the code: code 9 draws at (63, 360).
    for (std::uint8_t code = 0; code < 10; ++code) {
        e.SelectFont(code);
        e.SelectDoubleByteFont(code);
        e.SetPosition(static_cast<std::int16_t>(code * 7), static_cast<std::int16_t>(code * 40));
        e.DrawTextLine("Ag 1\x7F\x01\xB0\xA1\xC8\xFE\x8C\x63\xA1\xA1 \x11" "A9\x11" "B9\xB1\xDB");
        for (std::uint8_t o = 0; o < 4; ++o) {
            // Single-byte codes run from 0x20 to 0x71, and double-byte codes from 0xB0A1 to
            // 0xB0AA, each in all four orientations.
            e.DrawCharacter(static_cast<std::uint8_t>(0x20 + code * 9), o);
            e.DrawDoubleByteCharacter(static_cast<std::uint16_t>(0xB0A1 + code), o);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The scratch directory is made once per process and named by its pid. If mkdir fails, `ready`
    // stays false and the next input tries again.
    static bool ready = false;
    static std::string dir;
    if (!ready) {
        dir = "/tmp/fuzz_glyphor_" + std::to_string(::getpid());
        std::string mk = "mkdir -p " + dir + "/Fonts " + dir + "/Image";
        if (std::system(mk.c_str()) != 0)
            return 0;
        ready = true;
    }
    // Byte 0 picks one of five modes and byte 1 holds the knobs; the remaining bytes are the
    // payload.
    std::uint8_t mode = data[0] % 5, knobs = data[1];
    data += 2;
    size -= 2;
    // This target builds a fresh engine for each input, so no loaded font or picture carries over.
    CLabelPrintEngine e;
    std::snprintf(e.m_programDir, sizeof e.m_programDir, "%s", dir.c_str());
    switch (mode) {
    case 0: {  // a font file, read through the engine's own loader
        std::string path = dir + "/Fonts/DOD-FNT-00-ENG-01.rom";
        Write(path, data, size);
        // The path is set before Reset, which reads the font file it names.
        e.m_fontFilePath = path;
        e.Reset();
        DrawEverything(e, knobs);
        break;
    }
    case 1: {  // one font block given to the header parser, single- and double-byte
        e.Reset();
        for (bool dbl : {false, true}) {
            // Font code 3 is the default of both m_font and m_doubleByteFont. When parsing returns
            // 0, record 3 is marked selectable so that DrawEverything draws with it.
            if (e.ParseFontHeader(3, data, size, dbl) == 0) {
                e.m_fontDirectory.m_singleByteCount = 1;
                if (dbl)
                    e.m_doubleByteRecords[3].m_selectable = 1;
                else
                    e.m_singleByteRecords[3].m_selectable = 1;
            }
        }
        DrawEverything(e, knobs);
        (void)FontRomFile::ReadDirectory(data, size);
        break;
    }
    case 4: {  // a well-formed file around blocks that begin with "FT" and hold the input
        // The payload is split into two blocks, each led by "FT". For 7 bytes, a gets 3 and b gets
        // 4. Both codeA (knobs % 10) and codeB (knobs / 26) fall in 0..9. The third entry reuses
        // block a as a double-byte font under codeA.
        std::size_t half = size / 2;
        std::vector<std::uint8_t> a = {'F', 'T'}, b = {'F', 'T'};
        a.insert(a.end(), data, data + half);
        b.insert(b.end(), data + half, data + size);
        std::uint8_t codeA = static_cast<std::uint8_t>(knobs % 10), codeB = static_cast<std::uint8_t>(knobs / 26);
        auto file = FontRomFile::BuildFile({{codeA, FontRomFile::kFlagPresent, a},
                                            {codeB, FontRomFile::kFlagPresent | FontRomFile::kFlagDoubleByte, b},
                                            {codeA, FontRomFile::kFlagPresent | FontRomFile::kFlagDoubleByte, a}},
                                           "FUZZ");
        std::string path = dir + "/Fonts/DOD-FNT-00-ENG-01.rom";
        Write(path, file.data(), file.size());
        e.m_fontFilePath = path;
        e.Reset();
        DrawEverything(e, knobs);
        break;
    }
    case 2:    // a .RVX picture
    case 3: {  // a label file with picture entries
        e.Reset();
        // The mode decides whether the payload is written as an .rvx picture or as a label file.
        std::string path = dir + (mode == 2 ? "/p.rvx" : "/label.lfm");
        Write(path, data, size);
        e.m_magnifyX = static_cast<std::uint8_t>(knobs & 7);
        e.m_magnifyY = static_cast<std::uint8_t>((knobs >> 3) & 7);
        e.SetRotation(static_cast<std::uint8_t>(knobs >> 6));
        // Odd knobs switch the page to line mode before the load.
        if (knobs & 1)
            e.ResetPage(1);
        // The picture number is knobs % 6, which is 0..5.
        e.LoadImageFile(path, static_cast<std::uint16_t>(knobs % 6));
        e.SetPosition(static_cast<std::int16_t>(knobs), static_cast<std::int16_t>(knobs * 3));
        // Slot 1 holds what was just loaded, and slot 0 holds picture zero.
        e.DrawImage(1);
        e.DrawImage(0);
        break;
    }
    }
    return 0;
}
