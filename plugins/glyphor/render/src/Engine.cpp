// CLabelPrintEngine: construction, buffers, label geometry and the barcode
// settings.
#include "glyphor/render/LabelPrintEngine.h"

#include <algorithm>
#include <cstring>

namespace {

// Sets up and tears down the engine's working buffers, keeps the label or line geometry with its
// derived print area, and holds the barcode size and width settings. InitEngine allocates every
// store, points the raw buffer pointers into them, applies the barcode and text defaults,
// registers the ROM fonts and resets the page; Reset runs FreeBuffers before it. The geometry
// setters recompute print width and length as the label or line size minus the margins, saturated
// to 16 bits. Bar widths are chosen by the current barcode type, and each height setter keeps the
// three heights in order.
std::int16_t Saturate16(int v)
{
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

// Element widths of types 0..19: rows 1..4 of the table; row 0 is all 0.
const std::uint8_t kFourWidths[5][4] = {
    {0, 0, 0, 0}, {1, 2, 3, 4}, {2, 4, 6, 8}, {3, 6, 9, 12}, {4, 8, 12, 16}};
// (narrow, wide) of types 20 and above, indexes 1..11.
const std::uint8_t kNarrowWide[12][2] = {{0, 0}, {1, 2}, {2, 4}, {3, 6}, {4, 8}, {1, 3}, {2, 6},
                                         {3, 9}, {4, 12}, {2, 5}, {3, 8}, {4, 10}};

}  // namespace

CLabelPrintEngine::CLabelPrintEngine() = default;

CLabelPrintEngine::~CLabelPrintEngine()
{
    FreeBuffers();
}

// The raw pointers are taken only after every vector has its final size; ResetPage comes last
// because ClearCanvas does nothing while m_canvas is null.
void CLabelPrintEngine::InitEngine()
{
    m_canvasStore.assign(DotCanvas::kBytes, 0);
    m_workStore.assign(kWorkBufferSize, 0);
    m_scratchStore.assign(kScratchSize, 0);
    m_textStore.assign(kTextBufferSize, 0);
    m_barcodeStore.assign(kBarcodeDataSize, 0);
    m_canvas = m_canvasStore.data();
    m_workBuffer = m_workStore.data();
    m_scratch = m_scratchStore.data();
    m_textBuffer = reinterpret_cast<char*>(m_textStore.data());
    m_barcodeData = reinterpret_cast<char*>(m_barcodeStore.data());
    InitBarcodeDefaults();
    InitTextDefaults();
    RegisterRomFonts();
    ResetPage(0);
}

void CLabelPrintEngine::FreeBuffers()
{
    // Font records are made again by the next registration.
    for (auto& r : m_singleByteRecords)
        r = SingleByteFontRecord{};
    for (auto& r : m_doubleByteRecords)
        r = DoubleByteFontRecord{};
    m_currentFont = SingleByteFontRecord{};
    m_currentDoubleByteFont = DoubleByteFontRecord{};
    // Swapping with an empty vector releases the storage, not just the contents.
    for (auto* v : {&m_canvasStore, &m_workStore, &m_scratchStore, &m_textStore, &m_barcodeStore})
        std::vector<std::uint8_t>().swap(*v);
    m_canvas = m_workBuffer = m_scratch = nullptr;
    m_textBuffer = m_barcodeData = nullptr;
    // The fonts read from the font file stay: the next load keeps them while the file is
    // the same, and reads it again when it has changed.
    for (int i = 0; i < 9; ++i)
        std::vector<std::uint8_t>().swap(m_imageSlots[i]);
    for (auto& b : m_formatBuffers)
        std::vector<std::uint8_t>().swap(b);
}

void CLabelPrintEngine::Reset()
{
    FreeBuffers();
    InitEngine();
    ClearCanvas();
}

void CLabelPrintEngine::ResetPage(std::uint8_t lineMode)
{
    // Any nonzero mode means line mode at 448 dots wide; zero means a 448 x 960 label.
    if (lineMode != 0) {
        m_lineMode = 1;
        m_lineTextLength = 0;
        m_interpreterState = 0;
        SetLineWidth(448);
    } else {
        m_lineMode = 0;
        SetLabelSize(448, 960);
    }
    m_compositionMode = 0;
    SetPosition(0, 0);
    SetRotation(0);
    SetMargins(0, 0, 0, 0);
    ClearCanvas();
}

void CLabelPrintEngine::ClearCanvas()
{
    if (m_canvas == nullptr)
        return;
    // Line mode clears the whole canvas, label mode only the label's rows, clamped to 0..kRows.
    int rows = m_lineMode ? DotCanvas::kRows : std::clamp<int>(m_labelRows, 0, DotCanvas::kRows);
    std::memset(m_canvas, 0, static_cast<std::size_t>(rows) * DotCanvas::kStride);
}

void CLabelPrintEngine::SetPosition(std::int16_t x, std::int16_t y)
{
    m_x = x;
    m_y = y;
}

void CLabelPrintEngine::SetRotation(std::uint8_t rotation)
{
    m_rotation = rotation;
}

void CLabelPrintEngine::SetLabelWidth(std::int16_t width)
{
    // Widths over 448 are cut to 448; the print width is this width less both side margins.
    m_labelWidth = std::min<std::int16_t>(width, 448);
    m_canvasWidth = 448;
    m_printWidth = Saturate16(m_labelWidth - m_marginLeft - m_marginRight);
}

void CLabelPrintEngine::SetLabelLength(std::int16_t length)
{
    // Lengths over 960 are cut to 960, and the length and the row count take the same value.
    m_labelLength = m_labelRows = std::min<std::int16_t>(length, 960);
    m_printLength = Saturate16(m_labelRows - m_marginTop - m_marginBottom);
}

void CLabelPrintEngine::SetLabelSize(std::int16_t width, std::int16_t length)
{
    SetLabelWidth(width);
    SetLabelLength(length);
}

void CLabelPrintEngine::SetLineWidth(std::int16_t width)
{
    m_lineWidth = std::min<std::int16_t>(width, 448);
    m_canvasWidth = 448;
    m_printWidth = Saturate16(m_lineWidth - m_marginLeft - m_marginRight);
}

void CLabelPrintEngine::SetMargins(std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right)
{
    m_marginTop = top;
    m_marginBottom = bottom;
    m_marginLeft = left;
    m_marginRight = right;
    // The print width follows the line width in line mode and the label width otherwise.
    m_printWidth = Saturate16((m_lineMode ? m_lineWidth : m_labelWidth) - left - right);
    m_printLength = Saturate16(m_labelRows - top - bottom);
}

bool CLabelPrintEngine::IsInsidePrintArea(int x1, int y1, int x2, int y2) const
{
    // Both corners are relative to the print area and inclusive, so x2 must stay below
    // m_printWidth.
    return x1 >= 0 && x2 < m_printWidth && y1 >= 0 && y2 < m_printLength;
}

int CLabelPrintEngine::ClipOverflowX(int start, int end) const
{
    // 4095 marks a start before the area; otherwise the result is how far end reaches past it,
    // e.g. end 450 with a print width of 448 gives 2.
    if (start < 0)
        return 4095;
    if (end < m_printWidth)
        return 0;
    return end - m_printWidth;
}

int CLabelPrintEngine::ClipOverflowY(int start, int end) const
{
    if (start < 0)
        return 4095;
    if (end < m_printLength)
        return 0;
    return end - m_printLength;
}

// ---- barcode settings ----

void CLabelPrintEngine::InitBarcodeDefaults()
{
    // The heights start at 0 so the setters below settle them in order: SetBarcodeHeight(120)
    // makes the guard 120 because it was 0, SetGuardBarHeight(104) lowers it, and
    // SetHriTextHeight(32) keeps 32 because it is below 104.
    m_barcodeHeight = 0;
    m_guardBarHeight = 0;
    m_hriTextHeight = 0;
    SetBarcodeAreaWidth(448);
    SetBarcodeHeight(120);
    SetGuardBarHeight(104);
    SetHriTextHeight(32);
    // The type is set first so SetBarWidth(2) picks its row by type: type 0 gives modules 2, 4, 6,
    // 8 and a quiet zone of 18.
    SetBarcodeType(0);
    SetBarWidth(2);
    SetCheckDigit(1);
    m_bearerBar = 0;
    m_addCheckDigit = 1;
    m_hriOn = 1;
    m_hriDigitFont = 0;
    m_textAbove = 0;
    m_showCheckDigit = 1;
    m_showStartStop = 1;
}

void CLabelPrintEngine::SetBarcodeAreaWidth(std::int16_t width)
{
    m_barcodeAreaWidth = width;
}

void CLabelPrintEngine::SetBarWidth(std::uint8_t index)
{
    m_barWidthIndex = index;
    // Index 0 keeps the current modules and only recomputes the quiet zone.
    if (index != 0) {
        if (m_barcodeType < 20) {
            // Rows 1..4 only; the larger indexes the property allows take row 4.
            const std::uint8_t* w = kFourWidths[std::min<int>(index, 4)];
            SetBarModules(w[0], w[1], w[2], w[3]);
        } else {
            // Index 6 gives narrow 2 and wide 6; indexes above 11 take row 11.
            const std::uint8_t* p = kNarrowWide[std::min<int>(index, 11)];
            SetNarrowWide(p[0], p[1]);
        }
    }
    // Nine narrow modules: index 3 below type 20 gives 9 * 3 = 27.
    m_quietZone = static_cast<std::uint8_t>(9 * m_module1);
}

void CLabelPrintEngine::SetNarrowWide(std::uint8_t narrow, std::uint8_t wide)
{
    // m_moduleTwice is left as it was; only SetBarModules sets it.
    m_module1 = m_module2 = narrow;
    m_module3 = m_module4 = wide;
}

void CLabelPrintEngine::SetBarModules(std::uint8_t one, std::uint8_t two, std::uint8_t three, std::uint8_t four)
{
    m_module1 = one;
    m_module2 = two;
    m_module3 = three;
    m_module4 = four;
    m_moduleTwice = static_cast<std::uint8_t>(2 * one);
}

void CLabelPrintEngine::SetBarcodeType(std::uint8_t type)
{
    m_barcodeType = type;
    // Re-derives the module widths and the check mode for the new type from the stored index and
    // on/off flag.
    SetBarWidth(m_barWidthIndex);
    SetCheckDigit(m_checkDigitOn);
    std::fill(std::begin(m_barcodeWork), std::end(m_barcodeWork), 0);
}

void CLabelPrintEngine::SetCheckDigit(std::uint8_t on)
{
    if (on == 0) {
        m_checkDigitOn = 0;
        m_checkMode = 0;
        return;
    }
    m_checkDigitOn = 1;
    // Mode 1 for types 0, 3, 6, 9, 12, mode 2 for 1, 2, 4, 5, 7, 8, 10, 11, and 0 for every other
    // type even with the digit on.
    switch (m_barcodeType) {
    case 0: case 3: case 6: case 9: case 12:
        m_checkMode = 1;
        break;
    case 1: case 2: case 4: case 5: case 7: case 8: case 10: case 11:
        m_checkMode = 2;
        break;
    default:
        m_checkMode = 0;
        break;
    }
}

void CLabelPrintEngine::SetBarcodeHeight(std::int16_t height)
{
    m_barcodeHeight = static_cast<std::uint16_t>(height);
    // A guard taller than the new height is cut down to it, and a guard of 0 takes the whole
    // height; either way the HRI height drops to 0.
    if (m_guardBarHeight > height) {
        m_guardBarHeight = height;
        m_hriTextHeight = 0;
    }
    if (m_guardBarHeight == 0) {
        m_guardBarHeight = height;
        m_hriTextHeight = 0;
    }
}

void CLabelPrintEngine::SetGuardBarHeight(std::int16_t height)
{
    m_guardBarHeight = height;
    // A guard taller than the barcode raises the barcode height to match and drops the HRI height.
    if (static_cast<int>(m_barcodeHeight) < height) {
        m_barcodeHeight = static_cast<std::uint16_t>(height);
        m_hriTextHeight = 0;
    }
}

void CLabelPrintEngine::SetHriTextHeight(std::int16_t height)
{
    m_hriTextHeight = static_cast<std::uint16_t>(height);
    // The HRI height is kept only when strictly below the guard height; otherwise it becomes 0 and
    // the guard takes the given height, so 110 against a guard of 104 gives guard 110 and no HRI
    // text.
    if (!(m_guardBarHeight > height)) {
        m_hriTextHeight = 0;
        m_guardBarHeight = height;
    }
}
