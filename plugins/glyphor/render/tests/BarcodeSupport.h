// Helpers of the barcode tests: reading a drawn symbol back from the
// canvas, and the independent decoders zbarimg and ZXingReader.
#pragma once

#include "TestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace bt {

// Where a symbol of `width` bar dots lies: its frame starts at canvas (x0,
// y0), runs U = width + 2q dots along the row and H across it, turned by
// `rotation` (a quarter turn clockwise for 1).
struct Frame {
    int x0, y0, U, H, rotation;
};

inline void CanvasOf(const Frame& f, int u, int v, int& x, int& y)
{
    switch (f.rotation & 3) {
    case 0: x = f.x0 + u; y = f.y0 + v; break;
    case 1: x = f.x0 + f.H - 1 - v; y = f.y0 + u; break;
    case 2: x = f.x0 + f.U - 1 - u; y = f.y0 + f.H - 1 - v; break;
    default: x = f.x0 + v; y = f.y0 + f.U - 1 - u; break;
    }
}

inline bool DotAt(const CLabelPrintEngine& e, const Frame& f, int u, int v)
{
    int x, y;
    CanvasOf(f, u, v, x, y);
    return rt::Dot(e, x, y);
}

// Run lengths along the row at depth v from u0 to u1 (exclusive), starting
// with the first bar.
inline std::vector<int> Runs(const CLabelPrintEngine& e, const Frame& f, int v, int u0, int u1)
{
    std::vector<int> runs;
    int u = u0;
    while (u < u1 && !DotAt(e, f, u, v))
        ++u;
    while (u < u1) {
        bool black = DotAt(e, f, u, v);
        int n = 0;
        while (u < u1 && DotAt(e, f, u, v) == black) {
            ++n;
            ++u;
        }
        runs.push_back(n);
    }
    // A trailing space run is the quiet zone, not an element.
    if (runs.size() % 2 == 0 && !runs.empty())
        runs.pop_back();
    return runs;
}

// Runs as element widths in modules of `module` dots ("1".."9").
inline std::string ModulesOf(const std::vector<int>& runs, int module)
{
    std::string s;
    for (int r : runs)
        s += static_cast<char>('0' + (module > 0 ? r / module : 0));
    return s;
}

inline bool HaveZbar()
{
    return std::system("command -v zbarimg >/dev/null 2>&1") == 0;
}

inline bool HaveZxing()
{
    return std::system("command -v ZXingReader >/dev/null 2>&1") == 0;
}

// Everything a command prints, byte for byte (control characters and NUL
// included).
inline std::string CommandOutput(const std::string& cmd)
{
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr)
        return {};
    std::string out;
    char buf[256];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    ::pclose(p);
    return out;
}

// The data zbarimg reads from a picture (the first symbol), "" when none.
inline std::string Zbar(const std::string& path, const std::string& options = "")
{
    std::string out = CommandOutput("zbarimg -q --raw --nodbus " + options + " '" + path + "' 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The data ZXingReader (zxing-cpp) reads from a picture holding one symbol
// of `format` ("Code128", "EAN-13", ...), as raw bytes; "" when none.
inline std::string Zxing(const std::string& path, const std::string& format)
{
    return CommandOutput("ZXingReader -noscale -bytes -format " + format + " '" + path + "' 2>/dev/null");
}

// Every text ZXingReader reads from a picture, one a symbol (graphic
// characters only: others come back escaped).
inline std::vector<std::string> ZxingTexts(const std::string& path)
{
    std::string out = CommandOutput("ZXingReader -noscale -1 '" + path + "' 2>/dev/null");
    std::vector<std::string> texts;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t nl = out.find('\n', start);
        std::string line = out.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        std::size_t open = line.find('"'), close = line.rfind('"');
        if (open != std::string::npos && close > open)
            texts.push_back(line.substr(open + 1, close - open - 1));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return texts;
}

// Sets up a barcode: type, bar width index and check settings.
inline void SetBarcode(CLabelPrintEngine& e, int type, int widthIndex = 2, int addCheck = 1)
{
    e.m_barWidthIndex = static_cast<std::uint8_t>(widthIndex);
    e.SetBarcodeType(static_cast<std::uint8_t>(type));
    e.SetCheckDigit(1);
    e.m_addCheckDigit = static_cast<std::uint8_t>(addCheck);
}

inline void SetData(CLabelPrintEngine& e, const std::string& data)
{
    std::snprintf(e.m_barcodeData, CLabelPrintEngine::kBarcodeDataSize, "%s", data.c_str());
}

}  // namespace bt
