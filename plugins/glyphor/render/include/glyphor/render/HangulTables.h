// Hangul tables of the engine, in one place: the first double-byte code, the
// KS X 1001 syllables as Johab codes, the jamo numbering of Johab and the
// jamo set (variant) tables of the two jamo font layouts. The font-file
// builder (tools/mkfontrom) draws its jamo sets by the same tables, so that
// what it writes is what ComposeHangul reads.
#pragma once

#include <cstdint>

namespace HangulTables {

// First double-byte code of every double-byte font the engine draws from:
// code page 949's first Hangul syllable (KS X 1001 row 16, cell 1). A code
// is taken as row = lead byte - 0xB0, column = trail byte - 0xA1, index =
// row x 96 + column; 25 rows of 96 give indexes 0..2399.
constexpr std::uint16_t kFirstDoubleByteCode = 0xB0A1;
constexpr int kRowLength = 96;
constexpr int kRows = 25;
constexpr int kIndexCount = kRows * kRowLength;  // 2400

// Index of a double-byte code relative to a font's first code; -1 when the
// code has no place in the 25 x 96 table.
int DoubleByteIndex(std::uint16_t code, std::uint16_t firstCode);

// Johab code of the syllable at an index (0..2399); 0 when none.
std::uint16_t JohabOfIndex(int index);
// Unicode syllable (U+AC00..U+D7A3) of a Johab code; 0 when not a modern syllable.
std::uint32_t UnicodeOfJohab(std::uint16_t johab);
// Johab code of a Unicode syllable; 0 outside U+AC00..U+D7A3.
std::uint16_t JohabOfUnicode(std::uint32_t cp);

// Johab 5-bit fields to jamo numbers: initial 1..19, medial 1..21, final
// 1..27; the fill codes give 0 (and a final of 0 means none). -1 for codes
// that are not jamo.
int InitialNumber(int field);
int MedialNumber(int field);
int FinalNumber(int field);

// A jamo font layout: sets of initials (20 glyphs each), medials (22) and
// finals (28), stored in this order after the font's whole glyphs.
struct JamoLayout {
    int initialSets;
    int medialSets;
    int finalSets;
    // [0] without a final, [1] with one; by medial number 0..21.
    std::uint8_t initialSetByMedial[2][22];
    // [0] without a final, [1] with one; by initial number 0..19.
    std::uint8_t medialSetByInitial[2][20];
    // by medial number 0..21.
    std::uint8_t finalSetByMedial[22];
};
constexpr int kInitialsPerSet = 20;
constexpr int kMedialsPerSet = 22;
constexpr int kFinalsPerSet = 28;

// Layout for font type 2 (8-4-4) or 3 (7-2-2); nullptr for other types.
const JamoLayout* LayoutOfType(int fontType);
// Glyph count of a layout's jamo sets.
int JamoGlyphCount(const JamoLayout& layout);

// The glyphs of one syllable: initial, medial and final glyph numbers,
// relative to the start of the jamo sets; final -1 when there is none.
struct JamoGlyphs {
    int initial;
    int medial;
    int final_;
};
// false when the Johab code is not a composable syllable.
bool SyllableGlyphs(const JamoLayout& layout, std::uint16_t johab, JamoGlyphs& out);

}  // namespace HangulTables
