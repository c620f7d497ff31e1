// Benchmark: a dense label, the whole canvas of text lines in Latin and
// Hangul (syllable font and composed jamo) with styles, rendered repeatedly
// with the generated printer font file. It prints the time of one label as a
// fraction of a 1/60 s frame (target: at most 0.1); it asserts no time.
#include "BuildPaths.h"
#include "glyphor/render/LabelPrintEngine.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Line {
    const char* text;
    int font, dfont;
    std::uint8_t style;
};

const Line kLines[] = {
    {"Fresh Atlantic salmon fillet 450g", 3, 3, 0},
    {"\xB1\xB9\xB3\xBB\xBB\xEA \xC7\xD1\xBF\xEC \xB5\xEE\xBD\xC9 1+ \xB5\xEE\xB1\xDE 300g", 3, 3, 0},  // 국내산 한우 등심 1+ 등급
    {"PRICE/KG 12,900  TOTAL 5,805", 3, 3, STYLE_BOLD},
    {"\xB8\xC0\xC0\xD6\xB4\xC2 \xBB\xE7\xB0\xFA \xC7\xDE\xB0\xA8\xC0\xDA \xC0\xAF\xC5\xEB\xB1\xE2\xC7\xD1", 3, 4, 0},  // 맛있는 사과 햇감자 유통기한
    {"Packed 2026-12-14  Use by 2026-12-18", 3, 3, STYLE_UNDERLINE},
    {"\xC1\xDF\xB7\xAE 0.450kg \xB4\xDC\xB0\xA1 12,900\xBF\xF8", 3, 3, STYLE_ITALIC},  // 중량 단가 원
    {"Keep refrigerated at 0-4 C, ingredients", 3, 3, STYLE_OUTLINE},
    {"\xBB\xF3\xC7\xB0\xB8\xED \xBF\xF8\xBB\xEA\xC1\xF6 \xB0\xA1\xB0\xDD", 3, 4, STYLE_UNDERLINE | STYLE_BOLD},  // 상품명 원산지 가격
};

}  // namespace

int main(int argc, char** argv)
{
    CLabelPrintEngine e;
    std::snprintf(e.m_programDir, sizeof e.m_programDir, "/tmp/glyphor_bench_%d", static_cast<int>(::getpid()));
    e.m_fontFilePath = argc > 1 ? argv[1] : FONT_ROM_PATH;
    e.Reset();
    if (e.m_fontDirectory.m_singleByteCount == 0) {
        std::printf("glyphor_render_bench: no font file at %s\n", e.m_fontFilePath.c_str());
        return 0;
    }
    const int lineHeight = 24, spacing = 0;
    auto render = [&] {
        e.ClearCanvas();
        int n = 0;
        for (int y = 0; y + lineHeight <= 960; y += lineHeight + spacing, ++n) {
            const Line& l = kLines[n % (sizeof kLines / sizeof kLines[0])];
            e.SelectFont(static_cast<std::uint8_t>(l.font));
            e.SelectDoubleByteFont(static_cast<std::uint8_t>(l.dfont));
            e.m_magnifyX = e.m_magnifyY = 1;
            e.m_charSpacing = 1;
            e.m_boxWidth = 448;
            e.m_boxHeight = lineHeight;
            e.m_textStyle = l.style;
            e.SetPosition(0, static_cast<std::int16_t>(y));
            e.DrawTextLine(l.text);
        }
        e.m_textStyle = 0;
        return n;
    };
    int lines = render();
    long dots = 0;
    for (int i = 0; i < 53760; ++i)
        dots += __builtin_popcount(e.m_canvas[i]);
    using clock = std::chrono::steady_clock;
    int rounds = 0;
    auto start = clock::now();
    double elapsed = 0;
    while (elapsed < 1.0 || rounds < 50) {
        render();
        ++rounds;
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    }
    double perLabel = elapsed / rounds;
    double frame = 1.0 / 60.0;
    std::printf("glyphor_render_bench: dense label of %d text lines (%ld black dots), %d renders\n", lines, dots,
                rounds);
    std::printf("glyphor_render_bench: one label takes %.4f of a 1/60 s frame (target at most 0.1)\n",
                perLabel / frame);
    return 0;
}
