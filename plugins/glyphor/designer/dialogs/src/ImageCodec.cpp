#include "glyphor/dialogs/ImageCodec.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include <gif_lib.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace ImageCodecLibrary {

struct PictureData {
    BitmapInfo info;
    int width = 0;
    int height = 0;
    int bpp = 0;                       // 0 while only loaded, then 24 or 1
    bool blackAndWhite = false;        // the file itself holds one bit per pixel
    std::vector<std::uint8_t> rgb;     // loaded pixels, top row first, composed over white
    std::vector<std::uint8_t> bits;    // rows bottom-up, each a multiple of 4 bytes
};

namespace {

std::atomic<int> g_live{0};

Picture NewPicture()
{
    ++g_live;
    return new PictureData;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0 || static_cast<std::uint64_t>(size) > kMaxFileSize)
        return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

int FormatOf(const std::uint8_t* p, std::size_t n)
{
    if (n >= 2 && p[0] == 'B' && p[1] == 'M')
        return FORMAT_BMP;
    if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0)
        return FORMAT_ICO;
    if (n >= 4 && std::memcmp(p, "GIF8", 4) == 0)
        return FORMAT_GIF;
    if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return FORMAT_JPG;
    if (n >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0)
        return FORMAT_PNG;
    if (n >= 128 && p[0] == 0x0A && p[1] <= 5 && p[2] <= 1)
        return FORMAT_PCX;
    return FORMAT_UNKNOWN;
}

// Whether the file stores one bit per pixel (a black and white picture).
bool FileIsOneBit(int format, const std::uint8_t* f, std::size_t size)
{
    switch (format) {
    case FORMAT_BMP:
        return size >= 30 && (f[28] | (f[29] << 8)) == 1;
    case FORMAT_PNG:
        return size >= 26 && f[24] == 1 && (f[25] == 0 || f[25] == 3);
    case FORMAT_PCX:
        return size >= 66 && f[3] == 1 && f[65] == 1;
    default:
        return false;
    }
}

wxBitmapType TypeOf(int format)
{
    switch (format) {
    case FORMAT_BMP: return wxBITMAP_TYPE_BMP;
    case FORMAT_ICO: return wxBITMAP_TYPE_ICO;
    case FORMAT_GIF: return wxBITMAP_TYPE_GIF;
    case FORMAT_JPG: return wxBITMAP_TYPE_JPEG;
    case FORMAT_PCX: return wxBITMAP_TYPE_PCX;
    case FORMAT_PNG: return wxBITMAP_TYPE_PNG;
    default: return wxBITMAP_TYPE_INVALID;
    }
}

void EnsureHandlers()
{
    static const bool done = [] {
        // Handlers already there are kept; the toolkit drops the duplicates.
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr || wxImage::FindHandler(wxBITMAP_TYPE_JPEG) == nullptr ||
            wxImage::FindHandler(wxBITMAP_TYPE_GIF) == nullptr || wxImage::FindHandler(wxBITMAP_TYPE_PCX) == nullptr ||
            wxImage::FindHandler(wxBITMAP_TYPE_ICO) == nullptr)
            wxInitAllImageHandlers();
        return true;
    }();
    (void)done;
}

int Stride(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

// Brightness of every pixel, top row first, 0..255.
std::vector<int> Brightness(const PictureData& p)
{
    std::vector<int> out(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
    if (p.bpp == 1) {
        const int stride = Stride(p.width, 1);
        for (int y = 0; y < p.height; ++y) {
            const std::uint8_t* row = p.bits.data() + static_cast<std::size_t>(p.height - 1 - y) * stride;
            for (int x = 0; x < p.width; ++x)
                out[static_cast<std::size_t>(y) * p.width + x] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
        }
        return out;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t* c = &p.rgb[i * 3];
        out[i] = (c[0] * 299 + c[1] * 587 + c[2] * 114 + 500) / 1000;
    }
    return out;
}

Picture MakeOneBit(int width, int height, const std::vector<bool>& white)
{
    Picture q = NewPicture();
    q->width = width;
    q->height = height;
    q->bpp = 1;
    const int stride = Stride(width, 1);
    q->bits.assign(static_cast<std::size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = q->bits.data() + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x)
            if (white[static_cast<std::size_t>(y) * width + x])
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    q->info.header.biWidth = width;
    q->info.header.biHeight = height;
    q->info.header.biBitCount = 1;
    q->info.header.biSizeImage = static_cast<std::uint32_t>(q->bits.size());
    q->info.header.biClrUsed = 2;
    q->info.colours[0] = RgbQuad{0, 0, 0, 0};
    q->info.colours[1] = RgbQuad{255, 255, 255, 0};
    return q;
}

struct Tap {
    int dx, dy, weight;
};


std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }
std::uint32_t Be16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }
std::uint32_t Be32(const std::uint8_t* p) { return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Sizes beyond int are simply too large.
bool Side(std::int64_t value, int& out)
{
    if (value <= 0 || value > 0xFFFF)
        return false;
    out = static_cast<int>(value);
    return true;
}

// A DIB's info header at `at`: its width and its height (an icon's DIB stacks two masks,
// so its rows count twice).
bool DibSize(const std::uint8_t* p, std::size_t size, std::size_t at, bool icon, int& width, int& height)
{
    if (at > size || size - at < 12)
        return false;
    const std::uint32_t headerSize = Le32(p + at);
    std::int64_t w = 0, h = 0;
    if (headerSize == 12) {
        w = Le16(p + at + 4);
        h = Le16(p + at + 6);
    } else if (headerSize >= 16 && size - at >= 12) {
        w = static_cast<std::int32_t>(Le32(p + at + 4));
        h = static_cast<std::int32_t>(Le32(p + at + 8));
    } else {
        return false;
    }
    if (h < 0)
        h = -h;  // rows top-down
    if (icon)
        h /= 2;
    return Side(w, width) && Side(h, height);
}

bool BmpSize(const std::uint8_t* p, std::size_t size, int& width, int& height)
{
    return DibSize(p, size, 14, false, width, height);
}

bool PngSize(const std::uint8_t* p, std::size_t at, std::size_t size, int& width, int& height)
{
    if (at > size || size - at < 24 || std::memcmp(p + at, "\x89PNG\r\n\x1a\n", 8) != 0 ||
        std::memcmp(p + at + 12, "IHDR", 4) != 0)
        return false;
    return Side(Be32(p + at + 16), width) && Side(Be32(p + at + 20), height);
}

// Every picture of the icon is checked, whichever one the decoder picks: its directory
// entry and the header of its own image.
bool IcoSize(const std::uint8_t* p, std::size_t size, int& width, int& height)
{
    if (size < 6)
        return false;
    const std::size_t count = Le16(p + 4);
    if (count == 0 || size < 6 + 16 * count)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = p + 6 + 16 * i;
        const int listedW = e[0] == 0 ? 256 : e[0], listedH = e[1] == 0 ? 256 : e[1];
        const std::uint32_t bytes = Le32(e + 8), offset = Le32(e + 12);
        if (offset >= size || bytes > size - offset)
            return false;
        int w = 0, h = 0;
        if (!PngSize(p, offset, size, w, h) && !DibSize(p, size, offset, true, w, h))
            return false;
        width = std::max({width, listedW, w});
        height = std::max({height, listedH, h});
    }
    return true;
}

bool GifSize(const std::uint8_t* p, std::size_t size, int& width, int& height)
{
    return size >= 10 && Side(Le16(p + 6), width) && Side(Le16(p + 8), height);
}

// The frame header (SOFn) of a JPEG file, found by walking its markers.
bool JpegSize(const std::uint8_t* p, std::size_t size, int& width, int& height)
{
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (p[at] != 0xFF)
            return false;
        const std::uint8_t marker = p[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return false;  // image data before any frame header
        const std::size_t length = Be16(p + at + 2);
        if (length < 2)
            return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || at + 2 + 7 > size)
                return false;
            return Side(Be16(p + at + 5), height) && Side(Be16(p + at + 7), width);
        }
        at += 2 + length;
    }
    return false;
}

bool PcxSize(const std::uint8_t* p, std::size_t size, int& width, int& height)
{
    if (size < 128)
        return false;
    const std::int64_t xmin = Le16(p + 4), ymin = Le16(p + 6), xmax = Le16(p + 8), ymax = Le16(p + 10);
    const std::uint32_t bytesPerLine = Le16(p + 66);
    if (!Side(xmax - xmin + 1, width) || !Side(ymax - ymin + 1, height))
        return false;
    // A line longer than the width needs is padding the decoder would still allocate.
    const std::int64_t needed = (static_cast<std::int64_t>(width) * std::max<int>(1, p[3]) + 7) / 8;
    return bytesPerLine >= 1 && bytesPerLine <= needed + 16;
}

// The pixels of a decoded picture, with transparent parts shown as the paper: white.
Picture FromImage(const wxImage& image)
{
    Picture p = NewPicture();
    p->width = image.GetWidth();
    p->height = image.GetHeight();
    const std::size_t pixels = static_cast<std::size_t>(p->width) * p->height;
    p->rgb.assign(image.GetData(), image.GetData() + pixels * 3);
    const bool mask = image.HasMask();
    const std::uint8_t mr = mask ? image.GetMaskRed() : 0, mg = mask ? image.GetMaskGreen() : 0,
                       mb = mask ? image.GetMaskBlue() : 0;
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint8_t* c = &p->rgb[i * 3];
        if (mask && c[0] == mr && c[1] == mg && c[2] == mb) {
            c[0] = c[1] = c[2] = 255;
        } else if (alpha != nullptr) {
            const int a = alpha[i];
            for (int k = 0; k < 3; ++k)
                c[k] = static_cast<std::uint8_t>((c[k] * a + 255 * (255 - a) + 127) / 255);
        }
    }
    return p;
}

// A picture through the toolkit's decoder (JPEG, PCX and PNG, which survive damaged files).
Picture DecodeWithToolkit(wxBitmapType type, const std::uint8_t* data, std::size_t size)
{
    EnsureHandlers();
    wxMemoryInputStream stream(data, size);
    wxImage image;
    {
        wxLogNull quiet;  // a damaged file is our refusal, not a toolkit message
        if (!image.LoadFile(stream, type) || !image.IsOk())
            return nullptr;
    }
    // What the decoder made must still be what the header promised.
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0 || image.GetWidth() > kMaxSide || image.GetHeight() > kMaxSide)
        return nullptr;
    return FromImage(image);
}
// Bits of a BITFIELDS mask as a 0..255 value.
std::uint8_t MaskedChannel(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const std::uint32_t max = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

// A device-independent bitmap whose info header is at `at`, decoded here rather than by the
// toolkit, whose BMP decoder writes outside its buffers on damaged files. Its pixels are at
// `pixelsAt` (0: right after the colour table); an icon's bitmap stacks its AND mask under
// the colours, so that its rows count twice. Nothing is read outside [0, size).
Picture DecodeDib(const std::uint8_t* p, std::size_t size, std::size_t at, std::size_t pixelsAt, bool icon)
{
    if (at > size || size - at < 12)
        return nullptr;
    const std::uint32_t headerSize = Le32(p + at);
    std::int64_t w = 0, h = 0;
    int bpp = 0, paletteEntry = 4;
    std::uint32_t compression = 0, used = 0;
    if (headerSize == 12) {
        w = Le16(p + at + 4);
        h = Le16(p + at + 6);
        bpp = static_cast<int>(Le16(p + at + 10));
        paletteEntry = 3;
    } else if (headerSize >= 40 && headerSize <= 1024 && size - at >= headerSize) {
        w = static_cast<std::int32_t>(Le32(p + at + 4));
        h = static_cast<std::int32_t>(Le32(p + at + 8));
        bpp = static_cast<int>(Le16(p + at + 14));
        compression = Le32(p + at + 16);
        used = Le32(p + at + 32);
    } else {
        return nullptr;
    }
    const bool topDown = h < 0;
    if (topDown)
        h = -h;
    if (icon)
        h /= 2;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return nullptr;
    const bool rle = compression == 1 || compression == 2;
    if ((bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) || compression > 3 ||
        (compression == 1 && bpp != 8) || (compression == 2 && bpp != 4) ||
        (compression == 3 && bpp != 16 && bpp != 32) || (rle && (topDown || icon)))
        return nullptr;
    std::size_t tableAt = at + headerSize;
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    if (compression == 3) {
        const std::size_t maskAt = headerSize >= 52 ? at + 40 : tableAt;
        if (maskAt > size || size - maskAt < 12)
            return nullptr;
        for (int i = 0; i < 3; ++i)
            masks[i] = Le32(p + maskAt + 4 * i);
        if (headerSize < 52)
            tableAt += 12;
    }
    std::size_t colours = 0;
    if (bpp <= 8)
        colours = used != 0 && used < (1u << bpp) ? used : (1u << bpp);
    if (tableAt > size || (size - tableAt) / paletteEntry < colours)
        return nullptr;
    const std::uint8_t* table = p + tableAt;
    if (pixelsAt == 0)
        pixelsAt = tableAt + colours * paletteEntry;
    if (pixelsAt >= size)
        return nullptr;
    const std::uint8_t* bits = p + pixelsAt;
    const std::size_t available = size - pixelsAt;
    const std::size_t width = static_cast<std::size_t>(w), height = static_cast<std::size_t>(h);
    const std::size_t stride = (width * bpp + 31) / 32 * 4;

    Picture pic = NewPicture();
    pic->width = static_cast<int>(w);
    pic->height = static_cast<int>(h);
    pic->rgb.assign(width * height * 3, 255);
    auto put = [&](std::size_t x, std::size_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        // Rows are stored bottom-up unless the height was negative.
        const std::size_t row = topDown ? y : height - 1 - y;
        std::uint8_t* c = &pic->rgb[(row * width + x) * 3];
        c[0] = r, c[1] = g, c[2] = b;
    };
    auto putIndex = [&](std::size_t x, std::size_t y, std::size_t index) {
        if (index >= colours)
            return;  // outside the table: paper
        const std::uint8_t* e = table + index * paletteEntry;
        put(x, y, e[2], e[1], e[0]);
    };
    if (rle) {
        std::size_t i = 0, x = 0, y = 0;
        while (i + 1 < available && y < height) {
            const std::uint8_t count = bits[i], value = bits[i + 1];
            i += 2;
            if (count > 0) {
                for (std::size_t k = 0; k < count && x < width; ++k, ++x)
                    putIndex(x, y, bpp == 8 ? value : (k % 2 == 0 ? value >> 4 : value & 15));
            } else if (value == 0) {
                x = 0, ++y;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                if (i + 1 >= available)
                    break;
                x += bits[i], y += bits[i + 1];
                i += 2;
            } else {
                const std::size_t bytes = bpp == 8 ? value : (value + 1u) / 2;
                if (bytes > available - i)
                    break;
                for (std::size_t k = 0; k < value && x < width; ++k, ++x)
                    putIndex(x, y, bpp == 8 ? bits[i + k] : (k % 2 == 0 ? bits[i + k / 2] >> 4 : bits[i + k / 2] & 15));
                i += (bytes + 1) / 2 * 2;  // runs end on a word
            }
        }
        return pic;
    }
    if (available / stride < height) {
        Release(pic);
        return nullptr;  // fewer rows than the header promises
    }
    bool anyAlpha = false;
    std::vector<std::uint8_t> alpha(width * height, 255);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = bits + y * stride;
        for (std::size_t x = 0; x < width; ++x) {
            switch (bpp) {
            case 1: putIndex(x, y, (row[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: putIndex(x, y, x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15); break;
            case 8: putIndex(x, y, row[x]); break;
            case 24: put(x, y, row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
            default: {
                const std::uint32_t v = bpp == 16 ? Le16(row + x * 2) : Le32(row + x * 4);
                put(x, y, MaskedChannel(v, masks[0]), MaskedChannel(v, masks[1]), MaskedChannel(v, masks[2]));
                if (bpp == 32 && icon) {
                    alpha[(topDown ? y : height - 1 - y) * width + x] = row[x * 4 + 3];
                    anyAlpha = anyAlpha || row[x * 4 + 3] != 0;
                }
            }
            }
        }
    }
    if (anyAlpha)
        for (std::size_t i = 0; i < width * height; ++i)
            for (int k = 0; k < 3; ++k) {
                std::uint8_t& c = pic->rgb[i * 3 + k];
                c = static_cast<std::uint8_t>((c * alpha[i] + 255 * (255 - alpha[i]) + 127) / 255);
            }
    // An icon's AND mask: a set bit is a transparent dot, paper here.
    const std::size_t maskStride = (width + 31) / 32 * 4;
    if (icon && !anyAlpha && (available - stride * height) / maskStride >= height) {
        const std::uint8_t* mask = bits + stride * height;
        for (std::size_t y = 0; y < height; ++y)
            for (std::size_t x = 0; x < width; ++x)
                if ((mask[y * maskStride + x / 8] >> (7 - x % 8)) & 1)
                    put(x, y, 255, 255, 255);
    }
    return pic;
}

// The largest picture of an icon: an embedded PNG through the toolkit's PNG decoder, else
// its bitmap.
Picture DecodeIco(const std::uint8_t* p, std::size_t size)
{
    const std::size_t count = Le16(p + 4);
    std::size_t best = 0;
    std::int64_t bestArea = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = p + 6 + 16 * i;
        const std::int64_t area = static_cast<std::int64_t>(e[0] == 0 ? 256 : e[0]) * (e[1] == 0 ? 256 : e[1]);
        if (area > bestArea)
            best = i, bestArea = area;
    }
    const std::uint8_t* e = p + 6 + 16 * best;
    const std::size_t bytes = Le32(e + 8), offset = Le32(e + 12);
    int w = 0, h = 0;
    if (PngSize(p, offset, offset + bytes, w, h))
        return DecodeWithToolkit(wxBITMAP_TYPE_PNG, p + offset, bytes);
    return DecodeDib(p, offset + bytes, offset, 0, true);
}

struct GifSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int wanted)
{
    auto* src = static_cast<GifSource*>(gif->UserData);
    if (wanted <= 0)
        return 0;
    const std::size_t n = std::min(static_cast<std::size_t>(wanted), src->size - src->at);
    std::memcpy(out, src->data + src->at, n);
    src->at += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The first picture of a GIF file through giflib, laid on its screen: what the frame does not
// cover, and its transparent colour, is paper.
Picture DecodeGif(const std::uint8_t* data, std::size_t size)
{
    GifSource source{data, size, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, ReadGifBytes, &error));
    if (!gif)
        return nullptr;
    int transparent = -1;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return nullptr;
        if (record == TERMINATE_RECORD_TYPE)
            return nullptr;  // no picture in it
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return nullptr;
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
                transparent = (block[1] & 1) != 0 ? block[4] : -1;
            while (block != nullptr)
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return nullptr;
            continue;
        }
        if (record == IMAGE_DESC_RECORD_TYPE)
            break;
        return nullptr;
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
        return nullptr;
    const GifImageDesc& frame = gif->Image;
    const int screenW = gif->SWidth, screenH = gif->SHeight;
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Width > kMaxSide || frame.Height > kMaxSide ||
        screenW <= 0 || screenH <= 0 || screenW > kMaxSide || screenH > kMaxSide || frame.Left < 0 || frame.Top < 0)
        return nullptr;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    std::vector<GifPixelType> rows(static_cast<std::size_t>(frame.Width) * frame.Height);
    // Interlaced rows come in four passes.
    std::vector<int> order;
    if (frame.Interlace) {
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < frame.Height; y += step[pass])
                order.push_back(y);
    } else {
        for (int y = 0; y < frame.Height; ++y)
            order.push_back(y);
    }
    for (int y : order)
        if (DGifGetLine(gif.get(), rows.data() + static_cast<std::size_t>(y) * frame.Width, frame.Width) == GIF_ERROR)
            return nullptr;

    Picture p = NewPicture();
    p->width = screenW;
    p->height = screenH;
    p->rgb.assign(static_cast<std::size_t>(screenW) * screenH * 3, 255);
    for (int y = 0; y < frame.Height && frame.Top + y < screenH; ++y)
        for (int x = 0; x < frame.Width && frame.Left + x < screenW; ++x) {
            const int index = rows[static_cast<std::size_t>(y) * frame.Width + x];
            std::uint8_t* c = &p->rgb[(static_cast<std::size_t>(frame.Top + y) * screenW + frame.Left + x) * 3];
            if (index == transparent)
                continue;
            if (map != nullptr && map->Colors != nullptr && index < map->ColorCount) {
                c[0] = map->Colors[index].Red;
                c[1] = map->Colors[index].Green;
                c[2] = map->Colors[index].Blue;
            } else if (map == nullptr && index == 0) {
                c[0] = c[1] = c[2] = 0;  // without a colour table: 0 black, the rest white
            }
        }
    return p;
}

}  // namespace

int DetectFormat(const std::string& path, int)
{
    std::ifstream in(path, std::ios::binary);
    std::uint8_t head[128] = {};
    if (!in)
        return FORMAT_UNKNOWN;
    in.read(reinterpret_cast<char*>(head), sizeof head);
    return FormatOf(head, static_cast<std::size_t>(in.gcount()));
}

Picture Load(int format, const std::string& path, int)
{
    std::vector<std::uint8_t> file;
    if (TypeOf(format) == wxBITMAP_TYPE_INVALID || !ReadFile(path, file))
        return nullptr;
    return LoadMemory(format, file.data(), file.size());
}

bool PictureSize(int format, const std::uint8_t* data, std::size_t size, int& width, int& height)
{
    width = height = 0;
    if (data == nullptr || FormatOf(data, size) != format)
        return false;
    switch (format) {
    case FORMAT_BMP: return BmpSize(data, size, width, height);
    case FORMAT_ICO: return IcoSize(data, size, width, height);
    case FORMAT_GIF: return GifSize(data, size, width, height);
    case FORMAT_JPG: return JpegSize(data, size, width, height);
    case FORMAT_PCX: return PcxSize(data, size, width, height);
    case FORMAT_PNG: return PngSize(data, 0, size, width, height);
    default: return false;
    }
}

Picture LoadMemory(int format, const std::uint8_t* data, std::size_t size)
{
    const wxBitmapType type = TypeOf(format);
    int headerWidth = 0, headerHeight = 0;
    // The size comes from the header and is checked before any decoder sees the file,
    // so that no picture file can ask for more memory than a label picture needs.
    if (type == wxBITMAP_TYPE_INVALID || size > kMaxFileSize ||
        !PictureSize(format, data, size, headerWidth, headerHeight) || headerWidth > kMaxSide ||
        headerHeight > kMaxSide)
        return nullptr;
    Picture p = nullptr;
    switch (format) {
    case FORMAT_GIF: p = DecodeGif(data, size); break;
    case FORMAT_BMP: p = DecodeDib(data, size, 14, Le32(data + 10), false); break;
    case FORMAT_ICO: p = DecodeIco(data, size); break;
    default: p = DecodeWithToolkit(type, data, size); break;
    }
    if (p != nullptr)
        p->blackAndWhite = FileIsOneBit(format, data, size);
    return p;
}

Picture Convert(Picture p)
{
    if (p == nullptr)
        return nullptr;
    if (p->bpp != 0)
        return p;
    if (p->blackAndWhite) {
        // Colour 0 is black whatever order the file's palette had.
        std::vector<bool> white(p->rgb.size() / 3);
        const std::vector<int> b = Brightness(*p);
        for (std::size_t i = 0; i < white.size(); ++i)
            white[i] = b[i] >= 128;
        Picture q = MakeOneBit(p->width, p->height, white);
        q->rgb = std::move(p->rgb);
        Release(p);
        return q;
    }
    p->bpp = 24;
    const int stride = Stride(p->width, 24);
    p->bits.assign(static_cast<std::size_t>(stride) * p->height, 0);
    for (int y = 0; y < p->height; ++y) {
        std::uint8_t* row = p->bits.data() + static_cast<std::size_t>(p->height - 1 - y) * stride;
        const std::uint8_t* src = p->rgb.data() + static_cast<std::size_t>(y) * p->width * 3;
        for (int x = 0; x < p->width; ++x) {
            row[x * 3 + 0] = src[x * 3 + 2];
            row[x * 3 + 1] = src[x * 3 + 1];
            row[x * 3 + 2] = src[x * 3 + 0];
        }
    }
    p->info.header.biWidth = p->width;
    p->info.header.biHeight = p->height;
    p->info.header.biBitCount = 24;
    p->info.header.biSizeImage = static_cast<std::uint32_t>(p->bits.size());
    return p;
}

int GetWidth(Picture p) { return p != nullptr ? p->width : 0; }
int GetHeight(Picture p) { return p != nullptr ? p->height : 0; }
int GetBitsPerPixel(Picture p) { return p != nullptr ? p->bpp : 0; }
const BitmapInfoHeader* GetInfoHeader(Picture p) { return p != nullptr ? &p->info.header : nullptr; }
const std::uint8_t* GetBits(Picture p) { return p != nullptr ? p->bits.data() : nullptr; }
std::size_t GetBitsSize(Picture p) { return p != nullptr ? p->bits.size() : 0; }

Picture Threshold(Picture p, int threshold)
{
    if (p == nullptr || p->bpp == 0)
        return nullptr;
    const std::vector<int> b = Brightness(*p);
    std::vector<bool> white(b.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        white[i] = b[i] >= threshold;
    return MakeOneBit(p->width, p->height, white);
}

Picture Dither(Picture p, int method)
{
    if (p == nullptr || p->bpp == 0)
        return nullptr;
    if (method < 0 || method > 5)
        return Threshold(p, 128);
    const int w = p->width, h = p->height;
    const std::vector<int> b = Brightness(*p);
    std::vector<bool> white(b.size());
    if (method == 1 || method == 2) {
        static const int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        const int n = method == 1 ? 4 : 8;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int rank;
                if (n == 4) {
                    rank = bayer4[y % 4][x % 4];
                } else {
                    // The 8x8 matrix from the 4x4 one: 4 * M4 + the 2x2 pattern of the quadrant.
                    static const int q2[2][2] = {{0, 2}, {3, 1}};
                    rank = 4 * bayer4[y % 4][x % 4] + q2[(y / 4) % 2][(x / 4) % 2];
                }
                const int limit = ((2 * rank + 1) * 256) / (2 * n * n);
                white[static_cast<std::size_t>(y) * w + x] = b[static_cast<std::size_t>(y) * w + x] >= limit;
            }
        return MakeOneBit(w, h, white);
    }
    static const Tap floyd[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
    static const Tap atkinson[] = {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}};
    static const Tap jarvis[] = {{1, 0, 7},  {2, 0, 5},  {-2, 1, 3}, {-1, 1, 5}, {0, 1, 7},  {1, 1, 5},
                                 {2, 1, 3},  {-2, 2, 1}, {-1, 2, 3}, {0, 2, 5},  {1, 2, 3},  {2, 2, 1}};
    static const Tap stucki[] = {{1, 0, 8},  {2, 0, 4},  {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8},  {1, 1, 4},
                                 {2, 1, 2},  {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4},  {1, 2, 2},  {2, 2, 1}};
    const Tap* taps = floyd;
    int count = 4, divisor = 16;
    if (method == 3) {
        taps = atkinson, count = 6, divisor = 8;
    } else if (method == 4) {
        taps = jarvis, count = 12, divisor = 48;
    } else if (method == 5) {
        taps = stucki, count = 12, divisor = 42;
    }
    std::vector<int> level(b.begin(), b.end());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            const int old = std::clamp(level[i], -1024, 1279);
            const bool on = old >= 128;
            white[i] = on;
            const int error = old - (on ? 255 : 0);
            for (int k = 0; k < count; ++k) {
                const int nx = x + taps[k].dx, ny = y + taps[k].dy;
                if (nx < 0 || nx >= w || ny >= h)
                    continue;
                level[static_cast<std::size_t>(ny) * w + nx] += error * taps[k].weight / divisor;
            }
        }
    return MakeOneBit(w, h, white);
}

void Release(Picture p)
{
    if (p == nullptr)
        return;
    --g_live;
    delete p;
}

int LivePictures() { return g_live.load(); }

}  // namespace ImageCodecLibrary
