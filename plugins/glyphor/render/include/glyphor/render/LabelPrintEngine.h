// CLabelPrintEngine: renders label items into the scale's 1-bit dot image
// the way the printer prints them. The barcode encoders and the label-format
// interpreter are further methods of this class, built on top of it.
//
// The engine has no window, no toolkit and no message box: it refuses by a
// result of 0, -1 or 0xFF or by drawing nothing. Fonts, pictures and label
// files are outside input; every offset and size read from them is checked
// against what was read, and nothing is ever written outside the DotCanvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// DotCanvas: 960 rows of 56 bytes, leftmost dot in bit 7, 1 = black.
namespace DotCanvas {
constexpr int kWidth = 448;
constexpr int kRows = 960;
constexpr int kStride = 56;
constexpr int kBytes = kRows * kStride;  // 53,760

// Dot (x, y) of a canvas buffer; false outside the canvas.
inline bool Dot(const std::uint8_t* canvas, int x, int y)
{
    if (canvas == nullptr || x < 0 || y < 0 || x >= kWidth || y >= kRows)
        return false;
    return (canvas[y * kStride + (x >> 3)] >> (7 - (x & 7))) & 1;
}
}  // namespace DotCanvas

// Style bits of TextAttributes::m_textStyle.
enum TextStyleBits : std::uint8_t {
    STYLE_UNDERLINE = 0x01,
    STYLE_STRIKE = 0x02,
    STYLE_DOUBLE_LINE = 0x04,
    STYLE_OUTLINE = 0x08,
    STYLE_ITALIC = 0x10,
    STYLE_SHADED = 0x20,
    STYLE_BOLD = 0x40,
    STYLE_REVERSE = 0x80,
};

// Barcode settings. Set through the engine's setters, or directly for the
// one-byte options that come from item properties.
struct BarcodeAttributes {
    std::int16_t m_barcodeAreaWidth = 448;
    std::uint8_t m_module2 = 0, m_module1 = 0, m_module4 = 0, m_module3 = 0;
    std::int16_t m_barcodeWork[8] = {};  // the encoders' layout values
    std::uint8_t m_moduleTwice = 0;
    std::uint8_t m_quietZone = 0;
    std::uint8_t m_checkMode = 0;      // 0 none, 1 plain EAN/UPC, 2 with add-on
    std::uint8_t m_barcodeType = 0;    // BarcodeType 0..29, property 'T'
    std::uint8_t m_barWidthIndex = 0;  // property 'W'
    std::int16_t m_guardBarHeight = 0;
    std::uint16_t m_barcodeHeight = 0;
    std::uint16_t m_hriTextHeight = 0;
    std::uint8_t m_bearerBar = 0;
    std::uint8_t m_addCheckDigit = 0;
    std::uint8_t m_textAbove = 0;
    std::uint8_t m_hriOn = 0;
    std::uint8_t m_showCheckDigit = 0;
    std::uint8_t m_showStartStop = 0;
    std::uint8_t m_hriDigitFont = 0;
    std::uint8_t m_checkDigitOn = 0;
};

// Text settings; one field for each one-letter item property.
struct TextAttributes {
    std::uint8_t m_font = 3;              // 'A'
    std::uint8_t m_doubleByteFont = 3;    // 'B'
    std::int16_t m_boxWidth = 0;          // along the text direction
    std::int16_t m_boxHeight = 0;         // across it
    std::uint8_t m_charTurn = 0;          // 'O' 0..3
    std::uint8_t m_lineSpacing = 3;       // 'U'
    std::uint8_t m_justify = 0;           // 'J' 0 left, 1 right, 2 centre
    std::uint8_t m_charSpacing = 4;       // 'P'
    std::uint8_t m_textStyle = 0;         // TextStyleBits
    std::uint8_t m_magnifyX = 2;          // 'M'
    std::uint8_t m_magnifyY = 2;          // 'N'
    std::uint8_t m_reverseLayout = 0;     // 'E'
    std::uint8_t m_wordWrap = 1;          // 'S'
    std::uint8_t m_doubleByteText = 1;    // 'G'
    std::uint8_t m_shrinkToFit = 0;       // 'I'
    std::uint8_t m_centreVertically = 0;  // 'L'
    std::uint8_t m_widenCellForStyle = 1;
    std::uint8_t m_fixedPitch = 0;        // 'V'
};

// Font records, filled by ParseFontHeader. The pointers point
// into the engine's loaded font blocks; m_glyphsAvailable and
// m_widthsAvailable say how many whole glyphs and width entries the block
// really holds, so that no glyph is ever read beyond it.
struct SingleByteFontRecord {
    const std::uint8_t* m_glyphs = nullptr;
    const std::uint8_t* m_widths = nullptr;
    std::uint8_t m_rowsStored = 0;
    std::uint8_t m_bytesPerRow = 0;
    std::uint8_t m_heightDrawn = 0;
    std::uint8_t m_cellWidth = 0;
    std::uint8_t m_kind = 0;          // 0 plain, 1 with turned glyphs, 2 not selectable
    std::uint8_t m_turnedOffset = 0;
    std::uint8_t m_descent = 0;
    std::uint8_t m_firstCode = 0;
    std::uint8_t m_fixedAdvance = 0;
    std::uint8_t m_fixedPitch = 0;
    std::uint8_t m_selectable = 0;
    std::uint32_t m_glyphsAvailable = 0;
    std::uint32_t m_widthsAvailable = 0;
};

struct DoubleByteFontRecord {
    const std::uint8_t* m_glyphs = nullptr;
    std::uint8_t m_fontType = 0;      // 1 whole syllables, 2 jamo 8-4-4, 3 jamo 7-2-2
    std::uint8_t m_rowsStored = 0;
    std::uint8_t m_bytesPerRow = 0;
    std::uint8_t m_heightDrawn = 0;
    std::uint8_t m_glyphWidth = 0;
    std::uint8_t m_kind = 0;
    std::int16_t m_glyphCount = 0;
    std::uint8_t m_descent = 0;
    std::int16_t m_firstCode = 0;
    std::uint8_t m_selectable = 0;
    std::uint32_t m_glyphsAvailable = 0;
};

// m_fontDirectory: registered codes and the file's directory.
struct FontDirectory {
    std::int32_t m_singleByteCodes[12] = {};
    std::int32_t m_singleByteCount = 0;
    std::int32_t m_doubleByteCodes[12] = {};
    std::int32_t m_doubleByteCount = 0;
    std::uint8_t m_directory[78] = {};
};

class CLabelPrintEngine : public BarcodeAttributes, public TextAttributes {
public:
    CLabelPrintEngine();
    ~CLabelPrintEngine();
    CLabelPrintEngine(const CLabelPrintEngine&) = delete;
    CLabelPrintEngine& operator=(const CLabelPrintEngine&) = delete;

    // ---- set-up, geometry, primitives ----
    void InitEngine();
    void FreeBuffers();
    void Reset();
    void ResetPage(std::uint8_t lineMode);
    void ClearCanvas();
    void SetPosition(std::int16_t x, std::int16_t y);
    void SetRotation(std::uint8_t rotation);
    void SetLabelWidth(std::int16_t width);
    void SetLabelLength(std::int16_t length);
    void SetLabelSize(std::int16_t width, std::int16_t length);
    void SetLineWidth(std::int16_t width);
    void SetMargins(std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right);

    bool IsInsidePrintArea(int x1, int y1, int x2, int y2) const;
    int ClipOverflowX(int start, int end) const;
    int ClipOverflowY(int start, int end) const;

    // Copies a 1-bit bitmap (height rows of `stride` bytes, `width` dots used)
    // to the canvas at the current position, magnified by m_magnifyX/Y.
    void BlitGlyph(const std::uint8_t* bitmap, int stride, int width, int height, std::uint8_t orientation);
    void DrawHorizontalLine(std::int16_t x1, std::int16_t x2, std::int16_t y, std::int16_t thickness, std::uint8_t set);
    void DrawVerticalLine(std::int16_t y1, std::int16_t y2, std::int16_t x, std::uint8_t thickness, std::uint8_t set);
    void DrawBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t thickness, std::uint8_t set);
    void FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t set);

    static std::uint8_t RotateByteRight(std::uint8_t value, unsigned n);
    static std::uint16_t RotateWordRight(std::uint16_t value, unsigned n);
    static void MirrorRow(std::uint8_t* row, int width);
    static void MirrorRowCopy(std::uint8_t* target, const std::uint8_t* row, int width);

    // Barcode settings and drawing (the encoders are in src/barcode).
    void InitBarcodeDefaults();
    void SetBarcodeAreaWidth(std::int16_t width);
    void SetBarWidth(std::uint8_t index);
    void SetNarrowWide(std::uint8_t narrow, std::uint8_t wide);
    void SetBarModules(std::uint8_t one, std::uint8_t two, std::uint8_t three, std::uint8_t four);
    void SetBarcodeType(std::uint8_t type);
    void SetCheckDigit(std::uint8_t on);
    void SetBarcodeHeight(std::int16_t height);
    void SetGuardBarHeight(std::int16_t height);
    void SetHriTextHeight(std::int16_t height);
    // Draws m_barcodeData (NUL-terminated within its 50 bytes) at the current
    // position with the barcode settings. The data is rewritten in place with
    // the check characters the engine appends. Sets m_drawnBarcodeWidth (the
    // symbol width with both quiet zones, 0 when the data was refused) and
    // returns it.
    int DrawBarcode();
    // Line mode only: the position by m_justify for a symbol of `width` dots.
    void SetBarcodePlacement(std::int16_t width);
    // Draws the bar row (1 = bar, leftmost dot in bit 7) of a symbol of
    // `width` dots with guard bars, quiet zones and bearer bars, turned by
    // m_rotation; rotation 4 or more or a width of 0xFFFF draws nothing.
    void BlitBars(const std::uint8_t* row, std::uint16_t width);
    // Bar row writers; dots at or beyond the row's end (m_barcodeAreaWidth,
    // at most kBarRowDots) are dropped. Each returns the next dot.
    int AppendBits(std::uint8_t* row, int start, std::uint32_t pattern, int count) const;
    int AppendModuleElements(std::uint8_t* row, int start, const char* elements, int count,
                             std::uint8_t firstIsBar) const;
    int AppendTwoWidthElements(std::uint8_t* row, int start, std::uint32_t pattern, int narrow, int wide,
                               int count) const;
    static char EanCheckDigit(const char* digits, int count);
    // The data before the first space to `main`, the rest without spaces to `addOn`.
    static void SplitAddOn(std::string& main, std::string& addOn, std::string_view data);
    // The plain human-readable text under (or above) a symbol of `width`
    // dots; `text` (NUL-terminated, at most kHriTextSize bytes) loses its
    // hidden characters in place.
    void DrawHriText(char* text, std::int16_t width);
    std::uint8_t FitHriDigits(std::int16_t totalWidth, std::int16_t count);

    static constexpr int kBarRowDots = 640;
    std::uint8_t m_barRow[kBarRowDots / 8] = {};  // the symbol's bars, 1 = bar

    // ---- fonts and pictures ----
    void LoadRomFont(const std::string& path);
    // The stored picture 0 (\Image\LabelImage00.rvx), read at every font load.
    void LoadPictureZero();
    void RegisterRomFonts();
    std::uint8_t ParseFontHeader(std::uint8_t code, const std::uint8_t* block, std::size_t size, bool doubleByte);
    void SelectFont(std::uint8_t code);
    void SelectDoubleByteFont(std::uint8_t code);
    void InitTextDefaults();
    void SetupHriFont(std::int16_t totalWidth, std::int16_t count);
    std::uint32_t LoadImageFile(const std::string& path, std::uint16_t number);
    void DrawImage(std::uint16_t slot);
    // The path LoadRomFont settles on for a path argument (steps 1 and 2).
    std::string ResolveFontFilePath(const std::string& path) const;

    // ---- text ----
    int DrawTextLine(const char* text);
    int DrawTextLine(std::string_view text);
    void DrawCharacter(std::uint8_t c, std::uint8_t orientation);
    void DrawDoubleByteCharacter(std::uint16_t code, std::uint8_t orientation);
    void ApplyTextStyles(std::uint8_t* cell, int bytesPerRow, int width, int rows, std::uint8_t hint);
    // Builds one syllable into `cell` (rows stored x bytes per row of the
    // current double-byte font); false when the font cannot compose it.
    bool ComposeHangul(std::uint8_t* cell, std::uint16_t johab, std::uint8_t offsetFlag);
    void DrawTextBackground();
    void SetTabStops(const std::int16_t* stops, int count);

    // ---- fields, by the names the designer and the interpreter use ----
    int m_priceLength = 0, m_priceDecimals = 0, m_weightDecimals = 0;
    std::string m_dateFormat;
    std::string m_fontFilePath;
    FontDirectory m_fontDirectory;
    char m_programDir[512] = {};

    // The label-format interpreter's two 4,100-byte buffers (it allocates them).
    std::vector<std::uint8_t> m_formatBuffers[2];
    // Loaded font blocks, first 9 of each kind in the order of the file.
    std::vector<std::uint8_t> m_singleByteFonts[9];
    std::vector<std::uint8_t> m_doubleByteFonts[9];
    // Pictures as MonoImage (32-byte header and rows); slots 0 and 1 used.
    std::vector<std::uint8_t> m_imageSlots[10];

    std::int16_t m_canvasWidth = 448;
    std::int16_t m_labelRows = 0;
    std::int16_t m_rowStride = 56;
    std::int16_t m_printWidth = 0, m_printLength = 0;
    std::uint8_t* m_canvas = nullptr;       // DotCanvas, 53,760 bytes
    std::uint8_t* m_workBuffer = nullptr;   // 32,000 bytes
    std::uint8_t* m_scratch = nullptr;      // 288 bytes
    char* m_textBuffer = nullptr;           // 1,000 bytes (interpreter)
    char* m_barcodeData = nullptr;          // 50 bytes (barcode data)
    std::uint16_t m_lineTextLength = 0;
    std::uint8_t m_textLineHeight = 0;
    std::int16_t m_pictureLineHeight = 0;
    std::uint8_t m_interpreterState = 0;
    std::int16_t m_x = 0, m_y = 0;          // current position, printable-area dots
    std::uint8_t m_rotation = 0;            // 'R'
    std::uint8_t m_compositionMode = 0;     // 'Q': 0 overlay, 1 replace
    std::uint8_t m_lineMode = 0;
    std::int16_t m_labelWidth = 0, m_labelLength = 0, m_lineWidth = 0;
    std::int16_t m_marginTop = 0, m_marginBottom = 0, m_marginLeft = 0, m_marginRight = 0;
    std::int16_t m_drawnBarcodeWidth = 0;
    std::int16_t m_drawnImageWidth = 0, m_drawnImageHeight = 0;
    std::uint8_t m_defaultFont = 0;
    std::int16_t m_tabStops[10] = {};
    SingleByteFontRecord m_currentFont;
    DoubleByteFontRecord m_currentDoubleByteFont;
    SingleByteFontRecord m_singleByteRecords[10];
    DoubleByteFontRecord m_doubleByteRecords[10];

    static constexpr std::size_t kWorkBufferSize = 32000;
    static constexpr std::size_t kScratchSize = 288;
    static constexpr std::size_t kTextBufferSize = 1000;
    static constexpr std::size_t kBarcodeDataSize = 50;
    // A barcode's human-readable text: the data and a leading "0" (Code 128 C
    // and I2OF5 with an odd count of digits).
    static constexpr std::size_t kHriTextSize = kBarcodeDataSize + 1;
    static constexpr std::size_t kFormatBufferSize = 4100;

private:
    struct BarFrame;
    struct EncodedSymbol;
    // Dots [from, to) of the bar row whose bars cover rows [v0, v1) of the symbol.
    struct BarSegment {
        int from, to, v0, v1;
    };
    static constexpr int kMaxBarSegments = 8;
    BarFrame MakeBarFrame(int width) const;
    bool BarsFit(int width) const;
    void FillSymbolRect(const BarFrame& f, int u0, int u1, int v0, int v1, bool set);
    void FillBarRuns(const BarFrame& f, const std::uint8_t* row, int from, int to, int v0, int v1);
    void BlitBarColumns(const BarFrame& f, const std::uint8_t* row, int width, int dots, const BarSegment* segs,
                        int n);
    void DrawSymbolText(const BarFrame& f, int u0, int v0, int w, int h, std::string_view text);
    void DrawEanText(const std::string& digits, const std::string& addOn, int width);
    void DrawPostnetBars(const std::uint8_t* row, int bars, int width);

    struct TextLine;
    struct LayoutState;
    struct CharMetrics {
        int along = 0, across = 0, descent = 0;  // magnified, in the text direction
        int rowsAcross = 0, magAcross = 1;       // the cell rows across the line and their magnification
    };

    void BlitAt(int x, int y, const std::uint8_t* bitmap, int stride, int width, int height, int orientation,
                int mx, int my);
    void WriteSpan(int canvasX, int canvasY, int rows, const std::uint8_t* bits, int dots, int mag);
    void ClipRect(int& x0, int& y0, int& x1, int& y1) const;
    void DrawCharacterAt(int x, int y, std::uint8_t c, std::uint8_t orientation);
    void DrawDoubleByteAt(int x, int y, std::uint16_t code, std::uint8_t orientation);
    void DrawGlyphCell(int x, int y, const std::uint8_t* glyph, int bytesPerRow, int width, int rows,
                       std::uint8_t orientation, std::uint8_t hint);
    void DrawStyledGap(int x, int y, int spacing, int rowsAcross, int magAcross);
    int SingleAdvance(std::uint8_t c) const;
    CharMetrics MeasureCharacter(bool doubleByte, std::uint8_t c) const;
    bool FallbackFont(bool doubleByte, std::uint8_t& code) const;
    LayoutState SaveLayoutState() const;
    void RestoreLayoutState(const LayoutState& state);
    void ApplyEscape(std::uint8_t letter, int param, bool drawing);
    bool LayoutText(std::string_view text, TextLine* lines, int& lineCount, int& blockHeight, int& stopPos);

    std::vector<std::uint8_t> m_canvasStore, m_workStore, m_scratchStore, m_textStore, m_barcodeStore;
    // The loaded slot of each directory entry, -1 when none: every entry is
    // registered from its own block.
    int m_singleSlotOfEntry[12] = {};
    int m_doubleSlotOfEntry[12] = {};
    // The font file the slots were filled from (path, size and time written): a reset that
    // finds the same file keeps them instead of reading it again.
    std::string m_loadedFontKey;
};
