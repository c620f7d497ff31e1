// Label files on disk: saved and reopened with their pictures, written at
// exactly the chosen path, bad files refused, pictures found by number.
#include "ModelTestSupport.h"

#include "glyphor/model/LabelFiles.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using mt::Bytes;

Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& data)
{
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(ReplaceFileContents(path, data.data(), data.size()).ok());
}

struct LabelFiles : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        dir = (fs::temp_directory_path() / ("glyphor_model_files_" + std::to_string(::getpid()))).string();
        fs::remove_all(dir);
        fs::create_directories(dir + "/Image");
    }
    void TearDown() override { fs::remove_all(dir); }

    // A picture of the library: width x height, every dot black.
    Bytes Picture(int number, int width, int height)
    {
        const std::size_t stride = static_cast<std::size_t>((width - 1) / 32 + 1) * 4;
        const Bytes bits(stride * height, 0x00);  // palette entry 0 is black
        return LabelImage::BitsToRvx(number, width, height, bits.data(), bits.size());
    }
};

// The picture of an opened label is read from the picture work file, also
// after the working label file has been rewritten by the load.
TEST_F(LabelFiles, EmbeddedPictureFoundAfterReopening)
{
    CLabelFiles files(dir);
    const std::string library = dir + "/Image/LabelImage04.rvx";
    WriteAll(library, Picture(4, 16, 8));
    CLabelItem graphic(ITEM_GRAPHIC);
    graphic.m_itemId = 1;
    graphic.SetPropertyByte("ImageNumber", 4);
    graphic.SetPropertyInt("PosX", 40);
    graphic.SetPropertyInt("PosY", 30);
    graphic.m_drawnWidth = 16;
    graphic.m_drawnHeight = 8;
    const LabelFile::LabelContents label{11, 56, 40, "Picture", {&graphic}};
    const std::string saved = dir + "/With picture.lfm";
    ASSERT_TRUE(files.WriteLabelFileTo(label, saved).ok);

    // Closed (New), and opened where the picture library lacks the picture.
    files.DeletePictureWorkFile();
    fs::remove(library);
    LabelFile::ReadResult file;
    const CLabelFiles::Result opened = files.OpenLabelFile(saved, file);
    ASSERT_TRUE(opened.ok) << opened.path;
    CLabelPrintEngine engine;
    mt::SetUpEngine(engine);
    mt::TestLabel loaded(engine);
    loaded.scribble = false;
    CFormatInterpreter(engine).LoadFormatStream(loaded, file.body.data(), file.body.size());
    ASSERT_EQ(loaded.items.size(), 1u);
    CLabelItem& item = *loaded.items[0];
    item.m_drawnWidth = file.header.pictures[0].width;
    item.m_drawnHeight = file.header.pictures[0].height;
    // The load rewrites the working label file.
    ASSERT_TRUE(files.WriteLabelFile({11, 56, 40, "Picture", {&item}}).ok);

    std::string from;
    const Bytes rows = files.ReadImageBlock(4, &from);
    EXPECT_EQ(from, files.PictureWorkPath());
    EXPECT_EQ(rows, Bytes(16, 0xFF));
    const Bytes working = ReadAll(files.WorkingLabelPath());
    const LabelFile::ReadResult rewritten = LabelFile::Parse(working.data(), working.size());
    EXPECT_EQ(LabelFile::PictureBlock(rewritten, working.data(), working.size(), 4), rows);
    EXPECT_EQ(working, ReadAll(saved));

    // Drawn by the engine from where it was found.
    ASSERT_GT(engine.LoadImageFile(from, 4), 0u);
    engine.SetPosition(40, 30);
    engine.DrawImage(1);
    EXPECT_EQ(engine.m_drawnImageWidth, 16);
    EXPECT_EQ(engine.m_drawnImageHeight, 8);
    EXPECT_TRUE(DotCanvas::Dot(engine.m_canvas, 40, 30));
    EXPECT_TRUE(DotCanvas::Dot(engine.m_canvas, 55, 37));
    EXPECT_FALSE(DotCanvas::Dot(engine.m_canvas, 56, 37));

    // New forgets the opened label's pictures.
    files.DeletePictureWorkFile();
    EXPECT_TRUE(files.ReadImageBlock(4).empty());
}

TEST_F(LabelFiles, WrittenAtExactlyTheChosenPath)
{
    CLabelFiles files(dir);
    CLabelItem text(ITEM_FIXED_TEXT);
    text.SetPropertyString("Text", "Bread");
    const LabelFile::LabelContents label{1, 50, 30, "Bakery", {&text}};
    const std::string path = dir + "/Sub Folder/My Label.LFM";
    fs::create_directories(dir + "/Sub Folder");
    ASSERT_TRUE(files.WriteLabelFileTo(label, path).ok);
    Bytes expected;
    LabelFile::Build(label, nullptr, expected);
    EXPECT_EQ(ReadAll(path), expected);
    EXPECT_FALSE(fs::exists(dir + "/Sub Folder/My Label.lfm.lfm"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/Sub Folder"), fs::directory_iterator()), 1);

    // Too large: the file there stays as it was.
    CLabelItem big(ITEM_FIXED_TEXT);
    big.SetPropertyString("Text", std::string(1000, 'x'));
    const LabelFile::LabelContents tooLarge{1, 50, 30, "Big", {&big, &big, &big, &big, &big}};
    const CLabelFiles::Result r = files.WriteLabelFileTo(tooLarge, path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.problem, CLabelFiles::Problem::LabelTooLarge);
    EXPECT_EQ(ReadAll(path), expected);
    // And the working label file is not left behind stale.
    ASSERT_TRUE(files.WriteLabelFile(label).ok);
    EXPECT_FALSE(files.WriteLabelFile(tooLarge).ok);
    EXPECT_FALSE(fs::exists(files.WorkingLabelPath()));
}

TEST_F(LabelFiles, BadFilesAreRefusedAndChangeNothing)
{
    CLabelFiles files(dir);
    const Bytes work = {'k', 'e', 'p', 't'};
    WriteAll(files.PictureWorkPath(), work);
    Bytes good;
    LabelFile::Build({}, nullptr, good);
    Bytes badVersion = good;
    badVersion[7] = 3;
    Bytes notLabel = good;
    notLabel[0] = 'X';
    const struct {
        const char* what;
        std::function<std::string()> make;
        CLabelFiles::Problem problem;
    } cases[] = {
        {"missing", [&] { return dir + "/none.lfm"; }, CLabelFiles::Problem::NoLabelFile},
        {"a folder", [&] { return dir + "/Image"; }, CLabelFiles::Problem::NoLabelFile},
        {"too short", [&] { WriteAll(dir + "/short.lfm", Bytes(100, 0)); return dir + "/short.lfm"; }, CLabelFiles::Problem::TooShort},
        {"not a label", [&] { WriteAll(dir + "/x.lfm", notLabel); return dir + "/x.lfm"; }, CLabelFiles::Problem::NotALabel},
        {"bad version", [&] { WriteAll(dir + "/v.lfm", badVersion); return dir + "/v.lfm"; }, CLabelFiles::Problem::BadVersion},
        {"too large", [&] {
             Bytes huge = good;
             huge.resize(CLabelFiles::kMaxFileSize + 1, 0);
             WriteAll(dir + "/huge.lfm", huge);
             return dir + "/huge.lfm";
         },
         CLabelFiles::Problem::FileTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LabelFile::ReadResult file;
        file.header.name = "untouched";
        const std::string path = c.make();
        const CLabelFiles::Result r = files.OpenLabelFile(path, file);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.problem, c.problem);
        EXPECT_EQ(r.path, path);
        EXPECT_EQ(file.header.name, "untouched");
        EXPECT_EQ(ReadAll(files.PictureWorkPath()), work);
    }
}

TEST_F(LabelFiles, PicturesFoundByTheNumberInTheirHeader)
{
    const std::string folder = dir + "/pics";
    WriteAll(folder + "/a.rvx", Picture(2, 8, 1));
    WriteAll(folder + "/b.RVX", Picture(5, 8, 2));
    WriteAll(folder + "/c.txt", Picture(7, 8, 1));
    WriteAll(folder + "/short.rvx", Bytes(20, 7));
    WriteAll(folder + "/sub.rvx/d.rvx", Picture(9, 8, 1));
    EXPECT_EQ(CLabelFiles::FindMonoImage(2, folder), folder + "/a.rvx");
    EXPECT_EQ(CLabelFiles::FindMonoImage(5, folder), folder + "/b.RVX");
    EXPECT_EQ(CLabelFiles::FindMonoImage(7, folder), "");
    EXPECT_EQ(CLabelFiles::FindMonoImage(9, folder), "");
    EXPECT_EQ(CLabelFiles::FindMonoImage(2, ""), "");
    EXPECT_EQ(CLabelFiles::FindMonoImage(2, dir + "/nowhere"), "");

    // The library is "\Image" under the program directory, whatever the case.
    CLabelFiles files(dir);
    WriteAll(dir + "/Image/LabelImage03.rvx", Picture(3, 8, 3));
    std::string from;
    EXPECT_EQ(files.ReadImageBlock(3, &from), Bytes(3, 0xFF));
    EXPECT_EQ(from, dir + "/Image/LabelImage03.rvx");
    EXPECT_TRUE(files.ReadImageBlock(4, &from).empty());
    EXPECT_EQ(from, "");
}

// What the transfer reads: a picture's size from the working label file, and
// whole pictures with their header from a label file or a .RVX file.
TEST_F(LabelFiles, PicturesAsTheTransferReadsThem)
{
    CLabelFiles files(dir);
    const std::string library = dir + "/Image/LabelImage04.rvx";
    const Bytes rvx = Picture(4, 16, 8);
    WriteAll(library, rvx);
    WriteAll(dir + "/Image/LabelImage06.rvx", Picture(6, 8, 2));
    CLabelItem graphic(ITEM_GRAPHIC);
    graphic.m_itemId = 1;
    graphic.SetPropertyByte("ImageNumber", 4);
    graphic.m_drawnWidth = 16;
    graphic.m_drawnHeight = 8;
    ASSERT_TRUE(files.WriteLabelFile({11, 56, 40, "Picture", {&graphic}}).ok);

    std::string from;
    int width = -1, height = -1;
    EXPECT_EQ(files.ReadLabelImages(4, &from, &width, &height), Bytes(16, 0xFF));
    EXPECT_EQ(from, files.WorkingLabelPath());
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    // From the library the size stays as it was.
    width = height = -1;
    EXPECT_EQ(files.ReadLabelImages(6, &from, &width, &height), Bytes(2, 0xFF));
    EXPECT_EQ(from, dir + "/Image/LabelImage06.rvx");
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    EXPECT_TRUE(files.ReadLabelImages(7, &from, &width, &height).empty());
    EXPECT_EQ(from, "");

    // The label file's entry under a header of its own; a .RVX whole.
    EXPECT_EQ(CLabelFiles::GetImageBlock(files.WorkingLabelPath(), 4), rvx);
    EXPECT_TRUE(CLabelFiles::GetImageBlock(files.WorkingLabelPath(), 5).empty());
    EXPECT_EQ(CLabelFiles::GetImageBlock(library, 4), rvx);
    const std::string upper = dir + "/COPY.TMP";
    WriteAll(upper, ReadAll(files.WorkingLabelPath()));
    EXPECT_EQ(CLabelFiles::GetImageBlock(upper, 4), rvx);
    // Never more than a picture slot of the scale holds.
    const std::string big = dir + "/Image/big.rvx";
    WriteAll(big, Picture(9, 216, 216));
    EXPECT_EQ(CLabelFiles::GetImageBlock(big, 9).size(), 32u + 27u * 216u);
    WriteAll(big, Picture(9, 256, 201));
    EXPECT_TRUE(CLabelFiles::GetImageBlock(big, 9).empty());
    EXPECT_TRUE(CLabelFiles::GetImageBlock(dir + "/none.rvx", 9).empty());
}

// New and the plug-in's exit delete the picture work file; without a
// program directory there are no working files at all.
TEST_F(LabelFiles, PictureWorkFileDeletedOnlyUnderTheProgramDirectory)
{
    CLabelFiles files(dir);
    WriteAll(files.PictureWorkPath(), {1, 2, 3});
    EXPECT_EQ(PictureWorkFilePath(dir), dir + "/Image/Image.tmp");
    DeletePictureWorkFile(dir);
    EXPECT_FALSE(fs::exists(dir + "/Image/Image.tmp"));
    DeletePictureWorkFile(dir);  // already gone

    const CLabelFiles none("");
    EXPECT_EQ(none.WorkingLabelPath(), "");
    EXPECT_EQ(none.PictureWorkPath(), "");
    EXPECT_EQ(none.PictureFolder(), "");
    EXPECT_FALSE(none.WriteLabelFile({}).ok);
}


// A picture replaced in the library after a label was opened is the one read from then on;
// the opened label's other pictures still come from the picture work file.
TEST_F(LabelFiles, PictureReplacedAfterOpeningWins)
{
    CLabelFiles files(dir);
    WriteAll(dir + "/Image/LabelImage03.rvx", Picture(3, 8, 8));
    WriteAll(dir + "/Image/LabelImage04.rvx", Picture(4, 16, 8));
    CLabelItem three(ITEM_GRAPHIC), four(ITEM_GRAPHIC);
    three.m_itemId = 1, four.m_itemId = 2;
    three.SetPropertyByte("ImageNumber", 3);
    four.SetPropertyByte("ImageNumber", 4);
    three.m_drawnWidth = 8, three.m_drawnHeight = 8;
    four.m_drawnWidth = 16, four.m_drawnHeight = 8;
    const LabelFile::LabelContents label{11, 56, 40, "Two", {&three, &four}};
    const std::string saved = dir + "/Two.lfm";
    ASSERT_TRUE(files.WriteLabelFileTo(label, saved).ok);
    // Opened on another day, with other pictures of both numbers in the library.
    const Bytes oldThree = files.ReadImageBlock(3), oldFour = files.ReadImageBlock(4);
    WriteAll(dir + "/Image/LabelImage03.rvx", Bytes(32 + 8, 0x55));
    LabelFile::ReadResult file;
    ASSERT_TRUE(files.OpenLabelFile(saved, file).ok);
    EXPECT_EQ(files.ReadImageBlock(4), oldFour);

    // Picture 4 replaced (24 x 2 dots, a pattern), as the picker writes it.
    const Bytes bits = {0xA5, 0x5A, 0xC3, 0, 0x0F, 0xF0, 0x3C, 0};
    const Bytes rvx = LabelImage::BitsToRvx(4, 24, 2, bits.data(), bits.size());
    WriteAll(dir + "/Image/LabelImage04.rvx", rvx);
    EXPECT_EQ(files.ReadImageBlock(4), oldFour) << "until the picker says so";
    ASSERT_TRUE(files.ForgetWorkPicture(4).ok);
    std::string from;
    EXPECT_EQ(files.ReadImageBlock(4, &from), Bytes(rvx.begin() + 32, rvx.end()));
    EXPECT_EQ(from, dir + "/Image/LabelImage04.rvx");
    EXPECT_EQ(files.ReadImageBlock(3, &from), oldThree);
    EXPECT_EQ(from, files.PictureWorkPath());
    // What is saved and sent is what is drawn.
    four.m_drawnWidth = 24, four.m_drawnHeight = 2;
    ASSERT_TRUE(files.WriteLabelFile(label).ok);
    int w = 0, h = 0;
    EXPECT_EQ(files.ReadLabelImages(4, &from, &w, &h), Bytes(rvx.begin() + 32, rvx.end()));
    EXPECT_EQ(from, files.WorkingLabelPath());
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(files.ReadLabelImages(3, &from, &w, &h), oldThree);
    // A number the opened label does not carry leaves the work file as it was.
    const Bytes work = ReadAll(files.PictureWorkPath());
    ASSERT_TRUE(files.ForgetWorkPicture(5).ok);
    EXPECT_EQ(ReadAll(files.PictureWorkPath()), work);
}

// When the picture work file cannot be written, the open is refused: the pictures would
// otherwise be read from the label opened before.
TEST_F(LabelFiles, OpenRefusedWhenThePictureWorkFileCannotBeWritten)
{
    CLabelFiles files(dir);
    WriteAll(dir + "/Image/LabelImage04.rvx", Picture(4, 16, 8));
    CLabelItem graphic(ITEM_GRAPHIC);
    graphic.m_itemId = 1;
    graphic.SetPropertyByte("ImageNumber", 4);
    graphic.m_drawnWidth = 16, graphic.m_drawnHeight = 8;
    const std::string a = dir + "/A.lfm", b = dir + "/B.lfm";
    ASSERT_TRUE(files.WriteLabelFileTo({11, 56, 40, "A", {&graphic}}, a).ok);
    LabelFile::ReadResult file;
    ASSERT_TRUE(files.OpenLabelFile(a, file).ok);
    const Bytes work = ReadAll(files.PictureWorkPath());
    WriteAll(dir + "/Image/LabelImage04.rvx", Bytes(32 + 2, 0x11));
    ASSERT_TRUE(files.WriteLabelFileTo({12, 56, 40, "B", {&graphic}}, b).ok);

    // The folder refuses new files: the copy of B cannot be made.
    fs::permissions(dir + "/Image", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const bool locked = !ReplaceFileContents(dir + "/Image/probe", work.data(), work.size()).ok();
    if (!locked) {
        // Running as root: the permission does not hold; a folder in the file's place does.
        fs::permissions(dir + "/Image", fs::perms::owner_all, fs::perm_options::add);
        fs::remove(dir + "/Image/probe");
        fs::remove(files.PictureWorkPath());
        fs::create_directories(files.PictureWorkPath() + "/in the way");
    }
    LabelFile::ReadResult other;
    other.header.name = "unchanged";
    const CLabelFiles::Result opened = files.OpenLabelFile(b, other);
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.problem, CLabelFiles::Problem::WorkFileNotWritten);
    EXPECT_NE(opened.path.find("Image.tmp"), std::string::npos) << opened.path;
    EXPECT_EQ(other.header.name, "unchanged");
    fs::permissions(dir + "/Image", fs::perms::owner_all, fs::perm_options::add);
    if (locked) {
        EXPECT_EQ(ReadAll(files.PictureWorkPath()), work);
    }
}

}  // namespace
