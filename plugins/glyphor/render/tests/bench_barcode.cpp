// Benchmark: encoding and drawing one symbol of each type, against the time
// to clear the canvas. It prints the times; it asserts none.
#include "glyphor/render/LabelPrintEngine.h"
#include "barcode/Symbology.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// Indexed by type number. The add-on types take the main data, a space, and then two or five
// add-on digits.
const char* const kData[barcode::kTypeCount] = {
    "590123412345", "590123412345 12", "590123412345 52495", "9638507", "9638507 12", "9638507 52495",
    "03600029145", "03600029145 12", "03600029145 52495", "654321", "654321 12", "654321 52495", "123456",
    "LABEL-01", "Scale 42", "12345678", "^7Kg^<1234", "TEST93", "Net wt", "123-45", "ABC-12", "Abc",
    "1234567", "123456", "123456", "123456", "A40156B", "1234", "1A2B", "55555"};

using Clock = std::chrono::steady_clock;

// Seconds per call of f, over at least 20 ms.
template <typename F>
double TimePerCall(F&& f)
{
    int rounds = 0;
    auto start = Clock::now();
    double elapsed = 0;
    // Loops until both 20 ms have passed and 20 calls were made. A 5 us call is averaged over
    // about 4000 rounds, and a 5 ms call still gets 20 samples.
    while (elapsed < 0.02 || rounds < 20) {
        f();
        ++rounds;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return elapsed / rounds;
}

}  // namespace

int main(int argc, char** argv)
{
    CLabelPrintEngine e;
    // Uses one directory per process id, so two runs at once do not share it.
    std::snprintf(e.m_programDir, sizeof e.m_programDir, "/tmp/glyphor_barcode_bench_%d", static_cast<int>(::getpid()));
    // A first argument replaces the built-in font file path.
    e.m_fontFilePath = argc > 1 ? argv[1] : FONT_ROM_PATH;
    e.Reset();
    // The baseline that every symbol time below is divided by.
    double clear = TimePerCall([&] { e.ClearCanvas(); });
    std::printf("glyphor_barcode_bench: clearing the canvas takes %.2f us%s\n", clear * 1e6,
                e.m_fontDirectory.m_singleByteCount ? "" : " (no font file: symbols without text)");
    for (int type = 0; type < barcode::kTypeCount; ++type) {
        // Every type gets the same width index and check-digit settings.
        e.m_barWidthIndex = 2;
        e.SetBarcodeType(static_cast<std::uint8_t>(type));
        e.SetCheckDigit(1);
        e.m_addCheckDigit = 1;
        int width = 0;
        // Clearing and copying the data happen inside the timed call. Each ratio therefore counts
        // one clear along with the encoding and drawing.
        double t = TimePerCall([&] {
            e.ClearCanvas();
            std::snprintf(e.m_barcodeData, CLabelPrintEngine::kBarcodeDataSize, "%s", kData[type]);
            e.SetPosition(10, 10);
            width = e.DrawBarcode();
        });
        std::printf("glyphor_barcode_bench: %-10s %4d dots  %8.2f us a symbol (clear included) = %6.2f x clearing\n",
                    barcode::TypeName(type), width, t * 1e6, t / clear);
    }
    return 0;
}
