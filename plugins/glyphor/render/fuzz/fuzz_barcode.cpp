// libFuzzer target of DrawBarcode: the barcode settings and the 50-byte data
// buffer as a label file may hold them, drawn into the canvas; the canvas
// outside the printable area must stay white.
#include "glyphor/render/LabelPrintEngine.h"

#include <cstdlib>
#include <cstring>

// Each input sets every barcode setting from its first 24 bytes, then draws the rest of the input
// as barcode data and checks that no black dot lands outside the printable area.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A single engine is built on the first input and reused by every later one. Its program
    // directory is set before the one Reset, so that Reset looks for its files under a directory
    // that does not exist.
    static CLabelPrintEngine* e = [] {
        auto* engine = new CLabelPrintEngine;
        std::strcpy(engine->m_programDir, "/nonexistent");
        engine->Reset();
        return engine;
    }();
    constexpr std::size_t kKnobs = 24;
    // Bytes 0 to 23 are the settings and the barcode data starts at byte 24, so shorter inputs are
    // skipped.
    if (size < kKnobs)
        return 0;
    // Reads a little-endian signed 16-bit value at `at`; for example, bytes 0x10, 0x01 give 272.
    auto i16 = [&](std::size_t at) { return static_cast<std::int16_t>(data[at] | (data[at + 1] << 8)); };
    e->ResetPage(data[0] & 1);
    e->SetLabelSize(i16(1), i16(3));
    // The C++ remainder keeps the sign, so each margin ends up in -63..63.
    e->SetMargins(i16(5) % 64, i16(7) % 64, i16(9) % 64, i16(11) % 64);
    e->m_barWidthIndex = data[13];
    e->SetBarcodeType(data[14]);
    e->SetCheckDigit(data[15] & 1);
    e->m_addCheckDigit = data[15] >> 1;
    e->SetBarcodeHeight(i16(16));
    e->SetGuardBarHeight(i16(18));
    e->SetHriTextHeight(data[20]);
    e->m_bearerBar = data[21];
    e->m_compositionMode = data[22] & 1;
    e->m_textAbove = (data[22] >> 1) & 1;
    e->m_showCheckDigit = (data[22] >> 2) & 1;
    e->m_showStartStop = (data[22] >> 3) & 1;
    e->m_hriDigitFont = (data[22] >> 4) & 1;
    e->SetRotation(data[23] & 7);
    // Bytes 1 and 2 also feed the label size above. Here they give x in -40..470 and y in
    // -40..980, so positions past both edges of the canvas are reached.
    e->SetPosition(static_cast<std::int16_t>(data[1] * 2 - 40), static_cast<std::int16_t>(data[2] * 4 - 40));
    std::size_t n = std::min(size - kKnobs, CLabelPrintEngine::kBarcodeDataSize);
    // The buffer is zeroed first, so data shorter than 50 bytes ends in NUL bytes and nothing from
    // the previous input remains.
    std::memset(e->m_barcodeData, 0, CLabelPrintEngine::kBarcodeDataSize);
    std::memcpy(e->m_barcodeData, data + kKnobs, n);
    // The engine is shared between inputs, so the canvas is cleared to keep earlier dots from
    // being counted.
    e->ClearCanvas();
    e->DrawBarcode();
    // The printable rectangle runs from the margins over the print width and length, clamped to
    // the canvas. A black dot outside it calls abort, which makes libFuzzer report the input.
    int x0 = std::max<int>(0, e->m_marginLeft), y0 = std::max<int>(0, e->m_marginTop);
    int x1 = std::min<int>(DotCanvas::kWidth, e->m_marginLeft + e->m_printWidth);
    int y1 = std::min<int>(DotCanvas::kRows, e->m_marginTop + e->m_printLength);
    for (int y = 0; y < DotCanvas::kRows; ++y)
        for (int x = 0; x < DotCanvas::kWidth; ++x)
            if (DotCanvas::Dot(e->m_canvas, x, y) && !(x >= x0 && x < x1 && y >= y0 && y < y1))
                std::abort();
    return 0;
}
