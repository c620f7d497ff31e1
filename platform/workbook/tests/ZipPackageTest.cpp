// The zip archive around an .xlsx: archives that no reader should follow cost a message, a
// part that several sheets name is read once, and what the parts inflate to is bounded by what
// they are compressed from, part by part and for the whole book.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include <wx/init.h>
#include <zip.h>

#include "HostileXlsx.h"
#include "PythonScript.h"
#include "WorkbookFolder.h"
#include "platform/strings.h"
#include "platform/workbook.h"

namespace fs = std::filesystem;
using namespace workbook;

namespace {

// A range's texts as plain strings, an empty cell as "".
std::vector<std::vector<std::string>> PlainTexts(const CellGrid& cells)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& row : CellTexts(cells)) {
        out.emplace_back();
        for (const SharedText& text : row)
            out.back().push_back(text ? *text : std::string());
    }
    return out;
}

wxInitializer g_zipToolkit;

class ZipPackage : public WorkbookFolderTest {};

// Little-endian fields of the archive that hostilexlsx::Zip writes: each entry's local header
// and its central one hold the method at 8 and 10, the checksum at 14 and 16, the flags at 6
// and 8.
void Patch(std::string& bytes, std::size_t at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

std::string WithSheetEntry(const std::function<void(std::string&, std::size_t, std::size_t)>& change)
{
    std::string bytes = hostilexlsx::Book().Bytes();
    const std::string name = "xl/worksheets/sheet1.xml";
    const std::size_t local = bytes.find(std::string("PK\x03\x04", 4), bytes.find(name) - 30);
    const std::size_t central = bytes.rfind(name) - 46;
    change(bytes, local, central);
    return bytes;
}

TEST_F(ZipPackage, ArchivesNoReaderShouldFollowCostAMessage)
{
    const std::string sound = hostilexlsx::Book().Bytes();
    // Python's zipfile writes the end of the directory in its Zip64 form past 65,535 entries.
    const std::string manyEntries = (m_dir / "many.xlsx").string();
    ASSERT_EQ(RunPython("import sys, zipfile\n"
                        "z = zipfile.ZipFile(sys.argv[1], \"w\")\n"
                        "for i in range(65537): z.writestr(\"x/%d\" % i, b\"\")\n",
                        manyEntries),
              "");
    // One entry, and a Zip64 end record that claims 2^40 of them in a directory of 47 bytes.
    const std::string claims = (m_dir / "claims.xlsx").string();
    ASSERT_EQ(RunPython("import sys, struct\n"
                        "cd = struct.pack(\"<4sHHHHHHIIIHHHHHII\", b\"PK\\x01\\x02\", 20, 20, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, "
                        "0, 0, 0) + b\"a\"\n"
                        "out = struct.pack(\"<4sHHHHHIIIHH\", b\"PK\\x03\\x04\", 20, 0, 0, 0, 0, 0, 0, 0, 1, 0) + b\"a\"\n"
                        "at = len(out); out += cd; e = len(out)\n"
                        "out += struct.pack(\"<4sQHHIIQQQQ\", b\"PK\\x06\\x06\", 44, 45, 45, 0, 0, 1 << 40, 1 << 40, len(cd), at)\n"
                        "out += struct.pack(\"<4sIQI\", b\"PK\\x06\\x07\", 0, e, 1)\n"
                        "out += struct.pack(\"<4sHHHHIIH\", b\"PK\\x05\\x06\", 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)\n"
                        "open(sys.argv[1], \"wb\").write(out)\n",
                        claims),
              "");
    struct Case {
        std::string what;
        std::string path;
        std::string words;  // of the message
    };
    const Case cases[] = {
        {"cut short", Write("cut.xlsx", sound.substr(0, sound.size() / 2)), "The workbook is damaged."},
        {"its end record gone", Write("end.xlsx", sound.substr(0, sound.size() - 22)), "The workbook is damaged."},
        {"65,537 entries", manyEntries, "The workbook is too large to be read."},
        {"2^40 entries claimed", claims, "The workbook is damaged."},
        {"the sheet's checksum wrong",
         Write("crc.xlsx", WithSheetEntry([](std::string& b, std::size_t local, std::size_t central) {
                   Patch(b, local + 14, 0x12345678, 4);
                   Patch(b, central + 16, 0x12345678, 4);
               })),
         "its sheet \"PLU\" cannot be read"},
        {"the sheet encrypted",
         Write("encrypted.xlsx", WithSheetEntry([](std::string& b, std::size_t local, std::size_t central) {
                   Patch(b, local + 6, 1, 2);
                   Patch(b, central + 8, 1, 2);
               })),
         "The workbook cannot be read: its part \"xl/worksheets/sheet1.xml\" is encrypted."},
        {"the package's relations deflated wrong",
         Write("inflate.xlsx", [&] {
             std::string b = sound;
             const std::size_t at = b.find("_rels/.rels") + std::string("_rels/.rels").size();
             for (std::size_t i = at; i < at + 16; ++i)
                 b[i] = static_cast<char>(0xFF);
             return b;
         }()),
         "its part \"_rels/.rels\" cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto book = OpenWorkbook(c.path, error);
        CellGrid cells;
        if (book && !book->ReadRange(0, 0, 0, 2000, 27, cells, error))
            book.reset();
        EXPECT_FALSE(book);
        EXPECT_NE(error.find(c.words), std::string::npos) << error;
    }
}

// A part compressed by a method other readers know but this program does not names it; bzip2,
// which libzip reads, is read as Python's zipfile reads it, and bounded as deflate is.
TEST_F(ZipPackage, CompressionMethodsReadOrNamed)
{
    const std::string sound = Write("sound.xlsx", hostilexlsx::Book().Bytes());
    // The sound book again with every entry compressed by the method Python's zipfile names;
    // and one whose sheet is a 64 MB comment, compressed so.
    const auto rewrite = [&](const std::string& method, const std::string& name, bool bomb) {
        const std::string path = (m_dir / name).string();
        EXPECT_EQ(RunPython("import sys, zipfile\n"
                            "src = zipfile.ZipFile(sys.argv[1])\n"
                            "out = zipfile.ZipFile(sys.argv[2], \"w\", zipfile." + method + ")\n"
                            "for i in src.infolist():\n"
                            "    data = src.read(i)\n"
                            "    if sys.argv[3] == \"1\" and i.filename.endswith(\"sheet1.xml\"):\n"
                            "        data = b\"<worksheet><!--\" + b\"-\" * (64 << 20) + b\"--></worksheet>\"\n"
                            "    out.writestr(i.filename, data)\n"
                            "out.close()\n",
                            sound + " " + path + (bomb ? " 1" : " 0")),
                  "");
        return path;
    };
    struct Case {
        std::string method;  // of Python's zipfile
        bool read;
        std::string name;  // in the message, when not read
    };
    // LZMA's decoder takes the memory its header asks for, whatever libzip has.
    const Case cases[] = {{"ZIP_BZIP2", zip_compression_method_supported(ZIP_CM_BZIP2, 0) != 0, "bzip2"},
                          {"ZIP_LZMA", false, "LZMA"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const std::string path = rewrite(c.method, c.method + ".xlsx", false);
        std::string error;
        auto book = OpenWorkbook(path, error);
        if (!c.read) {
            EXPECT_FALSE(book);
            EXPECT_NE(error.find("The workbook cannot be read: its part \"_rels/.rels\" is compressed with " + c.name +
                                 ", which this program does not read."),
                      std::string::npos)
                << error;
            continue;
        }
        ASSERT_TRUE(book) << error;
        CellGrid cells;
        ASSERT_TRUE(book->ReadRange(0, 0, 0, 0, 1, cells, error)) << error;
        EXPECT_EQ(PlainTexts(cells), (std::vector<std::vector<std::string>>{{"a", "7"}}));
        const std::string bomb = rewrite(c.method, c.method + "-bomb.xlsx", true);
        book = OpenWorkbook(bomb, error);
        ASSERT_TRUE(book) << error;
        EXPECT_FALSE(book->ReadRange(0, 0, 0, 0, 1, cells, error));
        EXPECT_EQ(error, "The workbook is too large to be read: its part \"xl/worksheets/sheet1.xml\" holds too much.");
    }
    // Methods no writer of workbooks uses, set on the sheet's entry.
    for (const auto& [code, name] : std::vector<std::pair<int, std::string>>{
             {9, "Deflate64"}, {14, "LZMA"}, {93, "zstd"}, {95, "XZ"}, {98, "PPMd"}}) {
        SCOPED_TRACE(name);
        const std::string path = Write(name + ".xlsx", WithSheetEntry([code = code](std::string& b, std::size_t local,
                                                                                       std::size_t central) {
                                           Patch(b, local + 8, static_cast<std::uint32_t>(code), 2);
                                           Patch(b, central + 10, static_cast<std::uint32_t>(code), 2);
                                       }));
        std::string error;
        auto book = OpenWorkbook(path, error);
        ASSERT_TRUE(book) << error;
        CellGrid cells;
        EXPECT_FALSE(book->ReadRange(0, 0, 0, 0, 1, cells, error));
        EXPECT_EQ(error, "The workbook cannot be read: its part \"xl/worksheets/sheet1.xml\" is compressed with " +
                             name + ", which this program does not read.");
    }
    // The Korean edition's words, from the same table.
    struct EnglishAfter {
        ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
    } english;
    SetUiLanguage(UiLanguage::Korean);
    const std::pair<std::function<void(std::string&, std::size_t, std::size_t)>, std::string> korean[] = {
        {[](std::string& b, std::size_t local, std::size_t central) {
             Patch(b, local + 8, 9, 2);
             Patch(b, central + 10, 9, 2);
         },
         "통합 문서를 읽을 수 없습니다: \"xl/worksheets/sheet1.xml\" 부분이 이 프로그램이 읽지 못하는 Deflate64 방식으로 "
         "압축되어 있습니다."},
        {[](std::string& b, std::size_t local, std::size_t central) {
             Patch(b, local + 6, 1, 2);
             Patch(b, central + 8, 1, 2);
         },
         "통합 문서를 읽을 수 없습니다: \"xl/worksheets/sheet1.xml\" 부분이 암호화되어 있습니다."},
    };
    for (const auto& [change, words] : korean) {
        const std::string bytes = WithSheetEntry(change);
        std::string error;
        auto book = OpenXlsxBytes(bytes.data(), bytes.size(), error);
        ASSERT_TRUE(book) << error;
        CellGrid cells;
        EXPECT_FALSE(book->ReadRange(0, 0, 0, 0, 1, cells, error));
        EXPECT_EQ(error, words);
    }
}

// A name given to two entries is the later one's, as Python's zipfile (and so openpyxl) takes it.
TEST_F(ZipPackage, ANameGivenTwiceIsTheLaterEntrys)
{
    const std::string path = (m_dir / "twice.xlsx").string();
    const std::string sound = Write("sound.xlsx", hostilexlsx::Book().Bytes());
    ASSERT_EQ(RunPython("import sys, zipfile, warnings\n"
                        "warnings.simplefilter(\"ignore\")\n"
                        "src = zipfile.ZipFile(sys.argv[1]); out = zipfile.ZipFile(sys.argv[2], \"w\")\n"
                        "out.writestr(\"xl/worksheets/sheet1.xml\", b\"no sheet\")\n"
                        "for i in src.infolist(): out.writestr(i.filename, src.read(i))\n"
                        "out.close()\n"
                        "assert zipfile.ZipFile(sys.argv[2]).read(\"xl/worksheets/sheet1.xml\") != b\"no sheet\"\n",
                        sound + " " + path),
              "");
    std::string error;
    auto book = OpenWorkbook(path, error);
    ASSERT_TRUE(book) << error;
    CellGrid cells;
    ASSERT_TRUE(book->ReadRange(0, 0, 0, 0, 1, cells, error)) << error;
    EXPECT_EQ(CellText(cells.At(0, 0)), "a");
    EXPECT_EQ(CellText(cells.At(0, 1)), "7");
}

// Forty sheets name one part of 8 MB, each read in whole for its row 1: together far more than
// a small book may inflate, so only reading the part once lists them all.
TEST_F(ZipPackage, APartThatSeveralSheetsNameIsReadOnce)
{
    hostilexlsx::Book b = hostilexlsx::SheetsNamingOnePart(40);
    b.sheet = hostilexlsx::RowOne(8);
    const std::string bytes = b.Bytes();
    ASSERT_LT(bytes.size(), 1u << 20);
    std::string error;
    auto book = OpenXlsxBytes(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(book) << error;
    ASSERT_EQ(book->SheetNames().size(), 40u);
    for (std::size_t i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        CellGrid header;
        ASSERT_TRUE(book->ReadRange(i, 0, 0, 0, 27, header, error)) << error;
        EXPECT_EQ(PlainTexts(header), (std::vector<std::vector<std::string>>{{"a", "7", "7"}}));
    }
    // Another range is read anew.
    CellGrid cells;
    ASSERT_TRUE(book->ReadRange(39, 0, 1, 2000, 27, cells, error)) << error;
    ASSERT_EQ(cells.Rows(), 2001);
    for (int row = 0; row < 2001; ++row)
        for (int column = 0; column < 27; ++column)
            EXPECT_EQ(CellText(cells.At(row, column)), row == 0 && column < 2 ? "7" : "") << row << " " << column;
}

// What one read of a part shared by several sheets gave holds for each of them, in its own name.
TEST_F(ZipPackage, ADamagedPartThatSeveralSheetsNameRefusesEachInItsName)
{
    hostilexlsx::Book b = hostilexlsx::SheetsNamingOnePart(3);
    b.sheet = {hostilexlsx::Piece{hostilexlsx::SheetOpen() + "<row r=\"1\"><c r=\"A1\"><v>1,5</v></c></row>" +
                                  hostilexlsx::kSheetClose}};
    const std::string bytes = b.Bytes();
    std::string error;
    auto book = OpenXlsxBytes(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(book) << error;
    for (const std::size_t sheet : {0u, 1u, 2u, 1u}) {
        CellGrid cells(1, 1);
        EXPECT_FALSE(book->ReadRange(sheet, 0, 0, 0, 27, cells, error));
        EXPECT_NE(error.find("cell S" + std::to_string(sheet + 1) + "!A1 cannot be read"), std::string::npos) << error;
        EXPECT_EQ(cells.Rows(), 1) << "the grid stays as it was";
    }
}

// A sheet that inflates past the floor is read as far as deflate itself can make it (about
// 1,032 times what it is compressed from); bzip2, which can make far more, is held to the same
// and refused as soon as it goes beyond, whatever else the file holds.
TEST_F(ZipPackage, APartIsBoundedByWhatDeflateCanMakeOfIt)
{
    // Comments, which cost little to pass over.
    const std::string filler = "<!--" + std::string(32768, 'x') + "-->";
    struct Case {
        std::string what;
        std::vector<hostilexlsx::Piece> row;  // of row 1, after A1 and B1
        bool bzip2;
        bool read;
    };
    const std::vector<hostilexlsx::Piece> underFloor = {{filler, (15u << 20) / filler.size()}};
    const std::vector<hostilexlsx::Piece> beyond = {{filler, (40u << 20) / filler.size()}};
    const Case cases[] = {
        {"15 MB deflated (under the floor)", underFloor, false, true},
        {"15 MB by bzip2 (under the floor)", underFloor, true, true},
        {"40 MB deflated about 1,000 times", beyond, false, true},
        {"40 MB by bzip2, far beyond what deflate makes", beyond, true, false},
    };
    // A picture no one reads, that would have raised a bound of a multiple of the file's size
    // far enough for every case.
    const std::string picture = hostilexlsx::Incompressible(8u << 20);
    for (const Case& c : cases) {
        for (const bool padded : {false, true}) {
            SCOPED_TRACE(c.what + (padded ? ", padded by 8 MB" : ""));
            hostilexlsx::Book b;
            b.sheet = hostilexlsx::Around(hostilexlsx::SheetOpen() +
                                              "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>7</v></c>",
                                          c.row, std::string("</row>") + hostilexlsx::kSheetClose);
            if (padded)
                b.stored = {{"xl/media/image1.png", picture}};
            const std::string bytes = c.bzip2 ? hostilexlsx::Bzip2Repacked(b.Bytes()) : b.Bytes();
            std::string error;
            auto book = OpenXlsxBytes(bytes.data(), bytes.size(), error);
            ASSERT_TRUE(book) << error;
            CellGrid cells;
            EXPECT_EQ(book->ReadRange(0, 0, 0, 0, 1, cells, error), c.read) << error;
            if (c.read) {
                EXPECT_EQ(PlainTexts(cells), (std::vector<std::vector<std::string>>{{"a", "7"}}));
            } else {
                EXPECT_EQ(error,
                          "The workbook is too large to be read: its part \"xl/worksheets/sheet1.xml\" holds too much.");
            }
        }
    }
}

// Six sheets of 15 MB each that bzip2 compresses far beyond deflate: each is under the floor a
// part may inflate to, and any one of them is read; but the floor is the book's once, not each
// part's, so a book whose every read is of such parts stops after the fourth. A picture that no
// one reads raises nothing.
TEST_F(ZipPackage, ManySmallPartsShareOneFloor)
{
    using hostilexlsx::Piece;
    for (const bool padded : {false, true}) {
        SCOPED_TRACE(padded ? "padded by 8 MB" : "");
        std::vector<hostilexlsx::Part> parts = {{"[Content_Types].xml", {Piece{"<Types/>"}}},
                                                {"_rels/.rels", hostilexlsx::Book().packageRels}};
        std::string names, relations;
        for (int i = 1; i <= 6; ++i) {
            const std::string n = std::to_string(i);
            names += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
            relations += "<Relationship Id=\"rId" + n + "\" Type=\"" + std::string(hostilexlsx::kRel) +
                         "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
            parts.push_back(
                {"xl/worksheets/sheet" + n + ".xml", hostilexlsx::RowOne(15, "<!--" + std::string(65536, 'x') + "-->")});
        }
        parts.push_back({"xl/workbook.xml", {Piece{std::string("<workbook xmlns=\"") + hostilexlsx::kMain +
                                                   "\" xmlns:r=\"" + hostilexlsx::kRel + "\"><sheets>" + names +
                                                   "</sheets></workbook>"}}});
        parts.push_back({"xl/_rels/workbook.xml.rels",
                         {Piece{std::string("<Relationships xmlns=\"") + hostilexlsx::kPackageRel + "\">" + relations +
                                "<Relationship Id=\"rIdS\" Type=\"" + hostilexlsx::kRel +
                                "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"}}});
        parts.push_back({"xl/sharedStrings.xml", hostilexlsx::Book().shared});
        std::vector<std::pair<std::string, std::string>> stored;
        if (padded)
            stored.push_back({"xl/media/image1.png", hostilexlsx::Incompressible(8u << 20)});
        const std::string bytes = hostilexlsx::Bzip2Repacked(hostilexlsx::Zip(parts, stored));
        std::string error;
        CellGrid cells;
        auto alone = OpenXlsxBytes(bytes.data(), bytes.size(), error);
        ASSERT_TRUE(alone) << error;
        ASSERT_TRUE(alone->ReadRange(5, 0, 0, 0, 1, cells, error)) << error;
        EXPECT_EQ(PlainTexts(cells), (std::vector<std::vector<std::string>>{{"a", "7"}}));

        auto book = OpenXlsxBytes(bytes.data(), bytes.size(), error);
        ASSERT_TRUE(book) << error;
        for (std::size_t sheet = 0; sheet < 6; ++sheet) {
            SCOPED_TRACE(sheet);
            const bool read = sheet < 4;
            EXPECT_EQ(book->ReadRange(sheet, 0, 0, 0, 1, cells, error), read) << error;
            if (!read) {
                EXPECT_EQ(error, "The workbook is too large to be read: its part \"xl/worksheets/sheet" +
                                     std::to_string(sheet + 1) + ".xml\" holds too much.");
            }
        }
    }
}

// Every sheet listed costs the editors a read of its first row: 4,096 are listed, one more is
// too many.
TEST_F(ZipPackage, AtMost4096SheetsAreListed)
{
    for (const int sheets : {4096, 4097}) {
        SCOPED_TRACE(sheets);
        const std::string bytes = hostilexlsx::SheetsNamingOnePart(sheets).Bytes();
        std::string error;
        auto book = OpenXlsxBytes(bytes.data(), bytes.size(), error);
        if (sheets > 4096) {
            EXPECT_FALSE(book);
            EXPECT_EQ(error, "The workbook is too large to be read: its part \"xl/workbook.xml\" holds too much.");
            continue;
        }
        ASSERT_TRUE(book) << error;
        ASSERT_EQ(book->SheetNames().size(), 4096u);
        EXPECT_EQ(book->SheetNames().back(), "S4096");
        CellGrid cells;
        ASSERT_TRUE(book->ReadRange(4095, 0, 0, 0, 27, cells, error)) << error;
        EXPECT_EQ(CellText(cells.At(0, 1)), "7");
    }
}

}  // namespace
