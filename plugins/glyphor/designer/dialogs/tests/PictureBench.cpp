// What crafted pictures cost the picture library: each file is loaded the picker's way in a
// child process, which reports whether it was read, how long that took and how much more
// memory it held at its peak than when it started (the file read whole counts). Beside the crafted files, sound ones of the
// largest size show what a picture the library accepts costs. It asserts the outcomes, nothing
// about time.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <wx/init.h>

#include "ChildCost.h"
#include "CraftedPictures.h"
#include "glyphor/dialogs/ImageCodec.h"

namespace fs = std::filesystem;
namespace icl = ImageCodecLibrary;
using crafted::Bytes;

namespace {

// The picker's way of loading a file, in a child of its own.
childcost::Cost LoadInChild(const std::string& path)
{
    const childcost::Cost cost = childcost::InChild([&] {
        icl::Picture p = icl::Convert(icl::Load(icl::DetectFormat(path), path));
        const bool read = p != nullptr;
        icl::Release(p);
        return read;
    });
    EXPECT_TRUE(cost.done) << path;
    return cost;
}

TEST(PictureBench, CraftedPicturesCostAtMostAMessage)
{
    // Large blocks go back to the system when freed, so that a child does not reuse what the
    // files were made in and hide its own growth.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    wxInitializer toolkit;
    ASSERT_TRUE(toolkit.IsOk());
    const fs::path dir = fs::temp_directory_path() / ("glyphor-picture-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    const auto soundPcx = [] {
        crafted::Pcx pcx;
        pcx.width = pcx.height = 216;
        pcx.planes = 3;
        Bytes lines(216u * 3u * 216u);
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i] = static_cast<std::uint8_t>(i / 216 * 5);
        return crafted::MakePcx(pcx, lines);
    };
    struct Row {
        const char* what;
        const char* name;
        std::function<Bytes()> make;
        bool reads;
    };
    const Row rows[] = {
        {"PCX 8-bit 216 x 216, one byte a line", "short-8.pcx", [] { return crafted::ShortLinePcx(1); }, false},
        {"PCX 24-bit 216 x 216, one byte a line", "short-24.pcx", [] { return crafted::ShortLinePcx(3); }, false},
        {"PNG 200 x 200, image data inflating to 1 GiB", "bomb-1g.png",
         [] { return crafted::MakePng(200, 1ull << 30); }, false},
        {"PNG 200 x 200, image data inflating to 8 GiB", "bomb-8g.png",
         [] { return crafted::MakePng(200, 8ull << 30); }, false},
        {"progressive JPEG 200 x 200, 1.5 million empty scans", "scans.jpg",
         [] { return crafted::MakeProgressiveJpeg(200, 1500000, true); }, false},
        {"sound PCX 24-bit 216 x 216", "sound.pcx", soundPcx, true},
        {"sound PNG 216 x 216", "sound.png", [] { return crafted::MakePng(216); }, true},
        {"progressive JPEG 216 x 216, as many scans as allowed", "most-scans.jpg",
         [] { return crafted::MakeProgressiveJpeg(216, icl::kMaxJpegScans); }, true},
    };
    std::printf("%-54s %10s  %-8s %10s %12s\n", "picture", "file", "outcome", "time", "peak memory");
    for (const Row& row : rows) {
        const fs::path path = dir / row.name;
        std::size_t bytes = 0;
        {
            const Bytes file = row.make();
            bytes = file.size();
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        }
        const childcost::Cost outcome = LoadInChild(path.string());
        std::printf("%-54s %7.2f MB  %-8s %7.2f ms %8ld KiB\n", row.what, bytes / 1e6,
                    outcome.ok ? "read" : "refused", outcome.seconds * 1000, outcome.peakKib);
        EXPECT_EQ(outcome.ok, row.reads) << row.what;
        fs::remove(path);
    }
    fs::remove_all(dir);
}

}  // namespace
