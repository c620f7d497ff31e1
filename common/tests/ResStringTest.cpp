#include <gtest/gtest.h>

#include "common/ResString.h"

// This test program is a deliverable of its own with its own table.
const StringTable& ModuleStringTable()
{
    static const ResString entries[] = {{129, "Morvane already running."}, {131, "Connect"}};
    static const StringTable table{entries, 2};
    return table;
}

TEST(ResString, LoadsFromTheModuleTable)
{
    std::string s = "old";
    EXPECT_EQ(LoadResString(&s, 129), &s);
    EXPECT_EQ(s, "Morvane already running.");
    EXPECT_EQ(LoadResString(131), "Connect");
    LoadResString(&s, 9999);
    EXPECT_EQ(s, "");
}
