// Hangul tables: KS X 1001 syllables as Johab, jamo numbers, jamo sets.
#include "glyphor/render/HangulTables.h"

#include "common/hangul/HangulText.h"

namespace HangulTables {
namespace {


// Johab medial codes of the 21 vowels, in Unicode order.
constexpr int kMedialCodes[21] = {3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29};

// Layout 2, the common 8-4-4 scheme. Medials 1..21: a ae ya yae eo e yeo ye
// o wa wae oe yo u wo we wi yu eu ui i.
const JamoLayout kLayout844 = {
    8, 4, 4,
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 1, 2, 4, 4, 4, 2, 1, 3, 0},
     {5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7, 7, 7, 6, 6, 7, 7, 7, 6, 6, 7, 5}},
    // initials 1..19: g gg n d dd r m b bb s ss ng j jj ch k t p h; g and k reach into the vowel
    {{1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1},
     {3, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 3, 3, 3}},
    {0, 0, 2, 0, 2, 1, 2, 1, 2, 3, 0, 2, 1, 3, 3, 1, 2, 1, 3, 3, 1, 1},
};

// Layout 3, 7-2-2: initials by the vowel's shape (vertical, o-like, u-like,
// compound; with a final: vertical, horizontal, compound), medial set 0
// without a final and 1 with one, finals by vertical or other vowel.
const JamoLayout kLayout722 = {
    7, 2, 2,
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 1, 2, 3, 3, 3, 2, 1, 3, 0},
     {4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 6, 6, 6, 5, 5, 6, 6, 6, 5, 5, 6, 4}},
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
};

}  // namespace

int DoubleByteIndex(std::uint16_t code, std::uint16_t firstCode)
{
    int row = (code >> 8) - (firstCode >> 8);
    int col = (code & 0xFF) - (firstCode & 0xFF);
    if (row < 0 || row >= kRows || col < 0 || col >= kRowLength)
        return -1;
    return row * kRowLength + col;
}

std::uint16_t JohabOfIndex(int index)
{
    if (index < 0 || index >= kIndexCount)
        return 0;
    const int column = index % kRowLength;
    if (column >= 94)  // trail bytes end at 0xFE
        return 0;
    const auto pc = static_cast<std::uint16_t>(((kFirstDoubleByteCode >> 8) + index / kRowLength) << 8 |
                                               ((kFirstDoubleByteCode & 0xFF) + column));
    const int entry = hangul::FindPcCode(pc);
    return entry < 0 ? 0 : hangul::kCodeTable[entry].scale;
}

std::uint32_t UnicodeOfJohab(std::uint16_t johab)
{
    if ((johab & 0x8000) == 0)
        return 0;
    int i = InitialNumber((johab >> 10) & 31);
    int m = MedialNumber((johab >> 5) & 31);
    int f = FinalNumber(johab & 31);
    if (i < 1 || m < 1 || f < 0)
        return 0;
    return 0xAC00u + static_cast<std::uint32_t>(((i - 1) * 21 + (m - 1)) * 28 + f);
}

std::uint16_t JohabOfUnicode(std::uint32_t cp)
{
    if (cp < 0xAC00 || cp > 0xD7A3)
        return 0;
    int k = static_cast<int>(cp - 0xAC00);
    int l = k / 588, v = (k % 588) / 28, t = k % 28;
    int tc = t == 0 ? 1 : (t <= 16 ? t + 1 : t + 2);
    return static_cast<std::uint16_t>(0x8000 | ((l + 2) << 10) | (kMedialCodes[v] << 5) | tc);
}

int InitialNumber(int field)
{
    if (field == 1)
        return 0;
    if (field >= 2 && field <= 20)
        return field - 1;
    return -1;
}

int MedialNumber(int field)
{
    if (field == 2)
        return 0;
    for (int i = 0; i < 21; ++i)
        if (kMedialCodes[i] == field)
            return i + 1;
    return -1;
}

int FinalNumber(int field)
{
    if (field == 1 || field == 0)
        return 0;
    if (field >= 2 && field <= 17)
        return field - 1;
    if (field >= 19 && field <= 29)
        return field - 2;
    return -1;
}

const JamoLayout* LayoutOfType(int fontType)
{
    if (fontType == 2)
        return &kLayout844;
    if (fontType == 3)
        return &kLayout722;
    return nullptr;
}

int JamoGlyphCount(const JamoLayout& layout)
{
    return layout.initialSets * kInitialsPerSet + layout.medialSets * kMedialsPerSet +
           layout.finalSets * kFinalsPerSet;
}

bool SyllableGlyphs(const JamoLayout& layout, std::uint16_t johab, JamoGlyphs& out)
{
    int i = InitialNumber((johab >> 10) & 31);
    int m = MedialNumber((johab >> 5) & 31);
    int f = FinalNumber(johab & 31);
    if (i < 0 || m < 0 || f < 0)
        return false;
    int withFinal = f > 0 ? 1 : 0;
    int iset = layout.initialSetByMedial[withFinal][m];
    int mset = layout.medialSetByInitial[withFinal][i];
    int fset = layout.finalSetByMedial[m];
    int medialBase = layout.initialSets * kInitialsPerSet;
    int finalBase = medialBase + layout.medialSets * kMedialsPerSet;
    out.initial = iset * kInitialsPerSet + i;
    out.medial = medialBase + mset * kMedialsPerSet + m;
    out.final_ = withFinal ? finalBase + fset * kFinalsPerSet + f : -1;
    return true;
}

}  // namespace HangulTables
