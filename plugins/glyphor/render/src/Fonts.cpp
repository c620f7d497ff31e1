// Printer font file, font records and selection, text reset values, the
// built-in digit fonts of the human-readable text.
#include "glyphor/render/FontRomFile.h"
#include "glyphor/render/LabelPrintEngine.h"
#include "DigitFonts.h"
#include "Paths.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <cstring>

using namespace glyphor_render;

namespace {

constexpr std::size_t kMaxFontFile = 64u << 20;
const char* const kDefaultFontTail = "\\Fonts\\DOD-FNT-00-ENG-01.rom";

// Digit pitch by barcode type, in modules (HRI text fitted without a width).
int DigitPitchModules(int type)
{
    switch (type) {
    case 13: case 14: case 16: return 11;
    case 15: return 5;
    case 17: case 18: case 26: return 9;
    case 20: case 21: case 23: case 24: case 25: case 27: return 12;
    case 28: return 20;
    default: return 7;
    }
}

}  // namespace

std::string CLabelPrintEngine::ResolveFontFilePath(const std::string& path) const
{
    // strnlen keeps the read inside the fixed array even without a terminating zero.
    std::string programDir(m_programDir, strnlen(m_programDir, sizeof m_programDir));
    std::string defaultPath = ProgramPath(programDir, kDefaultFontTail);
    std::string p = path;
    // An empty path falls back to the PATH/FONT value of the program's ini file, up to 511
    // characters, then to the default file.
    if (p.empty()) {
        p = ReadProfileString(ProgramPath(programDir, "\\Config\\Morvane.ini"), "PATH", "FONT", 511);
        if (p.empty())
            p = defaultPath;
    }
    if (IsRegularFile(p))
        return p;
    // A path written on another machine: keep its part from "\FONTS\" on,
    // under this program directory.
    std::string norm = p;
    // A missing D:/x/fonts/a.rom, for example, is looked for as \fonts\a.rom under the program
    // directory, matched case-insensitively but kept in its own case.
    std::replace(norm.begin(), norm.end(), '/', '\\');
    std::size_t at = UpperAscii(norm).find("\\FONTS\\");
    if (at != std::string::npos) {
        std::string q = ProgramPath(programDir, norm.substr(at));
        if (IsRegularFile(q))
            return q;
    }
    // When nothing is found, the default path is returned whether it exists or not.
    return defaultPath;
}

namespace {

// What tells one font file from another, or from itself after a change; empty when it cannot be read.
std::string FontFileKey(const std::string& path)
{
    // Path, size and write time together; any filesystem error gives an empty key, which never
    // counts as a match.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return {};
    const auto written = std::filesystem::last_write_time(path, ec);
    if (ec)
        return {};
    return path + '\n' + std::to_string(size) + '\n' + std::to_string(written.time_since_epoch().count());
}

}  // namespace

void CLabelPrintEngine::LoadRomFont(const std::string& path)
{
    const std::string resolved = ResolveFontFilePath(path);
    const std::string key = FontFileKey(resolved);
    // The same unchanged file keeps its slots, so the records that point into them stay usable;
    // only picture 0 is read again.
    if (!key.empty() && key == m_loadedFontKey) {
        LoadPictureZero();
        return;
    }
    // The key is cleared first so a failed read leaves nothing for the next call to match.
    m_loadedFontKey.clear();
    for (auto& f : m_singleByteFonts)
        std::vector<std::uint8_t>().swap(f);
    for (auto& f : m_doubleByteFonts)
        std::vector<std::uint8_t>().swap(f);
    // -1 marks an entry with no slot.
    std::fill(std::begin(m_singleSlotOfEntry), std::end(m_singleSlotOfEntry), -1);
    std::fill(std::begin(m_doubleSlotOfEntry), std::end(m_doubleSlotOfEntry), -1);
    // A zeroed directory gives a count of 0 if the read fails, so RegisterRomFonts registers
    // nothing.
    std::memset(m_fontDirectory.m_directory, 0, sizeof m_fontDirectory.m_directory);

    std::vector<std::uint8_t> file;
    if (ReadFileBounded(resolved, kMaxFontFile, file) &&
        file.size() >= static_cast<std::size_t>(FontRomFile::kBlocksStart)) {
        m_loadedFontKey = key;
        std::memcpy(m_fontDirectory.m_directory, file.data() + FontRomFile::kDirectoryOffset,
                    FontRomFile::kDirectorySize);
        int singles = 0, doubles = 0;
        for (const FontRomFile::Entry& e : FontRomFile::ReadDirectory(file.data(), file.size())) {
            // Only codes 0..9 are ever registered; a block that lies outside
            // the file is not loaded.
            if (!e.valid || e.code > 9)
                continue;
            auto* slots = e.doubleByte() ? m_doubleByteFonts : m_singleByteFonts;
            int& used = e.doubleByte() ? doubles : singles;
            // At most nine blocks of each kind are kept; later entries of that kind get no slot.
            if (used >= 9)
                continue;
            slots[used].assign(file.begin() + static_cast<std::ptrdiff_t>(e.blockStart),
                               file.begin() + static_cast<std::ptrdiff_t>(e.blockEnd));
            (e.doubleByte() ? m_doubleSlotOfEntry : m_singleSlotOfEntry)[e.index] = used;
            ++used;
        }
    }

    LoadPictureZero();
}

// Picture slot 0 is read from the fixed image file, at most 4 MiB, and emptied when that fails.
void CLabelPrintEngine::LoadPictureZero()
{
    std::string programDir(m_programDir, strnlen(m_programDir, sizeof m_programDir));
    std::vector<std::uint8_t> picture;
    if (ReadFileBounded(ProgramPath(programDir, "\\Image\\LabelImage00.rvx"), 4u << 20, picture))
        m_imageSlots[0] = std::move(picture);
    else
        m_imageSlots[0].clear();
}

// Records are emptied before LoadRomFont because they point into the slot vectors it may replace.
void CLabelPrintEngine::RegisterRomFonts()
{
    for (auto& r : m_singleByteRecords)
        r = SingleByteFontRecord{};
    for (auto& r : m_doubleByteRecords)
        r = DoubleByteFontRecord{};
    m_currentFont = SingleByteFontRecord{};
    m_currentDoubleByteFont = DoubleByteFontRecord{};
    LoadRomFont(m_fontFilePath);

    FontDirectory& d = m_fontDirectory;
    std::fill(std::begin(d.m_singleByteCodes), std::end(d.m_singleByteCodes), 0);
    std::fill(std::begin(d.m_doubleByteCodes), std::end(d.m_doubleByteCodes), 0);
    d.m_singleByteCount = d.m_doubleByteCount = 0;
    int count = std::min<int>(d.m_directory[0], FontRomFile::kMaxEntries);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* e = d.m_directory + 6 + i * FontRomFile::kEntrySize;
        std::uint8_t code = e[0], flags = e[1];
        if (!(flags & FontRomFile::kFlagPresent) || code > 9)
            continue;
        bool dbl = (flags & FontRomFile::kFlagDoubleByte) != 0;
        // A slot of -1 means LoadRomFont did not copy this entry's block.
        int slot = (dbl ? m_doubleSlotOfEntry : m_singleSlotOfEntry)[i];
        std::int32_t* codes = dbl ? d.m_doubleByteCodes : d.m_singleByteCodes;
        std::int32_t& n = dbl ? d.m_doubleByteCount : d.m_singleByteCount;
        if (slot < 0 || n >= 9 || std::find(codes, codes + n, code) != codes + n)
            continue;  // each block belongs to its own entry; a repeated code keeps its first font
        const std::vector<std::uint8_t>& block = (dbl ? m_doubleByteFonts : m_singleByteFonts)[slot];
        // A block that fails its header check registers no code.
        if (ParseFontHeader(code, block.data(), block.size(), dbl) != 0)
            continue;
        codes[n++] = code;
    }
    // m_defaultFont: the first registered selectable single-byte code (the
    // double-byte kind falls back to its own first selectable font).
    m_defaultFont = 0;
    for (int i = 0; i < d.m_singleByteCount; ++i)
        if (m_singleByteRecords[d.m_singleByteCodes[i]].m_selectable) {
            m_defaultFont = static_cast<std::uint8_t>(d.m_singleByteCodes[i]);
            break;
        }
    // The first registered code is selected even when it is not selectable; SelectFont then falls
    // back.
    if (d.m_singleByteCount > 0)
        SelectFont(static_cast<std::uint8_t>(d.m_singleByteCodes[0]));
    if (d.m_doubleByteCount > 0)
        SelectDoubleByteFont(static_cast<std::uint8_t>(d.m_doubleByteCodes[0]));
}

// Returns 0xFF without touching any record for a code above 9, a block shorter than the header, or
// one not starting with 'F', 'T'; otherwise it rewrites the code's record and returns 0.
std::uint8_t CLabelPrintEngine::ParseFontHeader(std::uint8_t code, const std::uint8_t* block, std::size_t size,
                                                bool doubleByte)
{
    namespace B = FontRomFile::Block;
    if (code > 9 || block == nullptr || size < static_cast<std::size_t>(FontRomFile::kBlockHeaderSize) ||
        block[0] != 'F' || block[1] != 'T')
        return 0xFF;
    std::size_t glyphOffset = FontRomFile::U16(block + B::kGlyphOffset);
    std::uint8_t rows = block[B::kRowsStored], bpr = block[B::kBytesPerRow];
    std::size_t glyphSize = static_cast<std::size_t>(rows) * bpr;
    std::uint32_t glyphs = 0;
    // Counts whole glyphs after the glyph offset: 16 rows of 2 bytes make 32-byte glyphs, so a
    // 1000-byte block with glyphs at 40 holds 960 / 32 = 30.
    if (glyphSize > 0 && glyphOffset < size)
        glyphs = static_cast<std::uint32_t>((size - glyphOffset) / glyphSize);
    std::uint8_t kind = block[B::kKind];
    if (!doubleByte) {
        SingleByteFontRecord& r = m_singleByteRecords[code];
        r = SingleByteFontRecord{};
        std::size_t widthOffset = FontRomFile::U16(block + B::kWidthOffset);
        r.m_glyphs = glyphs ? block + glyphOffset : nullptr;
        r.m_glyphsAvailable = glyphs;
        // With first code 32 and 500 bytes after the width offset, 256 - 32 = 224 widths are
        // available.
        r.m_widths = widthOffset < size ? block + widthOffset : nullptr;
        // one width a character from the first code, never beyond the block
        r.m_widthsAvailable = widthOffset < size ? static_cast<std::uint32_t>(std::min<std::size_t>(
                                                       size - widthOffset, 256u - block[B::kFirstCode]))
                                                 : 0;
        r.m_rowsStored = rows;
        r.m_bytesPerRow = bpr;
        r.m_heightDrawn = block[B::kHeightDrawn];
        // A zero cell width means proportional: the cell takes the advance and m_fixedPitch is 0.
        r.m_cellWidth = block[B::kCellWidth] ? block[B::kCellWidth] : block[B::kAdvance];
        r.m_kind = kind;
        r.m_turnedOffset = block[B::kTurned];
        r.m_descent = block[B::kDescent];
        r.m_firstCode = block[B::kFirstCode];
        r.m_fixedAdvance = block[B::kAdvance];
        r.m_fixedPitch = block[B::kCellWidth] ? 1 : 0;
        // Kind 2 fonts are registered but never selectable.
        r.m_selectable = kind == 2 ? 0 : 1;
    } else {
        DoubleByteFontRecord& r = m_doubleByteRecords[code];
        r = DoubleByteFontRecord{};
        r.m_glyphs = glyphs ? block + glyphOffset : nullptr;
        r.m_glyphsAvailable = glyphs;
        r.m_fontType = block[B::kFontType];
        r.m_rowsStored = rows;
        r.m_bytesPerRow = bpr;
        r.m_heightDrawn = block[B::kHeightDrawn];
        // Without a stored width the glyph is as wide as its row bytes, e.g. 3 bytes give 24 dots,
        // capped at 255.
        r.m_glyphWidth = block[B::kCellWidth] ? block[B::kCellWidth]
                                              : static_cast<std::uint8_t>(std::min(255, 8 * bpr));
        r.m_kind = kind;
        r.m_glyphCount = static_cast<std::int16_t>(FontRomFile::U16(block + B::kTurned));
        r.m_descent = block[B::kDescent];
        r.m_firstCode = static_cast<std::int16_t>(FontRomFile::U16(block + B::kFirstCode));
        r.m_selectable = kind == 2 ? 0 : 1;
    }
    return 0;
}

// Tries m_defaultFont first, checked against the records of the requested kind, then that kind's
// registered codes in order; returns false when none of them is selectable.
bool CLabelPrintEngine::FallbackFont(bool doubleByte, std::uint8_t& code) const
{
    const FontDirectory& d = m_fontDirectory;
    auto selectable = [&](int c) {
        return c >= 0 && c <= 9 &&
               (doubleByte ? m_doubleByteRecords[c].m_selectable : m_singleByteRecords[c].m_selectable) != 0;
    };
    if (selectable(m_defaultFont)) {
        code = m_defaultFont;
        return true;
    }
    const std::int32_t* codes = doubleByte ? d.m_doubleByteCodes : d.m_singleByteCodes;
    int n = doubleByte ? d.m_doubleByteCount : d.m_singleByteCount;
    for (int i = 0; i < n && i < 12; ++i)
        if (selectable(codes[i])) {
            code = static_cast<std::uint8_t>(codes[i]);
            return true;
        }
    return false;
}

void CLabelPrintEngine::SelectFont(std::uint8_t code)
{
    // Codes 10 and up are ignored and change nothing.
    if (code >= 10)
        return;
    // An unselectable code is replaced by the fallback; if there is none, the requested code stays
    // current with an empty record.
    if (!m_singleByteRecords[code].m_selectable && !FallbackFont(false, code)) {
        m_font = code;
        m_currentFont = SingleByteFontRecord{};  // nothing to draw with
        return;
    }
    m_font = code;
    m_currentFont = m_singleByteRecords[code];
}

void CLabelPrintEngine::SelectDoubleByteFont(std::uint8_t code)
{
    if (code >= 10)
        return;
    if (!m_doubleByteRecords[code].m_selectable && !FallbackFont(true, code)) {
        m_doubleByteFont = code;
        m_currentDoubleByteFont = DoubleByteFontRecord{};
        return;
    }
    m_doubleByteFont = code;
    m_currentDoubleByteFont = m_doubleByteRecords[code];
}

void CLabelPrintEngine::InitTextDefaults()
{
    // Resets only the TextAttributes part of the engine.
    static_cast<TextAttributes&>(*this) = TextAttributes{};
}

void CLabelPrintEngine::SetupHriFont(std::int16_t totalWidth, std::int16_t count)
{
    // Replaces whatever ROM font was registered under code 9 with the digits '0'..'9' in the
    // built-in layout of 16 rows of 2 bytes.
    SingleByteFontRecord& r = m_singleByteRecords[9];
    r = SingleByteFontRecord{};
    r.m_rowsStored = 16;
    r.m_bytesPerRow = 2;
    r.m_cellWidth = 16;
    r.m_kind = 0;
    r.m_descent = 0;
    r.m_firstCode = '0';
    r.m_fixedPitch = 0;
    r.m_selectable = 1;

    // A count of 0 or less cannot share a width: the type's pitch serves.
    int p = (totalWidth != 0 && count > 0) ? totalWidth / count : DigitPitchModules(m_barcodeType) * m_module1;
    m_magnifyX = m_magnifyY = 1;
    m_charSpacing = 0;
    int chosenFont = 2, chosenMag = 1;
    bool found = false;
    // Tries fonts from largest to smallest and, within each, magnifications 3 down to 1, taking
    // the first digit width that fits: p = 24 gives font 0 at 2 and p = 10 gives font 2 at 1,
    // while a p below 7 keeps the font 2 at 1 defaults.
    for (int f = 0; f < 3 && !found; ++f)
        for (int mag = 3; mag >= 1; --mag)
            if (DigitFonts::Font(f).widths[0] * mag <= p) {
                chosenFont = f;
                chosenMag = mag;
                found = true;
                break;
            }
    const DigitFonts::DigitFont& df = DigitFonts::Font(chosenFont);
    r.m_glyphs = df.glyphs;
    r.m_glyphsAvailable = 10;
    r.m_widths = df.widths;
    r.m_widthsAvailable = 10;
    r.m_heightDrawn = df.height;
    r.m_fixedAdvance = df.widths[0];
    m_magnifyX = static_cast<std::uint8_t>(chosenMag);
    // Vertical magnification is the HRI height in whole font heights, e.g. 32 / 16 = 2 for font 0,
    // capped at 255.
    m_magnifyY = static_cast<std::uint8_t>(std::min(255, m_hriTextHeight / df.height));
    // The box height can only shrink here, down to the drawn digit height.
    if (df.height * m_magnifyY < m_boxHeight)
        m_boxHeight = static_cast<std::int16_t>(df.height * m_magnifyY);
    // A pitch narrower than the smallest digit would make the spacing negative.
    m_charSpacing = static_cast<std::uint8_t>(std::clamp(p - chosenMag * df.widths[0], 0, 255));
    // Record 9 is selectable, so SelectFont takes it without a fallback.
    SelectFont(9);
}
