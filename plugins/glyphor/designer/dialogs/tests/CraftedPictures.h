// Picture files made byte by byte for the picture library's tests and benchmark: PCX files with
// any header, PNG files whose image data inflates to any length, and progressive JPEG files with
// any number of scans. Large ones are made in milliseconds, never kept.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace crafted {

using Bytes = std::vector<std::uint8_t>;

inline void PutLe16(Bytes& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void AppendBe16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

inline void AppendBe32(Bytes& b, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<std::uint8_t>(v >> shift));
}

// ---- PCX

struct Pcx {
    int width = 8, height = 8;
    int bitsPerPixel = 8, planes = 1;
    int bytesPerLine = 0;  // 0: what the width needs, made even
    int version = 5;
    int encoding = 1;      // 1 run-length, 0 plain
    bool palette = true;   // the 256-colour table after the data (8-bit, one plane)
    Bytes headerTable{};   // the header's 16 colours (48 bytes), when not all black
};

inline int PcxLineBytes(const Pcx& pcx)
{
    if (pcx.bytesPerLine != 0)
        return pcx.bytesPerLine;
    const int needed = (pcx.width * pcx.bitsPerPixel + 7) / 8;
    return needed + needed % 2;
}

// A PCX file of the given header over `lines` (the decoded line bytes, planes one after another
// in each line), run-length coded as one stream whose runs go on across lines where the bytes
// do; `table` is the 256-colour table (768 bytes) written after the data.
inline Bytes MakePcx(const Pcx& pcx, const Bytes& lines, const Bytes& table = Bytes(768, 0))
{
    Bytes f(128, 0);
    f[0] = 0x0A;
    f[1] = static_cast<std::uint8_t>(pcx.version);
    f[2] = static_cast<std::uint8_t>(pcx.encoding);
    f[3] = static_cast<std::uint8_t>(pcx.bitsPerPixel);
    PutLe16(f, 8, static_cast<unsigned>(pcx.width - 1));
    PutLe16(f, 10, static_cast<unsigned>(pcx.height - 1));
    PutLe16(f, 12, 72);
    PutLe16(f, 14, 72);
    f[65] = static_cast<std::uint8_t>(pcx.planes);
    PutLe16(f, 66, static_cast<unsigned>(PcxLineBytes(pcx)));
    PutLe16(f, 68, 1);
    std::copy_n(pcx.headerTable.begin(), std::min<std::size_t>(pcx.headerTable.size(), 48), f.begin() + 16);
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t run = 1;
        while (pcx.encoding == 1 && i + run < lines.size() && run < 63 && lines[i + run] == lines[i])
            ++run;
        if (pcx.encoding == 1 && (run > 1 || lines[i] >= 0xC0))
            f.push_back(static_cast<std::uint8_t>(0xC0 | run));
        f.push_back(lines[i]);
        i += run;
    }
    if (pcx.palette && pcx.bitsPerPixel == 8 && pcx.planes == 1) {
        f.push_back(0x0C);
        f.insert(f.end(), table.begin(), table.end());
    }
    return f;
}

// The files an outside check found: a 216 x 216 picture whose header says its lines hold one
// byte, with one byte of data a line, 8-bit with its colour table or 24-bit.
inline Bytes ShortLinePcx(int planes)
{
    Pcx pcx;
    pcx.width = pcx.height = 216;
    pcx.planes = planes;
    pcx.bytesPerLine = 1;
    Bytes lines(static_cast<std::size_t>(216 * planes));
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 0x11 : 0x22);  // no runs: one byte a line
    return MakePcx(pcx, lines);
}

// ---- PNG

inline void AppendPngChunk(Bytes& png, const char* type, const Bytes& body)
{
    AppendBe32(png, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    AppendBe32(png, static_cast<std::uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// Raw deflate of `size` zero bytes, ended by a full flush (`last`: as the stream's final block).
inline Bytes DeflateZeros(std::size_t size, bool last)
{
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    Bytes zeros(size, 0), out(deflateBound(&z, static_cast<uLong>(size)) + 64);
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0)
        throw std::runtime_error("deflate");
    return out;
}

// A zlib stream of `count` zero bytes. One flushed piece of a mebibyte is made once and repeated
// (a full flush leaves nothing for later blocks to refer back to), so gigabytes cost
// milliseconds to make.
inline Bytes ZeroStream(std::uint64_t count)
{
    constexpr std::size_t kPiece = 1u << 20;
    Bytes out = {0x78, 0xDA};
    if (count >= kPiece) {
        const Bytes piece = DeflateZeros(kPiece, false);
        out.reserve(out.size() + piece.size() * (count / kPiece) + 64);
        for (std::uint64_t i = 0; i < count / kPiece; ++i)
            out.insert(out.end(), piece.begin(), piece.end());
    }
    const Bytes tail = DeflateZeros(static_cast<std::size_t>(count % kPiece), true);
    out.insert(out.end(), tail.begin(), tail.end());
    // Adler-32 of zeros: the first sum stays 1, the second counts the bytes.
    AppendBe32(out, static_cast<std::uint32_t>((count % 65521) << 16 | 1));
    return out;
}

// The bytes a PNG picture of side x side 8-bit RGB pixels inflates to: each row a filter byte
// and its pixels.
inline std::uint64_t PngRgbDataBytes(int side) { return static_cast<std::uint64_t>(side) * (1 + 3 * side); }

// An 8-bit RGB PNG file of side x side pixels whose image data is `inflated` zeros (0: exactly
// the rows of a picture that is not interlaced, a black picture), in chunks of at most `chunk`
// bytes, with the whole chunks `before` put before them.
inline Bytes MakePng(int side, std::uint64_t inflated = 0, std::size_t chunk = 1u << 20, const Bytes& before = {},
                     bool interlaced = false)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    AppendBe32(header, static_cast<std::uint32_t>(side));
    AppendBe32(header, static_cast<std::uint32_t>(side));
    header.insert(header.end(), {8, 2, 0, 0, static_cast<std::uint8_t>(interlaced ? 1 : 0)});
    AppendPngChunk(png, "IHDR", header);
    png.insert(png.end(), before.begin(), before.end());
    const Bytes data = ZeroStream(inflated != 0 ? inflated : PngRgbDataBytes(side));
    for (std::size_t at = 0; at < data.size(); at += chunk)
        AppendPngChunk(png, "IDAT", Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                                          data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), at + chunk))));
    AppendPngChunk(png, "IEND", {});
    return png;
}

// ---- JPEG

// Appends bits, most significant first, with 0xFF bytes stuffed as entropy-coded data wants.
class BitWriter {
public:
    explicit BitWriter(Bytes& out) : m_out(out) {}
    void Put(unsigned value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            m_byte = static_cast<std::uint8_t>(m_byte << 1 | ((value >> i) & 1));
            if (++m_count == 8)
                Flush();
        }
    }
    // Pads the last byte with ones.
    void End()
    {
        while (m_count != 0)
            Put(1, 1);
    }

private:
    void Flush()
    {
        m_out.push_back(m_byte);
        if (m_byte == 0xFF)
            m_out.push_back(0);
        m_byte = 0, m_count = 0;
    }
    Bytes& m_out;
    std::uint8_t m_byte = 0;
    int m_count = 0;
};

// A progressive JPEG file of one grey component, side x side pixels of middle grey: a first DC
// scan and then scans of the AC band 1..63, `scans` in all, each one end-of-band run over every
// block. `emptyScans`: the scans carry no data at all, as in the file an outside check found.
inline Bytes MakeProgressiveJpeg(int side, int scans, bool emptyScans = false)
{
    const int blocksPerSide = (side + 7) / 8;
    const unsigned blocks = static_cast<unsigned>(blocksPerSide * blocksPerSide);
    int runBits = 0;  // an end-of-band run of `blocks`: 2^runBits plus runBits extra bits
    while ((2u << runBits) <= blocks)
        ++runBits;
    Bytes f = {0xFF, 0xD8};
    // Quantization table 0: all ones.
    f.insert(f.end(), {0xFF, 0xDB, 0x00, 67, 0x00});
    f.insert(f.end(), 64, 1);
    // Progressive frame: 8-bit, side x side, one component, sampling 1x1, table 0.
    f.insert(f.end(), {0xFF, 0xC2, 0x00, 11, 8});
    AppendBe16(f, static_cast<unsigned>(side));
    AppendBe16(f, static_cast<unsigned>(side));
    f.insert(f.end(), {1, 1, 0x11, 0});
    // Huffman tables with one code of one bit each: DC difference 0, and the end-of-band run.
    f.insert(f.end(), {0xFF, 0xC4, 0x00, 38});
    for (std::uint8_t tableClass : {0x00, 0x10}) {
        f.push_back(tableClass);
        f.push_back(1);
        f.insert(f.end(), 15, 0);
        f.push_back(tableClass == 0 ? 0 : static_cast<std::uint8_t>(runBits << 4));
    }
    for (int scan = 0; scan < scans; ++scan) {
        const bool dc = scan == 0;
        f.insert(f.end(), {0xFF, 0xDA, 0x00, 8, 1, 1, 0x00, static_cast<std::uint8_t>(dc ? 0 : 1),
                           static_cast<std::uint8_t>(dc ? 0 : 63), 0});
        if (emptyScans)
            continue;
        BitWriter bits(f);
        if (dc) {
            for (unsigned b = 0; b < blocks; ++b)
                bits.Put(0, 1);
        } else {
            bits.Put(0, 1);
            bits.Put(blocks - (1u << runBits), runBits);
        }
        bits.End();
    }
    f.insert(f.end(), {0xFF, 0xD9});
    return f;
}

}  // namespace crafted
