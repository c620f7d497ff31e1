// Benchmark: encoding and drawing one symbol of each type, in rotation 0
// against rotation 1 (bars only: the text of a quarter turn is drawn dot by
// dot) and, with its text, against the time to clear the canvas. It prints
// the times and their ratios; it asserts none.
#include "BuildPaths.h"
#include "glyphor/render/LabelPrintEngine.h"
#include "barcode/Symbology.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

const char* const kData[barcode::kTypeCount] = {
    "590123412345", "590123412345 12", "590123412345 52495", "9638507", "9638507 12", "9638507 52495",
    "03600029145", "03600029145 12", "03600029145 52495", "654321", "654321 12", "654321 52495", "123456",
    "LABEL-01", "Scale 42", "12345678", "^7Kg^<1234", "TEST93", "Net wt", "123-45", "ABC-12", "Abc",
    "1234567", "123456", "123456", "123456", "A40156B", "1234", "1A2B", "55555"};

using Clock = std::chrono::steady_clock;

// Seconds per call of f, over at least 10 ms.
template <typename F>
double TimePerCall(F&& f)
{
    int rounds = 0;
    auto start = Clock::now();
    double elapsed = 0;
    while (elapsed < 0.01 || rounds < 20) {
        f();
        ++rounds;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return elapsed / rounds;
}

// The best of a few alternating runs of a and b, so that a busy machine
// slows both alike and the ratio holds.
template <typename A, typename B>
void BestOf(A&& a, B&& b, double& ta, double& tb)
{
    ta = tb = 1e9;
    for (int trial = 0; trial < 5; ++trial) {
        ta = std::min(ta, TimePerCall(a));
        tb = std::min(tb, TimePerCall(b));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    CLabelPrintEngine e;
    std::snprintf(e.m_programDir, sizeof e.m_programDir, "/tmp/glyphor_barcode_bench_%d", static_cast<int>(::getpid()));
    e.m_fontFilePath = argc > 1 ? argv[1] : FONT_ROM_PATH;
    e.Reset();
    // Warm up (clock, caches, tables) before the first measurement.
    TimePerCall([&] { e.ClearCanvas(); });
    double clear = 1e9;
    for (int trial = 0; trial < 5; ++trial)
        clear = std::min(clear, TimePerCall([&] { e.ClearCanvas(); }));
    std::printf("glyphor_barcode_bench: clearing the canvas takes %.2f us%s\n", clear * 1e6,
                e.m_fontDirectory.m_singleByteCount ? "" : " (no font file: symbols without text)");
    std::printf("glyphor_barcode_bench: %-10s %5s %12s %12s %8s %16s %10s\n", "type", "dots", "bars rot 0", "bars rot 1",
                "0 : 1", "with text rot 0", "x clear");
    double worst = 0;
    const char* worstType = "";
    for (int type = 0; type < barcode::kTypeCount; ++type) {
        e.m_barWidthIndex = 2;
        e.SetBarcodeType(static_cast<std::uint8_t>(type));
        e.SetCheckDigit(1);
        e.m_addCheckDigit = 1;
        int width = 0;
        auto draw = [&](std::uint8_t rotation) {
            std::snprintf(e.m_barcodeData, CLabelPrintEngine::kBarcodeDataSize, "%s", kData[type]);
            e.SetRotation(rotation);
            e.SetPosition(10, 10);
            width = e.DrawBarcode();
        };
        // Bars only, drawn over and over on the same dots: the same work each time.
        e.ClearCanvas();
        e.m_hriOn = 0;
        double bars0, bars1;
        BestOf([&] { draw(0); }, [&] { draw(1); }, bars0, bars1);
        e.m_hriOn = 1;
        double symbol = 1e9;
        for (int trial = 0; trial < 5; ++trial)
            symbol = std::min(symbol, TimePerCall([&] {
                e.ClearCanvas();
                draw(0);
            }));
        double ratio = bars0 / bars1;
        if (ratio > worst) {
            worst = ratio;
            worstType = barcode::TypeName(type);
        }
        std::printf("glyphor_barcode_bench: %-10s %5d %9.2f us %9.2f us %8.2f %13.2f us %10.2f\n",
                    barcode::TypeName(type), width, bars0 * 1e6, bars1 * 1e6, ratio, symbol * 1e6, symbol / clear);
    }
    std::printf("glyphor_barcode_bench: rotation 0 takes at most %.2f x the time of rotation 1 (%s)\n", worst,
                worstType);
    return 0;
}
