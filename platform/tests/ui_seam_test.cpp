/*
 * Checks that the platform layer's message boxes, beeps and file dialogs go to hooks a test
 * installs, and that a string table finds texts by id. Each test sets a hook whose lambda records
 * the calls, makes the calls, then clears the hook with nullptr before asserting, so no hook
 * outlives its test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/strings.h"
#include "platform/ui.h"

TEST(Seams, MessageBoxIsAnsweredByTheHook)
{
    std::vector<MessageBoxCall> shown;
    SetMessageBoxHook([&](const MessageBoxCall& c) {
        shown.push_back(c);
        return IDNO;
    });
    // AfxMessageBox is given no caption; the first record shows it takes the title set here, while
    // MessageBox keeps the caption it is passed.
    SetApplicationTitle("Pelmora");
    EXPECT_EQ(AfxMessageBox("Save?", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "text", "cap", MB_OK), IDNO);
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Save?");
    EXPECT_EQ(shown[0].caption, "Pelmora");
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(shown[1].caption, "cap");
}

TEST(Seams, BeepAndFileDialogHooks)
{
    std::vector<BeepCall> beeps;
    SetBeepHook([&](const BeepCall& b) { beeps.push_back(b); });
    Beep(1200, 100);
    // Beep records its frequency and length with system false; MessageBeep records system true.
    MessageBeep(MB_ICONERROR);
    SetBeepHook(nullptr);
    ASSERT_EQ(beeps.size(), 2u);
    EXPECT_FALSE(beeps[0].system);
    EXPECT_EQ(beeps[0].frequency, 1200u);
    EXPECT_EQ(beeps[0].milliseconds, 100u);
    EXPECT_TRUE(beeps[1].system);

    FileDialogRequest seen;
    SetFileDialogHook([&](const FileDialogRequest& r, std::string& path) {
        seen = r;
        path = "/tmp/chosen.plu";
        return true;
    });
    FileDialogRequest req;
    req.open = false;
    req.defaultExt = "plu";
    req.filter = "PLU (*.plu)|*.plu||";
    std::string path;
    EXPECT_TRUE(RunFileDialog(req, path));
    SetFileDialogHook(nullptr);
    EXPECT_EQ(path, "/tmp/chosen.plu");
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(seen.filter, "PLU (*.plu)|*.plu||");
}

TEST(Seams, StringTableLookup)
{
    static const ResString entries[] = {{104, "a"}, {129, "Morvane already running."}};
    StringTable t{entries, 2};
    EXPECT_STREQ(t.Find(129), "Morvane already running.");
    // An id absent from the table gives null, not an empty string.
    EXPECT_EQ(t.Find(5), nullptr);
}
