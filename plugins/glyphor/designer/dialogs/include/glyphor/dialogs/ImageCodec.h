// The picture library the image picker uses: load a picture file of a common
// format, and make 1-bit pictures from it by a threshold or by dithering.
// Pictures are handles; each is freed by Release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ImageCodecLibrary {

// The description of a picture's pixel rows, as the system's bitmap info header lays it out.
#pragma pack(push, 1)
struct BitmapInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // positive: rows bottom-up
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
struct RgbQuad {
    std::uint8_t blue, green, red, reserved;
};
#pragma pack(pop)
static_assert(sizeof(BitmapInfoHeader) == 40);

// A 1-bit picture has its two colours after the header: 0 black, 1 white.
struct BitmapInfo {
    BitmapInfoHeader header;
    RgbQuad colours[2];
};

struct PictureData;
using Picture = PictureData*;

enum Format : int {
    FORMAT_UNKNOWN = 0,
    FORMAT_BMP = 1,
    FORMAT_ICO = 2,
    FORMAT_GIF = 3,
    FORMAT_JPG = 4,
    FORMAT_PCX = 5,
    FORMAT_PNG = 6,
};

// The largest file the library reads.
constexpr std::size_t kMaxFileSize = 16u << 20;
// The widest and highest picture it decodes: a label picture's largest.
constexpr int kMaxSide = 216;

// The most scans a JPEG file may hold. The decoder passes over the whole picture once a scan, so
// a file of a million empty scans would hold it for half a minute. libjpeg's progressive script
// writes 10 scans and optimisers a few dozen; even one scan for each coefficient of each of
// three components (192) stays far below this, and this many passes over a 216 x 216 picture
// cost milliseconds.
constexpr int kMaxJpegScans = 1000;

// The format of a file by its first bytes, not its name.
int DetectFormat(const std::string& path, int flags = 0);
// The picture of a file, or nullptr: also for a picture wider or higher than kMaxSide,
// which is refused by its header before it is decoded.
Picture Load(int format, const std::string& path, int flags = 0);
// The same for the bytes of a file.
Picture LoadMemory(int format, const std::uint8_t* data, std::size_t size);
// The width and height a file's header gives (for an icon, the largest of its pictures);
// false when the header is not one of that format.
bool PictureSize(int format, const std::uint8_t* data, std::size_t size, int& width, int& height);
// The picture in the library's working form (24 bits, or 1 bit for a file
// that is black and white): replaces and frees the one given.
Picture Convert(Picture picture);
int GetWidth(Picture picture);
int GetHeight(Picture picture);
int GetBitsPerPixel(Picture picture);
// A new 1-bit picture: pixels whose brightness is below the threshold black.
Picture Threshold(Picture picture, int threshold);
// A new 1-bit picture by a dithering method: -1 none (half brightness),
// 0 Floyd-Steinberg, 1 Bayer 4x4, 2 Bayer 8x8, 3 Atkinson, 4 Jarvis-Judice-Ninke, 5 Stucki.
Picture Dither(Picture picture, int method);
// The info header (with the colour table of a 1-bit picture) and the rows it describes.
const BitmapInfoHeader* GetInfoHeader(Picture picture);
const std::uint8_t* GetBits(Picture picture);
std::size_t GetBitsSize(Picture picture);
void Release(Picture picture);
// Pictures alive now (for leak checks in tests).
int LivePictures();

}  // namespace ImageCodecLibrary
