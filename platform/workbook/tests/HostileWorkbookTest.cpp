// Hostile .xlsx files: runs of markup or text without end, tables of great count or length,
// shared-string bombs. Each is refused with the "too large" message or read as a sound one,
// and none costs more than its bounds.
#include <gtest/gtest.h>

#include <set>

#include <wx/init.h>

#include "HostileXlsx.h"
#include "XlsxFixture.h"
#include "platform/workbook.h"

namespace {

using namespace workbook;

wxInitializer g_hostileToolkit;

TEST(HostileWorkbook, RefusedAsTooLargeOrReadAsSound)
{
    for (const hostilexlsx::Case& c : hostilexlsx::Cases()) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto book = OpenXlsxBytes(c.bytes.data(), c.bytes.size(), error);
        CellGrid cells;
        const bool read = book && book->ReadRange(0, 0, 0, 0, 1, cells, error);
        if (c.refused) {
            EXPECT_FALSE(read);
            EXPECT_NE(error.find("too large to be read"), std::string::npos) << error;
        } else {
            ASSERT_TRUE(read) << error;
            EXPECT_EQ(CellText(cells.At(0, 0)), c.a1);
            EXPECT_EQ(CellText(cells.At(0, 1)), c.b1);
        }
    }
}

// Every cell that names one shared string holds the same text, and so do the texts the
// importers take of them: 56,028 cells of a 131,068-byte text cost its length once.
TEST(HostileWorkbook, CellsThatNameOneSharedStringShareIt)
{
    const std::string bytes = hostilexlsx::SharedTextInEveryCell().Bytes();
    EXPECT_LT(bytes.size(), 64u * 1024);
    std::string error;
    auto book = OpenXlsxBytes(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(book) << error;
    CellGrid cells;
    ASSERT_TRUE(book->ReadRange(0, 0, 0, 2000, 27, cells, error)) << error;
    const Cell& first = cells.At(0, 0);
    ASSERT_EQ(first.Utf8().size(), 4u * hostilexlsx::kLongestTextCharacters);
    const auto texts = CellTexts(cells);
    ASSERT_EQ(texts.size(), 2001u);
    int shared = 0;
    for (int r = 0; r < 2001; ++r)
        for (int c = 0; c < 28; ++c) {
            const Cell& cell = cells.At(r, c);
            const SharedText& text = texts[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            shared += cell.text == first.text && text && text.get() == texts[0][0].get() ? 1 : 0;
        }
    EXPECT_EQ(shared, 2001 * 28);
    EXPECT_EQ(*texts[2000][27], std::string(hostilexlsx::kLongestTextCharacters, '?'));
}

// A writer that streams its rows writes a text repeated down a column in every cell anew: the
// cells of a column share it while it repeats, and a different text between breaks the run.
TEST(HostileWorkbook, AnInlineTextRepeatedDownAColumnIsShared)
{
    const std::string longText(3000, 'x');
    std::string rows;
    for (int r = 1; r <= 2000; ++r) {
        const std::string text = r == 1000 ? std::string("other") : longText;
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) +
                "</v></c><c r=\"B" + std::to_string(r) + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
    }
    const std::string bytes = xlsxfixture::Zip(xlsxfixture::Workbook({{"PLU", rows}}));
    std::string error;
    auto book = OpenXlsxBytes(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(book) << error;
    CellGrid cells;
    ASSERT_TRUE(book->ReadRange(0, 0, 0, 1999, 27, cells, error)) << error;
    std::set<const CellString*> texts;
    for (int r = 0; r < 2000; ++r) {
        EXPECT_EQ(cells.At(r, 1).Utf8(), r == 999 ? "other" : longText) << r;
        texts.insert(cells.At(r, 1).text.get());
    }
    EXPECT_EQ(texts.size(), 3u) << "before the other text, the other text, after it";
}

// The bounds sit where sound workbooks never reach: a sheet's name of 4,096 characters (Korean
// ones of three bytes each) is read, one of 4,097 is not; a text of 32,767 characters is read whole.
TEST(HostileWorkbook, BoundsLieJustBeyondWhatSoundWorkbooksHold)
{
    std::string longest, text;
    for (int i = 0; i < 4096; ++i)
        longest += "가";
    for (int i = 0; i < 32767; ++i)
        text += i % 2 == 0 ? "&#xAC00;" : "&amp;";
    const std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
    struct Case {
        std::string name;
        bool read;
    };
    for (const Case& c : {Case{longest, true}, Case{longest + "a", false}, Case{std::string(4096, 'n'), true},
                          Case{std::string(32, 'n'), true}}) {
        SCOPED_TRACE(c.name.size());
        const std::string bytes = xlsxfixture::Zip(xlsxfixture::Workbook({{c.name, rows}}));
        std::string error;
        auto book = OpenXlsxBytes(bytes.data(), bytes.size(), error);
        CellGrid cells;
        if (!c.read) {
            EXPECT_FALSE(book);
            EXPECT_NE(error.find("too large to be read"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(book) << error;
        EXPECT_EQ(book->SheetNames(), std::vector<std::string>{c.name});
        ASSERT_TRUE(book->ReadRange(0, 0, 0, 0, 0, cells, error)) << error;
        EXPECT_EQ(cells.At(0, 0).Utf8().size(), 16384u * 3 + 16383u);
    }
}

}  // namespace
