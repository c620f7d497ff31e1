// Hostile .xlsx files: runs of markup or text without end, tables of great count or length,
// shared-string bombs. Each is refused with the "too large" message or read as a sound one,
// and none costs more than its bounds.
#include <gtest/gtest.h>

#include <wx/init.h>

#include "HostileXlsx.h"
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
            EXPECT_EQ(CellText(cells.At(0, 0)), "a");
            EXPECT_EQ(CellText(cells.At(0, 1)), "7");
        }
    }
}

}  // namespace
