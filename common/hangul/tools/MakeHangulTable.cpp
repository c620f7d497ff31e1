// Writes the table of the 11172 modern Hangul syllables (U+AC00..U+D7A3) with their
// code page 949 and Johab codes, as the body of a C++ array initializer.
// The codes come from the C library's own converters, so nobody types them in.
//   make_hangul_table <output file>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::uint32_t kFirstSyllable = 0xAC00;
constexpr int kSyllableCount = 11172;

// The two-byte code of one code point in the given encoding, high byte first; 0 when
// the converter does not give exactly two bytes with the high bit set in the first.
std::uint16_t Encode(iconv_t cd, std::uint32_t codePoint)
{
    unsigned char in[4] = {static_cast<unsigned char>(codePoint), static_cast<unsigned char>(codePoint >> 8),
                           static_cast<unsigned char>(codePoint >> 16), static_cast<unsigned char>(codePoint >> 24)};
    unsigned char out[8] = {};
    char* inPtr = reinterpret_cast<char*>(in);
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = sizeof in;
    std::size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
        return 0;
    if (sizeof out - outLeft != 2 || out[0] < 0x80)
        return 0;
    return static_cast<std::uint16_t>(out[0] << 8 | out[1]);
}

bool Fail(const std::string& what)
{
    std::fprintf(stderr, "make_hangul_table: %s\n", what.c_str());
    return false;
}

bool Write(const char* outputPath)
{
    iconv_t toPc = iconv_open("CP949", "UTF-32LE");
    iconv_t toScale = iconv_open("JOHAB", "UTF-32LE");
    if (toPc == reinterpret_cast<iconv_t>(-1) || toScale == reinterpret_cast<iconv_t>(-1)) {
        if (toPc != reinterpret_cast<iconv_t>(-1))
            iconv_close(toPc);
        if (toScale != reinterpret_cast<iconv_t>(-1))
            iconv_close(toScale);
        return Fail("iconv has no CP949 or JOHAB converter");
    }

    // Written beside the output and renamed, so a failed run leaves no half table behind.
    const std::string tempPath = std::string(outputPath) + ".part";
    std::FILE* out = std::fopen(tempPath.c_str(), "w");
    if (!out) {
        iconv_close(toPc);
        iconv_close(toScale);
        return Fail(tempPath + ": " + std::strerror(errno));
    }
    std::fprintf(out, "// Generated at build time from iconv's CP949 and JOHAB converters; do not edit.\n"
                      "// {code page 949, Johab} of U+AC00 + i, high byte first.\n");

    // A code used twice is caught where the table is compiled into its index.
    bool ok = true;
    for (int i = 0; i < kSyllableCount && ok; ++i) {
        const std::uint32_t codePoint = kFirstSyllable + static_cast<std::uint32_t>(i);
        const std::uint16_t pc = Encode(toPc, codePoint);
        const std::uint16_t scale = Encode(toScale, codePoint);
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
        if (pc == 0 || scale == 0)
            ok = Fail(std::string(name) + " has no double-byte code in CP949 or JOHAB");
        else
            std::fprintf(out, "{0x%04X, 0x%04X},%s", pc, scale, i % 6 == 5 ? "\n" : " ");
    }
    std::fprintf(out, "\n");
    iconv_close(toPc);
    iconv_close(toScale);

    if (std::fclose(out) != 0 && ok)
        ok = Fail(tempPath + ": write failed");
    if (ok && std::rename(tempPath.c_str(), outputPath) != 0)
        ok = Fail(std::string(outputPath) + ": " + std::strerror(errno));
    if (!ok)
        std::remove(tempPath.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_hangul_table <output file>\n");
        return 2;
    }
    return Write(argv[1]) ? 0 : 1;
}
